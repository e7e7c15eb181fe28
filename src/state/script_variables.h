// What the interpreter and the system data need of the variable table: reading numeric
// arguments, storing values (with the variable's clamping), the arithmetic commands, and a
// walk over the slots for the system-wide ("G_") variables.
#pragma once
struct ParsedCommand;
enum class ScriptCommandId;

class IScriptVariables {
 public:
  virtual ~IScriptVariables() = default;
  // The value of a numeric argument (a variable's value, or the text read as a number).
  virtual int Evaluate(const char* text) = 0;
  // 1, or 0 when no slot has the name.
  virtual int SetValue(const char* name, int value) = 0;
  // Mov, Add, Sub, Mul, Div, Mod, Inc, Dec, Rnd on the parsed command; returns 1.
  virtual int Arithmetic(ScriptCommandId id, const ParsedCommand& command) = 0;
  // Slots in table order.
  virtual int SlotCount() const = 0;
  virtual const char* SlotName(int slot) const = 0;
  virtual int SlotValue(int slot) const = 0;
  virtual void SetSlotValue(int slot, int value) = 0;
  // Every variable that is not a system variable back to its initial value (a new game).
  virtual void ResetGameVariables() = 0;
};

// True for the names of system-wide variables: "G_" or "g_" first.
inline bool IsSystemVariableName(const char* name) {
  return name && (name[0] == 'G' || name[0] == 'g') && name[1] == '_';
}
