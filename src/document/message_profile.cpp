#include "message_profile.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace zephra::document {

namespace {

// The profiles numbered from 2 on (copies, so that they live as long as the numbers).
struct OtherProfiles {
  std::mutex mutex;
  std::deque<MessageProfile> profiles;
  std::atomic<const MessageProfile*> byNumber[256] = {};
};

OtherProfiles& Others() {
  static OtherProfiles* others = new OtherProfiles;  // never destroyed: values may go after static destruction
  return *others;
}

}  // namespace

uint8_t MessageProfile::NumberOfOther(const MessageProfile& profile) {
  if (profile == kEditorMessages) return 0;
  if (profile == kMonitorMessages) return 1;
  OtherProfiles& others = Others();
  const std::lock_guard lock(others.mutex);
  for (size_t i = 0; i < others.profiles.size(); ++i) {
    if (others.profiles[i] == profile) return static_cast<uint8_t>(i + 2);
  }
  if (others.profiles.size() >= 254) throw std::length_error("too many message profiles");
  others.profiles.push_back(profile);
  const size_t number = others.profiles.size() + 1;
  others.byNumber[number].store(&others.profiles.back(), std::memory_order_release);
  return static_cast<uint8_t>(number);
}

const MessageProfile& MessageProfile::OfOtherNumber(uint8_t number) {
  // A number is only ever had from NumberOf, which stored its profile first.
  return *Others().byNumber[number].load(std::memory_order_acquire);
}

const MessageProfile& MessageProfile::Editor() { return kEditorMessages; }
const MessageProfile& MessageProfile::Monitor() { return kMonitorMessages; }

const MessageProfile& MessageProfile::For(common::ProgramKind kind) {
  return kind == common::ProgramKind::Editor ? kEditorMessages : kMonitorMessages;
}

}  // namespace zephra::document
