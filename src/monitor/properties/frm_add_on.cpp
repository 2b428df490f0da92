/*
 * Runs a modal dialog that edits one slide-show entry of a part information file, read with
 * ReadProfileString and written back with WriteProfileString. Prepare loads the captions, the
 * browse folder and the stored path, then sets the check box. After that the check box drives
 * SetActive, Browse replaces the path, and Ok writes the path or an empty value. result_ stays
 * false until Ok's write succeeds, and reject resets it, so Display returns true only for a saved
 * OK.
 */
#include "frm_add_on.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "common/automation_error.h"
#include "common/gui/gui_font.h"
#include "common/gui/message_text.h"
#include "common/gui/screen_res.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"

namespace zephra::monitor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
using common::gui::Msg;
int Px(double twips) { return common::gui::TwipsToPixels(twips); }

// The folder the browse dialog starts in: DefaultSlideDirectory of the key Verdanto, else the
// server's own folder for user files (the data home).
std::string BrowseFolderSetting() {
  std::string folder;
  try {
    common::RegEntry reg;
    if (reg.TestKey("Verdanto")) {
      reg.OpenKey("Verdanto");
      folder = reg.GetString("DefaultSlideDirectory");
    }
  } catch (const common::AutomationError&) {
  }
  return folder.empty() ? common::DataHome() : folder;
}

}  // namespace

FrmAddOn::FrmAddOn(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmAddOn");
  chkRtsmRun = new QCheckBox(this);
  chkRtsmRun->setObjectName("chkRtsmRun");
  chkRtsmRun->setGeometry(Px(180), Px(180), Px(5400), Px(330));
  lblJobFile = new QLabel(this);
  lblJobFile->setObjectName("lblJobFile");
  lblJobFile->setGeometry(Px(180), Px(660), Px(5400), Px(285));
  lblFile = new QLabel(this);
  lblFile->setObjectName("lblFile");
  lblFile->setFrameStyle(QFrame::Box | QFrame::Plain);
  lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblFile->setGeometry(Px(180), Px(960), Px(5400), Px(345));
  cmdBrowse = new QPushButton(this);
  cmdBrowse->setObjectName("cmdBrowse");
  cmdBrowse->setGeometry(Px(4380), Px(1410), Px(1200), Px(380));
  const int bw = Px(1200), bh = Px(380), top = Px(2100);
  cmdOK = new QPushButton(this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton(this);
  cmdCancel->setObjectName("cmdCancel");
  cmdHelp = new QPushButton(this);
  cmdHelp->setObjectName("cmdHelp");
  // The buttons are right-aligned to the 5580-twip edge that the label and Browse also end on.
  // 5580 - 3*1200 - 2*90 = 1800, so they start at 1800, 3090 and 4380 twips, give or take pixel
  // rounding.
  int x = Px(5580) - 3 * bw - 2 * Px(90);
  for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp}) {
    b->setGeometry(x, top, bw, bh);
    x += bw + Px(90);
  }
  // The 5760 width leaves 180 twips right of that edge, the same as the left margin. The height is
  // 2100 + 380 + 180 = 2660 twips.
  setFixedSize(Px(5760), top + bh + Px(180));
  cmdOK->setDefault(true);

  connect(chkRtsmRun, &QCheckBox::toggled, this, [this](bool on) { SetActive(on); });
  connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  // The dialog has no help topic of its own; the button does nothing.
  common::gui::ApplyGuiFont(this);
}

void FrmAddOn::Prepare(const std::string& dir, const std::string& pif) {
  dir_ = dir;
  pif_ = pif;
  // Cleared on every preparation, so a dialog reused after an earlier OK does not report that old
  // result.
  result_ = false;
  // Captions come at load, in the language the caller chose.
  setWindowTitle(Msg(addon_msg::Caption));
  chkRtsmRun->setText(Msg(addon_msg::UseSlideShow));
  lblJobFile->setText(Msg(addon_msg::FileLabel));
  cmdBrowse->setText(Msg(addon_msg::Browse));
  cmdOK->setText(Msg(addon_msg::OK));
  cmdCancel->setText(Msg(addon_msg::Cancel));
  cmdHelp->setText(Msg(addon_msg::Help));
  browseFolder_ = BrowseFolderSetting();
  path_.clear();
  try {
    // A missing entry gives the empty default, and an empty or unreadable entry leaves the box
    // unchecked.
    path_ = common::ReadProfileString(pif_, kPifSection, kPifKey, "");
  } catch (const common::AutomationError&) {
    path_.clear();
  }
  // Blocked because setChecked emits toggled only when the state changes. SetActive is called
  // directly below, so the label and Browse button are refreshed exactly once either way.
  const QSignalBlocker block(chkRtsmRun);
  chkRtsmRun->setChecked(!path_.empty());
  SetActive(!path_.empty());
}

bool FrmAddOn::Display(const std::string& dir, const std::string& pif) {
  Prepare(dir, pif);
  exec();
  return result_;
}

void FrmAddOn::SetActive(bool active) {
  active_ = active;
  cmdBrowse->setEnabled(active);
  // The path is kept while the box is cleared, so checking it again brings the same file back.
  lblFile->setText(active ? Q(path_) : QString());
}

void FrmAddOn::Browse() {
  common::FileDialogRequest request;
  request.title = common::GetMessage(addon_msg::BrowseTitle);
  request.filter = common::GetMessage(addon_msg::BrowseFilter);
  request.filterIndex = 1;
  // browseFolder_ is not updated from the choice, so every browse starts in the same folder.
  request.initialDirectory = browseFolder_;
  request.mustExist = true;
  const auto chosen = common::CurrentPrompts().OpenFileName(request);
  // A cancelled dialog keeps the previous path and label.
  if (!chosen) return;
  path_ = *chosen;
  lblFile->setText(Q(path_));
}

void FrmAddOn::Ok() {
  try {
    // An unchecked box writes an empty value, which clears the entry; the kept path is not saved.
    common::WriteProfileString(pif_, kPifSection, kPifKey, active_ ? path_ : std::string());
  } catch (const common::AutomationError& e) {
    // The file stays as it was; the operator hears why and may try again or cancel.
    common::CurrentPrompts().StandardMessage(
        common::FormatMessage(addon_msg::WriteFailed, {common::Variant(pif_), common::Variant(e.Description())}),
        common::mb::OK | common::mb::Exclamation, windowTitle().toStdString());
    return;
  }
  result_ = true;
  accept();
}

// Covers Cancel as well as Escape and closing the window, and all of them report false.
void FrmAddOn::reject() {
  result_ = false;
  QDialog::reject();
}

void FrmAddOn::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only shows requested by the program are centred; window-system shows, such as restoring from
  // minimised, keep the current position.
  if (event->spontaneous()) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  activateWindow();
}

}  // namespace zephra::monitor
