/*
 * Implements two modal picker dialogs that share a base holding five row panels, six buttons and
 * three 1-based entry numbers: first_ (the entry in the top row), selected_ (the highlighted
 * entry) and chosen_ (the entry taken by Select). The subclasses supply EntryCount, FillRow and
 * Selectable, over either a collection of history folders or one folder's logged runs.
 * SelectHistory or SelectLog stores the source, and Open resets the state, lays out, fills the
 * rows and runs exec. Select copies selected_ into chosen_ and accepts, while Active and Cancel
 * reject. The caller reads chosen_ after exec returns. Every scroll, click or colour change
 * refills all five rows and re-enables the buttons through FillRows.
 */
#include "form_history.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "common/gui/color.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/string_res.h"
#include "monitor/common_monitor.h"

namespace zephra::monitor {

using common::gui::TwipsToPixels;

// One row panel: name and status on the left, the date right-aligned; framed when selected.
class HistoryRow : public QWidget {
 public:
  // onClick receives the row index 0 to 4; ClickRow turns it into an entry number by adding
  // first_.
  HistoryRow(QWidget* parent, int index, std::function<void(int)> onClick)
      : QWidget(parent), index_(index), onClick_(std::move(onClick)) {
    setObjectName(QString("picItem_%1").arg(index));
    setAutoFillBackground(true);
    name = MakeLabel("lblName");
    status = MakeLabel("lblStatus");
    date = MakeLabel("lblDate");
  }
  QLabel* name;
  QLabel* status;
  QLabel* date;
  bool selected = false;

  void SetColour(int32_t colour) {
    QPalette pal = palette();
    // The background shows because setAutoFillBackground is on; the colour is cast to unsigned for
    // ToQColor.
    pal.setColor(QPalette::Window, common::gui::ToQColor(static_cast<uint32_t>(colour)));
    setPalette(pal);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!selected) return;
    QPainter p(this);
    p.setPen(Qt::black);
    // Outer frame from the corner to three pixels inside the right and bottom edges, the inner
    // one a pixel inside it.
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 4, height() - 4)));
    p.drawRect(QRect(QPoint(1, 1), QPoint(width() - 5, height() - 5)));
  }
  void mousePressEvent(QMouseEvent*) override { onClick_(index_); }

 private:
  QLabel* MakeLabel(const char* base) {
    auto* l = new QLabel(this);
    l->setObjectName(QString("%1_%2").arg(base).arg(index_));
    // Clicks on the text fall through to the row, so mousePressEvent fires wherever the row is
    // hit.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
  }
  int index_;
  std::function<void(int)> onClick_;
};

FormHistoryBase::FormHistoryBase(const char* name, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  setModal(true);
  // Fixed border, no control box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QString::fromStdString(common::GetMessage(msg::HistoryCaption)));
  metrics_.InitializeFromScreen();
  picMain = new QWidget(this);
  picMain->setObjectName("picMain");
  // The five rows built here match the fixed 5 used in scrolling, Row and Layout.
  for (int i = 0; i < 5; ++i) rows_.push_back(new HistoryRow(picMain, i, [this](int r) { ClickRow(r); }));
  auto button = [this](const char* n, int32_t caption) {
    auto* b = new QPushButton(QString::fromStdString(common::GetMessage(caption)), this);
    b->setObjectName(n);
    b->setAutoDefault(false);
    return b;
  };
  cmdSelect = button("cmdSelect", msg::Select);
  cmdActive = button("cmdActive", msg::Active);
  cmdCancel = button("cmdCancel", msg::Cancel);
  cmdHelp = button("cmdHelp", msg::Help);
  cmdUp = button("cmdUp", msg::Up);
  cmdDown = button("cmdDown", msg::Down);
  connect(cmdSelect, &QPushButton::clicked, this, [this] {
    // With nothing selected, chosen_ stays 0 and the caller gets null.
    if (selected_ == 0) return;
    chosen_ = selected_;
    accept();
  });
  connect(cmdActive, &QPushButton::clicked, this, [this] {
    // Active closes like Cancel with chosen_ left at 0; callers tell the two apart through
    // ActiveSelected.
    activeSelected_ = true;
    reject();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, kHelpTopicHistory); });
  connect(cmdUp, &QPushButton::clicked, this, [this] {
    if (first_ > 1) --first_;
    FillRows();
  });
  connect(cmdDown, &QPushButton::clicked, this, [this] {
    // Scrolling down happens only while an entry lies below the bottom row. With 7 entries first_
    // goes 1, 2, 3 and stops at 3, which shows entries 3 to 7.
    if (EntryCount() >= first_ + 5) ++first_;
    FillRows();
  });
  setWhatsThis(QString::number(kHelpTopicHistory));
}

