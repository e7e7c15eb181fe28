// Script variables as a plain name → value map, for screens that only read and set a few
// variables by name (the title's clear flags, the extras' unlocking variables).
#pragma once
#include <map>
#include <string>

#include "state/script_variables.h"

namespace fixture {

class FakeVariables : public IScriptVariables {
 public:
  std::map<std::string, int> values;  // a name never set reads 0
  int Evaluate(const char* text) override {
    auto it = values.find(text);
    return it == values.end() ? 0 : it->second;
  }
  int SetValue(const char* name, int value) override {
    values[name] = value;
    return 1;
  }
  int Arithmetic(ScriptCommandId, const ParsedCommand&) override { return 1; }
  int SlotCount() const override { return 0; }
  const char* SlotName(int) const override { return ""; }
  int SlotValue(int) const override { return 0; }
  void SetSlotValue(int, int) override {}
  void ResetGameVariables() override {}
};

}  // namespace fixture
