/*
 * Edits one shell menu item that runs a part program. It covers the program file, the slide show,
 * the menu and preview pictures, the help file and topic, and the history folder and title. The
 * constructor copies the item into working fields and boxes, and the picture, help, history and
 * menu-picture commands change only those copies. Accept writes everything back into the
 * referenced item, so a cancelled dialog leaves the item untouched. Layout uses the screen width
 * to choose between the menu-picture frame and a button for it, and SetScreenWidthForLayout can
 * fix that width in advance.
 */
#include "manager/windows/form_edit_part.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/screen_res.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "manager/manager_app.h"
#include "manager/manager_messages.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/dialog_support.h"
#include "manager/windows/form_select_help_file.h"
#include "manager/windows/form_select_history.h"
#include "manager/windows/form_select_menu_picture.h"
#include "shell/menu/menu.h"

namespace zephra::manager {

using common::Variant;

namespace {
// The pixel width Layout uses instead of the screen's; 0 or less means measure the screen. Once
// set, it holds for every later dialog.
int layoutWidthOverride = 0;

// Either separator counts, so "sub\show.zep" and "/x/show.zep" both have a folder part.
bool HasFolderPart(const std::string& path) { return path.find('/') != std::string::npos || path.find('\\') != std::string::npos; }

// Sizes of the frames and buttons, in twips.
constexpr int kFrameWidth = 5700;
constexpr int kProgramFrameHeight = 1560;
constexpr int kPictureFrameHeight = 2400;
constexpr int kButtonWidth = 1400;
constexpr int kButtonHeight = 420;
constexpr int kGap = 90;
}  // namespace

// A bare "demo.zep" with DefDir "/data/slides" becomes "/data/slides/demo.zep". An empty name
// stays empty, so an item can keep no show.
std::string SlideShowWithFolder(const std::string& name) {
  if (name.empty() || HasFolderPart(name)) return name;
  return ZEPRegistry::Instance().DefDir() + "/" + name;
}

void FormEditPart::SetScreenWidthForLayout(int pixels) { layoutWidthOverride = pixels; }

bool FormEditPart::Edit(shell::MenuItem& item, QWidget* parent) {
  FormEditPart dialog(item, parent);
  // True only when Accept ran, which is the only time item_ changes.
  return dialog.exec() == QDialog::Accepted;
}

// item_ is a reference, so the item must outlive the dialog.
FormEditPart::FormEditPart(shell::MenuItem& item, QWidget* parent) : QDialog(parent), item_(item) {
  setObjectName("FormEditPart");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  fraPartProgram_ = new QGroupBox(Msg(msg::PartProgramFrame), this);
  fraPartProgram_->setObjectName("fraPartProgram");
  auto* lblPartName = new QLabel(Msg(msg::PartProgramLabel), fraPartProgram_);
  lblPartName->setObjectName("lblPartName");
  txtPartProgram_ = new QLineEdit(fraPartProgram_);
  txtPartProgram_->setObjectName("txtPartProgram");
  auto* cmdBrowsePartProgram = MakeButton(fraPartProgram_, "cmdBrowsePartProgram", "...");
  auto* lblSlideShow = new QLabel(Msg(msg::SlideShowLabel), fraPartProgram_);
  lblSlideShow->setObjectName("lblSlideShow");
  txtSlideShow_ = new QLineEdit(fraPartProgram_);
  txtSlideShow_->setObjectName("txtSlideShow");
  auto* cmdBrowseSlideShow = MakeButton(fraPartProgram_, "cmdBrowseSlideShow", "...");
  lblPartName->setGeometry(Px(120), Px(240), Px(kFrameWidth - 240), Px(240));
  // The box stops 780 twips short of the frame edge, which leaves room for the browse button at
  // 600 from the edge.
  txtPartProgram_->setGeometry(Px(120), Px(480), Px(kFrameWidth - 780), Px(300));
  cmdBrowsePartProgram->setGeometry(Px(kFrameWidth - 600), Px(480), Px(480), Px(300));
  lblSlideShow->setGeometry(Px(120), Px(870), Px(kFrameWidth - 240), Px(240));
  txtSlideShow_->setGeometry(Px(120), Px(1110), Px(kFrameWidth - 780), Px(300));
  cmdBrowseSlideShow->setGeometry(Px(kFrameWidth - 600), Px(1110), Px(480), Px(300));

  // Both picture frames share this layout. The new PictureBox goes into the member through box,
  // and the group and its two buttons come back for the connections below.
  auto pictureFrame = [this](const char* frame, int32_t caption, const char* picture, const char* select, const char* remove,
                             PictureBox*& box) {
    auto* group = new QGroupBox(Msg(caption), this);
    group->setObjectName(frame);
    auto* area = new QWidget(group);
    area->setObjectName(QString(picture) + "Area");
    // The picture area fills the frame except the right 1500 twips, where the two buttons stand.
    area->setGeometry(Px(120), Px(240), Px(kFrameWidth - 1740), Px(kPictureFrameHeight - 360));
    area->setAutoFillBackground(true);
    box = new PictureBox(area);
    box->setObjectName(picture);
    auto* s = MakeButton(group, select, Msg(msg::SelectPicture));
    auto* d = MakeButton(group, remove, Msg(msg::DeletePicture));
    s->setGeometry(Px(kFrameWidth - 1500), Px(240), Px(1380), Px(kButtonHeight));
    d->setGeometry(Px(kFrameWidth - 1500), Px(240 + kButtonHeight + kGap), Px(1380), Px(kButtonHeight));
    return std::make_tuple(group, s, d);
  };
  auto [menuFrame, cmdSelectMenu, cmdDeleteMenu] =
      pictureFrame("fraMenuPicture", msg::MenuPictureFrame, "picMenuPicture", "cmdSelectMenuPicture", "cmdDeleteMenuPicture",
                   picMenuPicture_);
  auto [previewFrame, cmdSelectPreview, cmdDeletePreview] =
      pictureFrame("fraPreview", msg::PreviewFrame, "picPreview", "cmdSelectPreview", "cmdDeletePreview", picPreview_);
  fraMenuPicture_ = menuFrame;
  fraPreview_ = previewFrame;

  cmdOK_ = MakeButton(this, "cmdOK", Msg(msg::OK));
  cmdOK_->setDefault(true);
  cmdCancel_ = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  cmdMenuPicture_ = MakeButton(this, "cmdMenuPicture", Msg(msg::MenuPictureButton));
  cmdSlideShow_ = MakeButton(this, "cmdSlideShow", Msg(msg::SlideShowButton));
  cmdHistory_ = MakeButton(this, "cmdHistory", Msg(msg::HistoryButton));
  cmdHelpFile_ = MakeButton(this, "cmdHelpFile", Msg(msg::HelpFileLabel));
  cmdHelp_ = MakeButton(this, "cmdHelp", Msg(msg::Help));

  connect(cmdBrowsePartProgram, &QPushButton::clicked, this, &FormEditPart::BrowsePartProgram);
  connect(cmdBrowseSlideShow, &QPushButton::clicked, this, &FormEditPart::BrowseSlideShow);
  connect(cmdSlideShow_, &QPushButton::clicked, this, &FormEditPart::OpenSlideShow);
  connect(cmdSelectMenu, &QPushButton::clicked, this, &FormEditPart::SelectMenuPicture);
  connect(cmdDeleteMenu, &QPushButton::clicked, this, &FormEditPart::DeleteMenuPicture);
  connect(cmdSelectPreview, &QPushButton::clicked, this, &FormEditPart::SelectPreview);
  connect(cmdDeletePreview, &QPushButton::clicked, this, &FormEditPart::DeletePreview);
  // Double-clicking a picture does the same as its Select button.
  connect(picMenuPicture_, &PictureBox::doubleClicked, this, &FormEditPart::SelectMenuPicture);
  connect(picPreview_, &PictureBox::doubleClicked, this, &FormEditPart::SelectPreview);
  connect(cmdHelpFile_, &QPushButton::clicked, this, &FormEditPart::EditHelpFile);
  connect(cmdHistory_, &QPushButton::clicked, this, &FormEditPart::EditHistory);
  connect(cmdMenuPicture_, &QPushButton::clicked, this, &FormEditPart::EditMenuPicture);
  connect(cmdOK_, &QPushButton::clicked, this, &FormEditPart::Accept);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::PartEntry); });
  // The slide-show button also depends on the program path, so typing there refreshes it too.
  connect(txtPartProgram_, &QLineEdit::textChanged, this, &FormEditPart::RefreshSlideShowButton);
  // The button follows the slide-show box as it is typed in, not only when it loses the focus.
  connect(txtSlideShow_, &QLineEdit::textChanged, this, &FormEditPart::RefreshSlideShowButton);
  connect(txtSlideShow_, &QLineEdit::editingFinished, this, &FormEditPart::RefreshSlideShowButton);

  // Loading.
  common::gui::ApplyGuiFont(this);
  setProperty("helpContext", topic::PartEntry);
  setWindowTitle(QString::fromStdString(common::FormatMessage(msg::EditPartCaption, {Variant(item.Caption())})));
  graphic_ = item.Graphic();
  preview_ = item.Preview();
  helpFile_ = item.HelpFile();
  helpTopic_ = item.HelpTopic();
  historyDir_ = item.HistoryDir();
  historyTitle_ = item.HistoryTitle();
  txtPartProgram_->setText(QString::fromStdString(item.ProgramID()));
  txtSlideShow_->setText(QString::fromStdString(item.SlideShow()));
  Layout();
  ShowPicture(picMenuPicture_, graphic_);
  ShowPicture(picPreview_, preview_);
  RefreshSlideShowButton();
}

