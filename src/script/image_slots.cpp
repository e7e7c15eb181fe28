/*
 * Pairs each bound record, which holds a slot's count, name, colour and size, with a surface owned
 * here. Loading a picture or making a box claims the first slot whose count is 0 or less; AddRef
 * and Release then move that count. Bind must come first, and RebuildFromRecords afterwards
 * recreates the surfaces of records already in use.
 */
#include "script/image_slots.h"

#include <cstring>

#include "graphics/pixel_convert.h"
#include "graphics/surface.h"
#include "base/byte_codec.h"
#include "script/picture_source.h"

CImageSlotTable::CImageSlotTable() = default;
CImageSlotTable::~CImageSlotTable() = default;

// Surfaces made for the old records go before the pointers change. Records in use have no surface
// until RebuildFromRecords runs.
void CImageSlotTable::Bind(ImageSlotRecord* records, IPictureSource* pictures) {
  FreeSurfaces();
  records_ = records;
  pictures_ = pictures;
}

int CImageSlotTable::FreeSlot() const {
  if (!records_) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (records_[i].refCount <= 0) return i;
  return -1;
}

int CImageSlotTable::LoadImageSlot(const char* name) {
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  ImageSlotRecord& r = records_[slot];
  r = ImageSlotRecord{};
  r.refCount = 1;
  CopyField(r.fileName, sizeof r.fileName, name);
  surfaces_[slot] = std::make_unique<CDirectDrawSurface>();
  if (pictures_) pictures_->LoadPicture(name, *surfaces_[slot]);
  r.width = surfaces_[slot]->Width();
  r.height = surfaces_[slot]->Height();
  return slot;
}

// Size and colour are read from the record, so the caller must fill it first.
void CImageSlotTable::MakeColourBox(int slot, int alphaValue) {
  const ImageSlotRecord& r = records_[slot];
  surfaces_[slot] = std::make_unique<CDirectDrawSurface>();
  CDirectDrawSurface& s = *surfaces_[slot];
  if (r.width <= 0 || r.height <= 0 || s.Create(r.width, r.height) != 0) return;
  // A new surface and its plane are 0 throughout: a black box or a transparent plane is left
  // unwritten, and takes no memory until something is drawn into it.
  if (PackColor(s.FormatCode(), r.r, r.g, r.b) != 0) s.FillRect(0, 0, r.width, r.height, r.r, r.g, r.b);
  // Only the low byte decides: 0 and 256 both leave the plane unwritten.
  if ((alphaValue & 0xFF) != 0) s.alpha.Fill(alphaValue);
  s.hasAlpha = 1;
  s.ClearDirty();
}

int CImageSlotTable::ColourSlot(int width, int height, int red, int green, int blue, int alphaValue) {
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  ImageSlotRecord& r = records_[slot];
  r = ImageSlotRecord{};
  r.refCount = 1;
  CopyField(r.fileName, sizeof r.fileName, kColourBoxName);
  r.r = static_cast<uint8_t>(red);
  r.g = static_cast<uint8_t>(green);
  r.b = static_cast<uint8_t>(blue);
  r.width = width;
  r.height = height;
  MakeColourBox(slot, alphaValue);
  return slot;
}

void CImageSlotTable::AddRef(int slot) {
  if (records_ && Valid(slot) && records_[slot].refCount > 0) ++records_[slot].refCount;
}

void CImageSlotTable::Release(int slot) {
  if (!records_ || !Valid(slot) || records_[slot].refCount <= 0) return;
  // From a count of 2, the first call only lowers it to 1; the second frees the surface and blanks
  // the record, so FreeSlot can hand the slot out again.
  if (--records_[slot].refCount == 0) {
    surfaces_[slot].reset();
    records_[slot] = ImageSlotRecord{};
  }
}

CDirectDrawSurface* CImageSlotTable::Surface(int slot) {
  if (!records_ || !Valid(slot) || records_[slot].refCount <= 0) return nullptr;
  return surfaces_[slot].get();
}

void CImageSlotTable::FreeSurfaces() {
  for (auto& s : surfaces_) s.reset();
}

void CImageSlotTable::RebuildFromRecords() {
  FreeSurfaces();
  if (!records_) return;
  for (int i = 0; i < kSlots; ++i) {
    ImageSlotRecord& r = records_[i];
    if (r.refCount <= 0) continue;
    // The stored name tells the two kinds apart: boxes are redrawn from the record, pictures
    // reloaded by name.
    if (std::strcmp(r.fileName, kColourBoxName) == 0) {
      MakeColourBox(i, 255);
    } else {
      surfaces_[i] = std::make_unique<CDirectDrawSurface>();
      if (pictures_) pictures_->LoadPicture(r.fileName, *surfaces_[i]);
    }
  }
}
