#pragma once
// Where a program of the suite prints: the installed printer the user chose, or, on a machine
// without printers, a PDF file with a new date-time name in "Prints" of the data home.

#include <QPrinter>
#include <memory>
#include <string>

#include "common/prompts.h"

namespace zephra::common::gui {

// True when the system has at least one printer.
bool PrintersInstalled();
// A new file name "Prints/YYYY-MM-DD_HH-MM-SS.pdf" in the data home (a "-2", "-3", ... is added
// when a print of the same second exists); the folder is created.
std::string NewPrintFileName();
// Orientation 1 portrait, 2 landscape; paper codes 1 letter, 5 legal, 8 A3, 9 A4, 11 A5; others
// keep the printer's paper.
void ApplyPrinterChoice(QPrinter& printer, const PrinterChoice& choice);

struct PrintTarget {
  std::unique_ptr<QPrinter> printer;
  // The PDF being written, empty when an installed printer prints.
  std::string pdfFile;
};

// A printer for the choice: the installed printer of that device name (the system's default
// when the name is empty or unknown), or a PDF printer writing NewPrintFileName() when no
// printer is installed.
PrintTarget OpenPrintTarget(const PrinterChoice& choice);

}  // namespace zephra::common::gui