void FormEditPart::Layout() {
  int screenWidth = layoutWidthOverride;
  // Screen width in twips divided by twips per pixel gives pixels.
  if (screenWidth <= 0) screenWidth = common::gui::ScreenWidthTwips() / common::gui::TwipsPerPixel();
  // Above 640 pixels the menu-picture frame shows and its button hides; at 640 or less only the
  // button shows.
  const bool wide = screenWidth > 640;
  fraMenuPicture_->setVisible(wide);
  cmdMenuPicture_->setVisible(!wide);

  int top = kGap;
  // With top at 90 the program frame ends at 1650 and the next frame starts at 1830. When wide,
  // the menu frame spans 1830 to 4230 and the preview 4410 to 6810; when narrow, the preview spans
  // 1830 to 4230.
  fraPartProgram_->setGeometry(Px(kGap), Px(top), Px(kFrameWidth), Px(kProgramFrameHeight));
  top += kProgramFrameHeight + 180;
  if (wide) {
    fraMenuPicture_->setGeometry(Px(kGap), Px(top), Px(kFrameWidth), Px(kPictureFrameHeight));
    top += kPictureFrameHeight + 180;
  }
  fraPreview_->setGeometry(Px(kGap), Px(top), Px(kFrameWidth), Px(kPictureFrameHeight));
  const int bottom = top + kPictureFrameHeight;

  // The buttons stand in a column right of the frames, from the bottom up.
  const int left = kGap + kFrameWidth + kGap * 2;
  int y = bottom - kGap - kButtonHeight;
  // OK stands lowest, at bottom minus 510 (6300 when wide), and each later button sits 510 higher.
  // A skipped menu button leaves no gap.
  for (QPushButton* b : {cmdOK_, cmdCancel_, cmdMenuPicture_, cmdSlideShow_, cmdHistory_, cmdHelpFile_, cmdHelp_}) {
    if (b == cmdMenuPicture_ && wide) continue;
    b->setGeometry(Px(left), Px(y), Px(kButtonWidth), Px(kButtonHeight));
    y -= kButtonHeight + kGap;
  }
  // The width comes to 7550 twips, and the height is the frames' bottom plus 180.
  setFixedSize(Px(left + kButtonWidth + kGap * 2), Px(bottom + kGap * 2));
  CentreOnScreen(this);
}

