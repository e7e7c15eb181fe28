/*
 * Carries out script commands on the subsystems of the game application. The command hooks turn a
 * parsed command into an argument list or a transition request and forward it through app_, while
 * the slot methods pass straight on to the scene's image slots. Numbers in the arguments stay text
 * until a subsystem asks for them through EvaluateWith. Transitions, effects, the date card and
 * the schedule screens all receive the same gameMain.waitLink.
 */
#include "app/script_bindings.h"

#include <cstdio>
#include <vector>

#include "app/game_app.h"
#include "platform/clock.h"
#include "script/effect_commands.h"

namespace {

// The callback form that the sound context requires: user carries the engine's IScriptVariables.
// When the engine has none, the text goes to LeadingNumber instead.
int EvaluateWith(const char* text, void* user) {
  auto* variables = static_cast<IScriptVariables*>(user);
  return variables ? variables->Evaluate(text) : LeadingNumber(text);
}

std::vector<const char*> Arguments(const ParsedCommand& command) {
  std::vector<const char*> args;
  // The list holds pointers and no copies of the text, so it is meant for use during the call
  // only. The second test keeps the index inside the array whatever argumentCount says.
  for (int i = 0; i < command.argumentCount && i < ParsedCommand::kMaxArguments; ++i)
    args.push_back(command.arguments[i]);
  return args;
}

}  // namespace

void CScriptBindings::OnSoundCommand(ScriptEngine& engine, ScriptCommandId id, int, const ParsedCommand& command) {
  std::vector<const char*> args = Arguments(command);
  SoundCommandContext context;
  context.messageSkipping = app_.gameMain.skipMode;
  context.pageVoices = engine.state.windows.CurrentPage().voices;
  context.evaluateNumber = &EvaluateWith;
  context.user = engine.Variables();
  switch (id) {
    case ScriptCommandId::kSndLoad: app_.gameSound.SndLoad(args.data(), static_cast<int>(args.size()), &context); break;
    case ScriptCommandId::kSndPlay: app_.gameSound.SndPlay(args.data(), static_cast<int>(args.size()), &context); break;
    case ScriptCommandId::kSndStop: app_.gameSound.SndStop(args.data(), static_cast<int>(args.size()), &context); break;
    default: break;
  }
  // "FADES" holds the script until the fade is over.
  if (context.waitMs > 0) app_.gameMain.syncTimer.Start(TimeGetTime(), context.waitMs);
}

// Nothing remains to be done at this point, since OnSoundCommand has made the sound call and
// started the timer for any wait.
void CScriptBindings::CompleteSoundCommand(ScriptEngine&, ScriptCommandId, int, const ParsedCommand&) {}

bool CScriptBindings::StartTransition(ScriptEngine& engine, const ParsedCommand& command,
                                      CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture) {
  SceneTransitionRequest request = TransitionRequestFromCommand(command);
  IScriptVariables* variables = engine.Variables();
  // The lambda holds the variables pointer by value, so it does not depend on this function's
  // locals, but the variables object must live as long as the request is evaluated.
  request.number = [variables](const char* text) { return EvaluateWith(text, variables); };
  request.screen = app_.BackBuffer();
  request.oldPicture = oldPicture;
  request.newPicture = newPicture;
  request.cleanScene = &app_.scene.ScenePicture();
  const Layer& background = engine.state.shown.layers[0];
  request.scrollSurface = app_.scene.Slots().Surface(background.slot);
  // Scroll2 keeps character n (argument 6) in place.
  int character = request.Number(6);
  // Layer 0 is the background, so character n sits in layer n + 1: an argument of 2 picks
  // layers[3]. A number out of range leaves request.character untouched.
  if (character >= 0 && character < LayerSet::kCharacters)
    request.character = app_.scene.Slots().Surface(engine.state.shown.layers[character + 1].slot);
  SceneTransitionResult result = app_.transitions->StartScene(request, app_.gameMain.waitLink);
  return result == SceneTransitionResult::kStarted;
}

void CScriptBindings::StartEffect(ScriptEngine& engine, const ParsedCommand& command) {
  SceneTransitionRequest request = TransitionRequestFromCommand(command);
  IScriptVariables* variables = engine.Variables();
  request.number = [variables](const char* text) { return EvaluateWith(text, variables); };
  request.screen = app_.BackBuffer();
  request.newPicture = &app_.scene.ScenePicture();
  request.oldPicture = &app_.workA;
  // With effects cut or messages being skipped the command ends here, before waitLink is handed
  // over, so no effect starts.
  if (app_.systemData.effectsCut || app_.gameMain.skipMode) return;
  app_.transitions->StartEffect(request, app_.gameMain.waitLink);
}

void CScriptBindings::OnWeatherCommand(ScriptEngine&, ScriptCommandId, const ParsedCommand& command) {
  if (!app_.weather) return;
  std::vector<const char*> args = Arguments(command);
  // One entry point serves the whole weather family, so the command's name goes along to tell them
  // apart.
  app_.weather->Command(command.name, args.data(), static_cast<int>(args.size()));
}

int CScriptBindings::ColourSlot(int width, int height, int r, int g, int b) {
  return app_.scene.Slots().ColourSlot(width, height, r, g, b, 0);
}

int CScriptBindings::LoadImageSlot(const char* name) { return app_.scene.Slots().LoadImageSlot(name); }

void CScriptBindings::ReleaseSlot(int slot) { app_.scene.Slots().Release(slot); }

CDirectDrawSurface* CScriptBindings::SlotSurface(int slot) { return app_.scene.Slots().Surface(slot); }

void CScriptBindings::MarkPictureSeen(const char* name) {
  // Seen pictures are recorded by index, so the name is looked up first.
  app_.systemData.MarkSeen(app_.pictureSource.PictureIndex(name));
}

void CScriptBindings::SetBackgroundPicture(const char* name) { app_.scene.SetBackgroundPicture(name); }

void CScriptBindings::ShowDate(ScriptEngine& engine, const ParsedCommand& command) {
  IScriptVariables* variables = engine.Variables();
  // The date comes from a script variable and not from the command, whose first argument only
  // chooses the white style. Without variables the value is 0.
  const StoryDate date = StoryDate::FromValue(variables ? variables->Evaluate("日付") : 0);
  app_.dateWindow.Start(date, CDateWindow::IsWhiteArgument(command.Arg(0)), app_.gameMain.waitLink);
}

void CScriptBindings::PlayStart(ScriptEngine&) { app_.schedule.PlayStart(app_.gameMain.waitLink); }

void CScriptBindings::PlayEnd(ScriptEngine&) { app_.schedule.PlayEnd(app_.gameMain.waitLink); }
