/*
 * Shows a non-modal dialog of trend charts for the characteristics on one slide, with values from
 * either one history or a caller-supplied source for all stations. ShowSlide rebuilds the view: it
 * deletes the old chart widgets, gathers values, keeps the slide's characteristics that have
 * samples, in icon order with repeats removed, and creates one TrendChartWidget each inside
 * picCharts. It then sets the empty and warning labels and calls LayoutCharts, which stacks the
 * charts and sizes picCharts for vertical scrolling. Charts are not stored; Charts finds them
 * again among picCharts' children. The station switch appears only after SetStationsSource gives a
 * source, and clicking it runs the refresh callback given with it.
 */
#include "form_statistics.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScroller>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "common/gui/color.h"
#include "common/gui/screen_res.h"
#include "common/string_res.h"
#include "common/variant.h"
#include "document/history.h"
#include "document/slide.h"

namespace zephra::monitor {

namespace {

constexpr int32_t kMsgClose = 30013;
constexpr int32_t kMsgNothingLogged = 30182;
constexpr int32_t kMsgRunsSkipped = 30196;  // (count)
constexpr int32_t kMsgThisStation = 30197;
constexpr int32_t kMsgAllStations = 30198;
constexpr int32_t kMsgStoreUnreachable = 30199;  // (reason)

// Two charts fill the view's height on a monitor screen; a short window still gets charts
// tall enough to read.
constexpr int kMinimumChartHeight = 260;
// Pixels between stacked charts and around the empty label.
constexpr int kGap = 8;

}  // namespace

TrendChartWidget::TrendChartWidget(document::Characteristic characteristic, const document::TrendChartColors& colors,
                                   QWidget* parent)
    : QWidget(parent), characteristic_(document::TrendChartValues(characteristic)), colors_(colors) {
  setObjectName(QString::fromStdString("Chart_" + characteristic_.Key()));
}

void TrendChartWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Each paint redraws the whole chart over the widget's full rectangle.
  document::DrawTrendChart(p, rect(), characteristic_, colors_);
}

