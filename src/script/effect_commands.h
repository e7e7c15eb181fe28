// The parsed UpDate, Effect and weather commands handed to the effects in the form they take:
// a transition request, or a weather command's name and arguments.
#pragma once
#include "effects/transitions/transition_set.h"

class CWeather;
struct ParsedCommand;

// Kind and arguments from an UpDate or Effect command (argument 0 is the kind).
SceneTransitionRequest TransitionRequestFromCommand(const ParsedCommand& command);
// CWeather::Command for a command tag as the interpreter parsed it.
int RunWeatherCommand(CWeather& weather, const ParsedCommand& command);
