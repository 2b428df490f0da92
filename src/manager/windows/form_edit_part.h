#pragma once
// The part-entry dialog: a part entry's part program, slide show (with the button that opens the
// slide-show editor on it), menu-button and preview pictures, help and history. It works on
// copies and writes them to the entry only on OK.

#include <QDialog>
#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zephra::shell {
class MenuItem;
}

namespace zephra::manager {

class PictureBox;

class FormEditPart : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally for the entry; true when OK updated it.
  static bool Edit(shell::MenuItem& item, QWidget* parent = nullptr);
  // The screen width in pixels the layout is chosen by; 0 (the default) asks the screen.
  static void SetScreenWidthForLayout(int pixels);

  explicit FormEditPart(shell::MenuItem& item, QWidget* parent = nullptr);

  // The commands, as the buttons call them.
  void BrowsePartProgram();
  void BrowseSlideShow();
  void OpenSlideShow();
  void SelectMenuPicture();
  void DeleteMenuPicture();
  void SelectPreview();
  void DeletePreview();
  void EditHelpFile();
  void EditHistory();
  void EditMenuPicture();
  void Accept();
  void RefreshSlideShowButton();

  // The working copies (tests look at them).
  const std::string& Graphic() const { return graphic_; }
  const std::string& Preview() const { return preview_; }
  const std::string& HelpFile() const { return helpFile_; }
  int32_t HelpTopic() const { return helpTopic_; }
  const std::string& HistoryDir() const { return historyDir_; }
  const std::string& HistoryTitle() const { return historyTitle_; }

 private:
  void Layout();
  bool SelectPicture(std::string& path, PictureBox* box, int32_t filter);
  void ShowPicture(PictureBox* box, const std::string& path);

  shell::MenuItem& item_;
  std::string graphic_, preview_, helpFile_, historyDir_, historyTitle_;
  int32_t helpTopic_ = 0;

  QGroupBox* fraPartProgram_ = nullptr;
  QGroupBox* fraMenuPicture_ = nullptr;
  QGroupBox* fraPreview_ = nullptr;
  QLineEdit* txtPartProgram_ = nullptr;
  QLineEdit* txtSlideShow_ = nullptr;
  PictureBox* picMenuPicture_ = nullptr;
  PictureBox* picPreview_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  QPushButton* cmdMenuPicture_ = nullptr;
  QPushButton* cmdSlideShow_ = nullptr;
  QPushButton* cmdHistory_ = nullptr;
  QPushButton* cmdHelpFile_ = nullptr;
  QPushButton* cmdHelp_ = nullptr;
};

// The slide show as stored: a name without a folder is put into the default slide-show folder.
std::string SlideShowWithFolder(const std::string& name);

}  // namespace zephra::manager
