// What the game screens (date window, schedule screen, flow chart) need of the application.
#pragma once
#include <functional>

class CArchive;
class CCrossTransition;
class CDirectDrawSurface;
class CFontDraw;
class CMsgReceiver;
class CMsgReceiverList;
class CTaskManager;
class IScriptVariables;
struct SystemData;

struct ScreenDeps {
  CTaskManager* tasks = nullptr;
  CMsgReceiverList* receivers = nullptr;
  CDirectDrawSurface* backBuffer = nullptr;
  CArchive* pictures = nullptr;
  CFontDraw* font = nullptr;
  const SystemData* options = nullptr;  // window colour and opacity, the effects switch
  IScriptVariables* variables = nullptr;
  CCrossTransition* cross = nullptr;     // the screens' own cross-fade
  // The game screen's receiver: it takes no input while a screen shows.
  CMsgReceiver* gameReceiver = nullptr;
  // The game screen is in skip mode.
  std::function<bool()> skipping;
  // Greys (false) or enables a menu command.
  std::function<void(int command, bool on)> enableCommand;
  // A recollection scene is being replayed (saving and loading stay greyed then).
  std::function<bool()> inRecollection;
};
