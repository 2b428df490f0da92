/*
 * Builds a fixed-size dialog with one tab of eight colour rows and two check boxes, and loads and
 * saves them in one registry key. kColorRows fixes each row's label message, value name and
 * default, and row i indexes Label1, picColor, cmdChange and colors_ alike. SetMonitor reads the
 * key into the widgets, ChangeColor edits colors_ through the colour prompt, and OK runs Save and
 * then closes. Each registry read or write goes through Quietly, so one failing value does not
 * stop the others.
 */
#include "frm_properties.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>

#include "common/automation_error.h"
#include "common/gui/color.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/message_text.h"
#include "common/gui/screen_res.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"

namespace zephra::monitor {

namespace {

using common::gui::Msg;
int Px(double twips) { return common::gui::TwipsToPixels(twips); }

// Ignores the failure of one read or write, as the page does for each value on its own.
template <class F>
void Quietly(F&& f) {
  try {
    f();
  } catch (const common::AutomationError&) {
  }
}

}  // namespace

// The row order here decides which swatch each registry value fills and where it is drawn.
const std::array<ColorRow, 8> kColorRows = {{
    {30075, "EmptyColor", 16776960},
    {30076, "OKColor", 65280},
    {30077, "WarningColor", 65535},
    {30177, "WarningPlusColor", 65535},
    {30178, "WarningMinusColor", 65535},
    {30078, "ErrorColor", 255},
    {30179, "ErrorPlusColor", 255},
    {30180, "ErrorMinusColor", 255},
}};

FrmProperties::FrmProperties(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmProperties");
  setWindowTitle(Msg(properties_msg::Caption));
  setProperty("HelpContextID", kHelpTopicProperties);

  tabProperties = new QTabWidget(this);
  tabProperties->setObjectName("tabProperties");
  picGeneral = new QWidget();
  picGeneral->setObjectName("picGeneral");
  tabProperties->addTab(picGeneral, Msg(properties_msg::GeneralTab));

  for (int i = 0; i < 8; ++i) {
    // Rows are 420 twips apart starting at 225, so row 7 starts at 3165. Each label sits 45 twips
    // lower to line up with its swatch.
    const double top = 225 + 420.0 * i;
    auto* label = new QLabel(Msg(kColorRows[static_cast<size_t>(i)].message), picGeneral);
    label->setObjectName(QString("Label1_%1").arg(i));
    label->setGeometry(Px(120), Px(top + 45), Px(1700), Px(300));
    auto* swatch = new QLabel(picGeneral);
    swatch->setObjectName(QString("picColor_%1").arg(i));
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setAutoFillBackground(true);
    swatch->setGeometry(Px(1855), Px(top), Px(420), Px(345));
    auto* change = new QPushButton(Msg(properties_msg::Change), picGeneral);
    change->setObjectName(QString("cmdChange_%1").arg(i));
    change->setGeometry(Px(2380), Px(top), Px(1100), Px(345));
    // i is captured by value, so each button keeps its own row after the loop ends.
    connect(change, &QPushButton::clicked, this, [this, i] { ChangeColor(i); });
    Label1[static_cast<size_t>(i)] = label;
    picColor[static_cast<size_t>(i)] = swatch;
    cmdChange[static_cast<size_t>(i)] = change;
    // Seeding the defaults here means a page whose key cannot be read still shows the defaults.
    SetColor(i, kColorRows[static_cast<size_t>(i)].defaultColor);
  }
  // The check boxes go 60 twips below where a ninth row would start: 225 + 3360 + 60 = 3645.
  const double checkTop = 225 + 420.0 * 8 + 60;
  chkOkPrint = new QCheckBox(Msg(properties_msg::OkPrint), picGeneral);
  chkOkPrint->setObjectName("chkOkPrint");
  chkOkPrint->setGeometry(Px(120), Px(checkTop), Px(2300), Px(300));
  chkOkPrint->setChecked(true);
  chkMode = new QCheckBox(Msg(properties_msg::FullScreen), picGeneral);
  chkMode->setObjectName("chkMode");
  chkMode->setGeometry(Px(2500), Px(checkTop), Px(1700), Px(300));
  chkMode->setChecked(false);

  const int pageW = Px(4300), pageH = Px(checkTop + 480);
  picGeneral->setFixedSize(pageW, pageH);
  tabProperties->move(Px(120), Px(120));
  // The tab widget adds the tab bar's height and 8 pixels of frame to the page's fixed size.
  tabProperties->setFixedSize(pageW + 8, pageH + tabProperties->tabBar()->sizeHint().height() + 8);

  cmdOK = new QPushButton(Msg(properties_msg::OK), this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton(Msg(properties_msg::Cancel), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdHelp = new QPushButton(Msg(properties_msg::Help), this);
  cmdHelp->setObjectName("cmdHelp");
  const int bw = Px(1100), bh = Px(380);
  const int tabBottom = tabProperties->y() + tabProperties->height();
  // Doubling the tab's left offset gives a right margin equal to the left one. The buttons then
  // end 120 twips inside that edge.
  const int width = tabProperties->x() * 2 + tabProperties->width();
  int x = width - Px(120) - 3 * bw - 2 * Px(90);
  for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp}) {
    b->setGeometry(x, tabBottom + Px(150), bw, bh);
    x += bw + Px(90);
  }
  setFixedSize(width, tabBottom + Px(150) + bh + Px(150));
  cmdOK->setDefault(true);

  connect(cmdOK, &QPushButton::clicked, this, [this] {
    // Save swallows its failures, so OK always closes the dialog.
    Save();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, kHelpTopicProperties); });
  common::gui::ApplyGuiFont(this);
}

