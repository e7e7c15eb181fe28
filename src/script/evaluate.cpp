/*
 * Turns argument text into 32-bit numbers and runs the arithmetic commands on script variables.
 * RunArithmeticCommand finds the operation by name, reads its operands through Evaluate, computes
 * with wrapping helpers and writes the result back to the variable named first. Text that gives no
 * number reads as -1.
 */
#include "script/evaluate.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "platform/encoding.h"
#include "resources/csv_table.h"
#include "base/engine_random.h"
#include "base/wrapping_math.h"
#include "script/variable_table.h"

namespace {

enum class Op { kNone, kMov, kAdd, kSub, kMul, kDiv, kMod, kInc, kDec, kRnd };

// Folds only A to Z, so the result does not depend on the locale.
bool SameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

Op FindOp(const char* name) {
  static const struct {
    const char* name;
    Op op;
  } kOps[] = {{"mov", Op::kMov}, {"add", Op::kAdd}, {"sub", Op::kSub}, {"mul", Op::kMul}, {"div", Op::kDiv},
              {"mod", Op::kMod}, {"inc", Op::kInc}, {"dec", Op::kDec}, {"rnd", Op::kRnd}};
  if (!name) return Op::kNone;
  for (const auto& entry : kOps) {
    if (SameNoCase(name, entry.name)) return entry.op;
  }
  return Op::kNone;
}

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
int32_t WrapDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return WrapSub(0, a);  // INT_MIN / -1 wraps to INT_MIN
  return a / b;
}
int32_t WrapMod(int32_t a, int32_t b) {
  // A divisor of -1 is answered here because INT_MIN % -1 overflows in C++; the true remainder is
  // 0 anyway. Otherwise the sign follows the dividend: -7 mod 3 gives -1.
  if (b == 0 || b == -1) return 0;
  return a % b;
}

// low + r mod (high - low) for low < high; the width is taken as unsigned so that it is exact
// for any pair of 32-bit values.
int32_t RandomBetween(int32_t low, int32_t high, int r) {
  // With low -2, high 3 and r 13 the width is 5, 13 % 5 is 3 and the result 1; high itself is
  // never drawn.
  const uint32_t width = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
  return Wrap(static_cast<uint32_t>(low) + static_cast<uint32_t>(r) % width);
}

}  // namespace

int32_t Evaluate(const VariableTable& variables, const char* text) {
  if (!text) text = "";
  const int slot = variables.FindSlot(text);
  // A variable holding -1 falls through to the text rules: one named "5x" would then read as 5,
  // one named "x" as -1.
  if (slot >= 0 && variables.At(slot).value != -1) return variables.At(slot).value;
  const int32_t number = ReadLeadingInt(text);
  if (number != 0) return number;
  if (IsCp932LeadByte(static_cast<unsigned char>(text[0]))) return -1;
  return text[0] == '0' ? 0 : -1;
}

bool IsArithmeticCommand(const char* name) { return FindOp(name) != Op::kNone; }

int RunArithmeticCommand(VariableTable& variables, const char* name, const char* const* arguments,
                         int argumentCount) {
  const Op op = FindOp(name);
  if (op == Op::kNone) return -1;
  auto arg = [&](int i) -> const char* {
    if (!arguments || i >= argumentCount || !arguments[i]) return "";
    return arguments[i];
  };
  const char* target = arg(0);
  const int32_t v = Evaluate(variables, target);
  const int32_t a = Evaluate(variables, arg(1));
  int32_t result = 0;
  switch (op) {
    case Op::kMov: result = a; break;
    case Op::kAdd: result = WrapAdd(v, a); break;
    case Op::kSub: result = WrapSub(v, a); break;
    case Op::kMul: result = WrapMul(v, a); break;
    case Op::kDiv: result = WrapDiv(v, a); break;
    case Op::kMod: result = WrapMod(v, a); break;
    case Op::kInc: result = WrapAdd(v, 1); break;
    case Op::kDec: result = WrapSub(v, 1); break;
    case Op::kRnd: {
      const int32_t b = Evaluate(variables, arg(2));
      // Equal bounds must not reach RandomBetween, where the width of 0 would divide by zero.
      if (a == b) {
        result = a;
      } else if (a < b) {
        result = RandomBetween(a, b, EngineRandom());
      } else {
        EngineRandom();  // one value is drawn and dropped in this direction
        // With a = 5 and b = 2 the result lies in 2 to 4: the larger bound is excluded in this
        // order too.
        result = RandomBetween(b, a, EngineRandom());
      }
      break;
    }
    case Op::kNone: break;
  }
  variables.SetValue(target, result);
  return 1;
}
