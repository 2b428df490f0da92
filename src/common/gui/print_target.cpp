/*
 * Builds a printer for one print job, either from the printer values in the user's settings key or
 * from a choice just made in the dialog. ReadPrinterSettings or SettingsOf gives the values as
 * texts. OpenPrintTarget picks an installed printer or a new PDF file, then turns each text that
 * parses as a number into orientation, paper, bin, resolution and zoom through the local lookup
 * tables. InstallPrinterDialog registers the standard Qt printer dialog with QtPrompts; until it
 * is called, ChoosePrinter shows nothing.
 */
#include "print_target.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <cstdlib>
#include <filesystem>

#include "common/automation_error.h"
#include "common/gui/qt_prompts.h"
#include "common/default_settings.h"
#include "common/paths.h"
#include "common/reg_entry.h"
#include "common/variant.h"

namespace zephra::common::gui {

namespace {

// Empty text and text the Variant conversion rejects both give no value, so an unset or garbled
// setting is skipped instead of raising an error.
std::optional<int32_t> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    return Variant(text).ToLong();
  } catch (const AutomationError&) {
    return std::nullopt;
  }
}

// An unlisted paper code gives no value, and the printer's paper stays as it is.
std::optional<QPageSize::PageSizeId> PaperOf(int32_t code) {
  switch (code) {
    case 1: return QPageSize::Letter;
    case 3: return QPageSize::Tabloid;
    case 4: return QPageSize::Ledger;
    case 5: return QPageSize::Legal;
    case 7: return QPageSize::Executive;
    case 8: return QPageSize::A3;
    case 9: return QPageSize::A4;
    case 11: return QPageSize::A5;
    case 12: return QPageSize::B4;
    case 13: return QPageSize::B5;
    default: return std::nullopt;
  }
}

// Codes 12 and 13 and any other unlisted code give no value, so the printer keeps its own paper
// source.
std::optional<QPrinter::PaperSource> BinOf(int32_t code) {
  switch (code) {
    case 1: return QPrinter::Upper;
    case 2: return QPrinter::Lower;
    case 3: return QPrinter::Middle;
    case 4: return QPrinter::Manual;
    case 5: return QPrinter::Envelope;
    case 6: return QPrinter::EnvelopeManual;
    case 7: return QPrinter::Auto;
    case 8: return QPrinter::Tractor;
    case 9: return QPrinter::SmallFormat;
    case 10: return QPrinter::LargeFormat;
    case 11: return QPrinter::LargeCapacity;
    case 14: return QPrinter::Cassette;
    case 15: return QPrinter::FormSource;
    default: return std::nullopt;
  }
}

}  // namespace

PrinterSettings ReadPrinterSettings() {
  PrinterSettings s;
  try {
    RegEntry reg;
    // A missing key gives all values empty, just as an unreadable one does.
    if (!reg.TestKey(kUserKey)) return s;
    reg.OpenKey(kUserKey);
    s.device = reg.GetString("PrinterDevice");
    s.driver = reg.GetString("PrinterDriver");
    s.orientation = reg.GetString("PrinterOrientation");
    s.paperSize = reg.GetString("PrinterPaperSize");
    s.paperBin = reg.GetString("PrinterPaperBin");
    s.quality = reg.GetString("PrinterQuality");
    s.zoom = reg.GetString("PrinterZoom");
  } catch (const AutomationError&) {
    // A failure partway through throws away the values already read, so the caller never gets a
    // mix of read and empty fields.
    return PrinterSettings();
  }
  return s;
}

PrinterSettings SettingsOf(const PrinterChoice& choice) {
  PrinterSettings s;
  s.device = choice.device;
  s.driver = choice.driver;
  // The numbers become texts so that stored values and chosen values go through the same parsing
  // in OpenPrintTarget; for example, orientation 2 becomes "2".
  s.orientation = std::to_string(choice.orientation);
  s.paperSize = std::to_string(choice.paperSize);
  s.paperBin = std::to_string(choice.paperBin);
  s.quality = std::to_string(choice.quality);
  s.zoom = std::to_string(choice.zoom);
  return s;
}

bool PrintersInstalled() {
  const char* forcePdf = std::getenv("ZEPHRA_PRINT_TO_PDF");
  // Only the exact value "1" forces PDFs; any other value, such as "true", leaves installed
  // printers in use.
  if (forcePdf && std::string(forcePdf) == "1") return false;
  return !QPrinterInfo::availablePrinters().isEmpty();
}

