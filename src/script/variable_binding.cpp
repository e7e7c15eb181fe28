/*
 * Forwards calls to the one variable table it was given, which must outlive it. Null strings
 * become empty ones, and slot numbers out of range read as an empty name or 0 and write nothing.
 */
#include "script/variable_binding.h"

#include "script/evaluate.h"
#include "script/variable_table.h"

int CVariableBinding::Evaluate(const char* text) { return ::Evaluate(table_, text ? text : ""); }

int CVariableBinding::SetValue(const char* name, int value) { return table_.SetValue(name ? name : "", value); }

int CVariableBinding::Arithmetic(ScriptCommandId, const ParsedCommand& command) {
  const char* arguments[ParsedCommand::kMaxArguments];
  for (int i = 0; i < ParsedCommand::kMaxArguments; ++i) arguments[i] = command.arguments[i];
  const int result = RunArithmeticCommand(table_, command.name, arguments, command.argumentCount);
  // Negative results are reported as 1, so the caller never sees one.
  return result < 0 ? 1 : result;
}

int CVariableBinding::SlotCount() const { return table_.Count(); }

const char* CVariableBinding::SlotName(int slot) const {
  // The limit is the whole array, not SlotCount(), because slots past the loaded rows can hold
  // restored values.
  return (slot >= 0 && slot < VariableTable::kSlots) ? table_.At(slot).name : "";
}

int CVariableBinding::SlotValue(int slot) const {
  return (slot >= 0 && slot < VariableTable::kSlots) ? table_.At(slot).value : 0;
}

void CVariableBinding::SetSlotValue(int slot, int value) {
  if (slot >= 0 && slot < VariableTable::kSlots) table_.RestoreValueAt(slot, value);
}

void CVariableBinding::ResetGameVariables() { table_.ResetGameVariables(); }
