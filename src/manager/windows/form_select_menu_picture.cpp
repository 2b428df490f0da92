/*
 * Chooses the picture of a menu button, with a live preview. path_ is the working path:
 * SelectPicture and DeletePicture change it together with the PictureBox preview. Display copies
 * path_ to the caller only on OK, so Cancel discards any pick or removal. The layout is derived in
 * twips from the constants below: a frame on the left holding the preview and the select and
 * delete buttons, and an OK, Cancel and Help column on the right whose foot lines up with the
 * frame's bottom.
 */
#include "manager/windows/form_select_menu_picture.h"

#include <QGroupBox>
#include <QPushButton>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "manager/manager_app.h"
#include "manager/manager_messages.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/dialog_support.h"

namespace zephra::manager {

namespace {
// Layout measures in twips: the frame size, the size of the right-hand column buttons, and the gap
// used as margin and spacing.
constexpr int kFrameWidth = 4800;
constexpr int kFrameHeight = 2700;
constexpr int kButtonWidth = 1300;
constexpr int kButtonHeight = 420;
constexpr int kGap = 90;
}  // namespace

bool FormSelectMenuPicture::Display(std::string& path, QWidget* parent) {
  FormSelectMenuPicture dialog(path, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  path = dialog.Path();
  return true;
}

FormSelectMenuPicture::FormSelectMenuPicture(const std::string& path, QWidget* parent) : QDialog(parent), path_(path) {
  setObjectName("FormSelectMenuPicture");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowTitle(Msg(msg::MenuPictureCaption));
  setProperty("helpContext", topic::MenuPicture);
  auto* frame = new QGroupBox(Msg(msg::MenuPictureFrame), this);
  frame->setObjectName("fraMenuPicture");
  frame->setGeometry(Px(kGap), Px(kGap), Px(kFrameWidth), Px(kFrameHeight));
  auto* area = new QWidget(frame);
  area->setObjectName("picMenuPictureArea");
  // The preview area leaves room on the right for the frame's buttons: it is 4800 - 1740 = 3060
  // wide, and the buttons start at 4800 - 1500 = 3300.
  area->setGeometry(Px(120), Px(240), Px(kFrameWidth - 1740), Px(kFrameHeight - 360));
  picMenuPicture_ = new PictureBox(area);
  picMenuPicture_->setObjectName("picMenuPicture");
  auto* select = MakeButton(frame, "cmdSelect", Msg(msg::SelectPicture));
  auto* remove = MakeButton(frame, "cmdDelete", Msg(msg::DeletePicture));
  select->setGeometry(Px(kFrameWidth - 1500), Px(240), Px(1380), Px(kButtonHeight));
  remove->setGeometry(Px(kFrameWidth - 1500), Px(240 + kButtonHeight + kGap), Px(1380), Px(kButtonHeight));

  auto* ok = MakeButton(this, "cmdOK", Msg(msg::OK));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  auto* help = MakeButton(this, "cmdHelp", Msg(msg::Help));
  // The column starts after the frame and a double gap: 90 + 4800 + 180 = 5070.
  const int left = kGap + kFrameWidth + kGap * 2;
  // OK above Cancel above Help, the column's foot 90 twips above the frame's bottom.
  const int foot = kGap + kFrameHeight - kGap;
  // With foot = 90 + 2700 - 90 = 2700, OK's top is 2700 - 1260 - 180 = 1260 and Cancel's is 2700 -
  // 840 - 90 = 1770. Help's top is 2280, so Help ends exactly at 2700.
  ok->setGeometry(Px(left), Px(foot - 3 * kButtonHeight - 2 * kGap), Px(kButtonWidth), Px(kButtonHeight));
  cancel->setGeometry(Px(left), Px(foot - 2 * kButtonHeight - kGap), Px(kButtonWidth), Px(kButtonHeight));
  help->setGeometry(Px(left), Px(foot - kButtonHeight), Px(kButtonWidth), Px(kButtonHeight));
  // The width is 5070 + 1300 + 180 = 6550 and the height is 2700 + 270 = 2970: the frame plus its
  // top margin and room below.
  setFixedSize(Px(left + kButtonWidth + kGap * 2), Px(kFrameHeight + kGap * 3));

  connect(select, &QPushButton::clicked, this, &FormSelectMenuPicture::SelectPicture);
  connect(remove, &QPushButton::clicked, this, &FormSelectMenuPicture::DeletePicture);
  // A double-click on the preview does the same as the Select button.
  connect(picMenuPicture_, &PictureBox::doubleClicked, this, &FormSelectMenuPicture::SelectPicture);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::MenuPicture); });

  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
  try {
    // The preview loads after the dialog is built. If it fails, the error is shown but the dialog
    // still opens, with path_ as given.
    picMenuPicture_->Display(path_);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormSelectMenuPicture::SelectPicture() {
  try {
    common::FileDialogRequest request;
    request.title = common::GetMessage(msg::PictureDialogTitle);
    request.filter = common::GetMessage(msg::PictureFilter);
    request.fileName = path_;
    const std::string folder = common::ParentDirectory(path_);
    // The folder of the current picture is used when it exists; otherwise the registry's bitmap
    // folder.
    request.initialDirectory = !folder.empty() && common::DirectoryExists(folder) ? folder : ZEPRegistry::Instance().BitmapDir();
    request.mustExist = true;
    const auto chosen = common::CurrentPrompts().OpenFileName(request);
    if (!chosen) return;
    // The preview is loaded before path_ is assigned. If loading throws, path_ keeps the old
    // picture and the error is shown.
    picMenuPicture_->Display(*chosen);
    path_ = *chosen;
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormSelectMenuPicture::DeletePicture() {
  // An empty path makes OK return no picture; the preview is cleared with the same empty path.
  path_.clear();
  picMenuPicture_->Display("");
}

}  // namespace zephra::manager
