/*
 * Opens a picture in an external program and watches the file while it is linked, so the editor
 * learns of each save. Open either links a new path, ending the previous link first, or starts the
 * program again for the same path. Start picks the program. FileChanged renews the watch when
 * needed and then calls onChanged.
 */
#include "editor/external_picture_editor.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "common/automation_error.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "editor/editor_messages.h"

namespace zephra::editor {

ExternalPictureEditor::ExternalPictureEditor(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ExternalPictureEditor::FileChanged);
}

void ExternalPictureEditor::Start(const std::string& path) {
  std::string program;
  // A registry error and an empty setting both fall back to xdg-open. A failed launch throws
  // kErrorExternalEdit with the application title as the source.
  try {
    common::RegEntry reg;
    reg.OpenKey("USER_ZEP");
    program = reg.GetString("PictureEditor");
  } catch (const common::AutomationError&) {
    program.clear();
  }
  lastProgram_ = QString::fromStdString(program.empty() ? std::string("xdg-open") : program);
  if (!QProcess::startDetached(lastProgram_, {QString::fromStdString(path)})) {
    throw common::AutomationError(kErrorExternalEdit, common::GetMessage(msg::AppTitle),
                                  common::GetMessage(msg::ExternalEditFailed));
  }
}

void ExternalPictureEditor::Open(const std::string& path) {
  // Close runs before Start, so a launch that fails leaves no file linked. linked_ and the watch
  // are set only after Start succeeds.
  if (path != linked_) {
    Close();
    Start(path);
    linked_ = path;
    watcher_.addPath(QString::fromStdString(path));
  } else {
    Start(path);
  }
}

void ExternalPictureEditor::Close() {
  if (linked_.empty()) return;
  const QStringList files = watcher_.files();
  if (!files.isEmpty()) watcher_.removePaths(files);
  linked_.clear();
}

void ExternalPictureEditor::FileChanged() {
  if (linked_.empty()) return;
  // Programs that save by writing a new file and renaming it end the watch on the old one.
  const QString path = QString::fromStdString(linked_);
  if (!watcher_.files().contains(path) && QFileInfo::exists(path)) watcher_.addPath(path);
  if (onChanged) onChanged();
}

}  // namespace zephra::editor
