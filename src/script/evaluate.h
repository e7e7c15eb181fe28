// How every numeric argument of every command is read, and the arithmetic commands that change
// variables. All arithmetic is 32-bit signed with wrap-around; results are stored clamped.
#pragma once
#include <cstdint>

class VariableTable;

// A variable's value if the text names one whose value is not -1; else the text's leading
// decimal number if that is not 0; else 0 for text starting with "0"; else -1.
int32_t Evaluate(const VariableTable& variables, const char* text);

// True for Mov, Add, Sub, Mul, Div, Mod, Inc, Dec and Rnd (letter case ignored).
bool IsArithmeticCommand(const char* name);

// Carries out one arithmetic command: arguments[0] names the variable, the others are read by
// Evaluate; missing or null arguments count as empty text. Returns 1 (continue with the next
// statement), also when the variable does not exist; -1 when name is not an arithmetic command.
int RunArithmeticCommand(VariableTable& variables, const char* name, const char* const* arguments,
                         int argumentCount);