void FormHistoryBase::SetColors(int32_t l1, int32_t l2, int32_t l3, int32_t l4, int32_t l5, int32_t l6) {
  const int32_t c[6] = {l1, l2, l3, l4, l5, l6};
  // Colours are copied in argument order and the rows are repainted at once.
  std::copy(std::begin(c), std::end(c), colours_);
  if (!rows_.empty()) FillRows();
}

void FormHistoryBase::AbortProcessing() {
  // Posted, so a window that is opening closes once its loop runs.
  QTimer::singleShot(0, cmdCancel, [b = cmdCancel] { b->click(); });
}

QWidget* FormHistoryBase::Row(int i) const { return i >= 0 && i < 5 ? rows_[static_cast<size_t>(i)] : nullptr; }

void FormHistoryBase::ClickRow(int i) {
  // With first_ 3, row 1 selects entry 4. A click on an empty row beyond EntryCount leaves the
  // selection unchanged.
  const int entry = first_ + i;
  if (entry > EntryCount()) return;
  const int old = selected_;
  selected_ = entry;
  // The previously selected row, if still on screen, is repainted so its frame disappears.
  if (old >= first_ && old < first_ + 5) rows_[static_cast<size_t>(old - first_)]->update();
  FillRows();
}

void FormHistoryBase::Layout() {
  common::gui::ApplyGuiFont(this);
  const int bw = TwipsToPixels(metrics_.CmdButtonWidth());
  const int bh = TwipsToPixels(metrics_.CmdButtonHeight());
  QFont bf = font();
  bf.setPointSize(metrics_.CmdButtonFontSize());
  for (QPushButton* b : {cmdSelect, cmdActive, cmdCancel, cmdHelp, cmdUp, cmdDown}) {
    b->setFont(bf);
    b->resize(bw, bh);
  }
  QFont lf = font();
  lf.setPointSize(metrics_.LabelFontSize());
  int nameH = 0, statusH = 0;
  for (HistoryRow* r : rows_) {
    for (QLabel* l : {r->name, r->status, r->date}) l->setFont(lf);
    nameH = QFontMetrics(lf).height();
    statusH = nameH;
  }
  const int t60 = TwipsToPixels(60);
  const int rowW = TwipsToPixels(6000);
  // Each row holds a name line and a status line plus 180 twips of padding.
  const int rowH = nameH + statusH + TwipsToPixels(180);
  for (size_t i = 0; i < rows_.size(); ++i) {
    HistoryRow* r = rows_[i];
    // Each row overlaps the one above by a pixel.
    r->setGeometry(0, static_cast<int>(i) * (rowH - 1), rowW, rowH);
    r->name->move(t60, t60);
    r->status->move(t60, t60 + nameH + t60);
  }
  const int t120 = TwipsToPixels(120);
  picMain->setGeometry(t120, t120, rowW + 4, 5 * rowH);
  cmdUp->move(picMain->geometry().right() + 1 + t120, t120);
  cmdDown->move(cmdUp->x(), TwipsToPixels(240) + bh);
  // The width is the larger of the row panel plus the Up/Down column, and the four bottom buttons
  // plus their gaps.
  const int w = std::max(picMain->geometry().right() + 1 + bw + TwipsToPixels(240), 4 * bw + TwipsToPixels(600));
  const int h = 5 * rowH + bh + TwipsToPixels(360);
  setFixedSize(w, h);
  const int buttonsTop = picMain->geometry().bottom() + 1 + t120;
  int x = w - t120 - bw;
  // Buttons are placed right to left from the right edge: Help, Cancel, Active, then Select.
  for (QPushButton* b : {cmdHelp, cmdCancel, cmdActive, cmdSelect}) {
    b->move(x, buttonsTop);
    x -= bw + t120;
  }
  // The dialog is centred on the primary screen's available area; without a screen it keeps its
  // position.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect sr = s->availableGeometry();
    move(sr.x() + (sr.width() - w) / 2, sr.y() + (sr.height() - h) / 2);
  }
}

