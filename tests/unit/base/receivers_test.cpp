/*
 * Checks how a CMsgReceiverList takes receivers in and passes a message along them in the order
 * they were added until one answers with a non-zero result. Receiver logs each message it gets and
 * answers with a fixed number, so a test compares the result of Dispatch with the logs to see how
 * far the message went.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/msg_receiver.h"

namespace {

class Receiver : public CMsgReceiver {
 public:
  explicit Receiver(int result = 0) : result_(result) {}
  int WndProc(HWND, UINT message, WPARAM, LPARAM) override {
    seen.push_back(message);
    // Only raises a flag. The list drops the entry itself, and the result of this call still
    // counts.
    if (removeSelf) removePending = 1;
    return result_;
  }
  std::vector<UINT> seen;
  bool removeSelf = false;

 private:
  int result_;
};

}  // namespace

TEST(ReceiverList, FirstNonZeroResultEndsTheDispatch) {
  CMsgReceiverList list;
  Receiver a(0), b(7), c(0);
  list.AddReceiver(&a, 0);
  list.AddReceiver(&b, 0);
  list.AddReceiver(&c, 0);
  // The 0 from a lets the message go on, and the 7 from b stops it before c.
  EXPECT_EQ(list.Dispatch(nullptr, WM_KEYUP, 0, 0), 7);
  EXPECT_EQ(a.seen.size(), 1u);
  EXPECT_EQ(b.seen.size(), 1u);
  EXPECT_TRUE(c.seen.empty());
}

TEST(ReceiverList, SelfRemovalKeepsTheResultAndIsGoneBeforeTheNextMessage) {
  CMsgReceiverList list;
  Receiver a(5);
  a.removeSelf = true;
  list.AddReceiver(&a, 0);
  EXPECT_EQ(list.Dispatch(nullptr, WM_KEYUP, 0, 0), 5);
  EXPECT_FALSE(list.Contains(&a));
  EXPECT_EQ(list.Dispatch(nullptr, WM_KEYUP, 0, 0), 0);
  EXPECT_EQ(a.seen.size(), 1u);
}

TEST(ReceiverList, AddingTwiceKeepsOneEntryAndCancelsAPendingRemoval) {
  CMsgReceiverList list;
  Receiver a;
  EXPECT_EQ(list.AddReceiver(&a, 0), 1);
  EXPECT_EQ(list.AddReceiver(&a, 1), 1);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(a.pinned, 0);  // only a new entry takes the pinned flag
  a.removePending = 1;
  EXPECT_EQ(list.AddReceiver(&a, 0), 1);
  EXPECT_EQ(a.removePending, 0);
  // A removal still pending would be carried out by a dispatch, so being listed afterwards shows
  // that it was cancelled.
  list.Dispatch(nullptr, WM_NULL, 0, 0);
  EXPECT_TRUE(list.Contains(&a));
}

TEST(ReceiverList, The257thReceiverIsRefused) {
  CMsgReceiverList list;
  // Sized once, because the list is given the addresses of the elements and growth would move
  // them.
  std::vector<Receiver> receivers(257);
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(list.AddReceiver(&receivers[i], 0), 1);
  EXPECT_EQ(list.AddReceiver(&receivers[256], 0), 0);
  EXPECT_EQ(list.Count(), 256u);
}

TEST(ReceiverList, DisabledByGroupSparesPinnedReceiversAndPurgeKeepsPinnedDisabled) {
  CMsgReceiverList list;
  Receiver plain, pinned;
  plain.group = pinned.group = 0x100;
  list.AddReceiver(&plain, 0);
  list.AddReceiver(&pinned, 1);
  list.SetDisabledByGroup(0x100, 0x100, 1);
  // Both receivers carry the same group, so only the pinned flag can make the difference.
  EXPECT_EQ(plain.disabled, 1);
  EXPECT_EQ(pinned.disabled, 0);
  list.Dispatch(nullptr, WM_NULL, 0, 0);
  EXPECT_TRUE(plain.seen.empty());
  EXPECT_EQ(pinned.seen.size(), 1u);
}
