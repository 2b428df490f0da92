#pragma once
// What the editor's windows share: the error report, the hourglass pointer, captions by
// number, and the host application handed over by the automation entry.

#include <QString>
#include <memory>
#include <string>

#include "common/automation_error.h"
#include "common/dispatch.h"
#include "common/gui/wait_cursor.h"

class QWidget;

namespace zephra::editor {

// Caption text of a message number (Qt's "&" mnemonics kept).
QString Text(int32_t number);
// The editor's error report: "Error at SOURCE" as title, "NUMBER: DESCRIPTION" as text, with
// the exclamation icon, through the prompts.
void ReportError(const common::AutomationError& e);
// Any exception reported the same way (others as error 5 of the editor).
void ReportCurrentException();

using common::gui::WaitCursor;

// The process's host application and its part-program collection (set by CZEPEditor's
// Initialize) and the machine name the part programs are opened with.
void SetHostApplication(std::shared_ptr<common::Dispatch> app, std::shared_ptr<common::Dispatch> programs);
std::shared_ptr<common::Dispatch> HostApplication();
std::shared_ptr<common::Dispatch> PartPrograms();
// Reads USER_ZEP\VRDMachine, writing "OFFLINE" when it is empty (the process start).
void EditorProcessStart();
std::string MachineName();
// Resets the process state (tests).
void ResetEditorProcessState();

}  // namespace zephra::editor
