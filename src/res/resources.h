// The program's resources: string table, menus, version line.
#pragma once
#include <string>
#include <vector>

constexpr int kStringWindowTitle = 1;
constexpr int kStringWindowClass = 2;
constexpr int kMenuShipped = 115;
constexpr int kMenuDebug = 101;

// cp932 text of a string resource, empty for an unknown id.
const char* LoadResourceString(int id);
// The version line of the About box.
const char* VersionLine();

struct MenuItem {
  std::string text;             // cp932; empty with id 0 is a separator
  int id = 0;                   // command id, 0 for popups and separators
  std::vector<MenuItem> items;  // a popup's items
  bool checkable = false;       // a toggle or a screen-size mark: the item shows a check mark
  bool IsSeparator() const { return text.empty() && id == 0 && items.empty(); }
  bool IsPopup() const { return !items.empty(); }
};

struct MenuResource {
  int id = 0;
  std::vector<MenuItem> popups;
};

// Menu 115 (shipped) or 101 (with the debug popup); nullptr for other ids.
const MenuResource* LoadMenuResource(int id);
