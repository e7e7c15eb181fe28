// The built-in sine and cosine tables of the rotating draws.
#include <gtest/gtest.h>

#include "base/trig_tables.h"

namespace {

TEST(TrigTables, NamedEntries) {
  const TrigTables& t = BuiltInTrigTables();
  const struct {
    int index, sine, cosine;
  } cases[] = {{0, 0, 1024}, {1, 6, 1023}, {256, 1024, 0}, {512, 0, -1024}, {768, -1024, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(t.sine[c.index], c.sine) << c.index;
    EXPECT_EQ(t.cosine[c.index], c.cosine) << c.index;
  }
}

}  // namespace
