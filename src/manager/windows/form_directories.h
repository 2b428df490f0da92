#pragma once
// The options dialog: the menu root, slide-show and picture folders, the machine, the part
// history and its limits, the printer of the monitors' printouts and how a part program ends.

#include <QDialog>
#include <string>

class QLineEdit;
class QRadioButton;

namespace zephra::manager {

class FormDirectories : public QDialog {
  Q_OBJECT
 public:
  // Shows the dialog modally; true when OK saved the settings.
  static bool Invoke(QWidget* parent = nullptr);

  explicit FormDirectories(QWidget* parent = nullptr);

  // The commands, as the buttons call them.
  void BrowseFolder(QLineEdit* box, int32_t prompt);
  void ChooseMachine();
  void EditHistory();
  void PrinterSetup();
  void Accept();
  bool Accepted() const { return accepted_; }

  // The working state (tests look at it).
  const std::string& HistoryDir() const { return historyDir_; }
  const std::string& HistoryTitle() const { return historyTitle_; }
  const std::string& PrtDevice() const { return prtDevice_; }

 private:
  bool CheckFolder(QLineEdit* box, int32_t label);
  void Refuse(QLineEdit* box, const std::string& text);
  void EnableSizes(bool enable);

  std::string historyDir_, historyTitle_, machine_;
  std::string prtDevice_, prtDriver_, prtOrientation_, prtPaperSize_, prtPaperBin_, prtQuality_, prtZoom_;
  bool quitAfterExecution_ = false;
  bool accepted_ = false;

  QLineEdit* txtRoot_ = nullptr;
  QLineEdit* txtSlides_ = nullptr;
  QLineEdit* txtBitmap_ = nullptr;
  QLineEdit* txtMachine_ = nullptr;
  QLineEdit* txtSampleSize_ = nullptr;
  QLineEdit* txtMaxParts_ = nullptr;
  QRadioButton* optClose_ = nullptr;
  QRadioButton* optQuit_ = nullptr;
};

// A folder as the options store it: every trailing separator removed, except that the root
// stays "/".
std::string FolderWithoutSeparator(std::string folder);

}  // namespace zephra::manager
