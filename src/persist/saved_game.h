// A saved game: the state block built from the game state and the variables, and on load read
// back, checked member by member and only then put in place of the running game's state.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "persist/save_file.h"

struct ScriptState;
class IScriptVariables;

// The number of statements of the script of that name, or −1 when the game has no such script.
using StatementCounter = std::function<int(const char* scriptName)>;

// The 85336 plain bytes: the state, then the 2000 variable values in table order.
void BuildStateBlock(const ScriptState& state, const IScriptVariables& variables, uint8_t* block);

// Decodes a plain state block into state and values, and checks it: the script named in it
// exists, the statement index lies inside that script, and every count, index and
// name of the state is in range and terminated. False (state and values unspecified) when not.
bool ReadStateBlock(const uint8_t* block, const StatementCounter& statements, ScriptState& state,
                    std::vector<int32_t>& values);

// Every variable that is not a system variable ("G_"/"g_") takes the saved value.
void ApplySavedVariables(IScriptVariables& variables, const std::vector<int32_t>& values);

// Writes the file (header with its thumbnail as given). 1, or 0 when it cannot be written.
int SaveGame(const std::string& path, const SaveHeaderBlock& header, const ScriptState& state,
             const IScriptVariables& variables, const std::string& key);

enum LoadGameResult { kLoadMissing = 0, kLoadDone = 1, kLoadDamaged = -1 };
// Reads and checks the file; only a sound one replaces state, the game variables and header.
int LoadGame(const std::string& path, const StatementCounter& statements, const std::string& key,
             SaveHeaderBlock& header, ScriptState& state, IScriptVariables& variables);
