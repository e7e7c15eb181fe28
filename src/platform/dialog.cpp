/*
 * Builds control descriptions with the common fields filled in and turns the state of a dialog
 * into text for dumps. FormatDialogSnapshot walks the controls in their stored order and passes
 * each caption, value and cell through Field, since a raw tab or line break would split a record.
 * DescribePicture reduces an image to its size and a hash, so that two dumps can be compared
 * without the pixels.
 */
#include "platform/dialog.h"

#include <cstdio>

#include "platform/encoding.h"

DialogControlSpec MakeDialogControl(int id, DialogControlKind kind, const char* text, int x, int y, int w, int h) {
  DialogControlSpec c;
  c.id = id;
  c.kind = kind;
  c.text = text;
  c.x = x, c.y = y, c.width = w, c.height = h;
  return c;
}

DialogControlSpec MakePlainList(int id, int x, int y, int w, int h) {
  DialogControlSpec c = MakeDialogControl(id, DialogControlKind::kList, "", x, y, w, h);
  c.checkable = false;
  c.multiSelect = false;
  return c;
}

const char* DialogControlKindName(DialogControlKind kind) {
  switch (kind) {
    case DialogControlKind::kButton: return "button";
    case DialogControlKind::kRadio: return "radio";
    case DialogControlKind::kCheck: return "check";
    case DialogControlKind::kEdit: return "edit";
    case DialogControlKind::kList: return "list";
    case DialogControlKind::kSlider: return "slider";
    case DialogControlKind::kTabs: return "tabs";
    case DialogControlKind::kLabel: return "label";
    case DialogControlKind::kPicture: return "picture";
    case DialogControlKind::kGroup: return "group";
  }
  return "?";
}

namespace {

// One field of a dump line: UTF-8, line breaks as \n, tabs as spaces.
std::string Field(const std::string& cp932) {
  std::string utf8 = Cp932ToUtf8(cp932);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    // The \r of a \r\n pair is dropped and the \n then writes the escape, so the pair gives one \n
    // in the dump, as a lone \r or \n does.
    if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n') out += "\\n";
    else if (c == '\t') out += ' ';
    else out += c;
  }
  return out;
}

std::string HexColour(COLORREF c) {
  char text[8];
  // Red sits in the low byte, so 0x00336699 prints as #996633; seven characters and the terminator
  // fill text exactly.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

}  // namespace

std::string FormatDialogSnapshot(const DialogSnapshot& snapshot) {
  std::string out = "0\tdialog\t1\t1\t" + Field(snapshot.caption) + "\n";
  for (const DialogSnapshotControl& c : snapshot.controls) {
    std::string id = std::to_string(c.id);
    out += id + "\t" + DialogControlKindName(c.kind) + "\t" + (c.enabled ? "1" : "0") + "\t" + (c.visible ? "1" : "0") +
           "\t" + Field(c.value) + "\n";
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const DialogSnapshotControl::Row& row = c.rows[r];
      out += id + "\trow\t" + std::to_string(r) + "\t" + (row.content.checked ? "1" : "0") + "\t" +
             (row.selected ? "1" : "0") + "\t" + HexColour(row.content.background);
      for (const std::string& cell : row.content.cells) out += "\t" + Field(cell);
      out += "\n";
    }
  }
  return out;
}

std::string DescribePicture(const uint8_t* bgr, int width, int height) {
  if (!bgr || width <= 0 || height <= 0) return "none";
  uint32_t hash = 2166136261u;
  size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  // Unsigned arithmetic wraps modulo 2^32 here, as FNV-1a needs, and the xor comes before the
  // multiplication; swapping them would change the hashes.
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bgr[i]) * 16777619u;
  char text[48];
  std::snprintf(text, sizeof text, "%dx%d:%08x", width, height, hash);
  return text;
}
