/*
 * Draws a trend chart of one characteristic, either into a rectangle of an existing painter or
 * into a new image. TrendChartValues cuts the samples down to the newest kTrendChartValues.
 * DrawTrendChart takes statistics over that cut and writes the key figures in a column on the
 * right. In the space left it plots the nominal, tolerance and control lines, then the samples as
 * a polyline with dots. TrendChartImage runs the same drawing on an offscreen image.
 */
#include "trend_chart.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/number_text.h"

namespace zephra::document {

namespace {

QString Number(double v, int digits = 4) {
  // A NaN statistic prints as a dash; any other value is printed fixed-point with the given number
  // of decimals.
  if (std::isnan(v)) return QStringLiteral("-");
  return QString::fromStdString(common::FormatFixed(v, digits));
}

}  // namespace

Characteristic TrendChartValues(const Characteristic& characteristic) {
  Characteristic shown{characteristic.feature, characteristic.axis, {}};
  const auto& samples = characteristic.samples;
  // Keeps only the newest samples: with a limit of 50 and 70 samples, from is 20 and samples 20 to
  // 69 are kept; with 50 or fewer, all are kept.
  const size_t from = samples.size() > kTrendChartValues ? samples.size() - kTrendChartValues : 0;
  shown.samples.assign(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end());
  return shown;
}

void DrawTrendChart(QPainter& p, const QRect& area, const Characteristic& characteristic,
                    const TrendChartColors& colors) {
  const Characteristic shown = TrendChartValues(characteristic);
  // Statistics cover only the shown samples, so n, Cp and the mean agree with the plotted points.
  const CharacteristicStatistics s = ComputeStatistics(shown);
  // The save here and the restore on every exit keep the caller's pen, brush and font unchanged,
  // even on the early return.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(area, colors.background);

  QFont font = p.font();
  // The font grows with the area, at a twenty-second of its height but never below 12 pixels; a
  // 440-pixel area gives 20.
  font.setPixelSize(std::max(12, area.height() / 22));
  p.setFont(font);
  const QFontMetrics fm(font);
  const int margin = fm.height() / 2;

  // The numbers beside the plot, on the right.
  const QStringList facts = {
      QString::fromStdString(shown.Key()),
      QStringLiteral("n = %1").arg(s.count),
      QStringLiteral("Cp = ") + Number(s.cp, 2),
      QStringLiteral("Cpk = ") + Number(s.cpk, 2),
      QStringLiteral("x̄ = ") + Number(s.mean),
      QStringLiteral("σ = ") + Number(s.sigma, 5),
  };
  int factsWidth = 0;
  for (const auto& f : facts) factsWidth = std::max(factsWidth, fm.horizontalAdvance(f));
  const QRect factsArea(area.right() - factsWidth - margin, area.top() + margin, factsWidth, area.height() - 2 * margin);
  p.setPen(colors.text);
  for (int i = 0; i < facts.size(); ++i) {
    p.drawText(QPoint(factsArea.left(), factsArea.top() + fm.ascent() + i * fm.height() * 3 / 2), facts[i]);
  }

  // This reserves room to the right of the plot for the line labels, using a label of typical
  // widest size.
  const int labelWidth = fm.horizontalAdvance(QStringLiteral("0000.0000 UCL"));
  const QRect plot(area.left() + margin, area.top() + margin, factsArea.left() - area.left() - 3 * margin - labelWidth,
                   area.height() - 2 * margin);
  // When the plot is too small or there are no samples, only the background and the figures are
  // drawn.
  if (plot.width() < 10 || plot.height() < 10 || shown.samples.empty()) {
    p.restore();
    return;
  }
  p.setPen(QPen(colors.text, 1));
  p.drawRect(plot);

  // The value range takes in the values and every line drawn, with a little room around.
  double lo = s.minimum, hi = s.maximum;
  for (double v : {s.lower, s.upper, s.nominal, s.lowerControl, s.upperControl}) {
    if (!std::isnan(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // If every value and line is the same, the range is widened by 1 on each side so that y never
  // divides by zero.
  if (hi - lo < 1e-12) {
    lo -= 1;
    hi += 1;
  }
  // This adds 8% room on each side: a range of 10 to 20 becomes 9.2 to 20.8.
  const double pad = (hi - lo) * 0.08;
  lo -= pad;
  hi += pad;
  const int n = static_cast<int>(shown.samples.size());
  auto x = [&](int i) {
    // Points are inset 8 pixels from each edge, and a single sample sits at the centre, which
    // avoids dividing by n - 1 = 0.
    return n == 1 ? plot.center().x() : plot.left() + 8 + (plot.width() - 16) * i / double(n - 1);
  };
  // The axis is flipped so that larger values sit higher, with lo on the plot's bottom edge.
  auto y = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };

  auto line = [&](double v, const QColor& color, Qt::PenStyle style, const QString& label) {
    // A line with no value (NaN) is skipped, along with its label.
    if (std::isnan(v)) return;
    p.setPen(QPen(color, 2, style));
    p.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
    p.setPen(color);
    p.drawText(QPointF(plot.right() + margin, y(v) + fm.ascent() / 2.0), Number(v) + ' ' + label);
  };
  line(s.nominal, colors.nominal, Qt::SolidLine, QStringLiteral("Nom"));
  line(s.upper, colors.tolerance, Qt::SolidLine, QStringLiteral("USL"));
  line(s.lower, colors.tolerance, Qt::SolidLine, QStringLiteral("LSL"));
  line(s.upperControl, colors.control, Qt::DashLine, QStringLiteral("UCL"));
  line(s.lowerControl, colors.control, Qt::DashLine, QStringLiteral("LCL"));

  QPainterPath path;
  for (int i = 0; i < n; ++i) {
    const QPointF pt(x(i), y(shown.samples[i].measured));
    if (i == 0) {
      path.moveTo(pt);
    } else {
      path.lineTo(pt);
    }
  }
  p.setPen(QPen(colors.values, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  const double r = std::max(3.0, fm.height() / 5.0);
  for (int i = 0; i < n; ++i) {
    const auto& sample = shown.samples[i];
    const QPointF pt(x(i), y(sample.measured));
    // Samples outside their limits are drawn in the error colour, and that includes the ring
    // around the newest one.
    const QColor c = sample.OutOfLimits() ? colors.error : colors.values;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(pt, r, r);
    if (i == n - 1) {
      // The newest run, ringed.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(c, 2));
      p.drawEllipse(pt, r * 2.2, r * 2.2);
    }
  }
  p.restore();
}

QImage TrendChartImage(const Characteristic& characteristic, const QSize& size, const TrendChartColors& colors) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colors.background);
  QPainter painter(&image);
  DrawTrendChart(painter, QRect(QPoint(0, 0), size), characteristic, colors);
  // The painter is ended before the image is returned, so all drawing is finished.
  painter.end();
  return image;
}

}  // namespace zephra::document
