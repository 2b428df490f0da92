/*
 * Asks for the name of a new folder under a given parent folder and creates it on disk. Invoke
 * runs the dialog modally and returns Result, which Accept fills only once the folder exists, so a
 * cancelled dialog yields an empty string. Accept cleans the typed name, joins it to the parent
 * and creates the missing folders. On failure it shows a message and keeps the dialog open with
 * the focus back in the name box.
 */
#include "manager/windows/form_folder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/gui_font.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"
#include "manager/manager_messages.h"
#include "manager/windows/dialog_support.h"

namespace zephra::manager {

std::string FormFolder::Invoke(const std::string& parent, QWidget* parentWindow) {
  FormFolder dialog(parent, parentWindow);
  // A rejected dialog returns the empty string, so callers tell a cancel from a success by
  // emptiness alone.
  if (dialog.exec() != QDialog::Accepted) return "";
  return dialog.Result();
}

FormFolder::FormFolder(const std::string& parent, QWidget* parentWindow) : QDialog(parentWindow), parent_(parent) {
  setObjectName("FormFolder");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(Msg(msg::NewFolder));
  auto* lblFolder = new QLabel(QString::fromStdString(common::AddSeparator(parent)), this);
  lblFolder->setObjectName("lblFolder");
  txtFolder_ = new QLineEdit(this);
  txtFolder_->setObjectName("txtFolder");
  auto* ok = MakeButton(this, "cmdOK", Msg(msg::OK));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  lblFolder->setGeometry(Px(120), Px(120), Px(4200), Px(240));
  txtFolder_->setGeometry(Px(120), Px(420), Px(4200), Px(300));
  ok->setGeometry(Px(1800), Px(900), Px(1200), Px(420));
  cancel->setGeometry(Px(3120), Px(900), Px(1200), Px(420));
  setFixedSize(Px(4440), Px(1440));
  // Colons are refused as they are typed, so they never reach the name.
  InstallKeyFilter(txtFolder_, [](QChar c) { return c != ':'; });
  SelectAllOnFocus(txtFolder_);
  connect(ok, &QPushButton::clicked, this, &FormFolder::Accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
  txtFolder_->setFocus();
}

void FormFolder::Accept() {
  std::string name(common::TrimSpaces(txtFolder_->text().toStdString()));
  while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.erase(0, 1);
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  // A name that is empty after trimming, such as " / ", does nothing and leaves the dialog open.
  if (name.empty()) return;
  try {
    // Inner slashes are kept, so a name can span several levels. For example, "  a/b/ " with
    // parent "/data" becomes "a/b" and then "/data/a/b" plus a separator.
    const std::string path = common::AddSeparator(common::JoinPath(parent_, name));
    if (!common::DirectoryExists(path)) common::MakeDirectories(path);
    // The folder is checked again after creating it, so a creation that returns without making the
    // folder still ends in the failure message. A folder that already existed passes and is
    // returned as it is.
    if (!common::DirectoryExists(path)) throw std::runtime_error("not created");
    result_ = path;
    accept();
  } catch (const std::exception&) {
    common::CurrentPrompts().StandardMessage(common::GetMessage(msg::FolderFailed), common::mb::OK | common::mb::Exclamation,
                                             common::GetMessage(msg::InfoTitle));
    txtFolder_->setFocus();
  }
}

}  // namespace zephra::manager
