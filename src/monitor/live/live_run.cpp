/*
 * Drives one slide-show run after another from the host's events and reports each step to the
 * observer. Starting execution loads the show file named by the last switch. Dimension commands
 * that report results update that show. An assignment to the slide-show variable resets the run or
 * switches to another show. Ending execution closes the run. At each close the run's worst
 * tolerance becomes a status and a part status, and the run is appended to the chosen history. The
 * average is then recomputed. Histories come either from the user settings or from one pinned
 * history.
 */
#include "live_run.h"

#include "common/default_settings.h"
#include "common/host_interface.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"
#include "document/message_profile.h"

namespace zephra::monitor {

namespace host = common::host;
using common::AutomationError;
using common::Variant;

namespace {

// Only the codes 1, 2 and 5 have their own text; any other value, including the 0 that each start
// sets, reads as empty.
std::string StatusOf(int32_t worst) {
  switch (worst) {
    case 1: return common::GetMessage(kMsgStatusOK);
    case 2: return common::GetMessage(kMsgStatusWarning);
    case 5: return common::GetMessage(kMsgStatusError);
    default: return common::GetMessage(kMsgStatusEmpty);
  }
}

}  // namespace

void LiveRunObserver::ErrorBox(const AutomationError& e) {
  common::CurrentPrompts().ShowMessage(std::to_string(e.Number()) + ": " + e.Description(),
                                       common::mb::OK | common::mb::Exclamation, "Error at " + e.Source());
}

// A null observer falls back to the built-in one, so no later call has to check for null.
LiveRun::LiveRun(LiveRunObserver* observer)
    : observer_(observer ? observer : &defaultObserver_),
      live_(std::make_unique<document::SlideShow>(document::kMonitorMessages)) {
  // Before the first run the display holds a placeholder show of one empty slide.
  live_->SetName(common::GetMessage(kMsgNoRunYet));
  // The single unnamed slide is made current so the window has something to draw before any file
  // is loaded.
  live_->Slides().Add()->SetName("");
  live_->MoveNext();
  status_ = common::GetMessage(kMsgStatusEmpty);
}

bool LiveRun::InitializeHistories() {
  // An empty setting stays empty; otherwise a trailing separator is added.
  defaultHistoryDir_ = std::string(common::TrimSpaces(common::UserSetting("HistoryDirectory")));
  if (!defaultHistoryDir_.empty()) defaultHistoryDir_ = common::AddSeparator(defaultHistoryDir_);
  defaultHistoryTitle_ = common::UserSetting("HistoryTitle");
  if (defaultHistoryTitle_.empty()) defaultHistoryTitle_ = common::GetMessage(document::kMsgDefaultHistoryTitle);
  histories_ = std::make_shared<document::ZEPHistoryCollection>();
  // Failures while the collection initializes reach the observer as signalled errors. The first
  // history becomes current only when initialization succeeds.
  historyEnabled_ = histories_->Initialize(
      [this](int32_t number, const std::string& source, const std::string& text) {
        observer_->SignalError(number, source, text);
      });
  currentHistory_ = historyEnabled_ ? histories_->Item(1) : nullptr;
  // Clearing the pin makes ChooseHistory follow the settings again.
  pinnedHistoryDir_.reset();
  return historyEnabled_;
}

void LiveRun::UseHistory(std::shared_ptr<document::ZEPHistory> history) {
  // The new collection holds only this history. A null history turns logging off and leaves no
  // current history.
  histories_ = std::make_shared<document::ZEPHistoryCollection>();
  historyEnabled_ = history != nullptr;
  pinnedHistoryDir_.reset();
  if (history) {
    pinnedHistoryDir_ = history->Directory();
    histories_->Add(history);
  }
  currentHistory_ = std::move(history);
}

void LiveRun::ChooseHistory() {
  std::string folder;
  // The order of choice is the pin, then the shell's setting, then the default folder. For
  // example, with no pin, an empty setting and "/data/hist/" as the default, the lookup is
  // FindHistory("/data/hist/", "").
  if (pinnedHistoryDir_) {
    folder = *pinnedHistoryDir_;
  } else {
    // The shell names the folder of the part being started; without one the default history
    // takes the run.
    folder = common::UserSetting("ActiveHistoryDirectory");
    if (folder.empty()) folder = defaultHistoryDir_;
  }
  currentHistory_ = histories_ ? histories_->FindHistory(folder, "") : nullptr;
}

bool LiveRun::ComputeAverage() {
  // The average is cleared first, so with averaging disabled or no history it stays empty and
  // false is returned.
  average_ = document::AverageShow();
  if (!AverageEnabled() || !currentHistory_) return false;
  average_ = document::ComputeAverage(*currentHistory_, sampleSize_);
  if (average_.error) observer_->ErrorBox(*average_.error);
  return static_cast<bool>(average_);
}

void LiveRun::ShowStart(const std::string& file) {
  loaded_ = false;
  try {
    // A failed existence check is shown in a box and counts as "not loaded".
    loaded_ = !file.empty() && common::FileExists(file);
  } catch (const AutomationError& e) {
    observer_->ErrorBox(e);
  }
  // A fresh show each time keeps the previous run's results out of this run.
  live_ = std::make_unique<document::SlideShow>(document::kMonitorMessages);
  if (loaded_) {
    try {
      live_->LoadFromFile(file);
      live_->MoveNext();
    } catch (const AutomationError& e) {
      // A show that cannot be read leaves the run without one: it is followed but not logged.
      observer_->ErrorBox(e);
      loaded_ = false;
      live_ = std::make_unique<document::SlideShow>(document::kMonitorMessages);
    }
  }
  // The history is picked again for every run, because the shell's folder setting can change
  // between parts.
  if (historyEnabled_) ChooseHistory();
  start_ = common::Now();
  worst_ = 0;
  ended_ = false;
  status_ = common::GetMessage(kMsgRunning);
  observer_->ShowStarted();
}

RunEnd LiveRun::ShowEnd() {
  RunEnd result;
  end_ = common::Now();
  worst_ = live_->WorstTolerance();
  ended_ = true;
  status_ = StatusOf(worst_);
  // Any worst value other than 1, 2 or 5 posts no part status.
  switch (worst_) {
    case 1: observer_->PartStatus(kPartGood); break;
    case 2: observer_->PartStatus(kPartCaution); break;
    case 5: observer_->PartStatus(kPartReject); break;
    default: break;
  }
  result.worst = worst_;
  result.status = status_;
  result.start = start_;
  result.end = end_;
  // Only a run that loaded a show and has a history is logged. A part name the host cannot give is
  // passed on as empty.
  if (loaded_ && currentHistory_) {
    result.log = currentHistory_->AppendRun(*live_, status_, static_cast<int16_t>(worst_));
    if (runLogged_) {
      std::string partName;
      try {
        if (part_) partName = part_->Get(host::part::PartName).ToString();
      } catch (const AutomationError&) {
      }
      runLogged_(LoggedRun{*live_, result, *currentHistory_, partName});
    }
    // The average is recomputed after the append so that it includes this run.
    ComputeAverage();
  }
  observer_->ShowEnded(result);
  return result;
}

void LiveRun::UpdateReport(std::shared_ptr<common::Dispatch> dimension) {
  live_->UpdateReport(std::move(dimension));
  observer_->ResultsArrived();
}

void LiveRun::OnStartExecution() {
  if (part_) part_->Put(host::part::RunStarted, Variant(true));
  ShowStart(slideShowFile_);
  // The running flag is set only after ShowStart, while the state and observer calls are already
  // done.
  running_ = true;
}

void LiveRun::OnEndExecution(int32_t) {
  if (!running_) return;
  ShowEnd();
  running_ = false;
  // Clearing the file means the next start runs without a show unless a switch names one.
  slideShowFile_.clear();
}

void LiveRun::CancelRun() {
  if (!running_) return;
  ShowEnd();
  running_ = false;
  slideShowFile_.clear();
}

void LiveRun::OnObjectExecuted2(common::Dispatch& command) {
  std::string switchValue;
  try {
    // Dimension reports count only while a run is going. Every other command must be an assignment
    // to the slide-show variable, whose name is compared in capitals.
    if (command.Get(host::command::IsDimension).ToBool() && running_ &&
        command.Get(host::command::Reported).ToBool()) {
      UpdateReport(command.Get(host::command::DimensionCommand).ToObject());
      return;
    }
    if (command.Get(host::command::Type).ToLong() != host::type::Assignment) return;
    auto assignment = command.Get(host::command::AssignmentCommand).ToObject();
    if (!assignment) return;
    if (common::ToUpperAscii(assignment->Get(host::assignment::Name).ToString()) != kSlideShowVariable) return;
    switchValue = common::ToUpperAscii(assignment->Get(host::assignment::Value).ToString());
  } catch (const AutomationError&) {
    // The host could not tell: the command is simply not shown.
    return;
  }
  // A run that cannot be logged at a switch must not vanish without a word: it is reported
  // like the history's other failures.
  try {
    SwitchSlideShow(switchValue);
  } catch (const AutomationError& e) {
    observer_->SignalError(e.Number(), e.Source(), e.Description());
  }
}

std::optional<std::string> LiveRun::SwitchTarget(const std::string& name) {
  std::string directory = common::UserSetting("DefaultSlideDirectory");
  // Without a configured slide directory the data home is searched.
  if (directory.empty()) directory = common::DataHome();
  const std::string path = common::JoinPath(directory, name);
  // The part program names the file in capitals; the file system knows letter case.
  return common::ResolvePathNoCase(path);
}

void LiveRun::SwitchSlideShow(const std::string& value) {
  // RESET closes the current run and starts the same file again. It does nothing when no run is
  // going.
  if (value == "RESET") {
    if (!running_) return;
    ShowEnd();
    ShowStart(slideShowFile_);
    running_ = true;
    return;
  }
  if (value.rfind("LN|", 0) != 0) return;
  // For example, "LN| PART2.SHO " yields "PART2.SHO". A target that is missing, unresolved or a
  // directory is ignored, and the current run continues.
  const std::string name(common::TrimSpaces(std::string_view(value).substr(3)));
  if (!running_ || name.empty()) return;
  const auto file = SwitchTarget(name);
  if (!file || !common::FileExists(*file) || common::DirectoryExists(*file)) return;
  ShowEnd();
  slideShowFile_ = *file;
  ShowStart(slideShowFile_);
  running_ = true;
}

}  // namespace zephra::monitor
