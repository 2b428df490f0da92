#pragma once
// The folder browser: a folder list with the drive list, a New Folder button and a prompt. It
// never accepts the file-system root, where no setting of the suite belongs.

#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;

namespace zephra::manager {

class FormBrowse : public QDialog {
  Q_OBJECT
 public:
  // The chosen folder ending in a separator, or empty when cancelled.
  static std::string Invoke(const std::string& prompt, const std::string& path, QWidget* parent = nullptr);

  FormBrowse(const std::string& prompt, const std::string& path, QWidget* parent = nullptr);
  // The folder list's current path (no trailing separator, "/" for the root).
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& path);
  void NewFolder();
  void Accept();
  const std::string& Result() const { return result_; }

 private:
  void Fill();

  std::string path_;
  std::string result_;
  QLabel* lblPrompt_ = nullptr;
  QLabel* lblPath_ = nullptr;
  QListWidget* dir1_ = nullptr;
  QComboBox* drive1_ = nullptr;
};

}  // namespace zephra::manager
