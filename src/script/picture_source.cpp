/*
 * Serves pictures, masks and entry numbers from an archive that it borrows and does not own.
 */
#include "script/picture_source.h"

#include "graphics/surface.h"
#include "resources/archive.h"

int CArchivePictureSource::LoadPicture(const char* name, CDirectDrawSurface& surface) {
  return surface.Load(name, archive_);
}

int CArchivePictureSource::LoadMask(const char* name, CGrayMap& mask) {
  return mask.LoadPicture(name, archive_);
}

int CArchivePictureSource::PictureIndex(const char* name) const {
  if (!archive_) return -1;
  const ArchiveEntry* entry = archive_->Find(name);
  // An unknown name gives −1, because 0 can be a real entry.
  return entry ? static_cast<int>(entry->index) : -1;
}
