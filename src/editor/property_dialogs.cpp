/*
 * Holds the editor's modal property dialogs and their small shared helpers (buttons, labels,
 * OK/Cancel/Help row, centring, number parsing). FormIconProperties copies an icon's settings and
 * values into its own fields and a working collection, lets the user change them (values through
 * FormIconContents), and writes everything back only in accept. FormPosition edits a slide
 * picture's position percentages with four scroll bars and a PositionDemo preview. FormProperties
 * edits a slide show's name, description, customer and help settings and shows counts of slides,
 * icons and values. Edit handlers clamp or revert typed numbers as the text changes.
 */
#include "editor/property_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "common/gui/color.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/screen_res.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "document/view/slide_view.h"
#include "editor/editor_messages.h"
#include "editor/editor_support.h"

namespace zephra::editor {

using common::Variant;

namespace {

// Controls get object names so they can be looked up by name, as FormProperties::Box does with
// findChild.
QPushButton* Button(QWidget* parent, const char* name, int32_t caption) {
  auto* b = new QPushButton(Text(caption), parent);
  b->setObjectName(name);
  return b;
}

QLabel* Label(QWidget* parent, const char* name, int32_t caption) {
  auto* l = new QLabel(Text(caption), parent);
  l->setObjectName(name);
  return l;
}

// OK, Cancel and Help in a row; Help opens the topic.
QHBoxLayout* ButtonRow(QDialog* dialog, int32_t topic) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = Button(dialog, "cmdOK", msg::OK);
  auto* cancel = Button(dialog, "cmdCancel", msg::Cancel);
  auto* help = Button(dialog, "cmdHelp", msg::Help);
  // Being the default button lets Enter accept the dialog.
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // The topic is captured by value, so each dialog's Help opens its own topic.
  QObject::connect(help, &QPushButton::clicked, dialog, [dialog, topic] { common::gui::ShowHelpTopic(dialog, topic); });
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}

// Uses the widget's current size, so callers run adjustSize first. With no primary screen the
// widget is not moved.
void CentreOnScreen(QWidget* w) {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

// Yields no value when the text does not parse as a number; callers revert or fall back on that.
std::optional<double> Number(const QString& text) { return common::ParseNumber(text.toStdString()); }

}  // namespace

std::string SymbolDescription(int32_t symbol) {
  // Symbols 1 to 47 map to consecutive messages from SymbolBase; anything else gives an empty
  // string.
  return symbol >= 1 && symbol <= 47 ? common::GetMessage(msg::SymbolBase + symbol) : std::string();
}

std::string ColumnName(int32_t column) {
  // Columns 0 to 5 map to consecutive messages. FormIconContents relies on the combo index being
  // equal to the column number.
  return column >= 0 && column <= 5 ? common::GetMessage(msg::ColumnBase + column) : std::string();
}

// ---- FormIconContents --------------------------------------------------------------------------

FormIconContents::FormIconContents(QWidget* parent) : QDialog(parent) {
  setObjectName("FormIconContents");
  setProperty("helpContext", topic::Value);
  auto* form = new QFormLayout;
  cboDataType_ = new QComboBox(this);
  cboDataType_->setObjectName("cboDataType");
  for (int c = 0; c <= 5; ++c) cboDataType_->addItem(QString::fromStdString(ColumnName(c)));
  txtPercent_ = new QLineEdit(this);
  txtPercent_->setObjectName("txtPercent");
  form->addRow(Label(this, "lblDataType", msg::DataTypeLabel), cboDataType_);
  form->addRow(Label(this, "lblPercent", msg::PercentLabel), txtPercent_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(ButtonRow(this, topic::Value));
  // Validation runs on each keystroke rather than on OK, so the field never keeps an out-of-range
  // number for long.
  connect(txtPercent_, &QLineEdit::textChanged, this, &FormIconContents::PercentEdited);
  common::gui::ApplyGuiFont(this);
}

// Setting the text re-enters this handler, and the corrected text then passes, which ends the
// loop. For example, typing 150 becomes 100, and 0 or -5 becomes 1. Text that does not parse
// reverts to the value's stored percentage. Empty text is left alone, and Invoke turns it into
// 100.
void FormIconContents::PercentEdited() {
  if (!value_) return;
  const QString text = txtPercent_->text();
  if (text.isEmpty()) return;
  const auto n = Number(text);
  if (!n) {
    txtPercent_->setText(QString::number(value_->Percentage()));
  } else if (*n == value_->Percentage()) {
    return;
  } else if (*n <= 0) {
    txtPercent_->setText("1");
  } else if (*n > 100) {
    txtPercent_->setText("100");
  }
}

int FormIconContents::Invoke(document::Value& value, const std::string& title, int32_t) {
  value_ = &value;
  setWindowTitle(QString::fromStdString(title));
  // A column outside 0 to 5 leaves the combo with no selection.
  cboDataType_->setCurrentIndex(value.Column() >= 0 && value.Column() <= 5 ? value.Column() : -1);
  txtPercent_->setText(QString::number(value.Percentage()));
  adjustSize();
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    // Places the dialog at 70% of the spare space. On a 1920-pixel-wide area with a 300-pixel
    // dialog, x = (1920 - 300) * 0.7 = 1134.
    move(static_cast<int>((r.width() - width()) * 0.7), static_cast<int>((r.height() - height()) * 0.7));
  }
  if (exec() != QDialog::Accepted) return kResultCancel;
  // With no selection the value's column stays unchanged.
  if (cboDataType_->currentIndex() >= 0) value.SetColumn(static_cast<int16_t>(cboDataType_->currentIndex()));
  const auto n = Number(txtPercent_->text());
  // Empty or unparsable text gives 100. Otherwise the number is rounded, so 33.6 becomes 34.
  value.SetPercentage(txtPercent_->text().isEmpty() || !n ? int16_t{100} : static_cast<int16_t>(std::lround(*n)));
  return kResultOK;
}

// ---- FormIconProperties ------------------------------------------------------------------------

FormIconProperties::FormIconProperties(QWidget* parent) : QDialog(parent) {
  setObjectName("FormIconProperties");
  setWindowTitle(Text(msg::IconPropCaption));
  setProperty("helpContext", topic::IconProperties);

  auto* data = new QGroupBox(Text(msg::MeasurementFrame), this);
  data->setObjectName("fraData");
  auto* dataForm = new QFormLayout(data);
  txtName_ = new QLineEdit(data);
  txtName_->setObjectName("txtName");
  // The name is shown read-only, so accept writes back the text it was given.
  txtName_->setReadOnly(true);
  cboDigits_ = new QComboBox(data);
  cboDigits_->setObjectName("cboDigits");
  // Combo index = digits - 1, matching the conversions in Invoke and accept.
  for (int i = 1; i <= 15; ++i) cboDigits_->addItem(QString::number(i));
  dataForm->addRow(Label(data, "lblName", msg::IconNameLabel), txtName_);
  dataForm->addRow(Label(data, "lblDigits", msg::DigitsLabel), cboDigits_);
  picNameColor_ = new QLabel(data);
  picNameColor_->setObjectName("picNameColor");
  picNameColor_->setFixedSize(40, 20);
  auto* nameColorRow = new QHBoxLayout;
  nameColorRow->addWidget(picNameColor_);
  auto* cmdNameColor = Button(data, "cmdNameColor", msg::ColorButton);
  nameColorRow->addWidget(cmdNameColor);
  dataForm->addRow(Label(data, "lblNameColor", 31303), nameColorRow);

  auto* leader = new QGroupBox(Text(msg::LeaderFrame), this);
  leader->setObjectName("fraLeader");
  auto* leaderLayout = new QFormLayout(leader);
  optNone_ = new QRadioButton(Text(msg::LeaderNone), leader);
  optNone_->setObjectName("optNone");
  optVertical_ = new QRadioButton(Text(msg::LeaderVertical), leader);
  optVertical_->setObjectName("optVertical");
  optHorizontal_ = new QRadioButton(Text(msg::LeaderHorizontal), leader);
  optHorizontal_->setObjectName("optHorizontal");
  auto* opts = new QHBoxLayout;
  opts->addWidget(optNone_);
  opts->addWidget(optVertical_);
  opts->addWidget(optHorizontal_);
  leaderLayout->addRow(opts);
  txtBend_ = new QLineEdit(leader);
  txtBend_->setObjectName("txtBend");
  leaderLayout->addRow(Label(leader, "lblBend", msg::BendLabel), txtBend_);
  picLeaderColor_ = new QLabel(leader);
  picLeaderColor_->setObjectName("picLeaderColor");
  picLeaderColor_->setFixedSize(40, 20);
  auto* leaderColorRow = new QHBoxLayout;
  leaderColorRow->addWidget(picLeaderColor_);
  auto* cmdLeaderColor = Button(leader, "cmdLeaderColor", msg::ColorButton);
  leaderColorRow->addWidget(cmdLeaderColor);
  leaderLayout->addRow(Label(leader, "lblLeaderColor", msg::LeaderColorLabel), leaderColorRow);

  auto* font = new QGroupBox(Text(msg::FontFrame), this);
  font->setObjectName("fraFont");
  auto* fontLayout = new QVBoxLayout(font);
  // A fixed sample number shows how the chosen font will look.
  lblFontPreview_ = new QLabel("0.123", font);
  lblFontPreview_->setObjectName("lblFontPreview");
  lblFontPreview_->setAlignment(Qt::AlignCenter);
  lblFontPreview_->setMinimumHeight(50);
  lblFontName_ = new QLabel(font);
  lblFontName_->setObjectName("lblFontName");
  auto* cmdFont = Button(font, "cmdFont", msg::FontButton);
  fontLayout->addWidget(lblFontPreview_);
  fontLayout->addWidget(lblFontName_);
  fontLayout->addWidget(cmdFont, 0, Qt::AlignRight);

  auto* values = new QGroupBox(Text(msg::ValuesFrame), this);
  values->setObjectName("fraValues");
  auto* valuesLayout = new QVBoxLayout(values);
  lstValues_ = new QTreeWidget(values);
  lstValues_->setObjectName("lstValues");
  lstValues_->setRootIsDecorated(false);
  lstValues_->setHeaderLabels({"Characteristic", "Datatype", "Percent%"});
  lstValues_->setIconSize(QSize(16, 16));
  lstValues_->setMinimumWidth(380);
  valuesLayout->addWidget(lstValues_);
  auto* valueButtons = new QHBoxLayout;
  cmdEdit_ = Button(values, "cmdEdit", msg::EditButton);
  cmdDelete_ = Button(values, "cmdDelete", msg::DeleteButton);
  valueButtons->addStretch();
  valueButtons->addWidget(cmdEdit_);
  valueButtons->addWidget(cmdDelete_);
  valuesLayout->addLayout(valueButtons);

  auto* grid = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(data);
  left->addWidget(leader);
  left->addWidget(font);
  grid->addLayout(left);
  grid->addWidget(values, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(ButtonRow(this, topic::IconProperties));

  // A radio switch fires toggled on both buttons; the handler depends only on the checked state,
  // so running twice does no harm.
  connect(optNone_, &QRadioButton::toggled, this, &FormIconProperties::LeaderOptionChanged);
  connect(optVertical_, &QRadioButton::toggled, this, &FormIconProperties::LeaderOptionChanged);
  connect(optHorizontal_, &QRadioButton::toggled, this, &FormIconProperties::LeaderOptionChanged);
  connect(txtBend_, &QLineEdit::textChanged, this, &FormIconProperties::BendEdited);
  connect(cmdFont, &QPushButton::clicked, this, &FormIconProperties::ChooseFont);
  connect(cmdLeaderColor, &QPushButton::clicked, this, [this] { ChooseColor(picLeaderColor_, leaderColor_); });
  connect(cmdNameColor, &QPushButton::clicked, this, [this] { ChooseColor(picNameColor_, nameColor_); });
  connect(lstValues_, &QTreeWidget::currentItemChanged, this, &FormIconProperties::SelectionChanged);
  // Double-click refreshes the button state before editing, so a double-click on the end marker
  // row does nothing.
  connect(lstValues_, &QTreeWidget::itemDoubleClicked, this, [this] {
    SelectionChanged();
    EditValue();
  });
  connect(cmdEdit_, &QPushButton::clicked, this, &FormIconProperties::EditValue);
  connect(cmdDelete_, &QPushButton::clicked, this, &FormIconProperties::DeleteValue);
  common::gui::ApplyGuiFont(this);
}

void FormIconProperties::PaintSwatch(QLabel* swatch, int32_t color) {
  swatch->setAutoFillBackground(true);
  QPalette pal = swatch->palette();
  pal.setColor(QPalette::Window, common::gui::ToQColor(static_cast<uint32_t>(color)));
  swatch->setPalette(pal);
  // The colour is also kept as a widget property, so it can be read back from the swatch.
  swatch->setProperty("color", color);
}

QTreeWidgetItem* FormIconProperties::AddRow(const document::Value& value) {
  auto* item = new QTreeWidgetItem;
  RefreshRow(item, value);
  // Inserting before the last item keeps the end marker last, so list row r always matches
  // working_ item r + 1.
  lstValues_->insertTopLevelItem(lstValues_->topLevelItemCount() - 1, item);
  return item;
}

void FormIconProperties::RefreshRow(QTreeWidgetItem* item, const document::Value& value) {
  item->setText(0, QString::fromStdString(SymbolDescription(value.GeometricSymbol())));
  // Loaded once on first use and shared by every later row.
  static const std::vector<QPixmap> symbols = document::LoadSymbolImages();
  const int s = value.GeometricSymbol();
  item->setIcon(0, s >= 1 && s <= static_cast<int>(symbols.size()) ? QIcon(symbols[static_cast<size_t>(s - 1)]) : QIcon());
  item->setText(1, QString::fromStdString(ColumnName(value.Column())));
  item->setText(2, QString::number(value.Percentage()));
}

// The end marker row is a placeholder after the real values. Selecting row 0 fires
// currentItemChanged, which updates the buttons through SelectionChanged.
void FormIconProperties::FillList() {
  lstValues_->clear();
  auto* end = new QTreeWidgetItem;
  end->setData(0, Qt::UserRole, QStringLiteral("end of list"));
  lstValues_->addTopLevelItem(end);
  for (const auto& v : working_) AddRow(*v);
  if (working_.Count() > 0) {
    lstValues_->setCurrentItem(lstValues_->topLevelItem(0));
  } else {
    cmdEdit_->setEnabled(false);
    cmdDelete_->setEnabled(false);
  }
}

void FormIconProperties::SelectionChanged() {
  QTreeWidgetItem* item = lstValues_->currentItem();
  // The end marker's row equals the value count, so selecting it disables Edit and Delete.
  const bool real = item && lstValues_->indexOfTopLevelItem(item) < working_.Count();
  cmdEdit_->setEnabled(real);
  cmdDelete_->setEnabled(real);
}

void FormIconProperties::EditValue() {
  QTreeWidgetItem* item = lstValues_->currentItem();
  if (!item) return;
  const int row = lstValues_->indexOfTopLevelItem(item);
  if (row < 0 || row >= working_.Count()) return;
  // The collection is 1-based, hence row + 1. Only the working copy changes; the icon sees it in
  // accept.
  auto& value = *working_.Item(row + 1);
  FormIconContents dialog(this);
  if (dialog.Invoke(value, common::GetMessage(msg::ValueCaption), icon_ ? icon_->DimensionType() : 0) == kResultOK) {
    RefreshRow(item, value);
  }
}

void FormIconProperties::DeleteValue() {
  QTreeWidgetItem* item = lstValues_->currentItem();
  if (!item) return;
  const int row = lstValues_->indexOfTopLevelItem(item);
  // Rejects the end marker and any stale item.
  if (row < 0 || row >= working_.Count()) return;
  working_.Remove(row + 1);
  delete lstValues_->takeTopLevelItem(row);
  if (working_.Count() == 0) {
    cmdEdit_->setEnabled(false);
    cmdDelete_->setEnabled(false);
    return;
  }
  // After a removal the same row holds the next value, if there is one. For example, deleting row
  // 2 of 3 leaves a count of 2, and row 2 is then the end marker, so nothing is selected.
  if (row < working_.Count()) {
    lstValues_->setCurrentItem(lstValues_->topLevelItem(row));
  } else {
    lstValues_->setCurrentItem(nullptr);
    cmdEdit_->setEnabled(false);
    cmdDelete_->setEnabled(false);
  }
  SelectionChanged();
}

void FormIconProperties::LeaderOptionChanged() {
  // Skipped while Invoke is filling the controls (icon_ is null then), so programmatic checks
  // cause no side effects.
  if (!icon_) return;
  if (optNone_->isChecked()) {
    txtBend_->clear();
    txtBend_->setEnabled(false);
  } else if (!txtBend_->isEnabled()) {
    txtBend_->setText(QString::number(icon_->LeaderBendPoint()));
    txtBend_->setEnabled(true);
  }
}

// Same pattern as PercentEdited, with a range of 0 to 100: unparsable text reverts to the icon's
// bend point, and setText re-enters the handler with a valid value.
void FormIconProperties::BendEdited() {
  const QString text = txtBend_->text();
  if (text.isEmpty() || !icon_) return;
  const auto n = Number(text);
  if (!n) {
    txtBend_->setText(QString::number(icon_->LeaderBendPoint()));
  } else if (*n < 0) {
    txtBend_->setText("0");
  } else if (*n > 100) {
    txtBend_->setText("100");
  }
}

void FormIconProperties::UpdateFontPreview() {
  QFont f(QString::fromStdString(fontName_));
  // The size is kept at 1 point or more so the preview font is always valid, even if the icon
  // holds 0.
  f.setPointSize(std::max<int>(1, fontSize_));
  f.setBold(fontBold_);
  lblFontPreview_->setFont(f);
  QPalette pal = lblFontPreview_->palette();
  pal.setColor(QPalette::WindowText, common::gui::ToQColor(static_cast<uint32_t>(fontColor_)));
  lblFontPreview_->setPalette(pal);
  lblFontName_->setText(QString::fromStdString(fontName_ + ", " + std::to_string(fontSize_) + "pt." +
                                               (fontBold_ ? ", Bold" : "")));
}

void FormIconProperties::ChooseFont() {
  common::FontChoice initial;
  initial.name = fontName_;
  initial.size = fontSize_;
  initial.bold = fontBold_;
  initial.color = static_cast<uint32_t>(fontColor_);
  auto chosen = common::CurrentPrompts().ChooseFont(initial);
  if (!chosen) return;
  fontName_ = chosen->name;
  // The chosen size is rounded and clamped to 8 to 24 points, so 30.4 becomes 24 and 7.6 becomes
  // 8.
  fontSize_ = static_cast<int16_t>(std::clamp<long>(std::lround(chosen->size), 8, 24));
  fontBold_ = chosen->bold;
  fontColor_ = static_cast<int32_t>(chosen->color);
  UpdateFontPreview();
}

void FormIconProperties::ChooseColor(QLabel* swatch, int32_t& color) {
  auto chosen = common::CurrentPrompts().ChooseColor(static_cast<uint32_t>(color));
  if (!chosen) return;
  // Writes through the reference into nameColor_ or leaderColor_; the icon itself is changed only
  // in accept.
  color = static_cast<int32_t>(*chosen);
  PaintSwatch(swatch, color);
}

int FormIconProperties::Invoke(document::Icon& icon) {
  // Cleared first so the toggled and textChanged handlers fired by the setup below do nothing. It
  // is set again once the controls hold the icon's state.
  icon_ = nullptr;
  txtName_->setText(QString::fromStdString(icon.FeatureName()));
  cboDigits_->setCurrentIndex(std::clamp<int>(icon.DisplayDigits(), 1, 15) - 1);
  if (icon.DrawLeader()) {
    (icon.IsLeaderVertical() ? optVertical_ : optHorizontal_)->setChecked(true);
    txtBend_->setText(QString::number(icon.LeaderBendPoint()));
    txtBend_->setEnabled(true);
  } else {
    optNone_->setChecked(true);
    // With no leader, 50 is shown in a disabled field. accept ignores it unless a leader option is
    // picked.
    txtBend_->setText("50");
    txtBend_->setEnabled(false);
  }
  icon_ = &icon;
  fontName_ = icon.FontName();
  fontSize_ = icon.FontSize();
  fontBold_ = icon.FontBold();
  fontColor_ = icon.FontColor();
  UpdateFontPreview();
  nameColor_ = icon.NameColor();
  leaderColor_ = icon.LeaderColor();
  PaintSwatch(picNameColor_, nameColor_);
  PaintSwatch(picLeaderColor_, leaderColor_);
  // Values are edited on a copy, so Cancel leaves the icon's values untouched.
  icon.Values().Copy(working_);
  FillList();
  adjustSize();
  CentreOnScreen(this);
  return exec() == QDialog::Accepted ? kResultOK : kResultCancel;
}

void FormIconProperties::accept() {
  // Without an icon there is nothing to write, and the dialog closes as usual.
  if (!icon_) return QDialog::accept();
  try {
    icon_->SetFeatureName(txtName_->text().toStdString());
    icon_->SetDisplayDigits(static_cast<int16_t>(cboDigits_->currentIndex() + 1));
    if (optNone_->isChecked()) {
      icon_->SetDrawLeader(false);
    } else {
      icon_->SetDrawLeader(true);
      icon_->SetIsLeaderVertical(optVertical_->isChecked());
      const auto n = Number(txtBend_->text());
      // A bend text that does not parse is stored as 0.
      icon_->SetLeaderBendPoint(static_cast<int16_t>(n ? std::lround(*n) : 0));
    }
    icon_->SetFontName(fontName_);
    icon_->SetFontSize(fontSize_);
    icon_->SetFontBold(fontBold_);
    icon_->SetFontColor(fontColor_);
    icon_->SetNameColor(nameColor_);
    icon_->SetLeaderColor(leaderColor_);
    // The working copy replaces the icon's values only here, after the other settings are written.
    working_.Copy(icon_->Values());
    QDialog::accept();
  } catch (...) {
    // On a failure the dialog stays open, and any settings written before the throw stay on the
    // icon.
    ReportCurrentException();
  }
}

// ---- FormPosition ------------------------------------------------------------------------------

void PositionDemo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // The 2-pixel offset places the rectangle inside the frame; Redraw computes it in an area 4
  // pixels smaller.
  p.fillRect(rect_.translated(2, 2), QColor(0, 160, 0));
}

FormPosition::FormPosition(QWidget* parent) : QDialog(parent) {
  setObjectName("FormPosition");
  setWindowTitle(Text(msg::PositionCaption));
  setProperty("helpContext", topic::Position);
  static const char* const barNames[] = {"hsLeft", "hsTop", "hsWidth", "hsHeight"};
  static const char* const labelNames[] = {"lblLeft", "lblTop", "lblWidth", "lblHeight"};
  const int32_t captions[] = {msg::LeftLabel, msg::TopLabel, msg::WidthLabel, msg::HeightLabel};
  auto* form = new QFormLayout;
  for (int i = 0; i < 4; ++i) {
    bars_[i] = new QScrollBar(Qt::Horizontal, this);
    bars_[i]->setObjectName(barNames[i]);
    // Left and top run from 0 to 100 and width and height from 1 to 100, so a scalable picture can
    // never get a zero size.
    bars_[i]->setRange(i < 2 ? 0 : 1, 100);
    bars_[i]->setPageStep(10);
    bars_[i]->setMinimumWidth(200);
    labels_[i] = Label(this, labelNames[i], captions[i]);
    form->addRow(labels_[i], bars_[i]);
    connect(bars_[i], &QScrollBar::valueChanged, this, &FormPosition::Redraw);
  }
  demo_ = new PositionDemo(this);
  demo_->setObjectName("picDemo");
  demo_->setFixedSize(244, 164);
  connect(demo_, &PositionDemo::Clicked, this, [this] {
    // Clicking the preview centres the picture. Each setValue that changes a bar triggers Redraw.
    bars_[0]->setValue(50);
    bars_[1]->setValue(50);
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(demo_, 0, Qt::AlignHCenter);
  layout->addLayout(form);
  layout->addLayout(ButtonRow(this, topic::Position));
  common::gui::ApplyGuiFont(this);
}

void FormPosition::Redraw() {
  // A and B are the inner area. The position percentage moves the picture from flush left or top
  // (0) to flush right or bottom (100): l = (A - C) * v / 100. For example, A = 240, C = 120 and v
  // = 50 give l = 60.
  const int A = demo_->width() - 4, B = demo_->height() - 4;
  double C, D;
  if (fixed_) {
    // A fixed picture's size comes from the given ratios of the whole preview, not from the width
    // and height bars.
    C = demo_->width() * widthRatio_;
    D = demo_->height() * heightRatio_;
  } else {
    C = A * bars_[2]->value() / 100.0;
    D = B * bars_[3]->value() / 100.0;
  }
  const double l = A * bars_[0]->value() / 100.0 - C * bars_[0]->value() / 100.0;
  const double t = B * bars_[1]->value() / 100.0 - D * bars_[1]->value() / 100.0;
  demo_->SetPictureRect(QRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(C), static_cast<int>(D)));
}

bool FormPosition::Run(document::Slide& slide, double ratio, bool fixed, double widthRatio, double heightRatio) {
  fixed_ = fixed;
  widthRatio_ = widthRatio;
  heightRatio_ = heightRatio;
  const int w = 244, h = 164;
  // The preview keeps 244 by 164 as its bounds and follows the aspect ratio. Ratio 1.6 gives 244
  // by 152, ratio 0.75 gives 123 by 164, and no side drops below 8. A ratio of 0 or less keeps the
  // current size.
  if (ratio >= 1) {
    demo_->setFixedSize(w, std::max(8, static_cast<int>(w / ratio)));
  } else if (ratio > 0) {
    demo_->setFixedSize(std::max(8, static_cast<int>(h * ratio)), h);
  }
  for (int i = 2; i < 4; ++i) {
    // Fixed pictures only move, so their size bars and labels are hidden and 100 is stored for
    // both.
    bars_[i]->setVisible(!fixed);
    labels_[i]->setVisible(!fixed);
  }
  // These defaults stand for any part GetPicturePosition leaves unset.
  int16_t l = 0, t = 0, pw = 100, ph = 100;
  slide.GetPicturePosition(l, t, pw, ph);
  bars_[0]->setValue(l);
  bars_[1]->setValue(t);
  bars_[2]->setValue(pw);
  bars_[3]->setValue(ph);
  // Called directly because setValue emits nothing when a bar already holds that value, so Redraw
  // might otherwise not run.
  Redraw();
  adjustSize();
  CentreOnScreen(this);
  if (exec() != QDialog::Accepted) return false;
  try {
    slide.SetPicturePosition(static_cast<int16_t>(bars_[0]->value()), static_cast<int16_t>(bars_[1]->value()),
                             fixed ? int16_t{100} : static_cast<int16_t>(bars_[2]->value()),
                             fixed ? int16_t{100} : static_cast<int16_t>(bars_[3]->value()));
  } catch (...) {
    // A failure to store is reported and counts as not positioned.
    ReportCurrentException();
    return false;
  }
  return true;
}

bool FormPosition::PositionScaleable(document::Slide& slide, double aspectRatio) {
  return Run(slide, aspectRatio, false, 1, 1);
}

bool FormPosition::PositionFixed(document::Slide& slide, double aspectRatio, double widthRatio, double heightRatio) {
  return Run(slide, aspectRatio, true, widthRatio, heightRatio);
}

// ---- FormProperties ----------------------------------------------------------------------------

FormProperties::FormProperties(QWidget* parent) : QDialog(parent) {
  setObjectName("FormProperties");
  setWindowTitle(Text(msg::PropertiesCaption));
  setProperty("helpContext", topic::Properties);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabProperties");
  auto* general = new QWidget;
  general->setObjectName("fraGeneral");
  auto* form = new QFormLayout(general);
  // Creates a labelled line edit in the General tab's form and returns it.
  auto box = [&](const char* name, int32_t caption, const char* label) {
    auto* e = new QLineEdit(general);
    e->setObjectName(name);
    form->addRow(Label(general, label, caption), e);
    return e;
  };
  txtName_ = box("txtName", msg::NameLabel, "lblName");
  txtDescription_ = box("txtDescription", msg::DescriptionLabel, "lblDescription");
  txtCustomer_ = box("txtCustomer", msg::CustomerLabel, "lblCustomer");
  txtHelpFile_ = new QLineEdit(general);
  txtHelpFile_->setObjectName("txtHelpFile");
  auto* browse = new QPushButton("...", general);
  browse->setFixedWidth(40);
  browse->setObjectName("cmdBrowse");
  auto* helpRow = new QHBoxLayout;
  helpRow->addWidget(txtHelpFile_);
  helpRow->addWidget(browse);
  form->addRow(Label(general, "lblHelpFile", msg::HelpFileLabel), helpRow);
  txtHelpTopic_ = box("txtHelpTopic", msg::HelpTopicLabel, "lblHelpTopic");
  auto* stats = new QWidget;
  stats->setObjectName("fraStatistics");
  auto* statsLayout = new QVBoxLayout(stats);
  lblSlides_ = new QLabel(stats);
  lblSlides_->setObjectName("lblSlides");
  lblIcons_ = new QLabel(stats);
  lblIcons_->setObjectName("lblIcons");
  lblValues_ = new QLabel(stats);
  lblValues_->setObjectName("lblValues");
  statsLayout->addWidget(lblSlides_);
  statsLayout->addWidget(lblIcons_);
  statsLayout->addWidget(lblValues_);
  statsLayout->addStretch();
  tabs_->addTab(general, Text(msg::GeneralTab));
  tabs_->addTab(stats, Text(msg::StatisticsTab));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(ButtonRow(this, topic::Properties));
  // Each edit field is watched so focusing it selects its whole text; see eventFilter.
  for (QLineEdit* e : {txtName_, txtDescription_, txtCustomer_, txtHelpFile_, txtHelpTopic_}) {
    e->installEventFilter(this);
  }
  connect(browse, &QPushButton::clicked, this, [this] {
    common::FileDialogRequest request;
    // The filter uses the "description|pattern" pairs form that the prompts' file dialog takes.
    request.filter = "Help Files (*.hlp)|*.hlp|All Files (*.*)|*.*";
    if (auto name = common::CurrentPrompts().OpenFileName(request); name && !name->empty()) {
      txtHelpFile_->setText(QString::fromStdString(*name));
    }
  });
  resize(common::gui::TwipsToPixels(4725), common::gui::TwipsToPixels(4935));
  common::gui::ApplyGuiFont(this);
}

QLineEdit* FormProperties::Box(const char* name) const { return findChild<QLineEdit*>(name); }

void FormProperties::Invoke(document::SlideShow& show) {
  show_ = &show;
  txtName_->setText(QString::fromStdString(show.Name()));
  txtDescription_->setText(QString::fromStdString(show.Description()));
  txtCustomer_->setText(QString::fromStdString(show.Customer()));
  txtHelpFile_->setText(QString::fromStdString(show.HelpFile()));
  txtHelpTopic_->setText(QString::number(show.HelpTopic()));
  int32_t icons = 0, values = 0;
  // The statistics count icons across all slides and values across all icons.
  for (const auto& slide : show.Slides()) {
    icons += slide->Icons().Count();
    for (const auto& icon : slide->Icons()) values += icon->Values().Count();
  }
  lblSlides_->setText(QString::fromStdString(common::FormatMessage(msg::StatSlides, {Variant(show.Slides().Count())})));
  lblIcons_->setText(QString::fromStdString(common::FormatMessage(msg::StatIcons, {Variant(icons)})));
  lblValues_->setText(QString::fromStdString(common::FormatMessage(msg::StatValues, {Variant(values)})));
  tabs_->setCurrentIndex(0);
  CentreOnScreen(this);
  // The result is not needed here: accept has already written the fields when OK is pressed.
  exec();
}

bool FormProperties::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Deferred with a zero timer so selecting happens after the focus event is handled, and the
    // click that gave focus does not undo the selection.
    if (auto* e = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, e, &QLineEdit::selectAll);
  }
  return QDialog::eventFilter(watched, event);
}

void FormProperties::accept() {
  const std::string help = txtHelpFile_->text().toStdString();
  // An empty help path is allowed. A missing file shows a message and keeps the dialog open with
  // nothing written.
  if (!help.empty() && !common::FileExists(help)) {
    common::CurrentPrompts().StandardMessage(common::GetMessage(msg::HelpFileMissing), common::mb::Exclamation,
                                             common::GetMessage(msg::EditorTitle));
    return;
  }
  show_->SetName(txtName_->text().toStdString());
  show_->SetDescription(txtDescription_->text().toStdString());
  show_->SetCustomer(txtCustomer_->text().toStdString());
  show_->SetHelpFile(help);
  try {
    // By this point the other fields are already written. A topic that fails to convert changes
    // only itself.
    show_->SetHelpTopic(Variant(txtHelpTopic_->text().toStdString()).ToInt());
  } catch (const common::AutomationError&) {
    // A topic that does not convert leaves the old one.
  }
  QDialog::accept();
}

}  // namespace zephra::editor