void FormHistoryBase::FillRows() {
  const int t60 = TwipsToPixels(60);
  for (size_t i = 0; i < rows_.size(); ++i) {
    HistoryRow* r = rows_[i];
    const int entry = first_ + static_cast<int>(i);
    QString name, status, date;
    // Rows past the last entry keep empty texts and colours_[4].
    int32_t colour = colours_[4];
    if (entry <= EntryCount()) FillRow(entry, name, status, date, colour);
    r->name->setText(name);
    r->status->setText(status);
    r->date->setText(date);
    for (QLabel* l : {r->name, r->status, r->date}) l->adjustSize();
    // The date is moved after adjustSize so that its right edge sits 60 twips inside the row.
    r->date->move(r->width() - r->date->width() - t60, t60);
    r->SetColour(colour);
    r->selected = selected_ != 0 && entry == selected_;
    r->update();
  }
  UpdateButtons();
}

void FormHistoryBase::UpdateButtons() {
  // In FormHistorys a folder without runs can be highlighted, but Select stays disabled for it.
  cmdSelect->setEnabled(selected_ != 0 && Selectable(selected_));
  cmdUp->setEnabled(EntryCount() > 0 && first_ != 1);
  cmdDown->setEnabled(EntryCount() >= first_ + 5);
}

void FormHistoryBase::Reset() {
  activeSelected_ = false;
  // Each Open starts at the top with nothing selected or chosen.
  first_ = 1;
  selected_ = 0;
  chosen_ = 0;
  Layout();
  FillRows();
}

void FormHistoryBase::Open() {
  Reset();
  exec();
}

void FormHistorys::Prepare(const std::shared_ptr<document::ZEPHistoryCollection>& c) {
  histories_ = c;
  // Same state as Open, without exec.
  Reset();
}

void FormHistory::Prepare(const std::shared_ptr<document::ZEPHistory>& history) {
  history_ = history;
  Reset();
}

// --- FormHistorys ---

FormHistorys::FormHistorys(QWidget* parent) : FormHistoryBase("FormHistorys", parent) {}

int FormHistorys::EntryCount() const { return histories_ ? histories_->Count() : 0; }

void FormHistorys::FillRow(int entry, QString& name, QString& status, QString& date, int32_t& colour) const {
  const auto& h = histories_->Item(entry);
  name = QString::fromStdString(h->Title());
  status = QString::fromStdString(h->Directory());
  const int runs = h->HistoryLogs().Count();
  // The run count becomes the date text, and a folder with runs takes colours_[5], one without
  // takes colours_[4].
  date = QString("%1 [parts]").arg(runs);
  colour = runs > 0 ? colours_[5] : colours_[4];
}

bool FormHistorys::Selectable(int entry) const {
  return entry <= EntryCount() && histories_->Item(entry)->HistoryLogs().Count() > 0;
}

std::shared_ptr<document::ZEPHistory> FormHistorys::SelectHistory(
    const std::shared_ptr<document::ZEPHistoryCollection>& c) {
  activeSelected_ = false;
  histories_ = c;
  // Zero folders or a null collection return null without showing the dialog. Exactly one folder
  // is returned directly, even when it has no runs.
  if (!c || c->Count() == 0) return nullptr;
  if (c->Count() == 1) return c->Item(1);
  Open();
  return chosen_ > 0 ? histories_->Item(chosen_) : nullptr;
}

// --- FormHistory ---

FormHistory::FormHistory(QWidget* parent) : FormHistoryBase("FormHistory", parent) {}

int FormHistory::EntryCount() const { return history_ ? history_->HistoryLogs().Count() : 0; }

void FormHistory::FillRow(int entry, QString& name, QString& status, QString& date, int32_t& colour) const {
  const auto& log = history_->HistoryLogs().Item(entry);
  name = QString::fromStdString(log->Name());
  status = QString::fromStdString(log->Status());
  date = QString::fromStdString(GeneralDate(log->Timestamp()));
  // By the SetColors order, tolerance 1 takes the OK colour, 2 the warning colour and 5 the error
  // colour; any other value takes the colour for empty.
  switch (log->TOLERANCE()) {
    case 1: colour = colours_[1]; break;
    case 2: colour = colours_[2]; break;
    case 5: colour = colours_[3]; break;
    default: colour = colours_[0]; break;
  }
}

bool FormHistory::Selectable(int entry) const { return entry <= EntryCount(); }

// Unlike SelectHistory, this always shows the dialog, even when the history has no runs or is
// null.
std::shared_ptr<document::ZEPHistoryLog> FormHistory::SelectLog(const std::shared_ptr<document::ZEPHistory>& history) {
  activeSelected_ = false;
  history_ = history;
  Open();
  return chosen_ > 0 && history_ ? history_->HistoryLogs().Item(chosen_) : nullptr;
}

}  // namespace zephra::monitor