void FormEditPart::ShowPicture(PictureBox* box, const std::string& path) {
  try {
    // An error from Display is reported and the dialog stays open.
    box->Display(path);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormEditPart::RefreshSlideShowButton() {
  const std::string program = txtPartProgram_->text().toStdString();
  // Opening needs any slide-show text and a program path that is an existing file and not a
  // folder.
  cmdSlideShow_->setEnabled(!txtSlideShow_->text().isEmpty() && !program.empty() && common::FileExists(program) &&
                            !common::DirectoryExists(program));
}

void FormEditPart::BrowsePartProgram() {
  try {
    common::FileDialogRequest request;
    request.title = common::GetMessage(msg::PartProgramDialogTitle);
    request.filter = "Part Program (*.prg)|*.prg|All Files (*.*)|*.*";
    request.fileName = txtPartProgram_->text().toStdString();
    // Without a host no initial directory is set.
    if (auto host = Manager().host) request.initialDirectory = host->Get(common::host::app::PartProgramFolder).ToString();
    request.mustExist = true;
    const auto chosen = common::CurrentPrompts().OpenFileName(request);
    // A chosen name that does not exist as a file is ignored.
    if (chosen && common::FileExists(*chosen)) txtPartProgram_->setText(QString::fromStdString(*chosen));
  } catch (const std::exception& e) {
    ShowError(e);
  }
  // This runs even after an error, so the button matches the boxes.
  RefreshSlideShowButton();
}

void FormEditPart::BrowseSlideShow() {
  try {
    common::FileDialogRequest request;
    request.title = common::GetMessage(msg::SlideShowDialogTitle);
    request.filter = "ZEP Files (*.zep; *.zpx)|*.zep;*.zpx|All Files (*.*)|*.*";
    request.fileName = txtSlideShow_->text().toStdString();
    request.initialDirectory = ZEPRegistry::Instance().DefDir();
    // A new show may be named here; Slide Show then creates it.
    request.mustExist = false;
    const auto chosen = common::CurrentPrompts().OpenFileName(request);
    if (chosen) txtSlideShow_->setText(QString::fromStdString(*chosen));
  } catch (const std::exception& e) {
    ShowError(e);
  }
  RefreshSlideShowButton();
}

void FormEditPart::OpenSlideShow() {
  // The program is checked first; a beep and the focus point at the first empty box.
  if (txtPartProgram_->text().isEmpty()) {
    QApplication::beep();
    txtPartProgram_->setFocus();
    return;
  }
  if (txtSlideShow_->text().isEmpty()) {
    QApplication::beep();
    txtSlideShow_->setFocus();
    return;
  }
  try {
    // The completed name is written back so the box shows the full path that the editor receives.
    txtSlideShow_->setText(QString::fromStdString(SlideShowWithFolder(txtSlideShow_->text().toStdString())));
    auto editor = EditorComponent();
    editor->CallByName("Display", {Variant(txtPartProgram_->text().toStdString()), Variant(txtSlideShow_->text().toStdString())});
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

bool FormEditPart::SelectPicture(std::string& path, PictureBox* box, int32_t filter) {
  try {
    common::FileDialogRequest request;
    request.title = common::GetMessage(msg::PictureDialogTitle);
    request.filter = common::GetMessage(filter);
    request.fileName = path;
    const std::string folder = common::ParentDirectory(path);
    // Starts in the picture's own folder when it still exists, else in the registry's picture
    // folder.
    request.initialDirectory = !folder.empty() && common::DirectoryExists(folder) ? folder : ZEPRegistry::Instance().BitmapDir();
    request.mustExist = true;
    const auto chosen = common::CurrentPrompts().OpenFileName(request);
    // Cancel leaves the path and the picture unchanged and returns false.
    if (!chosen) return false;
    box->Display(*chosen);  // a picture that cannot be read leaves the old one
    path = *chosen;
    return true;
  } catch (const std::exception& e) {
    ShowError(e);
  }
  return false;
}

void FormEditPart::SelectMenuPicture() { SelectPicture(graphic_, picMenuPicture_, msg::PictureFilter); }
void FormEditPart::SelectPreview() { SelectPicture(preview_, picPreview_, msg::PreviewFilter); }

void FormEditPart::DeleteMenuPicture() {
  // The path is cleared and the box blanked; Accept then stores an empty path.
  graphic_.clear();
  picMenuPicture_->Display("");
}

void FormEditPart::DeletePreview() {
  preview_.clear();
  picPreview_->Display("");
}

// These give the working fields to the sub-dialogs, which may change them; nothing reaches item_
// until Accept.
void FormEditPart::EditHelpFile() { FormSelectHelpFile::Display(helpFile_, helpTopic_, this); }

void FormEditPart::EditHistory() { FormSelectHistory::Display(historyDir_, historyTitle_, true, this); }

// The route to graphic_ on narrow screens, where the menu-picture frame is hidden.
void FormEditPart::EditMenuPicture() { FormSelectMenuPicture::Display(graphic_, this); }

void FormEditPart::Accept() {
  try {
    // The setters run one after another. If one throws, the earlier ones have already changed
    // item_ and the dialog stays open.
    item_.SetGraphic(graphic_);
    item_.SetPreview(preview_);
    item_.SetProgramID(txtPartProgram_->text().toStdString());
    item_.SetHelpFile(helpFile_);
    item_.SetHelpTopic(helpTopic_);
    item_.SetHistoryDir(historyDir_);
    item_.SetHistoryTitle(historyTitle_);
    // The completed name is shown and stored, so a bare "demo.zep" is saved as DefDir +
    // "/demo.zep".
    txtSlideShow_->setText(QString::fromStdString(SlideShowWithFolder(txtSlideShow_->text().toStdString())));
    item_.SetSlideShow(txtSlideShow_->text().toStdString());
    accept();
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

}  // namespace zephra::manager
