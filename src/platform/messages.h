// Window message, key and command codes with their Windows numeric values, and the packing of
// wParam/lParam. Hosts turn native events into these records; the engine dispatches them.
#pragma once
#include <cstdint>

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using UINT = unsigned int;
using HWND = void*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
// Ends the run without asking; the close box's route is WM_SYSCOMMAND with SC_CLOSE, which lets
// the game put its question first.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_DEVMODECHANGE = 0x001B;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
// On Windows this arrives in place of the second WM_LBUTTONDOWN, in windows that ask for double
// clicks, so a handler of presses must take both.
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
// Windows gives the pointer in screen coordinates with this message; the input driver packs client
// coordinates, as it does for the other mouse messages.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
// Codes below this one belong to the system; a program's own start here.
constexpr UINT WM_USER = 0x0400;

// WM_SYSCOMMAND codes
constexpr WPARAM SC_CLOSE = 0xF060;
// On Windows the low four bits of wParam are the system's own, so a handler compares wParam &
// 0xFFF0 with these codes.
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_SETCURSOR hit-test code of the client area
constexpr int HTCLIENT = 1;

// Mouse key-state flags of wParam
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// One notch of the wheel; two notches towards the user give -240.
constexpr int WHEEL_DELTA = 120;

// Virtual-key codes
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The function keys follow in order: F5 is 0x70 + 4 = 0x74.
constexpr int VK_F1 = 0x70;
// 'A'..'Z' and '0'..'9' are their ASCII codes.

// Message box styles and answers
constexpr unsigned MB_OK = 0x0000;
// Buttons, icon and default button each have their own hex digit, to be masked and compared whole:
// MB_ICONWARNING (0x30) contains the bits of both MB_ICONERROR and MB_ICONQUESTION.
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_ICONERROR = 0x0010;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONWARNING = 0x0030;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr unsigned MB_DEFBUTTON2 = 0x0100;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Each half keeps its low 16 bits, so a negative low value cannot spill into the high one: (-1, 5)
// gives 0x0005FFFF. The unsigned cast keeps a 64-bit LPARAM from being sign-extended.
inline constexpr LPARAM MakeLParam(int low, int high) {
  return static_cast<LPARAM>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
// Unsigned, 0 to 65535: a coordinate of -1 would come out as 65535, so positions go through
// GetXParam and GetYParam.
inline constexpr int LoWord(uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
inline constexpr int HiWord(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
// Client coordinates are signed 16-bit values in lParam.
inline constexpr int GetXParam(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
// The int16_t cast restores the sign: 0xFFF60014 is x 20, y -10.
inline constexpr int GetYParam(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
inline constexpr int GetWheelDelta(WPARAM w) { return static_cast<int16_t>((w >> 16) & 0xFFFF); }

// One queued window message.
struct Message {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