void FrmProperties::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void FrmProperties::SetColor(int row, uint32_t color) {
  // colors_ is what Save writes and what ChangeColor starts from; the palette only draws it.
  colors_[static_cast<size_t>(row)] = color;
  QLabel* swatch = picColor[static_cast<size_t>(row)];
  QPalette p = swatch->palette();
  // The Window role fills the label's background because the constructor turned on
  // autoFillBackground.
  p.setColor(QPalette::Window, common::gui::ToQColor(color));
  swatch->setPalette(p);
  swatch->setProperty("BackColor", static_cast<qulonglong>(color));
}

void FrmProperties::SetMonitor(const std::string& monitorKey) {
  key_ = monitorKey;
  common::RegEntry reg;
  // A failed open is ignored. Each read below still runs, and a read that throws keeps the current
  // value.
  Quietly([&] { reg.OpenKey(key_); });
  Quietly([&] { chkMode->setChecked(reg.GetBoolean("FullScreen")); });
  for (int i = 0; i < 8; ++i) {
    const ColorRow& row = kColorRows[static_cast<size_t>(i)];
    Quietly([&] {
      // If GetString throws, SetColor is skipped and the swatch keeps its current colour.
      // Otherwise field 0 of the stored text is read, with the row's default passed in.
      SetColor(i, static_cast<uint32_t>(common::GetLongField(reg.GetString(row.value), 0,
                                                             static_cast<int32_t>(row.defaultColor))));
    });
  }
  Quietly([&] { chkOkPrint->setChecked(common::GetBooleanField(reg.GetString("OkPrintSlides"), 0, true)); });
}

void FrmProperties::ChangeColor(int row) {
  const auto chosen = common::CurrentPrompts().ChooseColor(colors_[static_cast<size_t>(row)]);
  // An empty result, as from a cancelled chooser, leaves the colour unchanged.
  if (chosen) SetColor(row, *chosen);
}

void FrmProperties::Save() {
  common::RegEntry reg;
  // A key that is not there yet is made, so OK never drops the settings the page shows.
  Quietly([&] {
    if (!reg.TestKey(key_)) reg.CreateKey(key_);
    reg.OpenKey(key_);
  });
  Quietly([&] { reg.SetBoolean("FullScreen", chkMode->isChecked()); });
  for (int i = 0; i < 8; ++i) {
    Quietly([&] {
      // Colours are written as signed 32-bit decimal text, so 65280 becomes "65280".
      reg.SetString(kColorRows[static_cast<size_t>(i)].value,
                    std::to_string(static_cast<int32_t>(colors_[static_cast<size_t>(i)])));
    });
  }
  Quietly([&] { reg.SetBoolean("OkPrintSlides", chkOkPrint->isChecked()); });
}

}  // namespace zephra::monitor
