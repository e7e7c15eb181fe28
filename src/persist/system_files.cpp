/*
 * Compares fresh images of the system data and the read flags with those last known to be on disk,
 * and writes the ones that differ. Attach comes first, then Remember after loading; Tick then
 * checks at intervals.
 */
#include "persist/system_files.h"

#include "persist/read_flags.h"
#include "persist/system_data.h"

void CSystemFiles::Attach(SystemData* data, CReadFlags* flags, IScriptVariables* variables, std::string dataDirectory) {
  data_ = data;
  flags_ = flags;
  variables_ = variables;
  dataDirectory_ = std::move(dataDirectory);
}

std::vector<uint8_t> CSystemFiles::SystemImage() const {
  return data_ ? SystemDataImage(*data_, variables_) : std::vector<uint8_t>{};
}

void CSystemFiles::Remember(uint32_t now) {
  writtenSystem_ = SystemImage();
  writtenFlags_ = flags_ && flags_->Loaded() ? flags_->FileImage() : std::vector<uint8_t>{};
  lastCheck_ = now;
}

bool CSystemFiles::WriteIfChanged(uint32_t now) {
  lastCheck_ = now;
  bool ok = true;
  if (data_) {
    std::vector<uint8_t> image = SystemImage();
    if (image != writtenSystem_) {
      // The image is remembered only after a successful write, so a failed one is tried again at
      // the next check.
      if (SaveSystemData(*data_, dataDirectory_, variables_)) writtenSystem_ = std::move(image);
      else ok = false;
    }
  }
  if (flags_ && flags_->Loaded()) {
    std::vector<uint8_t> image = flags_->FileImage();
    if (image != writtenFlags_) {
      if (flags_->SaveReadFlags(dataDirectory_)) writtenFlags_ = std::move(image);
      else ok = false;
    }
  }
  return ok;
}

bool CSystemFiles::Tick(uint32_t now) {
  // Unsigned subtraction survives a wrapping clock: lastCheck_ 4294967290 and now 10 give 16.
  if (now - lastCheck_ < kIntervalMs) return true;
  return WriteIfChanged(now);
}
