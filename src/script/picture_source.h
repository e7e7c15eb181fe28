// Where the scene's pictures come from: the picture archive in the game, generated pictures
// in tests. A picture's position in the archive keys its seen-picture flag.
#pragma once

class CArchive;
class CDirectDrawSurface;
class CGrayMap;

class IPictureSource {
 public:
  virtual ~IPictureSource() = default;
  // Loads a picture (with its alpha plane) into an empty surface; 0, or non-zero when it
  // cannot be had (the surface then stays empty).
  virtual int LoadPicture(const char* name, CDirectDrawSurface& surface) = 0;
  // The blue channel of a picture as a mask; 0, or non-zero.
  virtual int LoadMask(const char* name, CGrayMap& mask) = 0;
  // The picture's entry number in the archive, or −1.
  virtual int PictureIndex(const char* name) const = 0;
};

class CArchivePictureSource : public IPictureSource {
 public:
  explicit CArchivePictureSource(CArchive* archive) : archive_(archive) {}
  int LoadPicture(const char* name, CDirectDrawSurface& surface) override;
  int LoadMask(const char* name, CGrayMap& mask) override;
  int PictureIndex(const char* name) const override;

 private:
  CArchive* archive_;
};
