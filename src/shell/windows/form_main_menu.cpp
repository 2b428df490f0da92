/*
 * Shows the operator's full-screen menu of picture buttons, loaded from a menu file, and runs part
 * programs on the host from it. Initialize finds the menu root in the user's settings and loads
 * the menu tree. LoadWindow then sets fonts and texts, lays out the tool bar, connects to the
 * host's event source and starts a liveness timer. Pressing a button either opens its sub-menu or,
 * for a PART entry, goes through StartPart, which asks for the run's options, opens or reuses the
 * program on the host, starts the monitors and executes it. Host events then switch the grid
 * between its buttons and a running text, feed the status bar and raise host dialogs; losing the
 * host, a host shutdown message or Exit ends in the shell's ShutDown.
 */
#include "shell/windows/form_main_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/default_settings.h"
#include "common/event_def.h"
#include "common/gui/gui_font.h"
#include "common/gui/handle_table.h"
#include "common/gui/help_window.h"
#include "common/gui/message_text.h"
#include "common/gui/single_instance.h"
#include "common/host_interface.h"
#include "common/host_startup.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/text.h"
#include "shell/menu/menu.h"
#include "shell/shell_app.h"
#include "shell/shell_messages.h"
#include "shell/windows/form_keypad.h"
#include "shell/windows/form_start_part.h"
#include "shell/windows/picture_raster.h"

#ifndef ZEPHRA_VERSION_MAJOR
// Build numbers used when the build defines none; they appear in the logo line.
#define ZEPHRA_VERSION_MAJOR 0
#define ZEPHRA_VERSION_MINOR 1
#define ZEPHRA_VERSION_PATCH 0
#endif

