/*
 * Walks the shipped and the debug menu down through their popups and sorts the command ids by
 * whether they can carry a mark. The checkable ids must match the list exactly; the plain ones are
 * just looked up, so a new plain command needs no change here.
 */
#include <gtest/gtest.h>

#include <set>

#include "res/resources.h"

namespace {

void Collect(const std::vector<MenuItem>& items, std::set<int>& checkable, std::set<int>& plain) {
  for (const MenuItem& item : items) {
    if (item.IsPopup()) {
      EXPECT_FALSE(item.checkable);
      Collect(item.items, checkable, plain);
    } else if (!item.IsSeparator()) {
      (item.checkable ? checkable : plain).insert(item.id);
    }
  }
}

TEST(MenuMarks, OnlyTheTogglesAndTheScreenSizeMarksAreCheckable) {
  for (int id : {kMenuShipped, kMenuDebug}) {
    const MenuResource* menu = LoadMenuResource(id);
    ASSERT_NE(menu, nullptr);
    std::set<int> checkable, plain;
    Collect(menu->popups, checkable, plain);
    EXPECT_EQ(checkable, (std::set<int>{40015, 40016, 40107, 40108, 40038, 40043, 40040, 40112, 40113, 40042}));
    for (int command : {40088, 40102, 40103, 40047, 40010, 40109, 40110, 40111, 40035, 40129, 40046})
      EXPECT_EQ(plain.count(command), 1u) << command;
  }
}

}  // namespace
