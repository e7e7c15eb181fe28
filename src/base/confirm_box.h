// The shared OK/Cancel question, asked with the window title as caption.
#pragma once

class CConfirmBox {
 public:
  static constexpr int kNone = 0;
  static constexpr int kCancel = 1;
  static constexpr int kOk = 2;

  // Shows the question and stores the answer; returns 1.
  int Ask(const char* text);
  int Answer() const { return answer_; }
  void Clear() { answer_ = kNone; }

 private:
  int answer_ = kNone;
};
