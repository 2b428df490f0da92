/*
 * Edits the suite's options held by ZEPRegistry: three folders, the machine, the part-history
 * folder with its sample and history sizes, the printer settings and how a part program ends. The
 * constructor builds a fixed layout, then copies the registry into the boxes and into private
 * working fields. The browse, machine, history and printer commands change only those copies.
 * Accept checks the folders, the machine and the sizes in that order, stops at the first refusal
 * with focus on that box, and only then writes every value back and calls Save. accepted_ records
 * that save, and Invoke reports it.
 */
#include "manager/windows/form_directories.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>

#include "common/automation_error.h"
#include "common/default_settings.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/wait_cursor.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/text.h"
#include "common/variant.h"
#include "manager/manager_app.h"
#include "manager/manager_messages.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/dialog_support.h"
#include "manager/windows/form_browse.h"
#include "manager/windows/form_select_history.h"
#include "manager/windows/form_select_machine.h"

namespace zephra::manager {

using common::Variant;

namespace {
std::string Trimmed(const std::string& text) { return std::string(common::TrimSpaces(text)); }

// The number in a box, 0 when it is blank; a box holding something else raises error 13.
int32_t BoxNumber(QLineEdit* box) {
  const std::string text = Trimmed(box->text().toStdString());
  if (text.empty()) return 0;
  return Variant(text).ToLong();
}

// Unlike BoxNumber this never throws: blank or unreadable text gives the fallback. It reads the
// printer values stored as strings.
int ToInt(const std::string& text, int fallback) {
  try {
    return text.empty() ? fallback : Variant(text).ToLong();
  } catch (const std::exception&) {
    return fallback;
  }
}
}  // namespace

std::string FolderWithoutSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

bool FormDirectories::Invoke(QWidget* parent) {
  FormDirectories dialog(parent);
  // The exec result is ignored: accepted_ is set only after Accept has saved.
  dialog.exec();
  return dialog.Accepted();
}

FormDirectories::FormDirectories(QWidget* parent) : QDialog(parent) {
  setObjectName("FormDirectories");
  // The title bar carries no close button, so the dialog ends through OK, Cancel or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(Msg(msg::OptionsCaption));
  setProperty("helpContext", topic::Options);

  auto label = [this](const char* name, int32_t caption) {
    auto* l = new QLabel(Msg(caption), this);
    l->setObjectName(name);
    return l;
  };
  auto box = [this](const char* name) {
    auto* b = new QLineEdit(this);
    b->setObjectName(name);
    return b;
  };
  // The three folder rows fill the width one under the other.
  struct FolderRow {
    const char* label;
    const char* box;
    const char* button;
    int32_t caption;
    int32_t prompt;
    QLineEdit** target;
  };
  const FolderRow rows[] = {
      {"lblRoot", "txtRoot", "cmdRoot", msg::RootLabel, msg::BrowseRootPrompt, &txtRoot_},
      {"lblSlides", "txtSlides", "cmdSlides", msg::SlidesLabel, msg::BrowseSlidesPrompt, &txtSlides_},
      {"lblBitmap", "txtBitmap", "cmdBitmap", msg::BitmapLabel, msg::BrowseBitmapPrompt, &txtBitmap_},
  };
  // top is in twips; the rows start at 90, 690 and 1290, and after the loop top is 1890 for the
  // machine row.
  int top = 90;
  for (const FolderRow& row : rows) {
    label(row.label, row.caption)->setGeometry(Px(120), Px(top), Px(6600), Px(240));
    QLineEdit* b = box(row.box);
    b->setGeometry(Px(120), Px(top + 240), Px(6240), Px(300));
    auto* browse = MakeButton(this, row.button, "...");
    browse->setGeometry(Px(6420), Px(top + 240), Px(420), Px(300));
    *row.target = b;
    const int32_t prompt = row.prompt;
    // row refers into a local array that is gone once the constructor returns, so the box and the
    // prompt are captured by value.
    connect(browse, &QPushButton::clicked, this, [this, b, prompt] { BrowseFolder(b, prompt); });
    top += 600;
  }
  // The machine on the left, the sample-set size on the right.
  label("lblMachine", msg::MachineLabel)->setGeometry(Px(120), Px(top), Px(3000), Px(240));
  txtMachine_ = box("txtMachine");
  txtMachine_->setReadOnly(true);
  txtMachine_->setGeometry(Px(120), Px(top + 240), Px(2580), Px(300));
  auto* cmdMachine = MakeButton(this, "cmdMachine", "...");
  cmdMachine->setGeometry(Px(2760), Px(top + 240), Px(420), Px(300));
  label("lblSampleSize", msg::SampleSizeLabel)->setGeometry(Px(3600), Px(top), Px(2400), Px(240));
  txtSampleSize_ = box("txtSampleSize");
  // The sample-size box sits level with its label, not below it.
  txtSampleSize_->setGeometry(Px(6000), Px(top), Px(840), Px(300));
  // The end method on the left, the history size on the right.
  const int lower = top + 660;
  label("lblPPTermination", msg::EndMethod)->setGeometry(Px(120), Px(lower), Px(3400), Px(240));
  optClose_ = new QRadioButton(Msg(msg::EndClose), this);
  optClose_->setObjectName("optClose");
  optClose_->setGeometry(Px(120), Px(lower + 240), Px(1500), Px(300));
  optQuit_ = new QRadioButton(Msg(msg::EndQuit), this);
  optQuit_->setObjectName("optQuit");
  optQuit_->setGeometry(Px(1680), Px(lower + 240), Px(1500), Px(300));
  // The history size sits at top + 360, under the sample-size box on the right, beside the
  // end-method row.
  label("lblMaxParts", msg::HistorySizeLabel)->setGeometry(Px(3600), Px(top + 360), Px(2400), Px(240));
  txtMaxParts_ = box("txtMaxParts");
  txtMaxParts_->setGeometry(Px(6000), Px(top + 360), Px(840), Px(300));

  auto* ok = MakeButton(this, "cmdOK", Msg(msg::OK));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", Msg(msg::Cancel));
  auto* history = MakeButton(this, "cmdHistory", Msg(msg::HistoryButton));
  auto* printer = MakeButton(this, "cmdPrinter", Msg(msg::PrinterButton));
  auto* help = MakeButton(this, "cmdHelp", Msg(msg::Help));
  int left = 120;
  for (QPushButton* b : {ok, cancel, history, printer, help}) {
    // Five buttons 1260 wide at steps of 1350 from 120: the last spans 5520 to 6780, inside the
    // 7005 width.
    b->setGeometry(Px(left), Px(3480), Px(1260), Px(420));
    left += 1350;
  }
  setFixedSize(Px(7005), Px(4095));

  for (QLineEdit* b : {txtSampleSize_, txtMaxParts_}) {
    // Only the two size boxes are limited to digits and select all their text on focus.
    InstallNumericFilter(b);
    SelectAllOnFocus(b);
  }
  connect(cmdMachine, &QPushButton::clicked, this, &FormDirectories::ChooseMachine);
  connect(history, &QPushButton::clicked, this, &FormDirectories::EditHistory);
  connect(printer, &QPushButton::clicked, this, &FormDirectories::PrinterSetup);
  // The two options are exclusive siblings: whichever is set decides.
  connect(optQuit_, &QRadioButton::toggled, this, [this](bool on) { quitAfterExecution_ = on; });
  connect(ok, &QPushButton::clicked, this, &FormDirectories::Accept);
  // Cancel saves nothing; the working copies go with the dialog.
  connect(cancel, &QPushButton::clicked, this, [this] {
    accepted_ = false;
    reject();
  });
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::Options); });

  // Loading.
  common::gui::ApplyGuiFont(this);
  CentreOnScreen(this);
  const ZEPRegistry& reg = ZEPRegistry::Instance();
  txtRoot_->setText(QString::fromStdString(reg.RootDir()));
  txtSlides_->setText(QString::fromStdString(reg.DefDir()));
  txtBitmap_->setText(QString::fromStdString(reg.BitmapDir()));
  historyDir_ = reg.HistoryDir();
  historyTitle_ = reg.HistoryTitle();
  txtMaxParts_->setText(QString::number(reg.MaxParts()));
  // A stored sample size below 2 shows as 0, because Accept allows 0 and refuses 1.
  txtSampleSize_->setText(reg.SampleSize() < 2 ? "0" : QString::number(reg.SampleSize()));
  machine_ = reg.Machine();
  prtDevice_ = reg.PrtDevice();
  prtDriver_ = reg.PrtDriver();
  prtOrientation_ = reg.PrtOrientation();
  prtPaperSize_ = reg.PrtPaperSize();
  prtPaperBin_ = reg.PrtPaperBin();
  prtQuality_ = reg.PrtQuality();
  prtZoom_ = reg.PrtZoom();
  quitAfterExecution_ = reg.PartProgQuitAfterEx();
  // These calls come after the toggled connection, so the slot sets quitAfterExecution_ again, to
  // the same value.
  optQuit_->setChecked(quitAfterExecution_);
  optClose_->setChecked(!quitAfterExecution_);
  // The machine box shows what the settings hold now, whoever wrote it.
  try {
    common::RegEntry entry;
    entry.OpenKey(common::kUserKey);
    // machine_ comes from ZEPRegistry and the box from "VRDMachine" under the user key, so the two
    // can differ. A failed read leaves the box blank, and Accept refuses a blank box.
    txtMachine_->setText(QString::fromStdString(entry.GetString("VRDMachine")));
  } catch (const std::exception&) {
  }
  // Without a history folder the sizes are not used: both boxes are disabled and show 0, and
  // Accept saves 0 for both.
  if (Trimmed(historyDir_).empty()) {
    EnableSizes(false);
    txtSampleSize_->setText("0");
    txtMaxParts_->setText("0");
  } else {
    EnableSizes(true);
  }
}

