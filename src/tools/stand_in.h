#pragma once
// What the subcommands that follow part runs share: the user's settings they read, the history
// folder they log to and the host stand-in they open the part program in.

#include <cstdint>
#include <memory>
#include <string>

#include "common/dispatch.h"
#include "document/history.h"

class QEventLoop;
class QWidget;

namespace zephra::tools {

// The history folder FOLDER, made absolute (its index names each run file by its full path),
// opened to keep at most MAX runs; MAX 0 takes HistoryMaxParts of the settings, else the default.
// Raises the history's error when it cannot be opened.
std::shared_ptr<document::ZEPHistory> OpenHistoryFolder(const std::string& folder, int16_t max = 0);

struct OpenedProgram {
  std::string machine;  // VRDMachine of the settings, OFFLINE when empty
  std::shared_ptr<common::Dispatch> host;
  std::shared_ptr<common::Dispatch> program;
};

// Registers and creates the host stand-in on the machine of the settings, paced by PACE ms per
// command, and opens PATH in it.
OpenedProgram OpenOnStandIn(const std::string& path, int32_t paceMs);

// Executes the program once and runs LOOP until ENDED, which the caller's end-of-run sink sets.
// False, said on the error stream, when the host is running a part program already.
bool ExecuteOnce(common::Dispatch& program, QEventLoop& loop, bool& ended);

// Closes the program and ends the host; one that is gone already is no error.
void CloseOnStandIn(const OpenedProgram& opened);

// When EVENT is the host's prompt to the operator (any dialog but the execution panel), presses
// its first button once the event has returned, as an operator who reads it and goes on would.
void AnswerPromptLater(const std::shared_ptr<common::Dispatch>& host, common::DispId event, const common::Args& args);

// Saves the window as a PNG picture once the events pending for it have run.
bool SavePicture(QWidget* window, const std::string& path);

}  // namespace zephra::tools