FormStatistics::FormStatistics(QWidget* parent) : QDialog(parent) {
  setObjectName("FormStatistics");
  setModal(false);
  common::gui::ScreenRes metrics;
  metrics.InitializeFromScreen();

  lblTitle = new QLabel(this);
  lblTitle->setObjectName("lblTitle");
  QFont tf = lblTitle->font();
  tf.setPointSize(metrics.LabelFontSize() + 4);
  tf.setBold(true);
  lblTitle->setFont(tf);

  scrCharts = new QScrollArea(this);
  scrCharts->setObjectName("scrCharts");
  // picCharts is sized by LayoutCharts rather than by the scroll area, so a column of charts
  // taller than the viewport scrolls; the width always follows the viewport.
  scrCharts->setWidgetResizable(false);
  scrCharts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  picCharts = new QWidget;
  picCharts->setObjectName("picCharts");
  scrCharts->setWidget(picCharts);
  // A finger drags the charts up and down.
  QScroller::grabGesture(scrCharts->viewport(), QScroller::LeftMouseButtonGesture);

  // A child of picCharts, so it scrolls with the charts and LayoutCharts places it.
  lblEmpty = new QLabel(picCharts);
  lblEmpty->setObjectName("lblEmpty");
  lblEmpty->setFont(tf);
  lblEmpty->setWordWrap(true);
  lblEmpty->setText(QString::fromStdString(common::GetMessage(kMsgNothingLogged)));
  lblEmpty->hide();

  cmdClose = new QPushButton(QString::fromStdString(common::GetMessage(kMsgClose)), this);
  cmdClose->setObjectName("cmdClose");
  QFont bf = cmdClose->font();
  bf.setPointSize(metrics.CmdButtonFontSize());
  cmdClose->setFont(bf);
  cmdClose->setFixedSize(common::gui::TwipsToPixels(metrics.CmdButtonWidth()),
                         common::gui::TwipsToPixels(metrics.CmdButtonHeight()));
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

  lblWarning = new QLabel(this);
  lblWarning->setObjectName("lblWarning");
  lblWarning->setFont(bf);
  lblWarning->setWordWrap(true);
  lblWarning->hide();

  // The station switch: two buttons of which one is down, sized for a finger.
  auto* switchRow = new QHBoxLayout;
  auto* stations = new QButtonGroup(this);
  // Both buttons stay hidden until a source is set. The button group is exclusive, so exactly one
  // stays down.
  for (auto [button, name, text] : {std::tuple{&optThisStation, "optThisStation", kMsgThisStation},
                                    std::tuple{&optAllStations, "optAllStations", kMsgAllStations}}) {
    *button = new QPushButton(QString::fromStdString(common::GetMessage(text)), this);
    (*button)->setObjectName(name);
    (*button)->setCheckable(true);
    (*button)->setFont(bf);
    (*button)->setMinimumHeight(common::gui::TwipsToPixels(metrics.CmdButtonHeight()));
    (*button)->hide();
    stations->addButton(*button);
    switchRow->addWidget(*button);
  }
  switchRow->addStretch(1);
  optThisStation->setChecked(true);
  // Any click, even on the button already down, runs the refresh callback.
  connect(stations, &QButtonGroup::buttonClicked, this, [this] {
    if (refresh_) refresh_();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addLayout(switchRow);
  layout->addWidget(lblWarning);
  layout->addWidget(scrCharts, 1);
  layout->addWidget(cmdClose, 0, Qt::AlignRight);
}

void FormStatistics::SetErrorColor(int32_t color) {
  colors_.error = common::gui::ToQColor(static_cast<uint32_t>(color));
}

void FormStatistics::SetStationsSource(StationsSource source, std::function<void()> refresh) {
  source_ = std::move(source);
  refresh_ = std::move(refresh);
  optThisStation->setVisible(static_cast<bool>(source_));
  optAllStations->setVisible(static_cast<bool>(source_));
  // Without a source the switch returns to This station, and the hidden All stations button cannot
  // be left down.
  if (!source_) optThisStation->setChecked(true);
}

void FormStatistics::ShowSlide(const document::ZEPHistory* history, const document::Slide* slide,
                               const QString& title) {
  lblTitle->setText(title);
  // Old charts are deleted outright; only widgets of the chart type are removed, so lblEmpty
  // stays.
  for (TrendChartWidget* c : Charts()) delete c;
  warnings_.clear();
  std::vector<document::Characteristic> shown;
  std::string storeError;
  // Nothing is gathered when the slide is null, or when there is no history and All stations is
  // off, so only lblEmpty shows.
  if ((history || AllStations()) && slide) {
    document::HistoryValues values;
    if (AllStations()) {
      try {
        values = source_();
      } catch (const std::exception& e) {
        // A failing source leaves values empty, so no charts appear and the warning shows the
        // store's message.
        storeError = e.what();
      }
    } else {
      values = document::CollectHistoryValues(*history, document::kTrendChartValues);
    }
    warnings_ = std::move(values.warnings);
    std::set<std::string> seen;
    for (const auto& icon : slide->Icons()) {
      for (const auto& value : icon->Values()) {
        // Keys look like "Hole1:X". A repeat across icons is skipped, so each characteristic is
        // moved out of values at most once.
        const std::string key = icon->FeatureName() + ":" + value->AxisLetter();
        if (!seen.insert(key).second) continue;
        auto it = std::find_if(values.characteristics.begin(), values.characteristics.end(),
                               [&](const document::Characteristic& c) { return c.Key() == key; });
        // Characteristics with no samples get no chart.
        if (it != values.characteristics.end() && !it->samples.empty()) shown.push_back(std::move(*it));
      }
    }
  }
  for (auto& c : shown) {
    auto* chart = new TrendChartWidget(std::move(c), colors_, picCharts);
    chart->show();
  }
  lblEmpty->setVisible(shown.empty());
  // A run file that cannot be read is left out of the charts, never silently.
  lblWarning->setText(QString::fromStdString(
      !storeError.empty()
          ? common::FormatMessage(kMsgStoreUnreachable, {common::Variant(storeError)})
          : common::FormatMessage(kMsgRunsSkipped, {common::Variant(static_cast<int32_t>(warnings_.size()))})));
  lblWarning->setVisible(!warnings_.empty() || !storeError.empty());
  LayoutCharts();
}

std::vector<TrendChartWidget*> FormStatistics::Charts() const {
  std::vector<TrendChartWidget*> charts;
  for (QObject* o : picCharts->children()) {
    // Only direct children are checked; lblEmpty fails the cast and is left out.
    if (auto* c = dynamic_cast<TrendChartWidget*>(o)) charts.push_back(c);
  }
  return charts;
}

void FormStatistics::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  LayoutCharts();
}

void FormStatistics::LayoutCharts() {
  const int width = std::max(scrCharts->viewport()->width(), 100);
  const auto charts = Charts();
  // A 700 px viewport gives (700 - 8) / 2 = 346 px per chart, while a 400 px one gives 196, which
  // is raised to 260.
  const int height = std::max(kMinimumChartHeight, (scrCharts->viewport()->height() - kGap) / 2);
  int y = 0;
  for (TrendChartWidget* c : charts) {
    c->setGeometry(0, y, width, height);
    y += height + kGap;
  }
  lblEmpty->setGeometry(kGap, kGap, width - 2 * kGap, 3 * lblEmpty->fontMetrics().height());
  // The height reaches the last chart's bottom, since y minus the trailing gap is 708 - 8 = 700
  // for two 346 px charts, or just below the empty label if that is lower.
  picCharts->resize(width, std::max(y - kGap, lblEmpty->geometry().bottom() + kGap));
}

}  // namespace zephra::monitor
