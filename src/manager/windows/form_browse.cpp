/*
 * Lets the user pick an existing folder other than the root, and returns it with a trailing
 * separator. Invoke runs the dialog modally and hands back Result, or an empty string when the
 * dialog is not accepted. Every move goes through SetPath: the starting path, activating a list
 * entry, the drive list and a newly created folder. SetPath normalises the path, ignores folders
 * that do not exist and has Fill rebuild the list, so path_ only ever changes to an existing
 * folder. Accept is the only place result_ is set.
 */
#include "manager/windows/form_browse.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "manager/manager_messages.h"
#include "manager/windows/dialog_support.h"
#include "manager/windows/form_folder.h"

namespace zephra::manager {

namespace {
// A folder as the list keeps it: absolute, without "." or ".." steps or a trailing separator.
std::string Normalised(const std::string& path) {
  // cleanPath only tidies the text, so "/data/./zep/../x/" becomes "/data/x". It does not touch
  // the disk or resolve links.
  return QDir::cleanPath(QString::fromStdString(path)).toStdString();
}
}  // namespace

std::string FormBrowse::Invoke(const std::string& prompt, const std::string& path, QWidget* parent) {
  FormBrowse dialog(prompt, path, parent);
  // Anything but Accepted, closing with Escape included, gives the empty string that callers read
  // as cancelled.
  if (dialog.exec() != QDialog::Accepted) return "";
  return dialog.Result();
}

FormBrowse::FormBrowse(const std::string& prompt, const std::string& path, QWidget* parent) : QDialog(parent) {
  setObjectName("FormBrowse");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(Msg(msg::BrowseCaption));
  setProperty("helpContext", topic::Browse);
  lblPrompt_ = new QLabel(QString::fromStdString(prompt), this);
  lblPrompt_->setObjectName("lblPrompt");
  lblPrompt_->setWordWrap(true);
  lblPath_ = new QLabel(this);
  lblPath_->setObjectName("lblPath");
  dir1_ = new QListWidget(this);
  dir1_->setObjectName("Dir1");
  drive1_ = new QComboBox(this);
  drive1_->setObjectName("Drive1");
  // The drive list holds only the root, so choosing it jumps the list to "/".
  drive1_->addItem("/");
  auto* ok = MakeButton(this, "cmdOK", Msg(msg::OK));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  auto* folder = MakeButton(this, "cmdFolder", Msg(msg::NewFolder));
  auto* help = MakeButton(this, "cmdHelp", Msg(msg::Help));

  // Positions and sizes are in twips, which Px turns into pixels; the fixed size keeps this layout
  // from stretching.
  lblPrompt_->setGeometry(Px(120), Px(120), Px(3900), Px(480));
  lblPath_->setGeometry(Px(120), Px(630), Px(3900), Px(240));
  dir1_->setGeometry(Px(120), Px(900), Px(3900), Px(2700));
  drive1_->setGeometry(Px(120), Px(3690), Px(3900), Px(330));
  ok->setGeometry(Px(4200), Px(120), Px(1300), Px(420));
  cancel->setGeometry(Px(4200), Px(630), Px(1300), Px(420));
  folder->setGeometry(Px(4200), Px(1140), Px(1300), Px(420));
  help->setGeometry(Px(4200), Px(1650), Px(1300), Px(420));
  setFixedSize(Px(5640), Px(4140));

  // Each entry carries its full folder in UserRole, so activation navigates by that and not by the
  // indented text shown.
  connect(dir1_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { SetPath(item->data(Qt::UserRole).toString().toStdString()); });
  connect(drive1_, &QComboBox::activated, this, [this](int) { SetPath(drive1_->currentText().toStdString()); });
  connect(ok, &QPushButton::clicked, this, &FormBrowse::Accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(folder, &QPushButton::clicked, this, &FormBrowse::NewFolder);
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::Browse); });

  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
  // An empty or missing starting folder falls back to DataHome.
  SetPath(!path.empty() && common::DirectoryExists(path) ? path : common::DataHome());
}

void FormBrowse::SetPath(const std::string& path) {
  const std::string folder = Normalised(path);
  // A path that is not an existing folder leaves path_ and the list as they were.
  if (!common::DirectoryExists(folder)) return;
  path_ = folder;
  Fill();
}

void FormBrowse::Fill() {
  // Like a folder list: the chain of folders down to the current one, then its subfolders.
  dir1_->clear();
  QStringList chain;
  QString walk = QString::fromStdString(path_);
  // Climbs parent by parent to the root; for "/data/zep" the chain becomes "/", "/data",
  // "/data/zep".
  while (true) {
    chain.prepend(walk);
    if (walk == "/" || walk.isEmpty()) break;
    walk = QFileInfo(walk).path();
  }
  int depth = 0;
  QListWidgetItem* current = nullptr;
  for (const QString& folder : chain) {
    const QString name = folder == "/" ? "/" : QFileInfo(folder).fileName();
    // The indent is two spaces per level. For "/data/zep", "zep" gets four spaces and its
    // subfolders, one level deeper, get six.
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, dir1_);
    item->setData(Qt::UserRole, folder);
    current = item;
    ++depth;
  }
  const QDir dir(QString::fromStdString(path_));
  // Subfolders are sorted by name, ignoring case, and "." and ".." are left out.
  for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + sub, dir1_);
    item->setData(Qt::UserRole, dir.filePath(sub));
  }
  // The current folder, the last entry of the chain, is selected rather than any subfolder.
  dir1_->setCurrentItem(current);
  lblPath_->setText(QString::fromStdString(path_));
}

void FormBrowse::NewFolder() {
  const std::string created = FormFolder::Invoke(path_, this);
  // The list moves into the new folder only when FormFolder returned a name that exists now.
  if (!created.empty() && common::DirectoryExists(created)) SetPath(created);
}

void FormBrowse::Accept() {
  // The root is never a place for the suite's folders.
  if (path_.size() > 1 && common::DirectoryExists(path_)) {
    result_ = common::AddSeparator(path_);
    accept();
    return;
  }
  // After this refusal the dialog stays open.
  common::CurrentPrompts().StandardMessage(common::GetMessage(msg::FolderRefused), common::mb::OK,
                                           common::GetMessage(msg::InfoTitle));
}

}  // namespace zephra::manager
