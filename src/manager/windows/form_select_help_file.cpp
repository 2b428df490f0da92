/*
 * Edits a help file path and a numeric help topic in a modal dialog. Display builds the dialog
 * from the caller's values and runs it. Only on OK does it write back the file text as typed and
 * the converted topic; Cancel leaves both arguments untouched. The browse button opens a file
 * picker that starts in the folder of the typed path, or else in a folder read from the user's
 * settings, or else the data home. The topic box takes only ASCII digits, and Topic falls back to
 * the earlier value when the text does not convert.
 */
#include "manager/windows/form_select_help_file.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/default_settings.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/variant.h"
#include "manager/manager_messages.h"
#include "manager/windows/dialog_support.h"

namespace zephra::manager {

bool FormSelectHelpFile::Display(std::string& file, int32_t& topic, QWidget* parent) {
  FormSelectHelpFile dialog(file, topic, parent);
  // exec runs a nested event loop until accept or reject, so the dialog can live on the stack and
  // be read after it returns.
  if (dialog.exec() != QDialog::Accepted) return false;
  file = dialog.File();
  // The incoming topic is passed as the fallback, so a box whose text does not convert leaves the
  // caller's topic as it was.
  topic = dialog.Topic(topic);
  return true;
}

FormSelectHelpFile::FormSelectHelpFile(const std::string& file, int32_t topic, QWidget* parent) : QDialog(parent) {
  setObjectName("FormSelectHelpFile");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Reading the setting may throw. The error is swallowed on purpose: browseFolder_ stays empty
  // and falls through to the data home below.
  try {
    common::RegEntry reg;
    reg.OpenKey(common::kUserKey);
    browseFolder_ = reg.GetString("DefaultSlideDirectory");
  } catch (const std::exception&) {
  }
  if (browseFolder_.empty()) browseFolder_ = common::DataHome();
  setProperty("helpContext", topic::HelpFileOrHistory);
  setWindowTitle(Msg(msg::HelpFileCaption));
  auto* lblHelpFile = new QLabel(Msg(msg::HelpFileLabel), this);
  lblHelpFile->setObjectName("lblHelpFile");
  txtHelpFile_ = new QLineEdit(QString::fromStdString(file), this);
  txtHelpFile_->setObjectName("txtHelpFile");
  auto* browse = MakeButton(this, "cmdBrowse", "...");
  auto* lblHelpTopic = new QLabel(Msg(msg::HelpTopicLabel), this);
  lblHelpTopic->setObjectName("lblHelpTopic");
  txtHelpTopic_ = new QLineEdit(QString::number(topic), this);
  txtHelpTopic_->setObjectName("txtHelpTopic");
  auto* ok = MakeButton(this, "cmdOK", Msg(msg::OK));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  auto* help = MakeButton(this, "cmdHelp", Msg(msg::Help));

  // All sizes are in twips, converted by Px. The browse button ends at 5100 + 420 = 5520, which
  // leaves a 120 margin inside the fixed width of 5640.
  lblHelpFile->setGeometry(Px(120), Px(120), Px(5400), Px(240));
  txtHelpFile_->setGeometry(Px(120), Px(360), Px(4920), Px(300));
  browse->setGeometry(Px(5100), Px(360), Px(420), Px(300));
  lblHelpTopic->setGeometry(Px(120), Px(780), Px(2400), Px(240));
  txtHelpTopic_->setGeometry(Px(120), Px(1020), Px(1500), Px(300));
  ok->setGeometry(Px(1620), Px(1560), Px(1200), Px(420));
  cancel->setGeometry(Px(2910), Px(1560), Px(1200), Px(420));
  help->setGeometry(Px(4200), Px(1560), Px(1200), Px(420));
  setFixedSize(Px(5640), Px(2160));

  // Help topics are numbers; nothing else may be typed.
  InstallKeyFilter(txtHelpTopic_, [](QChar c) { return c.isDigit() && c.unicode() < 128; });
  SelectAllOnFocus(txtHelpFile_);
  SelectAllOnFocus(txtHelpTopic_);
  connect(browse, &QPushButton::clicked, this, &FormSelectHelpFile::Browse);
  // OK accepts without any check. The file text goes back as typed and may name a file that does
  // not exist.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Help always opens the dialog's own topic, never the topic number being edited.
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::HelpFileOrHistory); });
  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
}

void FormSelectHelpFile::Browse() {
  try {
    common::FileDialogRequest request;
    request.title = common::GetMessage(msg::HelpFileDialogTitle);
    request.filter = common::GetMessage(msg::HelpFileFilter);
    request.filterIndex = 1;
    const std::string current = txtHelpFile_->text().toStdString();
    const std::string folder = common::ParentDirectory(current);
    // The folder of the typed path is used only when it is non-empty and exists. An empty box or a
    // missing folder falls back to browseFolder_.
    request.initialDirectory = !folder.empty() && common::DirectoryExists(folder) ? folder : browseFolder_;
    request.fileName = current;
    request.mustExist = true;
    // A cancelled picker yields an empty result, and the box keeps its text.
    if (auto chosen = common::CurrentPrompts().OpenFileName(request)) txtHelpFile_->setText(QString::fromStdString(*chosen));
  } catch (const std::exception&) {
    // This dialog's own steps fail quietly.
  }
}

std::string FormSelectHelpFile::File() const { return txtHelpFile_->text().toStdString(); }

int32_t FormSelectHelpFile::Topic(int32_t previous) const {
  try {
    // For example, "42" gives 42. When the conversion throws, the caller's previous value is
    // returned instead.
    return common::Variant(txtHelpTopic_->text().toStdString()).ToLong();
  } catch (const std::exception&) {
    return previous;
  }
}

}  // namespace zephra::manager
