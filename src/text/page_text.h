// Text on a message page: appending characters (with icon references and ruby), laying the
// cells out in lines, and the text of WinNumber. Pages never grow past their arrays: extra
// characters, ruby records and ruby cells are dropped, and cells past the ninth line are left
// unplaced (far outside every surface, so that nothing draws them).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "state/message_window_group.h"

class CIconTable;
struct SystemData;

namespace page_text {

inline constexpr int kRightEdge = 800;
inline constexpr int kMaxLines = 9;
inline constexpr int kRubyRoom = 9;   // pixels above every line
inline constexpr int kRubySize = 7;   // ruby characters are 7 × 7
inline constexpr int kUnplaced = -32768;
inline constexpr char kIconCell[] = "■";

bool IsLineBreak(const MessageCell& cell);
// One of 。、」？！）］〕｝》〉』】, which never start a line after the 30th character.
bool IsClosingPunctuation(const MessageCell& cell);

}  // namespace page_text

// Appends the characters of text to the page in the window's size and records their colour
// (the speaker's from the system data when the page has a speaker, else the window's), then
// typesets the page. "{name}" becomes one icon cell. icons and system may be null.
void AppendText(MessagePage& page, const WindowSettings& settings, std::string_view text,
                const CIconTable* icons, const SystemData* system);
// WinRubi: a ruby record over the base text, then the base text appended.
void AppendRuby(MessagePage& page, const WindowSettings& settings, std::string_view base,
                std::string_view ruby, const CIconTable* icons, const SystemData* system);
// Positions of every cell and ruby cell, and the page's right and bottom edges.
void Typeset(MessagePage& page, const WindowSettings& settings);
// The text WinNumber appends: value as unsigned decimal, "," between groups of three with
// comma, every character in its full-width form with full.
std::string FormatWinNumber(uint32_t value, bool full, bool comma);

// Remembers the voice started on a voice channel (0 … 2 for "voice01" … "voice03") while this
// page is shown, for replaying it and for the backlog. Other channels are ignored.
void RecordVoice(MessagePage& page, int voiceChannel, const char* file);
