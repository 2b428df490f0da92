/*
 * Lets the user pick one name from a fixed machine list. OK starts disabled and then follows
 * whether anything is selected. OK and a double-click both run Accept, which stores the first
 * selected item's text in result_ and closes the dialog. SelectMachine returns that text, or an
 * empty string on Cancel or when an exception is raised, which it reports through ShowError.
 */
#include "manager/windows/form_select_machine.h"

#include <QListWidget>
#include <QPushButton>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/string_res.h"
#include "manager/manager_app.h"
#include "manager/manager_messages.h"
#include "manager/windows/dialog_support.h"

namespace zephra::manager {

std::string FormSelectMachine::SelectMachine(QWidget* parent) {
  try {
    FormSelectMachine dialog(parent);
    // The empty string stands for cancel. It cannot be confused with a pick, because both list
    // entries are non-empty.
    if (dialog.exec() != QDialog::Accepted) return "";
    return dialog.Result();
  } catch (const std::exception& e) {
    ShowError(e);
  }
  return "";
}

FormSelectMachine::FormSelectMachine(QWidget* parent) : QDialog(parent) {
  setObjectName("FormSelectMachine");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(Msg(msg::MachineCaption));
  lstMain_ = new QListWidget(this);
  lstMain_->setObjectName("lstMain");
  lstMain_->addItems({"OFFLINE", "CMM1"});
  cmdOK_ = MakeButton(this, "cmdOK", Msg(msg::OK));
  cmdOK_->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  auto* help = MakeButton(this, "cmdHelp", Msg(msg::Help));
  lstMain_->setGeometry(Px(120), Px(120), Px(3000), Px(1500));
  cmdOK_->setGeometry(Px(3240), Px(120), Px(1200), Px(420));
  cancel->setGeometry(Px(3240), Px(630), Px(1200), Px(420));
  help->setGeometry(Px(3240), Px(1140), Px(1200), Px(420));
  setFixedSize(Px(4560), Px(1740));
  // OK stays disabled until an item is selected, and the lambda below keeps it in step with the
  // selection.
  cmdOK_->setEnabled(false);
  connect(lstMain_, &QListWidget::itemSelectionChanged, this,
          [this] { cmdOK_->setEnabled(!lstMain_->selectedItems().isEmpty()); });
  connect(lstMain_, &QListWidget::itemDoubleClicked, this, [this] { Accept(); });
  connect(cmdOK_, &QPushButton::clicked, this, &FormSelectMachine::Accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::Options); });
  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
}

void FormSelectMachine::Accept() {
  const auto selected = lstMain_->selectedItems();
  // Accept can be reached without a selection, so it returns and leaves the dialog open in that
  // case.
  if (selected.isEmpty()) return;
  result_ = selected.first()->text().toStdString();
  accept();
}

}  // namespace zephra::manager
