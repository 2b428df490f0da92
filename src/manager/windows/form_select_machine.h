#pragma once
// The machine list of the options dialog.

#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

namespace zephra::manager {

class FormSelectMachine : public QDialog {
  Q_OBJECT
 public:
  // The chosen machine's name, or empty when cancelled.
  static std::string SelectMachine(QWidget* parent = nullptr);

  explicit FormSelectMachine(QWidget* parent = nullptr);
  void Accept();
  const std::string& Result() const { return result_; }

 private:
  std::string result_;
  QListWidget* lstMain_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
};

}  // namespace zephra::manager
