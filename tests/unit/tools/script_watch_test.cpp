#include "tools/script_watch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(ScriptWatch, ReportsAChangeOnceAtMostOnceASecondAndNotForAnotherScript) {
  std::map<std::string, uint64_t> stamps{{"a.txt", 10}, {"b.txt", 20}};
  CScriptWatch watch([&](const std::string& path) { return stamps.count(path) ? stamps[path] : 0; });
  EXPECT_FALSE(watch.Changed("a.txt", 0));  // first look: starts watching
  stamps["a.txt"] = 11;
  EXPECT_FALSE(watch.Changed("a.txt", 500));  // not yet a second later
  EXPECT_TRUE(watch.Changed("a.txt", 1000));
  EXPECT_FALSE(watch.Changed("a.txt", 2000));  // seen already
  EXPECT_FALSE(watch.Changed("b.txt", 3000));  // a jump to another script
  stamps["b.txt"] = 21;
  watch.Seen("b.txt");                          // reloaded by hand meanwhile
  EXPECT_FALSE(watch.Changed("b.txt", 4000));
  stamps.erase("b.txt");                        // deleted while an editor saves it
  EXPECT_FALSE(watch.Changed("b.txt", 5000));
  stamps["b.txt"] = 22;
  EXPECT_TRUE(watch.Changed("b.txt", 6000));
}

}  // namespace
