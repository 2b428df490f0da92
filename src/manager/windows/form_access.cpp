/*
 * A modal dialog that sets the access code. The code is typed twice into password boxes that
 * accept only ASCII digits, at most kMaxCodeDigits of them. OK runs Accept, which requires both
 * entries to match and, unless empty, to be a nonzero number that fits. It then passes the code to
 * ZEPRegistry::SetExitKey, saves the settings and closes the dialog as accepted. An empty entry in
 * both boxes skips the number checks and is stored as it is.
 */
#include "manager/windows/form_access.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "manager/manager_messages.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/dialog_support.h"

namespace zephra::manager {

namespace {
// The shell reads the code as a signed 32-bit number and takes 0, or anything that does not
// convert, as "no code": nine digits always fit.
constexpr int kMaxCodeDigits = 9;
}  // namespace

// Builds the dialog on the stack and runs it modally. It returns true only when Accept got as far
// as accept(); Cancel and closing the window return false.
bool FormAccess::Invoke(QWidget* parent) {
  FormAccess dialog(parent);
  return dialog.exec() == QDialog::Accepted;
}

FormAccess::FormAccess(QWidget* parent) : QDialog(parent) {
  setObjectName("FormAccess");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(Msg(msg::AccessCaption));
  // The help context is stored as a property on the dialog, alongside the Help button's own call.
  setProperty("helpContext", topic::Access);
  auto* lblAccessCode = new QLabel(Msg(msg::AccessCode), this);
  lblAccessCode->setObjectName("lblAccessCode");
  txtCode1_ = new QLineEdit(this);
  txtCode1_->setObjectName("txtCode1");
  auto* lblReenter = new QLabel(Msg(msg::AccessReenter), this);
  lblReenter->setObjectName("lblReenter");
  txtCode2_ = new QLineEdit(this);
  txtCode2_->setObjectName("txtCode2");
  auto* ok = MakeButton(this, "cmdOK", Msg(msg::OK));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  auto* help = MakeButton(this, "cmdHelp", Msg(msg::Help));
  lblAccessCode->setGeometry(Px(120), Px(120), Px(3600), Px(240));
  txtCode1_->setGeometry(Px(120), Px(360), Px(3600), Px(300));
  lblReenter->setGeometry(Px(120), Px(780), Px(3600), Px(240));
  txtCode2_->setGeometry(Px(120), Px(1020), Px(3600), Px(300));
  ok->setGeometry(Px(3900), Px(120), Px(1200), Px(420));
  cancel->setGeometry(Px(3900), Px(630), Px(1200), Px(420));
  help->setGeometry(Px(3900), Px(1140), Px(1200), Px(420));
  setFixedSize(Px(5220), Px(1560));
  for (QLineEdit* box : {txtCode1_, txtCode2_}) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet("lineedit-password-character: 42");
    // The length limit also applies to pasted text. Paste shortcuts carry a Control modifier and
    // get past the key filter, so Accept checks the digits again.
    box->setMaxLength(kMaxCodeDigits);
    InstallKeyFilter(box, [](QChar c) { return c.isDigit() && c.unicode() < 128; });
  }
  // OK goes through Accept and not straight to accept(), so no code is stored without its checks.
  connect(ok, &QPushButton::clicked, this, &FormAccess::Accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::Access); });
  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
}

void FormAccess::Accept() {
  const std::string code1 = txtCode1_->text().toStdString();
  const std::string code2 = txtCode2_->text().toStdString();
  auto& prompts = common::CurrentPrompts();
  // The comparison is on the raw text, so "012" and "12" count as different codes.
  if (code1 != code2) {
    prompts.StandardMessage(common::GetMessage(msg::CodesDiffer), common::mb::OK | common::mb::Information,
                            common::GetMessage(msg::InfoTitle));
    return;
  }
  // A code of only zeros would be stored yet never asked for; pasted text that is no number
  // likewise. Both are refused rather than silently leaving the shell open.
  const bool digits = code1.find_first_not_of("0123456789") == std::string::npos;
  // Example: "000" is all digits and only 3 long, but strtol gives 0, so it is refused. "123"
  // passes. An empty code is not tested here.
  if (!code1.empty() && (!digits || code1.size() > kMaxCodeDigits || std::strtol(code1.c_str(), nullptr, 10) == 0)) {
    prompts.StandardMessage(common::GetMessage(msg::AccessCodeRange), common::mb::OK | common::mb::Information,
                            common::GetMessage(msg::InfoTitle));
    return;
  }
  // The code is set and saved before the dialog closes as accepted.
  ZEPRegistry::Instance().SetExitKey(code1);
  ZEPRegistry::Instance().Save();
  accept();
}

}  // namespace zephra::manager
