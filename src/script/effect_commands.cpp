/*
 * Repacks parsed script commands into the argument forms that the transitions and the weather
 * take.
 */
#include "script/effect_commands.h"

#include <algorithm>

#include "effects/weather/weather.h"
#include "script/parsed_command.h"

SceneTransitionRequest TransitionRequestFromCommand(const ParsedCommand& command) {
  SceneTransitionRequest r;
  r.kind = command.Arg(0);
  for (int i = 1; i < command.argumentCount && i < ParsedCommand::kMaxArguments; ++i)
    r.args.emplace_back(command.Arg(i));
  return r;
}

int RunWeatherCommand(CWeather& weather, const ParsedCommand& command) {
  const char* arguments[ParsedCommand::kMaxArguments];
  // The clamp keeps the loop inside the array, whatever count the command carries; a negative
  // count becomes 0.
  const int count = std::clamp(command.argumentCount, 0, ParsedCommand::kMaxArguments);
  for (int i = 0; i < count; ++i) arguments[i] = command.Arg(i);
  return weather.Command(command.name, arguments, count);
}
