#pragma once
// The report monitor's window: the report lines in a list in a fixed-pitch font, Print and
// Close. Closing only hides it; the owner decides.

#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "common/gui/print_target.h"
#include "common/gui/screen_res.h"
#include "report/lines/report_lines.h"

namespace zephra::report {

class ReportMonitor;

inline constexpr int32_t kMsgReportCaption = 30149;
inline constexpr int32_t kMsgPrint = 30103;
inline constexpr int32_t kMsgClose = 30013;
inline constexpr int32_t kMsgPrintedTo = 30645;
inline constexpr int32_t kHelpTopicReport = 31012;
// Lines on a printed page.
inline constexpr int kLinesPerPage = 65;

class FrmMain : public QWidget {
  Q_OBJECT
 public:
  FrmMain();
  // Stores the owner and places the window (twips), which loads it.
  void Initialize(ReportMonitor* owner, int16_t left, int16_t top, int16_t width, int16_t height);
  void NewReport(common::Dispatch& partProgram);
  void UpdateReport(common::Dispatch& dimension);
  void UpdateComment(common::Dispatch& comment);
  // What the report does with an executed command (the owner's handler).
  void OnObjectExecuted(common::Dispatch& command, common::Dispatch& partProgram);
  void Terminate();

  // Prints the list: Courier New 10 points, 65 lines a page. Returns the pages printed; the
  // target (printer name or PDF path) is remembered.
  int PrintReport();
  const std::string& LastPrintTarget() const { return lastPrint_; }
  std::vector<std::string> Lines() const;

  QListWidget* List1 = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdClose = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  void Layout();
  void Refill();

  ReportMonitor* owner_ = nullptr;
  ReportLines lines_;
  common::gui::ScreenRes metrics_;
  bool unloading_ = false;
  std::string lastPrint_;
};

}  // namespace zephra::report
