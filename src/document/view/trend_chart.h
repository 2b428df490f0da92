#pragma once
// The trend chart of one characteristic: its newest measured values in run order, with the
// nominal, the tolerance limits and the individuals chart's control limits drawn across, the
// values outside their tolerance in the error colour, the newest one ringed, and Cp, Cpk, the
// mean and sigma beside the plot. The live monitor's statistics view and `zephra history
// --chart` draw the same picture.

#include <QImage>
#include <QPainter>
#include <QRect>

#include "document/statistics.h"

namespace zephra::document {

// How many of the newest values a trend chart shows.
inline constexpr int kTrendChartValues = 50;

struct TrendChartColors {
  QColor background = Qt::white;
  QColor text = Qt::black;
  QColor values = QColor(40, 40, 40);
  QColor nominal = QColor(0, 140, 0);
  QColor tolerance = QColor(255, 0, 0);
  QColor control = QColor(0, 70, 200);
  QColor error = QColor(255, 0, 0);
};

// The characteristic reduced to the values the chart shows (the newest kTrendChartValues).
Characteristic TrendChartValues(const Characteristic& characteristic);

// Draws into area; the statistics are those of the values shown.
void DrawTrendChart(QPainter& painter, const QRect& area, const Characteristic& characteristic,
                    const TrendChartColors& colors = {});

QImage TrendChartImage(const Characteristic& characteristic, const QSize& size,
                       const TrendChartColors& colors = {});

}  // namespace zephra::document
