#pragma once
// The history folder and title: of one part entry, or the global default of the options dialog.

#include <QDialog>
#include <string>

class QLineEdit;

namespace zephra::manager {

class FormSelectHistory : public QDialog {
  Q_OBJECT
 public:
  // True on OK (an existing folder) or Default (both empty: the global default); false on
  // Cancel. partEntry chooses the Default button's caption.
  static bool Display(std::string& folder, std::string& title, bool partEntry, QWidget* parent = nullptr);

  FormSelectHistory(const std::string& folder, const std::string& title, bool partEntry, QWidget* parent = nullptr);
  void Browse();
  void Accept();
  void Default();
  const std::string& Folder() const { return folder_; }
  const std::string& Title() const { return title_; }

 private:
  std::string folder_, title_;
  QLineEdit* txtHistoryDir_ = nullptr;
  QLineEdit* txtHistoryTitle_ = nullptr;
};

}  // namespace zephra::manager
