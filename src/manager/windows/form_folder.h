#pragma once
// The new-folder dialog of the folder browser.

#include <QDialog>
#include <string>

class QLineEdit;

namespace zephra::manager {

class FormFolder : public QDialog {
  Q_OBJECT
 public:
  // The full path of the new (or existing) folder ending in a separator; empty when cancelled.
  static std::string Invoke(const std::string& parent, QWidget* parentWindow = nullptr);

  FormFolder(const std::string& parent, QWidget* parentWindow = nullptr);
  void Accept();
  const std::string& Result() const { return result_; }

 private:
  std::string parent_;
  std::string result_;
  QLineEdit* txtFolder_ = nullptr;
};

}  // namespace zephra::manager
