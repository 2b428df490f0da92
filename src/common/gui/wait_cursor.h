#pragma once
// The hourglass pointer while a piece of work runs: set when made, restored when it goes out of
// scope or when Restore is called early (before a message box the user must answer, say).

namespace zephra::common::gui {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor() { Restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Restore();

 private:
  bool active_ = false;
};

}  // namespace zephra::common::gui