void FormDirectories::EnableSizes(bool enable) {
  txtSampleSize_->setEnabled(enable);
  txtMaxParts_->setEnabled(enable);
}

void FormDirectories::BrowseFolder(QLineEdit* box, int32_t prompt) {
  const std::string chosen = FormBrowse::Invoke(common::GetMessage(prompt), box->text().toStdString(), this);
  // A cancelled browse leaves the box unchanged. The separator on a chosen folder is stripped when
  // Accept saves it.
  if (!chosen.empty()) box->setText(QString::fromStdString(chosen));
}

void FormDirectories::ChooseMachine() {
  const std::string machine = FormSelectMachine::SelectMachine(this);
  // An empty name means the choice was cancelled, and the previous machine stays.
  if (machine.empty()) return;
  machine_ = machine;
  txtMachine_->setText(QString::fromStdString(machine));
}

void FormDirectories::EditHistory() {
  // The sizes are enabled or disabled to match the history folder only when Display returns true.
  if (!FormSelectHistory::Display(historyDir_, historyTitle_, false, this)) return;
  historyDir_ = Trimmed(historyDir_);
  if (!historyDir_.empty()) {
    EnableSizes(true);
  } else {
    EnableSizes(false);
    // Only the sample-size box is cleared; Accept ignores both boxes while no history folder is
    // set.
    txtSampleSize_->clear();
  }
}

