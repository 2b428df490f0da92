#pragma once
// The live window's statistics view: for every characteristic of the slide on show (a value of
// one of its icons, named by the icon's feature and the value's axis), the trend chart of its
// newest logged values with the nominal, the tolerance and control limits, Cp, Cpk, the mean
// and sigma. Sized for a finger: it covers the live window, scrolls by dragging, and closes with
// a toolbar-sized button. The controller refreshes it when a run is logged or the slide changes.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/statistics.h"
#include "document/view/trend_chart.h"

namespace zephra::document {
class Slide;
class ZEPHistory;
}  // namespace zephra::document

namespace zephra::monitor {

// One characteristic's trend chart.
class TrendChartWidget : public QWidget {
 public:
  TrendChartWidget(document::Characteristic characteristic, const document::TrendChartColors& colors,
                   QWidget* parent = nullptr);
  const document::Characteristic& Shown() const { return characteristic_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  document::Characteristic characteristic_;
  document::TrendChartColors colors_;
};

class FormStatistics : public QDialog {
  Q_OBJECT
 public:
  explicit FormStatistics(QWidget* parent = nullptr);

  // The colour of values outside their tolerance (0x00BBGGRR), as the slides show an error.
  void SetErrorColor(int32_t color);
  // Reads the newest runs of the history and shows the characteristics of the slide that
  // were logged; title heads the view. Without a slide or history the view says there is
  // nothing to show.
  void ShowSlide(const document::ZEPHistory* history, const document::Slide* slide, const QString& title);

  // With a result store the view offers "this station" (the history, as without one) and "all
  // stations": source gives the part's newest values across every station and may raise
  // std::exception when the store cannot be reached; refresh redraws the view when the operator
  // switches. A null source hides the switch.
  using StationsSource = std::function<document::HistoryValues()>;
  void SetStationsSource(StationsSource source, std::function<void()> refresh);
  bool AllStations() const { return source_ && optAllStations->isChecked(); }

  // The charts shown, in the slide's order (tests).
  std::vector<TrendChartWidget*> Charts() const;
  // Run files that could not be read at the last refresh.
  const std::vector<document::RunFileWarning>& Warnings() const { return warnings_; }

  QLabel* lblTitle = nullptr;
  QLabel* lblEmpty = nullptr;
  // How many run files could not be read and were left out; hidden when none.
  QLabel* lblWarning = nullptr;
  QScrollArea* scrCharts = nullptr;
  QWidget* picCharts = nullptr;
  QPushButton* cmdClose = nullptr;
  QPushButton* optThisStation = nullptr;
  QPushButton* optAllStations = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void LayoutCharts();
  document::TrendChartColors colors_;
  std::vector<document::RunFileWarning> warnings_;
  StationsSource source_;
  std::function<void()> refresh_;
};

}  // namespace zephra::monitor
