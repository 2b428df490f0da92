/*
 * Sends a print to an installed printer or, when none exists, to a PDF file in the data home's
 * Prints folder. OpenPrintTarget creates the printer and uses PrintersInstalled to pick between
 * printer and file, taking the file name from NewPrintFileName. It then applies the user's
 * orientation, paper and copies through ApplyPrinterChoice.
 */
#include "common/gui/print_output.h"

#include <QDateTime>
#include <QPageSize>
#include <QPrinterInfo>

#include "common/paths.h"

namespace zephra::common::gui {

bool PrintersInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

std::string NewPrintFileName() {
  const std::string folder = JoinPath(DataHome(), "Prints");
  MakeDirectories(folder);
  const std::string stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd_HH-mm-ss").toStdString();
  std::string name = JoinPath(folder, stamp + ".pdf");
  // If a print from the same second exists, STAMP-2.pdf is tried, then STAMP-3.pdf and so on,
  // until a name is free.
  for (int n = 2; FileExists(name); ++n) name = JoinPath(folder, stamp + "-" + std::to_string(n) + ".pdf");
  return name;
}

void ApplyPrinterChoice(QPrinter& printer, const PrinterChoice& choice) {
  // Any orientation other than 2, including an unset 0, gives portrait.
  printer.setPageOrientation(choice.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  switch (choice.paperSize) {
    case 1: printer.setPageSize(QPageSize(QPageSize::Letter)); break;
    case 5: printer.setPageSize(QPageSize(QPageSize::Legal)); break;
    case 8: printer.setPageSize(QPageSize(QPageSize::A3)); break;
    case 9: printer.setPageSize(QPageSize(QPageSize::A4)); break;
    case 11: printer.setPageSize(QPageSize(QPageSize::A5)); break;
    default: break;
  }
  // Zero or negative copies keep the printer's own count.
  if (choice.copies > 0) printer.setCopyCount(choice.copies);
}

PrintTarget OpenPrintTarget(const PrinterChoice& choice) {
  PrintTarget target;
  target.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (PrintersInstalled()) {
    const QString device = QString::fromStdString(choice.device);
    // A device name that is not installed leaves the printer QPrinter picked when it was created.
    if (!device.isEmpty() && QPrinterInfo::availablePrinterNames().contains(device)) {
      target.printer->setPrinterName(device);
    }
  } else {
    target.pdfFile = NewPrintFileName();
    target.printer->setOutputFormat(QPrinter::PdfFormat);
    target.printer->setOutputFileName(QString::fromStdString(target.pdfFile));
  }
  ApplyPrinterChoice(*target.printer, choice);
  return target;
}

}  // namespace zephra::common::gui
