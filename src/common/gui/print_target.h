#pragma once
// Where the suite's windows print: the printer the settings name, set up from the settings'
// numbers, or, on machines without any printer (the usual case on the shop floor and in tests),
// a PDF file of its own in the data home's Prints folder. A user's file is never overwritten.

#include <QPrinter>
#include <memory>
#include <string>

#include "common/prompts.h"

namespace zephra::common::gui {

// The printer values of USER_ZEP, as texts (empty when not set).
struct PrinterSettings {
  std::string device;       // PrinterDevice
  std::string driver;       // PrinterDriver
  std::string orientation;  // PrinterOrientation: 1 portrait, 2 landscape
  std::string paperSize;    // PrinterPaperSize: 1 letter, 5 legal, 8 A3, 9 A4, 11 A5, ...
  std::string paperBin;     // PrinterPaperBin: 1 upper, 2 lower, 4 manual, 7 automatic, ...
  std::string quality;      // PrinterQuality: -1 draft .. -4 high, or dots per inch
  std::string zoom;         // PrinterZoom: percent
};

// Reads the printer values of USER_ZEP; all empty when they cannot be read.
PrinterSettings ReadPrinterSettings();
// The values of a printer the user has just chosen in the printer dialog.
PrinterSettings SettingsOf(const PrinterChoice& choice);

// True when the system has at least one printer (and ZEPHRA_PRINT_TO_PDF does not ask for PDFs).
bool PrintersInstalled();

// A printer ready for one job.
struct PrintTarget {
  std::unique_ptr<QPrinter> printer;
  std::string pdfPath;  // the PDF written, when no printer is installed
  int zoomPercent = 100;
  // "the printer NAME" or the PDF's path, for the status line.
  std::string Where() const;
};

// The printer named by PrinterDevice when it is installed, else the system's default printer,
// set up from the settings (each number that is not a number is skipped); without any
// installed printer, a new PDF file Prints/<prefix>-YYYYMMDD-HHMMSS[-n].pdf in the data home
// (the folder is created). ZEPHRA_PRINT_TO_PDF=1 forces the PDF even where printers exist.
PrintTarget OpenPrintTarget(const PrinterSettings& settings, const std::string& prefix);

// A name for a new file in the folder that no file has yet: base-YYYYMMDD-HHMMSS.ext, with
// -2, -3, ... added when that exists.
std::string UniqueTimestampedPath(const std::string& folder, const std::string& base, const std::string& ext);

// Makes the standard printer dialog the one QtPrompts::ChoosePrinter shows.
void InstallPrinterDialog();

}  // namespace zephra::common::gui
