// The variable table seen through the interface that the interpreter and the system data use.
#pragma once
#include "script/parsed_command.h"
#include "script/script_commands.h"
#include "state/script_variables.h"

class VariableTable;

class CVariableBinding : public IScriptVariables {
 public:
  explicit CVariableBinding(VariableTable& table) : table_(table) {}
  int Evaluate(const char* text) override;
  int SetValue(const char* name, int value) override;
  int Arithmetic(ScriptCommandId id, const ParsedCommand& command) override;
  int SlotCount() const override;
  const char* SlotName(int slot) const override;
  int SlotValue(int slot) const override;
  // Stored values are put back as they are (no clamping), as loading does.
  void SetSlotValue(int slot, int value) override;
  void ResetGameVariables() override;
  VariableTable& Table() { return table_; }

 private:
  VariableTable& table_;
};