void FormDirectories::PrinterSetup() {
  try {
    common::PrinterChoice initial;
    {
      // The wait cursor covers only the printer query and ends before the chooser opens.
      common::gui::WaitCursor busy;
      // The working printer when it is installed, else the system's default (or, with no printer
      // at all, the PDF printer).
      const QStringList installed = QPrinterInfo::availablePrinterNames();
      // Stored settings are reused only with the device they belong to. ToInt keeps each
      // PrinterChoice default where a stored value is blank or unreadable.
      if (!prtDevice_.empty() && installed.contains(QString::fromStdString(prtDevice_))) {
        initial.device = prtDevice_;
        initial.driver = prtDriver_;
        initial.orientation = ToInt(prtOrientation_, initial.orientation);
        initial.paperSize = ToInt(prtPaperSize_, initial.paperSize);
        initial.paperBin = ToInt(prtPaperBin_, initial.paperBin);
        initial.quality = ToInt(prtQuality_, initial.quality);
        initial.zoom = ToInt(prtZoom_, initial.zoom);
      } else {
        // For the default printer only the stored orientation carries over.
        initial.device = QPrinterInfo::defaultPrinterName().toStdString();
        initial.orientation = ToInt(prtOrientation_, initial.orientation);
      }
    }
    const std::optional<common::PrinterChoice> chosen = common::CurrentPrompts().ChoosePrinter(initial);
    // A cancelled chooser changes nothing. Chosen values are kept as strings until Accept stores
    // them.
    if (chosen) {
      prtDevice_ = chosen->device;
      prtDriver_ = chosen->driver;
      prtOrientation_ = std::to_string(chosen->orientation);
      prtPaperSize_ = std::to_string(chosen->paperSize);
      prtPaperBin_ = std::to_string(chosen->paperBin);
      prtQuality_ = std::to_string(chosen->quality);
      prtZoom_ = std::to_string(chosen->zoom);
    }
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormDirectories::Refuse(QLineEdit* box, const std::string& text) {
  common::CurrentPrompts().ShowMessage(text, common::mb::Exclamation, common::GetMessage(msg::Invalid));
  // The dialog stays open and the box gets the focus so it can be corrected.
  box->setFocus();
}

bool FormDirectories::CheckFolder(QLineEdit* box, int32_t label) {
  // Spaces and trailing separators go first, so "  /data/zep/ " is checked as "/data/zep".
  const std::string folder = FolderWithoutSeparator(Trimmed(box->text().toStdString()));
  // The root exists, but no folder of the suite belongs there.
  if (!folder.empty() && folder != "/" && common::DirectoryExists(folder)) return true;
  Refuse(box, common::GetMessage(msg::Invalid) + " " + common::GetMessage(label));
  return false;
}

void FormDirectories::Accept() {
  try {
    // Short-circuiting reports only the first bad folder, in the order root, slides, bitmap.
    if (!CheckFolder(txtRoot_, msg::RootLabel) || !CheckFolder(txtSlides_, msg::SlidesLabel) ||
        !CheckFolder(txtBitmap_, msg::BitmapLabel)) {
      return;
    }
    // The box is checked, not machine_, so a machine read from the user key also counts.
    if (txtMachine_->text().trimmed().isEmpty()) {
      Refuse(txtMachine_, common::GetMessage(msg::Invalid) + " " + common::GetMessage(msg::MachineLabel));
      return;
    }
    int32_t maxParts = 0;
    int32_t sampleSize = 0;
    // With a history folder, the history size must be 1 to 999 and the sample size 0 or 2 up to
    // the history size. With 50 parts, 0, 2 and 50 pass while 1 and 51 are refused.
    if (!Trimmed(historyDir_).empty()) {
      // A box holding something other than a number throws here and lands in the catch below,
      // leaving the dialog open.
      maxParts = BoxNumber(txtMaxParts_);
      if (maxParts < 1 || maxParts > 999) {
        // The box is rewritten with the number as it was read, so the user sees the value that was
        // judged.
        txtMaxParts_->setText(QString::number(maxParts));
        Refuse(txtMaxParts_, common::GetMessage(msg::HistorySizeRange));
        return;
      }
      sampleSize = BoxNumber(txtSampleSize_);
      if (sampleSize == 1 || sampleSize > maxParts || sampleSize < 0) {
        txtSampleSize_->setText(QString::number(sampleSize));
        Refuse(txtSampleSize_, common::GetMessage(msg::Invalid) + " " + common::GetMessage(msg::SampleSizeLabel));
        return;
      }
    }
    ZEPRegistry& reg = ZEPRegistry::Instance();
    reg.SetRootDir(FolderWithoutSeparator(Trimmed(txtRoot_->text().toStdString())));
    reg.SetDefDir(FolderWithoutSeparator(Trimmed(txtSlides_->text().toStdString())));
    reg.SetBitmapDir(FolderWithoutSeparator(Trimmed(txtBitmap_->text().toStdString())));
    reg.SetHistoryDir(historyDir_);
    reg.SetHistoryTitle(historyTitle_);
    // The casts hold the values because both are 0 or at most 999.
    reg.SetSampleSize(static_cast<int16_t>(sampleSize));
    reg.SetMaxParts(static_cast<int16_t>(maxParts));
    // The box text stands in when the registry held no machine and none was chosen.
    reg.SetMachine(machine_.empty() ? txtMachine_->text().toStdString() : machine_);
    reg.SetPrtDevice(prtDevice_);
    reg.SetPrtDriver(prtDriver_);
    reg.SetPrtOrientation(prtOrientation_);
    reg.SetPrtPaperSize(prtPaperSize_);
    reg.SetPrtPaperBin(prtPaperBin_);
    reg.SetPrtQuality(prtQuality_);
    reg.SetPrtZoom(prtZoom_);
    reg.SetPartProgQuitAfterEx(quitAfterExecution_);
    // An exception before accept leaves accepted_ false and the dialog open.
    reg.Save();
    accepted_ = true;
    accept();
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

}  // namespace zephra::manager
