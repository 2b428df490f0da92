#pragma once
// The access code the operator shell asks for before it exits, typed twice.

#include <QDialog>

class QLineEdit;

namespace zephra::manager {

class FormAccess : public QDialog {
  Q_OBJECT
 public:
  // True when a code was stored.
  static bool Invoke(QWidget* parent = nullptr);

  explicit FormAccess(QWidget* parent = nullptr);
  void Accept();

 private:
  QLineEdit* txtCode1_ = nullptr;
  QLineEdit* txtCode2_ = nullptr;
};

}  // namespace zephra::manager
