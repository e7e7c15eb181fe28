// "sys/kidoku.dat": any image is taken when its counts, starts and size belong together (or the
// flags are rebuilt from the scripts, as loading does), every flag access afterwards stays
// inside the buffer, and the image the game would write is taken back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "persist/read_flags.h"
#include "resources/script_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The flags that loading rebuilds when the file is refused, built once.
  static const CReadFlags rebuilt = [] {
    CMemoryScriptFiles scripts;
    scripts.Add("main.txt", "a<KW>\r\nb<KW>\r\n");
    scripts.Add("num.csv", "name\r\n");
    scripts.Add("second.txt", "<KW><KW><KW>\r\n#\r\n");
    CReadFlags flags;
    if (!flags.BuildReadFlags(fuzz::ScratchFolder(), scripts)) std::abort();
    return flags;
  }();
  CReadFlags flags;
  if (!flags.Adopt(std::vector<uint8_t>(data, data + size))) flags = rebuilt;
  for (const char* name : {"main.txt", "MAIN.TXT", "second.txt", "num.csv", "missing.txt"}) {
    int entry = flags.FindScript(name);
    for (int stop = -2; stop < 8; ++stop) {
      int before = flags.GetReadFlag(entry, stop);
      if (before != 0 && before != 1) fuzz::Fail("a read flag other than 0 or 1");
      flags.SetReadFlag(entry, stop, 1);
    }
  }
  for (int entry = -1; entry <= flags.EntryCount() && entry < 64; ++entry) flags.SetReadFlag(entry, 0, 1);
  std::vector<uint8_t> image = flags.FileImage();
  CReadFlags again;
  if (!again.Adopt(image)) fuzz::Fail("a written read-flag image is refused");
  if (again.FileImage() != image) fuzz::Fail("a written read-flag image is taken as other bytes");
  return 0;
}