std::string PrintTarget::Where() const {
  // A PDF path takes priority over the printer name; with neither, the result is empty.
  if (!pdfPath.empty()) return pdfPath;
  return printer ? printer->printerName().toStdString() : std::string();
}

std::string UniqueTimestampedPath(const std::string& folder, const std::string& base, const std::string& ext) {
  const std::string stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
  std::string path = JoinPath(folder, base + "-" + stamp + ext);
  // For example, if report-STAMP.pdf exists, report-STAMP-2.pdf is tried next, then -3 and so on.
  for (int n = 2; std::filesystem::exists(path); ++n) {
    path = JoinPath(folder, base + "-" + stamp + "-" + std::to_string(n) + ext);
  }
  return path;
}

PrintTarget OpenPrintTarget(const PrinterSettings& settings, const std::string& prefix) {
  PrintTarget target;
  if (!PrintersInstalled()) {
    target.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const std::string folder = JoinPath(DataHome(), "Prints");
    std::error_code ec;
    // The error_code form reports a failure instead of throwing; the failure is then raised as a
    // PathNotFound automation error that names the folder.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw AutomationError(err::PathNotFound, "Print", PlatformErrorText(err::PathNotFound) + " '" + folder + "'");
    target.pdfPath = UniqueTimestampedPath(folder, prefix, ".pdf");
    target.printer->setOutputFormat(QPrinter::PdfFormat);
    target.printer->setOutputFileName(QString::fromStdString(target.pdfPath));
  } else {
    // A printer named in the settings that is not installed leaves the default one.
    QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
    // An empty device never matches, so the default printer stays. Names are compared exactly,
    // case included.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
      if (!settings.device.empty() && info.printerName().toStdString() == settings.device) {
        chosen = info;
        break;
      }
    }
    target.printer = std::make_unique<QPrinter>(chosen, QPrinter::HighResolution);
  }
  QPrinter& p = *target.printer;
  if (auto o = Number(settings.orientation)) {
    // Values other than 1 or 2 leave the printer's orientation unchanged.
    if (*o == 1) p.setPageOrientation(QPageLayout::Portrait);
    if (*o == 2) p.setPageOrientation(QPageLayout::Landscape);
  }
  if (auto code = Number(settings.paperSize)) {
    if (auto id = PaperOf(*code)) p.setPageSize(QPageSize(*id));
  }
  if (auto code = Number(settings.paperBin)) {
    if (auto bin = BinOf(*code)) p.setPaperSource(*bin);
  }
  if (auto q = Number(settings.quality)) {
    // The negative codes are the draft, low, medium and high grades.
    switch (*q) {
      case -1: p.setResolution(150); break;
      case -2: p.setResolution(200); break;
      case -3: p.setResolution(300); break;
      case -4: p.setResolution(600); break;
      default:
        // Positive values up to 2400 are taken as dots per inch; for example, 0 or 4800 leaves the
        // resolution as it was.
        if (*q > 0 && *q <= 2400) p.setResolution(*q);
        break;
    }
  }
  if (auto z = Number(settings.zoom)) {
    // A zoom outside 1..1000 keeps the default of 100 percent.
    if (*z > 0 && *z <= 1000) target.zoomPercent = *z;
  }
  return target;
}

namespace {

std::optional<PrinterChoice> ChoosePrinterInDialog(QWidget* parent, const PrinterChoice& initial) {
  // The dialog edits a scratch printer. Only device, orientation and copies are read back; every
  // other field of the result is copied from initial.
  QPrinter printer;
  if (!initial.device.empty()) printer.setPrinterName(QString::fromStdString(initial.device));
  printer.setPageOrientation(initial.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setCopyCount(initial.copies);
  QPrintDialog dialog(&printer, parent);
  // Cancelling gives no value, so the caller keeps its previous choice.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  PrinterChoice out = initial;
  out.device = printer.printerName().toStdString();
  out.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  out.copies = printer.copyCount();
  return out;
}

}  // namespace

// This must run before ChoosePrinter is used; until then ChoosePrinter returns no value.
void InstallPrinterDialog() { QtPrompts::SetPrinterDialog(&ChoosePrinterInDialog); }

}  // namespace zephra::common::gui
