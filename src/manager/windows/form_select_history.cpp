/*
 * Edits a history folder and title, for one part entry or for the global default. folder_ and
 * title_ are set only by Accept (OK) or Default, and Display copies them out only when the dialog
 * was accepted. Cancel leaves the caller's strings unchanged. Accept admits only a trimmed folder
 * that exists and otherwise keeps the dialog open with a message. Default empties both. An empty
 * incoming folder is shown as the registry's history directory.
 */
#include "manager/windows/form_select_history.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"
#include "manager/manager_messages.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/dialog_support.h"
#include "manager/windows/form_browse.h"

namespace zephra::manager {

bool FormSelectHistory::Display(std::string& folder, std::string& title, bool partEntry, QWidget* parent) {
  FormSelectHistory dialog(folder, title, partEntry, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Both members were filled by Accept or Default just before accept(), so they are current
  // whenever exec reports Accepted.
  folder = dialog.Folder();
  title = dialog.Title();
  return true;
}

FormSelectHistory::FormSelectHistory(const std::string& folder, const std::string& title, bool partEntry, QWidget* parent)
    : QDialog(parent) {
  setObjectName("FormSelectHistory");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(Msg(msg::HistoryCaption));
  setProperty("helpContext", topic::HelpFileOrHistory);
  // The registry folder only fills the text box. If OK is pressed without a change, that folder is
  // returned, not an empty string.
  const std::string shown = folder.empty() ? ZEPRegistry::Instance().HistoryDir() : folder;
  auto* lblDir = new QLabel(Msg(msg::HistoryFolderLabel), this);
  lblDir->setObjectName("lblHistoryDir");
  txtHistoryDir_ = new QLineEdit(QString::fromStdString(shown), this);
  txtHistoryDir_->setObjectName("txtHistoryDir");
  auto* browse = MakeButton(this, "cmdBrowse", "...");
  auto* lblTitle = new QLabel(Msg(msg::HistoryTitleLabel), this);
  lblTitle->setObjectName("lblHistoryTitle");
  txtHistoryTitle_ = new QLineEdit(QString::fromStdString(title), this);
  txtHistoryTitle_->setObjectName("txtHistoryTitle");
  auto* ok = MakeButton(this, "cmdOK", Msg(msg::OK));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  // partEntry picks only the caption; Default behaves the same either way.
  auto* def = MakeButton(this, "cmdDefault", Msg(partEntry ? msg::DefaultPartHistory : msg::DefaultGlobalHistory));
  auto* help = MakeButton(this, "cmdHelp", Msg(msg::Help));

  lblDir->setGeometry(Px(120), Px(120), Px(5400), Px(240));
  txtHistoryDir_->setGeometry(Px(120), Px(360), Px(4920), Px(300));
  browse->setGeometry(Px(5100), Px(360), Px(420), Px(300));
  lblTitle->setGeometry(Px(120), Px(780), Px(5400), Px(240));
  txtHistoryTitle_->setGeometry(Px(120), Px(1020), Px(5400), Px(300));
  ok->setGeometry(Px(120), Px(1560), Px(1260), Px(420));
  cancel->setGeometry(Px(1500), Px(1560), Px(1260), Px(420));
  def->setGeometry(Px(2880), Px(1560), Px(1260), Px(420));
  help->setGeometry(Px(4260), Px(1560), Px(1260), Px(420));
  setFixedSize(Px(5640), Px(2160));

  SelectAllOnFocus(txtHistoryTitle_);
  connect(browse, &QPushButton::clicked, this, &FormSelectHistory::Browse);
  // OK goes through Accept for validation instead of straight to QDialog::accept, so an invalid
  // folder cannot close the dialog.
  connect(ok, &QPushButton::clicked, this, &FormSelectHistory::Accept);
  connect(def, &QPushButton::clicked, this, &FormSelectHistory::Default);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Help opens the Options topic, while the helpContext property names HelpFileOrHistory.
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::Options); });
  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
}

void FormSelectHistory::Browse() {
  try {
    std::string start = txtHistoryDir_->text().toStdString();
    // An emptied box still gives the browser a starting folder.
    if (start.empty()) start = ZEPRegistry::Instance().HistoryDir();
    const std::string chosen = FormBrowse::Invoke(common::GetMessage(msg::BrowseHistoryPrompt), start, this);
    // An empty result from the browser counts as cancelled and leaves the box alone.
    if (!chosen.empty()) txtHistoryDir_->setText(QString::fromStdString(chosen));
  } catch (const std::exception&) {
  }
}

void FormSelectHistory::Accept() {
  // The folder is stored trimmed; the title is stored as typed.
  const std::string folder = std::string(common::TrimSpaces(txtHistoryDir_->text().toStdString()));
  // For example, "  D:\hist " becomes "D:\hist" and is accepted if that folder exists. An empty or
  // missing folder goes to the message below.
  if (!folder.empty() && common::DirectoryExists(folder)) {
    folder_ = folder;
    title_ = txtHistoryTitle_->text().toStdString();
    accept();
    return;
  }
  // The dialog stays open, and focus returns to the folder box for correction.
  common::CurrentPrompts().ShowMessage(common::GetMessage(msg::Invalid) + " " + common::GetMessage(msg::HistoryFolderLabel),
                                       common::mb::Exclamation, common::GetMessage(msg::Invalid));
  txtHistoryDir_->setFocus();
}

void FormSelectHistory::Default() {
  // Both values are cleared and the dialog accepts whatever the boxes hold. Callers read the empty
  // pair as "use the global default".
  folder_.clear();
  title_.clear();
  accept();
}

}  // namespace zephra::manager
