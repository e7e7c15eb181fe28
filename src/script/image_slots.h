// The image slot table: 100 reference-counted pictures or colour boxes shared by the scene
// layers and the message window parts. The records live in the saved state; the pictures
// live here.
#pragma once
#include <memory>

#include "state/layer_set.h"

class CDirectDrawSurface;
class IPictureSource;

class CImageSlotTable {
 public:
  static constexpr int kSlots = 100;

  CImageSlotTable();
  ~CImageSlotTable();
  CImageSlotTable(const CImageSlotTable&) = delete;
  CImageSlotTable& operator=(const CImageSlotTable&) = delete;

  // The records the table works on (the saved state's) and the picture source.
  void Bind(ImageSlotRecord* records, IPictureSource* pictures);

  // The first free slot with the picture (count 1, colour 0, 0, 0), or −1 when all are taken.
  // A picture that cannot be loaded leaves an empty surface in the slot.
  int LoadImageSlot(const char* name);
  // The first free slot with a width × height box of the colour and an alpha plane of
  // alphaValue, named "指定無し"; −1 when all are taken.
  int ColourSlot(int width, int height, int r, int g, int b, int alphaValue = 255);
  void AddRef(int slot);
  // Count − 1; at 0 the picture is freed and the record cleared.
  void Release(int slot);
  // The slot's picture, or null for a free or invalid slot.
  CDirectDrawSurface* Surface(int slot);
  bool Valid(int slot) const { return slot >= 0 && slot < kSlots; }
  // Frees every picture (the records stay).
  void FreeSurfaces();
  // Recreates the pictures of every record in use (colour boxes and reloaded pictures),
  // keeping the counts.
  void RebuildFromRecords();
  ImageSlotRecord* Records() { return records_; }

 private:
  int FreeSlot() const;
  void MakeColourBox(int slot, int alphaValue);

  ImageSlotRecord* records_ = nullptr;
  IPictureSource* pictures_ = nullptr;
  std::unique_ptr<CDirectDrawSurface> surfaces_[kSlots];
};