namespace zephra::shell {

namespace h = common::host;
namespace ev = common::events;
using common::Args;
using common::Variant;

namespace {

using common::gui::Msg;

// Neither the grid's width nor its height is ever worked with below this.
constexpr int kGridMinimum = 5000;  // twips
// Height of the part and arrow markers on the menu cells, in pixels.
constexpr int kMarkerPixels = 24;
// Tags read by MonitorCommand; the fourth button has no tag and no caption, and
// SetupMonitorButtons keeps it hidden.
const char* const kMonitorTags[4] = {"Results", "DRO", "Report", ""};

void Beep() { QApplication::beep(); }

std::string TextOf(const Variant& v) {
  try {
    // Empty, missing and null values, as well as any value whose conversion throws, read as empty
    // text.
    return v.IsEmpty() || v.IsMissing() || v.IsNull() ? std::string() : v.ToString();
  } catch (const std::exception&) {
    return {};
  }
}

// A member of a host object read as text; empty when the object or the call fails.
std::string HostText(const std::shared_ptr<common::Dispatch>& object, common::DispId id) {
  if (!object) return {};
  try {
    return TextOf(object->Get(id));
  } catch (const std::exception&) {
    return {};
  }
}

std::shared_ptr<common::Dispatch> ObjectOf(const Variant& v) {
  // A non-object gives null rather than an error, so callers only test the result.
  return v.IsObject() ? v.ToObject() : nullptr;
}

}  // namespace

// Replaces leading path segments with "...\" until fits accepts the text. Example:
// "Root\Parts\Gear" becomes "...\Parts\Gear", then "...\Gear". There the next step would give the
// same text, so the loop stops even if it is still too wide. A replacement longer than the title
// becomes a plain "...".
std::string ShortenTitle(std::string title, const std::function<bool(const std::string&)>& fits) {
  while (!fits(title)) {
    std::string rest = title;
    if (rest.rfind("...\\", 0) == 0) rest.erase(0, 4);
    const size_t slash = rest.find('\\');
    std::string next = "...\\" + (slash == std::string::npos ? rest : rest.substr(slash + 1));
    if (next.size() > title.size()) next = "...";
    if (next == title) break;
    title = std::move(next);
  }
  return title;
}

// Captions from the root down, joined by backslashes: "Gear" under "Parts" under the root "Main"
// gives "Main\Parts\Gear".
std::string MenuTitle(const MenuNode& menu) {
  std::string path;
  for (const MenuNode* parent = menu.ParentMenu(); parent; parent = parent->ParentMenu()) {
    path = parent->Caption() + "\\" + path;
  }
  return path + menu.Caption();
}

// ---------------------------------------------------------------------------------------------

struct SvgPicture::Impl {
  QSvgRenderer renderer;
  // The picture drawn at the rectangle and pixel ratio of the last paint.
  QImage raster;
  // Compared on each paint with the new target rectangle and pixel ratio; any difference draws the
  // raster again.
  QRectF rasterDest;
};

SvgPicture::SvgPicture(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>()) {
  // Transparent parts of the picture show whatever lies behind the widget.
  setAttribute(Qt::WA_TranslucentBackground);
}
SvgPicture::~SvgPicture() = default;

// Pictures are SVG files in the images/shell folder of the resource directory: "logo" resolves to
// images/shell/logo.svg there.
QString ShellImagePath(const QString& name) {
  return QString::fromStdString(common::JoinPath(common::JoinPath(common::ResourceDirectory(), "images"), "shell")) +
         QLatin1Char('/') + name + QStringLiteral(".svg");
}

void SvgPicture::SetPicture(const QString& name) {
  name_ = name;
  // The old raster is dropped, so the next paint draws the new picture; a failed load leaves the
  // renderer invalid, and then nothing is drawn.
  d_->renderer.load(ShellImagePath(name));
  d_->raster = QImage();
  update();
}

// An empty size when the picture did not load; resizeEvent then falls back to a fixed logo size.
QSize SvgPicture::NaturalSize() const { return d_->renderer.isValid() ? d_->renderer.defaultSize() : QSize(); }

void SvgPicture::paintEvent(QPaintEvent*) {
  if (!d_->renderer.isValid()) return;
  // Scaled to fit with its aspect kept, and centred: a 100x50 picture in a 300x300 widget is drawn
  // at 300x150, 75 pixels from the top.
  const QSizeF fit = QSizeF(d_->renderer.defaultSize()).scaled(size(), Qt::KeepAspectRatio);
  const QRectF dest(QPointF((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
  const qreal dpr = devicePixelRatioF();
  // Drawn once per size and kept as a raster, here and across starts.
  if (d_->raster.isNull() || d_->rasterDest != dest || d_->raster.devicePixelRatio() != dpr) {
    d_->raster = PictureRaster(ShellImagePath(name_).toStdString(), dest, dpr, [this, dest](QPainter& q) {
      q.setRenderHint(QPainter::Antialiasing);
      d_->renderer.render(&q, dest);
    });
    d_->rasterDest = dest;
  }
  QPainter p(this);
  // The raster is drawn at the target's aligned top-left corner, unscaled, since it was made at
  // that size.
  p.drawImage(dest.toAlignedRect().topLeft(), d_->raster);
}

// "Part" at 24 pixels loads marker-part.svg. The cache key holds both the height and the path, so
// each size is its own entry.
QPixmap ShellMarker(const QString& name, int heightPixels) {
  // Every entry of a menu shows one of few markers: each is drawn once per size.
  const QString path = ShellImagePath(QStringLiteral("marker-") + name.toLower());
  const QString cacheKey = QStringLiteral("zephra-marker:%1:%2").arg(heightPixels).arg(path);
  QPixmap cached;
  if (QPixmapCache::find(cacheKey, &cached)) return cached;
  // And kept as a raster across starts, as the other pictures of the menu are.
  const QImage image = PictureRaster(path.toStdString(), "marker " + std::to_string(heightPixels), [&]() -> QImage {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    const QSize natural = renderer.defaultSize();
    // The width keeps the picture's aspect at the asked height: a 40x20 marker at 24 pixels is 48
    // wide. Both divisor and result are held at 1 or more.
    const int w = std::max(1, natural.width() * heightPixels / std::max(1, natural.height()));
    QImage drawn(w, heightPixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    return drawn;
  });
  // A marker that fails to load returns a null pixmap and is not cached, so the next call tries
  // again.
  if (image.isNull()) return {};
  const QPixmap pixmap = QPixmap::fromImage(image);
  QPixmapCache::insert(cacheKey, pixmap);
  return pixmap;
}

// ---------------------------------------------------------------------------------------------

FormMainMenu::FormMainMenu(QWidget* parent) : QWidget(parent) {
  // Only creates the widgets; texts, fonts, sizes and the menu come later from Initialize and
  // LoadWindow.
  setObjectName("FormMainMenu");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  // A non-positive twips-per-pixel falls back to 15, so Px never divides by zero and the twips
  // sizes in resizeEvent stay positive.
  tpp_ = common::gui::TwipsPerPixel();
  if (tpp_ <= 0) tpp_ = 15;

  imgLogo_ = new SvgPicture(this);
  imgLogo_->setObjectName("imgLogo");
  imgLogo_->SetPicture("logo");
  lblLogo_ = new QLabel(this);
  lblLogo_->setObjectName("lblLogo");
  // Clicks on the logo line and the title are caught in eventFilter and send this window to the
  // back.
  lblLogo_->installEventFilter(this);
  lblTitle_ = new QLabel(this);
  lblTitle_->setObjectName("lblTitle");
  lblTitle_->installEventFilter(this);
  for (int i = 0; i < 4; ++i) {
    lines_[i] = new QFrame(i < 2 ? static_cast<QWidget*>(this) : nullptr);
    lines_[i]->setObjectName(QStringLiteral("Line1_%1").arg(i));
    lines_[i]->setFrameShape(QFrame::NoFrame);
    lines_[i]->setAutoFillBackground(true);
    QPalette pal = lines_[i]->palette();
    pal.setColor(QPalette::Window, i % 2 == 0 ? QColor(255, 255, 255) : QColor(160, 160, 160));
    lines_[i]->setPalette(pal);
  }
  lblAgentStatus_ = new QLabel(this);
  lblAgentStatus_->setObjectName("lblAgentStatus");
  lblAgentStatus_->setAlignment(Qt::AlignCenter);
  // Hidden until a run is under way; LayoutButtons then shows it in place of the grid.
  lblAgentStatus_->hide();

  picToolBar_ = new QWidget(this);
  picToolBar_->setObjectName("picToolBar");
  picToolBar_->installEventFilter(this);
  lines_[2]->setParent(picToolBar_);
  lines_[3]->setParent(picToolBar_);
  auto makeButton = [this](const QString& name) {
    auto* b = new QPushButton(picToolBar_);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  cmdExit_ = makeButton("cmdExit");
  for (int i = 0; i < 4; ++i) {
    cmdMonitor_[i] = makeButton(QStringLiteral("cmdMonitor_%1").arg(i));
    // The index is captured per button, so each click reaches MonitorCommand with its own slot.
    connect(cmdMonitor_[i], &QPushButton::clicked, this, [this, i] { MonitorCommand(i); });
  }
  cmdPrevMenu_ = makeButton("cmdPrevMenu");
  cmdScrollLeft_ = makeButton("cmdScrollLeft");
  cmdScrollRight_ = makeButton("cmdScrollRight");
  cmdHelp_ = makeButton("cmdHelp");
  connect(cmdExit_, &QPushButton::clicked, this, &FormMainMenu::ExitCommand);
  connect(cmdPrevMenu_, &QPushButton::clicked, this, &FormMainMenu::BackCommand);
  connect(cmdScrollLeft_, &QPushButton::clicked, this, &FormMainMenu::ScrollLeft);
  connect(cmdScrollRight_, &QPushButton::clicked, this, &FormMainMenu::ScrollRight);
  connect(cmdHelp_, &QPushButton::clicked, this, &FormMainMenu::HelpCommand);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar");
  statusBar_->setSizeGripEnabled(false);
  statusPanel1_ = new QLabel(statusBar_);
  statusPanel1_->setObjectName("StatusPanel1");
  statusPanel2_ = new QWidget(statusBar_);
  statusPanel2_->setObjectName("StatusPanel2");
  statusPanel2_->setMinimumWidth(60);
  // Room for a stop light that can be seen from a step away.
  statusBar_->setMinimumHeight(30);
  statusBar_->addWidget(statusPanel1_, 1);
  statusBar_->addPermanentWidget(statusPanel2_);
  imgStopLight_ = new SvgPicture(statusBar_);
  imgStopLight_->setObjectName("imgStopLight");

  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  timer2_ = new QTimer(this);
  timer2_->setObjectName("Timer2");
  // Clears the status text 15 seconds after a message, then stops itself.
  timer2_->setInterval(15000);
  timer3_ = new QTimer(this);
  timer3_->setObjectName("Timer3");
  // Brings the host to the front every 2 seconds while a host error is being shown.
  timer3_->setInterval(2000);
  // Timer1 drives the host liveness check; its interval is set by LoadWindow and stretched by
  // CheckHost.
  connect(timer1_, &QTimer::timeout, this, &FormMainMenu::CheckHost);
  connect(timer2_, &QTimer::timeout, this, [this] {
    SetStatus({});
    timer2_->stop();
  });
  connect(timer3_, &QTimer::timeout, this, &FormMainMenu::BringHostToFront);
}

FormMainMenu::~FormMainMenu() {
  // Disconnected before the buttons are terminated, so no host event reaches a menu whose buttons
  // are gone.
  DisconnectHostEvents();
  buttons_.Terminate();
}

int FormMainMenu::Px(double twips) const { return static_cast<int>(std::lround(twips / tpp_)); }

bool FormMainMenu::Initialize() {
  try {
    running_ = false;
    common::RegEntry reg;
    reg.OpenKey("USER_ZEP");
    rootDirectory_ = reg.GetString("VRDRoot");
    // With no root in the settings, the default is written back, so later starts read the same
    // folder.
    if (rootDirectory_.empty()) {
      // Default folders are formed in the data home, where the suite may write.
      rootDirectory_ = common::JoinPath(common::DataHome(), "Menu");
      reg.SetString("VRDRoot", rootDirectory_);
    }
    if (!common::DirectoryExists(rootDirectory_)) common::MakeDirectories(rootDirectory_);
    // The menu load rebuilds the history list from the entries.
    root_ = std::make_unique<Menu>(common::ProgramKind::Shell);
    root_->Initialize(rootDirectory_);
    menuFile_ = EnsureMenuFile(rootDirectory_);
    root_->LoadFromFileReplacingHistory(menuFile_);
    // Yellow until the first CheckHost finds the host alive and turns the light green.
    SetStopLight(Light::Yellow);
    LoadWindow();
    return true;
  } catch (const common::AutomationError& e) {
    ShowError(e);
    return false;
  } catch (const std::exception& e) {
    ShowError(e);
    return false;
  }
}

void FormMainMenu::LoadWindow() {
  // Does nothing while the shell is closing.
  if (Shell().closing) return;
  common::gui::ApplyGuiFont(this);
  // The suite's "Arial", asked for by the face it is drawn with (see InstalledFace).
  const QString arial = common::gui::InstalledFace(QStringLiteral("Arial"));
  QFont logoFont(arial);
  logoFont.setPointSize(18);
  logoFont.setBold(true);
  lblLogo_->setFont(logoFont);
  QPalette red = lblLogo_->palette();
  red.setColor(QPalette::WindowText, QColor(128, 0, 0));
  lblLogo_->setPalette(red);
  // The minor number is padded to two digits: with the fallback numbers, the line ends in "(Build
  // 0.01.0)".
  lblLogo_->setText(Msg(msg::VersionLine) + QStringLiteral(" (Build %1.%2.%3)")
                                               .arg(ZEPHRA_VERSION_MAJOR)
                                               .arg(ZEPHRA_VERSION_MINOR, 2, 10, QLatin1Char('0'))
                                               .arg(ZEPHRA_VERSION_PATCH));
  metrics_.InitializeFromScreen();
  QFont titleFont(arial);
  titleFont.setPointSize(metrics_.TitleFontSize());
  titleFont.setBold(true);
  lblTitle_->setFont(titleFont);
  QFont runningFont(arial);
  runningFont.setPointSize(24);
  lblAgentStatus_->setFont(runningFont);
  lblAgentStatus_->setPalette(red);
  cmdExit_->setText(Msg(msg::Exit));
  cmdPrevMenu_->setText(Msg(msg::Back));
  cmdHelp_->setText(Msg(msg::Help));
  cmdScrollLeft_->setText(QStringLiteral("<< "));
  cmdScrollRight_->setText(QStringLiteral(">>"));
  cmdScrollLeft_->setEnabled(false);
  cmdScrollRight_->setEnabled(false);
  cmdPrevMenu_->setEnabled(false);

  try {
    common::RegEntry reg;
    reg.OpenKey("USER_ZEP");
    // The exit code comes from the ExitKey setting; a setting that fails to read counts as 0, and
    // with 0 ExitCommand asks for no code.
    exitCode_ = common::GetLongField(reg.GetString("ExitKey"), 0, 0);
  } catch (const std::exception&) {
    exitCode_ = 0;
  }
  // A grid cell is the picture button plus 500 twips across and 300 twips down.
  cellWidth_ = metrics_.PicButtonWidth() + 500;
  cellHeight_ = metrics_.PicButtonHeight() + 300;
  QFont buttonFont = font();
  buttonFont.setPointSize(metrics_.CmdButtonFontSize());
  // Every tool-bar button gets the same touch size; FitCaption later widens the ones whose
  // captions need it.
  for (QPushButton* b : picToolBar_->findChildren<QPushButton*>()) {
    b->setFont(buttonFont);
    b->resize(Px(metrics_.CmdButtonWidth()), Px(metrics_.CmdButtonHeight()));
  }
  SetupMonitorButtons();
  ShowMenu(*root_);
  // The buttons stay disabled until CheckHost has heard from the host.
  buttons_.SetEnabled(false);
  ConnectHostEvents();
  reshowButtons_ = true;
  // The first liveness check comes after one second; CheckHost then sets the interval to 15
  // seconds.
  timer1_->setInterval(1000);
  timer1_->start();
  picToolBar_->show();
  // At load no host dialog or execution panel is known, so AgentAbort and Exit have nothing to
  // press.
  hostDialog_ = panelDialog_ = 0;
  panelButtons_ = {};
  Shell().closing = false;
  // Maximised without a frame: the whole screen is the operator's.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  showMaximized();
}

// Called at load and again after each start, so Report becomes usable once the context holds a
// report monitor. A button whose setup throws is hidden.
void FormMainMenu::SetupMonitorButtons() {
  const int32_t captions[4] = {msg::ResultsButton, msg::ReadoutButton, msg::ReportButton, 0};
  for (int i = 0; i < 4; ++i) {
    QPushButton* b = cmdMonitor_[i];
    try {
      b->setProperty("tag", QString::fromLatin1(kMonitorTags[i]));
      b->setText(captions[i] ? Msg(captions[i]) : QString());
      switch (i) {
        case 0:
          b->setVisible(true);
          b->setEnabled(true);
          b->setProperty("helpContext", help::Results);
          break;
        case 1:
          b->setVisible(false);
          b->setEnabled(false);
          break;
        case 2:
          // Enabled once there is a report to show: the report monitor of the last start.
          b->setVisible(true);
          // Enabled only when a context exists and already holds the report monitor.
          b->setEnabled(Shell().context && Shell().context->Find(ev::kReportMonitorProgId));
          break;
        default:
          b->setVisible(false);
          break;
      }
    } catch (const std::exception&) {
      b->setVisible(false);
    }
  }
  // Visibility may have changed, so the tool bar is laid out again.
  LayoutToolBar();
}

void FormMainMenu::ShowMenu(MenuNode& menu) {
  current_ = &menu;
  // Scrolling restarts at the first entry; the buttons are numbered from 1.
  firstVisible_ = 1;
  const std::string title = MenuTitle(menu);
  const QFontMetrics fm(lblTitle_->font());
  const int labelWidth = lblTitle_->width();
  lblTitle_->setText(QString::fromStdString(ShortenTitle(title, [&](const std::string& t) {
    return fm.horizontalAdvance(QString::fromStdString(t)) <= labelWidth;
  })));
  buttons_.ClearAll();
  QFont cellFont = font();
  cellFont.setPointSize(metrics_.CmdButtonFontSize());
  const int markerHeight = kMarkerPixels;
  for (int i = 1; i <= menu.SubMenus().Count(); ++i) {
    MenuItem& item = menu.SubMenus().Item(i);
    auto* cell = new MenuCell(i, this);
    cell->setFont(cellFont);
    // The first four letters of the entry's type, upper-cased, set the cell's tag; a type starting
    // "Part" gives "PART".
    cell->SetTag(QString::fromStdString(common::ToUpperAscii(item.MenuType().substr(0, 4))));
    connect(cell, &MenuCell::clicked, this, &FormMainMenu::PressButton);
    auto button = std::make_unique<MenuButton>();
    button->Initialize(item, *cell);
    const bool part = cell->Tag() == "PART";
    // The marker sits at the picture's right edge, with its bottom 150 twips above the picture's
    // bottom.
    cell->SetMarker(ShellMarker(part ? "Part" : "Arrow", markerHeight),
                    QPoint(Px(metrics_.PicButtonWidth()), Px(metrics_.PicButtonHeight() - 150) - markerHeight));
    if (part) cell->setToolTip(QString::fromStdString(item.ProgramID()));
    buttons_.Add(std::move(button));
  }
  LayoutButtons();
  // Back is enabled only below the root.
  cmdPrevMenu_->setEnabled(menu.ParentMenu() != nullptr);
}

void FormMainMenu::SetGridArea(int widthTwips, int heightTwips) {
  gridWidth_ = widthTwips;
  gridHeight_ = heightTwips;
  LayoutButtons();
}

void FormMainMenu::LayoutButtons() {
  // While a run is on, every button is hidden and the running text is centred in the grid area
  // instead.
  if (running_) {
    for (int j = 1; j <= buttons_.Count(); ++j) buttons_.Item(j).SetVisible(false);
    lblAgentStatus_->adjustSize();
    const QSize size = lblAgentStatus_->sizeHint();
    lblAgentStatus_->setGeometry((Px(gridWidth_) - size.width()) / 2, Px(gridTop_) + (Px(gridHeight_) - size.height()) / 2,
                                 size.width(), size.height());
    lblAgentStatus_->show();
    lblAgentStatus_->raise();
    return;
  }
  lblAgentStatus_->hide();
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return;
  const int count = buttons_.Count();
  // As many columns and rows as fit, at least one each; with fewer entries than cells, the grid
  // shrinks around them. Example: 6 columns by 3 rows with 7 entries becomes 3 columns ((7-1)/3+1)
  // by 3 rows ((7-1)/3+1).
  columns_ = std::max(1, gridWidth_ / cellWidth_);
  rows_ = std::max(1, gridHeight_ / cellHeight_);
  if (count > 0 && count < rows_ * columns_) {
    columns_ = (count - 1) / rows_ + 1;
    rows_ = (count - 1) / columns_ + 1;
  }
  // The left margin centres the columns; RoundHalfEven settles half twips toward the even number.
  int left = static_cast<int>(common::RoundHalfEven((gridWidth_ - columns_ * cellWidth_) / 2.0));
  const int firstTop = gridTop_ + static_cast<int>(common::RoundHalfEven((gridHeight_ - rows_ * cellHeight_) / 2.0));
  int top = firstTop;
  int shown = 0;
  for (int j = 1; j <= count; ++j) {
    MenuButton& b = buttons_.Item(j);
    b.Move(QRect(Px(left), Px(top), Px(cellWidth_), Px(cellHeight_)),
           QRect(Px(buttonLeft_), Px(buttonTop_), Px(metrics_.PicButtonWidth()), Px(metrics_.PicButtonHeight())));
    // Entries before firstVisible_ or beyond one screenful are hidden; the rest fill the grid
    // column by column, top to bottom.
    if (j < firstVisible_ || j >= firstVisible_ + rows_ * columns_) {
      b.SetVisible(false);
      continue;
    }
    b.SetVisible(true);
    top += cellHeight_;
    // After each full column, the next one starts one cell to the right, back at the top.
    if (++shown % rows_ == 0) {
      left += cellWidth_;
      top = firstTop;
    }
  }
  // Right is enabled while entries remain past this screenful, left while the first shown entry is
  // not entry 1.
  cmdScrollRight_->setEnabled(firstVisible_ + rows_ * columns_ <= count);
  cmdScrollLeft_->setEnabled(firstVisible_ > 1);
}

void FormMainMenu::ScrollRight() {
  // Scrolls by one column: firstVisible_ moves on by the number of rows.
  firstVisible_ += rows_;
  LayoutButtons();
}

void FormMainMenu::ScrollLeft() {
  if (firstVisible_ == 1) return;
  // Clamped at entry 1, so scrolling back never runs before the first entry.
  firstVisible_ = std::max(1, firstVisible_ - rows_);
  LayoutButtons();
}

void FormMainMenu::BackCommand() {
  if (current_ && current_->ParentMenu()) ShowMenu(*current_->ParentMenu());
}

void FormMainMenu::HelpCommand() { common::gui::ShowHelpTopic(this, help::MainMenu); }

void FormMainMenu::resizeEvent(QResizeEvent*) {
  // Sizes are worked in twips, each at least kGridMinimum, and turned back into pixels with Px.
  const int width = std::max(static_cast<int>(this->width()) * tpp_, kGridMinimum);
  const int height = std::max(static_cast<int>(this->height()) * tpp_, kGridMinimum);
  const QSize logo = imgLogo_->NaturalSize().isEmpty() ? QSize(160, 64) : imgLogo_->NaturalSize();
  imgLogo_->setGeometry(this->width() - logo.width() - Px(15), 0, logo.width(), logo.height());
  lblLogo_->adjustSize();
  lblLogo_->move(Px(75), 0);
  const int titleHeight = QFontMetrics(lblTitle_->font()).height() + 4;
  lblTitle_->setGeometry(Px(75), lblLogo_->height(), Px(width - 180) - logo.width(), titleHeight);
  const int headerPixels = std::max(lblLogo_->height() + titleHeight, logo.height());
  // The grid starts 90 twips below the taller of the logo and the logo line plus the title.
  gridTop_ = headerPixels * tpp_ + 90;
  lines_[0]->setGeometry(0, Px(gridTop_), this->width(), 1);
  lines_[1]->setGeometry(0, Px(gridTop_) + 1, this->width(), 1);
  const int toolBarPixels = Px(metrics_.CmdButtonHeight()) + 6;
  const int statusPixels = std::max(statusBar_->sizeHint().height(), statusBar_->minimumHeight());
  statusBar_->setGeometry(0, this->height() - statusPixels, this->width(), statusPixels);
  picToolBar_->setGeometry(0, this->height() - statusPixels - toolBarPixels, this->width(), toolBarPixels);
  // The grid's height is what remains between the header and the tool bar plus the status bar.
  gridHeight_ = height - gridTop_ - (toolBarPixels + statusPixels) * tpp_;
  gridWidth_ = width;
  // The title's room changed: shorten the path again.
  if (current_) {
    const QFontMetrics fm(lblTitle_->font());
    const int labelWidth = lblTitle_->width();
    lblTitle_->setText(QString::fromStdString(ShortenTitle(MenuTitle(*current_), [&](const std::string& t) {
      return fm.horizontalAdvance(QString::fromStdString(t)) <= labelWidth;
    })));
  }
  LayoutButtons();
  // The status bar lays its panels out later; the stop light follows once it has.
  QTimer::singleShot(0, this, &FormMainMenu::PlaceStopLight);
}

void FormMainMenu::PlaceStopLight() {
  // Centred on the second panel, as high as the bar allows.
  const int side = std::max(8, statusBar_->height() - 8);
  const QRect panel = statusPanel2_->geometry();
  imgStopLight_->setGeometry(panel.center().x() - side / 2, (statusBar_->height() - side) / 2, side, side);
  imgStopLight_->raise();
  imgStopLight_->show();
}

// A caption longer than its touch button widens it, up to twice its width, and beyond that gets a
// smaller font, rather than being cut off.
static void FitCaption(QPushButton* button, int pointSize, int width) {
  QFont f = button->font();
  f.setPointSize(pointSize);
  const int advance = QFontMetrics(f).horizontalAdvance(button->text());
  // The button grows with its caption, between one and two widths. Example: width 100 with an
  // advance of 150 gives 166; an advance of 250 is capped at 200, leaving 192 of room, so the font
  // is reduced.
  button->resize(std::clamp(advance + 16, width, 2 * width), button->height());
  const int room = button->width() - 8;
  if (advance > room && pointSize > 7) {
    // A caption's width grows in step with its size, so the search starts at the size that
    // should just fit: every size measured on the way loads a font of its own.
    f.setPointSize(std::clamp(pointSize * room / std::max(1, advance), 7, pointSize - 1));
    // Steps down one point until the caption fits or 7 points is reached; a caption that still
    // does not fit is drawn at 7.
    while (f.pointSize() > 7 && QFontMetrics(f).horizontalAdvance(button->text()) > room) {
      f.setPointSize(f.pointSize() - 1);
    }
  }
  button->setFont(f);
}

// Places buttons from right to left: Help at the right edge, then a 360-twip gap before the scroll
// pair, then Back, the visible monitor buttons after another 360 twips, and Exit leftmost after
// 360 more.
void FormMainMenu::LayoutToolBar() {
  for (QPushButton* b : picToolBar_->findChildren<QPushButton*>()) {
    FitCaption(b, metrics_.CmdButtonFontSize(), Px(metrics_.CmdButtonWidth()));
  }
  const int top = 4;
  int right = picToolBar_->width() - Px(90);
  auto placeLeftOf = [&](QPushButton* b, int gapTwips) {
    right -= Px(gapTwips);
    b->move(right - b->width(), top);
    right -= b->width();
  };
  right += Px(90);  // Help's own gap is counted from the right side
  placeLeftOf(cmdHelp_, 90);
  placeLeftOf(cmdScrollRight_, 360);
  placeLeftOf(cmdScrollLeft_, 90);
  placeLeftOf(cmdPrevMenu_, 90);
  bool first = true;
  for (QPushButton* b : cmdMonitor_) {
    // Hidden monitor buttons take no room.
    if (b->isHidden()) continue;
    placeLeftOf(b, first ? 360 : 90);
    first = false;
  }
  placeLeftOf(cmdExit_, 360);
  lines_[2]->setGeometry(0, 0, picToolBar_->width(), 1);
  lines_[3]->setGeometry(0, 1, picToolBar_->width(), 1);
}

bool FormMainMenu::eventFilter(QObject* watched, QEvent* event) {
  // A tool bar resize lays its buttons out again.
  if (watched == picToolBar_ && event->type() == QEvent::Resize) LayoutToolBar();
  if ((watched == lblLogo_ || watched == lblTitle_) && event->type() == QEvent::MouseButtonRelease) SendToBack();
  return QWidget::eventFilter(watched, event);
}

void FormMainMenu::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }

void FormMainMenu::SendToBack() {
  lower();
  // The next window of another program with a title: the host's, when it shows one.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Only this process's top-level widgets are searched; the first visible one with a title is
    // raised and activated.
    if (w != this && w->isVisible() && !w->windowTitle().isEmpty()) {
      w->raise();
      w->activateWindow();
      break;
    }
  }
}

void FormMainMenu::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The start-up benchmark waits for this line: the menu is on the screen. The window is drawn
  // before its buttons and bars, so the line goes out once the whole first paint is done.
  if (!painted_) {
    painted_ = true;
    // The line is written only when the environment asks for it.
    if (qEnvironmentVariableIsSet("ZEPHRA_REPORT_FIRST_PAINT")) {
      QTimer::singleShot(0, this, [] {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
      });
    }
  }
}

void FormMainMenu::closeEvent(QCloseEvent* event) {
  // Only Exit and the shut-down close the menu; the operator cannot close it by accident.
  if (!allowClose_) {
    event->ignore();
    return;
  }
  event->accept();
}

void FormMainMenu::Unload() {
  // The close guard is lifted first, or closeEvent would ignore the close; the timers and host
  // events stop before the window goes.
  allowClose_ = true;
  timer1_->stop();
  timer2_->stop();
  timer3_->stop();
  DisconnectHostEvents();
  close();
}

void FormMainMenu::ShowMainMenu() {
  common::gui::BringWindowToFront(this);
}

QString FormMainMenu::StatusText() const { return statusPanel1_->text(); }

void FormMainMenu::SetStatus(const std::string& text) { statusPanel1_->setText(QString::fromStdString(text)); }

void FormMainMenu::SetStopLight(Light light) {
  // Any light other than green or red shows the yellow picture.
  light_ = light;
  imgStopLight_->SetPicture(light == Light::Green ? "stop-green" : light == Light::Red ? "stop-red" : "stop-yellow");
}

void FormMainMenu::ShowButtons() { LayoutButtons(); }

// With no menu shown, a root is built if none exists; this path loads the file without replacing
// the history, unlike Initialize.
void FormMainMenu::ShowCurrentOrRootMenu() {
  if (current_) {
    ShowMenu(*current_);
    return;
  }
  if (!root_) {
    root_ = std::make_unique<Menu>(common::ProgramKind::Shell);
    root_->Initialize(rootDirectory_);
    root_->LoadFromFile(EnsureMenuFile(rootDirectory_));
  }
  ShowMenu(*root_);
}

// --- Pressing a picture button ----------------------------------------------------------------

void FormMainMenu::PressButton(int index) {
  // A press during a run only shows the running message and beeps.
  if (running_) {
    SetStatus(common::GetMessage(msg::PartRunning));
    Beep();
    return;
  }
  // A second press while the first is still being handled (its dialog open, the host opening
  // the program) starts nothing.
  if (starting_) {
    Beep();
    return;
  }
  MenuButton* button = buttons_.Find(index);
  if (!button || !button->Item()) return;
  // The press counts only if the release point lies inside the button's hit area; elsewhere on the
  // cell it beeps.
  const QPoint at = button->Cell()->LastRelease();
  if (!button->HitTest(at.x(), at.y())) {
    Beep();
    return;
  }
  MenuItem& entry = *button->Item();
  // Anything not tagged PART is treated as a sub-menu and opened.
  if (button->Cell()->Tag() != "PART") {
    ShowMenu(entry);
    return;
  }
  StartPart(entry);
}

void FormMainMenu::StartPart(MenuItem& entry) {
  starting_ = true;
  // Clears starting_ on every way out of this function, returns and exceptions alike.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{starting_};
  ShellState& shell = Shell();
  try {
    programPath_ = entry.ProgramID();
    slideShow_ = entry.SlideShow();
    SetStatus(programPath_ + common::GetMessage(msg::BeingStarted));
    // An entry without a program path only beeps, leaving the "being started" text in the status
    // bar.
    if (programPath_.empty()) {
      Beep();
      return;
    }
    if (!common::FileExists(programPath_)) {
      SetStatus(common::FormatMessage(msg::ProgramMissing, {programPath_}));
      return;
    }
    // The buttons are hidden while the options dialog is open.
    for (int j = 1; j <= buttons_.Count(); ++j) buttons_.Item(j).SetVisible(false);
    FormStartPart dialog(this);
    // Cancelling the options dialog brings the buttons back.
    if (!dialog.Prompt(entry)) {
      running_ = false;
      ShowButtons();
      return;
    }
    if (shell.machine == h::kOfflineMachine) common::EnsureHostStartupOptions(shell.machine);

    // An open program from a different file is closed first, with Quit or Close per the setting;
    // the same file is kept and reused.
    if (shell.activePartProgram) {
      const std::string open = common::JoinPath(HostText(shell.activePartProgram, h::part::Directory),
                                                HostText(shell.activePartProgram, h::part::Name));
      if (open != programPath_) {
        // The close's OnClosePartProgram event must not bring the buttons back mid-start; that
        // handler sets this flag to true again.
        reshowButtons_ = false;
        try {
          shell.activePartProgram->Call(shell.quitAfterExecution ? h::part::Quit : h::part::Close);
        } catch (const std::exception&) {
          // A program the host has already dropped needs no closing.
        }
        // On a real machine, waits up to 5 seconds, processing events for up to 50 ms per pass,
        // until the host reports the program's name as empty; offline the wait is skipped.
        if (shell.machine != h::kOfflineMachine) {
          QElapsedTimer waited;
          waited.start();
          while (!HostText(shell.activePartProgram, h::part::Name).empty() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
          }
        }
        shell.activePartProgram.reset();
      }
    }
    bool hostHasOpen = true;
    try {
      // A failing count counts as no program open, which forces a fresh open.
      hostHasOpen = shell.partPrograms && shell.partPrograms->Get(h::programs::Count).ToLong() > 0;
    } catch (const std::exception&) {
      hostHasOpen = false;
    }
    // Opened with the path and the machine name unless the kept program is still among the host's
    // open programs.
    if (!shell.activePartProgram || !hostHasOpen) {
      Args args{Variant(programPath_), Variant(shell.machine)};
      shell.activePartProgram = shell.partPrograms ? ObjectOf(shell.partPrograms->Call(h::programs::Open, args)) : nullptr;
    }
    if (!shell.activePartProgram) {
      SetStatus(common::FormatMessage(msg::OpenFailed, {programPath_}));
      running_ = false;
      ShowButtons();
      return;
    }
    // Held here: a monitor's start may run the event loop, and a shut-down meanwhile lets go of
    // the shell's context.
    if (const std::shared_ptr<CContextManager> context = shell.context) {
      context->Add(ev::kLiveMonitorProgId, ev::kLiveMonitorKey);
      // Tells the live monitor whether this entry runs as a slide show.
      context->PostMonitorMessage(ev::kLiveMonitorProgId, ev::MsgSetSlideShow, slideShow_);
      context->Add(ev::kReportMonitorProgId, ev::kReportMonitorKey);
    }
    // The report monitor now exists, so the Report button can be enabled.
    SetupMonitorButtons();
    if (shell.hideExecutionButtons) {
      for (const char* name : {h::part::ExecOptContinueButtonVisible, h::part::ExecOptJumpButtonVisible,
                               h::part::ExecOptSkipButtonVisible}) {
        // Each button is set on its own, so one the host rejects does not stop the others.
        try {
          shell.activePartProgram->PutByName(name, Variant(false));
        } catch (const std::exception&) {
        }
      }
    }
    // Execute's result decides running_; a false result shows the buttons again. The running text
    // itself arrives with OnStartExecution.
    running_ = shell.activePartProgram->Call(h::part::Execute).ToBool();
    if (!running_) ShowButtons();
  } catch (const common::AutomationError& e) {
    ShowError(e);
    running_ = false;
    ShowButtons();
  } catch (const std::exception& e) {
    ShowError(e);
    running_ = false;
    ShowButtons();
  }
}

// --- Tool bar commands --------------------------------------------------------------------------

void FormMainMenu::MonitorCommand(int index) {
  // Indices outside the four buttons, and buttons without a tag, do nothing.
  if (index < 0 || index > 3) return;
  const QString tag = cmdMonitor_[index]->property("tag").toString().toUpper();
  if (tag.isEmpty()) return;
  ShellState& shell = Shell();
  try {
    if (tag == "RESULTS") {
      if (shell.context) shell.context->PostMonitorMessage(ev::kLiveMonitorProgId, ev::MsgShow, "");
    } else if (tag == "REPORT") {
      if (shell.context) shell.context->PostMonitorMessage(ev::kReportMonitorProgId, ev::MsgShow, "");
    } else if (tag == "DRO") {
      // The readout window is looked up once, through the host's active program, and kept; each
      // press toggles it between shown and hidden.
      if (!readout_ && shell.host) {
        auto active = ObjectOf(shell.host->Get(h::app::ActivePartProgram));
        if (active) readout_ = ObjectOf(active->Get(h::part::ReadoutWindow));
      }
      if (!readout_) return;
      readoutShown_ = !readoutShown_;
      readout_->Call(h::readout::ShowReadout, {Variant(readoutShown_ ? h::readout::Show : h::readout::Hide)});
    }
  } catch (const common::AutomationError& e) {
    ShowError(e);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormMainMenu::ExitCommand() {
  auto& prompts = common::CurrentPrompts();
  // During a run, the operator confirms first; Cancel keeps everything running.
  if (running_ && prompts.ShowMessage(common::GetMessage(msg::ExitWhileRunning), common::mb::OKCancel | common::mb::Question,
                                      common::ProgramTitle(common::CurrentProgram())) == common::answer::Cancel) {
    return;
  }
  // A non-zero exit code must be typed on the keypad in secure mode; a wrong code just returns.
  if (exitCode_ != 0) {
    FormKeypad keypad(this);
    keypad.SetSecure(true);
    if (keypad.GetLong(common::GetMessage(msg::ExitCodePrompt)) != exitCode_) return;
  }
  DisconnectHostEvents();
  // closing records whether a run was on; LoadWindow and OnClosePartProgram check it.
  Shell().closing = running_;
  running_ = false;
  timer1_->stop();
  timer2_->stop();
  // When a run is being closed and its execution panel's first button is Cancel, that button is
  // pressed on the host before the shut-down.
  if (Shell().closing && panelDialog_ != 0 && panelButtons_[0] == h::dialog::ButtonCancel && Shell().host) {
    try {
      Shell().host->CallByName(h::app::PressDialogButton, {Variant(panelDialog_), Variant(panelButtons_[0])});
    } catch (const std::exception&) {
    }
  }
  ShutDown();
  Unload();
}

void FormMainMenu::AgentAbort() {
  // Acts only when an execution panel is known and its first button is Cancel; then the run is
  // treated as over and the menu comes back.
  if (panelDialog_ == 0 || panelButtons_[0] != h::dialog::ButtonCancel) return;
  try {
    if (Shell().host) Shell().host->CallByName(h::app::PressDialogButton, {Variant(panelDialog_), Variant(panelButtons_[0])});
  } catch (const std::exception&) {
  }
  running_ = false;
  ShowCurrentOrRootMenu();
  ShowButtons();
}

// --- The host -----------------------------------------------------------------------------------

void FormMainMenu::ConnectHostEvents() {
  // Any earlier connection is dropped first, so connecting twice leaves only one sink.
  DisconnectHostEvents();
  if (!Shell().host) return;
  try {
    hostEvents_ = ObjectOf(Shell().host->Get(h::app::EventSource));
  } catch (const std::exception&) {
    hostEvents_.reset();
  }
  if (!hostEvents_) return;
  QPointer<FormMainMenu> self(this);
  // The sink holds a QPointer, so events arriving after the window is gone are dropped.
  hostCookie_ = hostEvents_->Connect(std::make_shared<common::FunctionSink>(
      [self](common::Dispatch&, common::DispId event, Args& args) {
        if (self) self->OnHostEvent(event, args);
      }));
}

void FormMainMenu::DisconnectHostEvents() {
  if (hostEvents_ && hostCookie_) hostEvents_->Disconnect(hostCookie_);
  hostEvents_.reset();
  hostCookie_ = 0;
}

void FormMainMenu::OnHostEvent(common::DispId event, Args& args) {
  ShellState& shell = Shell();
  // Argument 0 is the program object for run events; events without one get null here.
  auto program = ObjectOf(common::Arg(args, 0));
  try {
    switch (event) {
      case h::app_event::OnStartExecution: {
        const std::string name = HostText(program, h::part::Name);
        SetStatus(common::FormatMessage(msg::ExecutionStarted, {name}));
        timer2_->start();
        lblAgentStatus_->setText(Msg(msg::RunningText) + QLatin1Char('\n') + QString::fromStdString(name));
        // A run started from here shows its running text; it was started before this event.
        if (!running_ && program && shell.activePartProgram == program) running_ = true;
        if (running_) LayoutButtons();
        // Every run start shows the results monitor.
        MonitorCommand(0);
        break;
      }
      case h::app_event::OnEndExecution: {
        lblAgentStatus_->hide();
        SetStatus(common::FormatMessage(msg::ExecutionEnded, {HostText(program, h::part::Name)}));
        timer2_->start();
        running_ = false;
        // The menu is rebuilt at the end of every run.
        ShowCurrentOrRootMenu();
        ShowButtons();
        break;
      }
      case h::app_event::OnClosePartProgram:
        running_ = false;
        // During shut-down, or with no menu shown, nothing is redrawn.
        if (shell.closing || !current_) break;
        ShowMenu(*current_);
        if (reshowButtons_) ShowButtons();
        reshowButtons_ = true;
        break;
      case h::app_event::OnObjectExecuted2: {
        auto command = ObjectOf(common::Arg(args, 1));
        // Only commands of the program this menu started, compared by full name without case, can
        // bring the host forward, and only for a MoveAll command.
        if (program && command && common::ToUpperAscii(HostText(program, h::part::FullName)) == common::ToUpperAscii(programPath_)) {
          int32_t type = 0;
          try {
            type = command->Get(h::command::Type).ToLong();
          } catch (const std::exception&) {
          }
          if (type == h::type::MoveAll) BringHostToFront();
        }
        QCoreApplication::processEvents();
        break;
      }
      case h::app_event::OnAddObject: {
        auto command = ObjectOf(common::Arg(args, 1));
        // A command added to the program during a run is reported as critical, with the command's
        // display text.
        common::CurrentPrompts().ShowMessage(
            common::GetMessage(msg::ObjectAdded) + " " + HostText(command, h::command::DisplayText), common::mb::Critical,
            common::ProgramTitle(common::CurrentProgram()));
        break;
      }
      case h::app_event::OnOpenRemotePanelDialog2:
        OnRemotePanelDialog(args);
        break;
      case h::app_event::OnUpdateStatusMessage:
        OnStatusMessage(TextOf(common::Arg(args, 0)));
        break;
      default:
        break;
    }
  } catch (const common::AutomationError& e) {
    ShowError(e);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormMainMenu::OnRemotePanelDialog(Args& args) {
  // Arguments 1 and 2 are the dialog's number and window; non-numeric values count as 0.
  const int32_t number = common::Arg(args, 1).IsNumeric() ? common::Arg(args, 1).ToLong() : 0;
  const int32_t window = common::Arg(args, 2).IsNumeric() ? common::Arg(args, 2).ToLong() : 0;
  hostDialog_ = window;
  // The execution panel is remembered, with up to five button ids from arguments 4 to 8, and
  // raised without being kept on top. Other dialogs are raised and kept on top, except a 0 number
  // during a run.
  if (number == h::dialog::ExecutionPanel) {
    panelDialog_ = window;
    for (size_t i = 0; i < 5; ++i) {
      const Variant& b = common::Arg(args, 4 + i);
      panelButtons_[i] = b.IsNumeric() ? b.ToLong() : 0;
    }
    RaiseHostWindow(window, false);
  } else if (number != 0 || !running_) {
    RaiseHostWindow(window, true);
  }
}

void FormMainMenu::RaiseHostWindow(int32_t hwnd, bool topmost) {
  // Windows of a host in this process are reached through the handle table; others are the
  // host's own business.
  QWidget* w = common::gui::HandleTable::Instance().Widget(hwnd);
  if (!w) return;
  if (topmost) {
    w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    w->show();
  }
  w->raise();
}

void FormMainMenu::OnStatusMessage(const std::string& text) {
  // The host is shutting down: red light, a message, then the shell's ShutDown.
  if (text.find(h::kTokenShutdown) != std::string::npos) {
    SetStopLight(Light::Red);
    common::CurrentPrompts().ShowMessage(common::GetMessage(msg::HostLost) + " [" + h::kTokenShutdown + "]",
                                         common::mb::Exclamation, "Quarvex ZEP+");
    ShutDown();
    return;
  }
  // An error dialog's OK only starts the 15-second clear of the status text.
  if (text.find(h::kTokenErrorDialogOk) != std::string::npos) {
    timer2_->start();
    return;
  }
  // The text after a token, without leading blanks, is what the operator should read.
  auto after = [&](const char* token) {
    // For a token T, the text "T  Probe failed" reads "Probe failed".
    const std::string rest = text.substr(text.find(token) + std::string(token).size());
    return std::string(common::TrimLeftSpaces(rest));
  };
  if (text.find(h::kTokenShowError) != std::string::npos) {
    // While a host error shows, timer3_ brings the host forward every 2 seconds; any later message
    // stops that.
    timer3_->start();
    BringHostToFront();
    SetStatus(after(h::kTokenShowError));
    return;
  }
  timer3_->stop();
  // Message box text stays until the next message; other text is cleared after 15 seconds.
  if (text.find(h::kTokenMessageBox) != std::string::npos) {
    SetStatus(after(h::kTokenMessageBox));
  } else {
    SetStatus(text);
    timer2_->start();
  }
}

void FormMainMenu::BringHostToFront() {
  try {
    if (Shell().host) Shell().host->Call(h::app::BringToFront);
  } catch (const std::exception&) {
  }
}

void FormMainMenu::CheckHost() {
  // A tick arriving while a check still runs, for example behind HostLost's message box, returns
  // at once; Reset clears the flag on every exit.
  if (checking_) return;
  checking_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{checking_};
  // The first tick follows one second after load; from then on the check runs every 15 seconds.
  if (timer1_->interval() != 15000) timer1_->setInterval(15000);
  // The host is gone when it no longer answers its liveness probe, not only when the object
  // was dropped: a host that died keeps its object here.
  bool alive = static_cast<bool>(Shell().host);
  if (alive) {
    try {
      Shell().host->Get(h::app::Alive);
    } catch (const std::exception&) {
      alive = false;
    }
  }
  if (!alive) {
    HostLost();
    return;
  }
  SetStopLight(Light::Green);
  // The buttons are enabled only while no run is on.
  if (!running_) buttons_.SetEnabled(true);
}

void FormMainMenu::HostLost() {
  // Runs once: later calls return at once, so repeated failed checks show one message.
  if (hostLost_) return;
  hostLost_ = true;
  timer1_->stop();
  timer3_->stop();
  SetStopLight(Light::Red);
  // The operator is never left before a run that will not end: the menu comes back, its
  // buttons disabled, while the message says why the shell closes.
  running_ = false;
  ShowCurrentOrRootMenu();
  buttons_.SetEnabled(false);
  common::CurrentPrompts().ShowMessage(common::GetMessage(msg::HostLost), common::mb::Critical,
                                       common::ProgramTitle(common::CurrentProgram()));
  // The shell's ShutDown unloads this menu and releases the host and the context.
  ShutDown();
}

}  // namespace zephra::shell
