/*
 * Builds the two variants of the live window and turns every click, resize and lifecycle event
 * into a call on the CommonMonitor given to Connect. While no controller is connected, the
 * callbacks do nothing and a shown window hides itself. The controller must be connected before
 * the window is first shown, since showEvent runs FormLoad only once and only with a controller.
 * An operator's close just hides the window through the controller; only Unload releases the
 * controller and deletes the window.
 */
#include "monitor_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPainter>
#include <QShowEvent>

#include "common/gui/gui_font.h"
#include "monitor/common_monitor.h"

namespace zephra::monitor {

Panel::Panel(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  // The background is filled even when no onPaint is set, so a panel without a callback still
  // shows its palette colour.
  setAutoFillBackground(true);
}

void Panel::paintEvent(QPaintEvent*) {
  // Without a callback no QPainter is opened on the panel.
  if (!onPaint) return;
  QPainter p(this);
  onPaint(p);
}

void Panel::resizeEvent(QResizeEvent*) {
  if (onResize) onResize();
}

void Panel::mousePressEvent(QMouseEvent*) {
  if (onClick) onClick();
}

ClickLabel::ClickLabel(QWidget* parent, const char* name) : QLabel(parent) { setObjectName(name); }

void ClickLabel::mousePressEvent(QMouseEvent*) {
  if (onClick) onClick();
}

MonitorForm::MonitorForm(bool fullScreen) : QWidget(nullptr), fullScreen_(fullScreen) {
  setObjectName(fullScreen ? "frmZEPMonitor" : "frmMonitor");
  // Closing never deletes the window; deletion goes only through Unload's deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (fullScreen) {
    // Maximized without a border, not in the task bar.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
  } else {
    // Sizable, with no minimize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  }

  picMain = new Panel(this, "picMain");
  picTitle = new Panel(picMain, "picTitle");
  lblShowTitle = new ClickLabel(picTitle, "lblShowTitle");
  lblTimeStamp = new ClickLabel(picTitle, "lblTimeStamp");
  lblStatus = new ClickLabel(picTitle, "lblStatus");
  lblNumber = new ClickLabel(picTitle, "lblNumber");
  picActive = new Panel(picMain, "picActive");
  lblActiveTitle = new ClickLabel(picActive, "lblActiveTitle");
  lblActiveStatus = new ClickLabel(picActive, "lblActiveStatus");
  picSlideView = new document::SlideHost(picMain);
  picSlideView->setObjectName("picSlideView");
  QFont slideFont("Arial");
  slideFont.setPointSizeF(14.25);
  slideFont.setBold(true);
  slideFont.setItalic(true);
  picSlideView->setFont(slideFont);
  picIconView0 = new document::IconWindow(0, picSlideView);
  picIconView0->hide();
  // Index 0 holds the hidden template, so CreateIcon hands out indices from 1.
  icons_[0] = picIconView0;

  picToolbar = new Panel(this, "picToolbar");
  // Toolbar order of the command table; ToolbarResize places them.
  cmdPrevious = AddButton("cmdPrevious", "Previous");
  cmdNext = AddButton("cmdNext", "Next");
  cmdJump = AddButton("cmdJump", "Jump");
  cmdPrint = AddButton("cmdPrint", "Print");
  cmdHistory = AddButton("cmdHistory", "History");
  cmdAverage = AddButton("cmdAverage", "Average");
  cmdMenu = AddButton("cmdMenu", "Menu");
  cmdPrompt = AddButton("cmdPrompt", "Prompt");
  cmdReport = AddButton("cmdReport", "Report");
  cmdRealTimeStats = AddButton("cmdRealTimeStats", "RealTimeStats");
  cmdStatus = AddButton("cmdStatus", "Status");
  cmdHelp = AddButton("cmdHelp", "Help");
  for (int i = 0; i < 2; ++i) {
    line1[i] = new QFrame(picToolbar);
    line1[i]->setObjectName(QString("Line1_%1").arg(i));
    line1[i]->setFrameShape(QFrame::NoFrame);
    line1[i]->setAutoFillBackground(true);
  }
  picPrint = new QLabel(this);
  picPrint->setObjectName("picPrint");
  picPrint->hide();

  // Clicks on any title label, or on the title panel itself through the function copied below, ask
  // the controller to send the window to the bottom.
  for (ClickLabel* l : {lblShowTitle, lblTimeStamp, lblStatus, lblNumber}) {
    l->onClick = [this] {
      if (controller_) controller_->SendToBottom();
    };
  }
  picTitle->onClick = lblShowTitle->onClick;
  // The live-run labels and their panel all ask the controller to view the active run.
  for (ClickLabel* l : {lblActiveTitle, lblActiveStatus}) {
    l->onClick = [this] {
      if (controller_) controller_->ViewActive();
    };
  }
  picActive->onClick = lblActiveTitle->onClick;
  picMain->onResize = [this] {
    if (controller_) controller_->MainResize();
  };
  picTitle->onResize = [this] {
    if (controller_) controller_->TitleResize();
  };
  picActive->onResize = [this] {
    if (controller_) controller_->ActiveResize();
  };
  picToolbar->onResize = [this] {
    if (controller_) controller_->ToolbarResize();
  };
  // A black line one pixel above the title panel's lower edge; black lines along the live-run
  // panel's left edge and bottom.
  picTitle->onPaint = [this](QPainter& p) {
    p.setPen(Qt::black);
    p.drawLine(0, picTitle->height() - 2, picTitle->width(), picTitle->height() - 2);
  };
  picActive->onPaint = [this](QPainter& p) {
    p.setPen(Qt::black);
    p.drawLine(0, 0, 0, picActive->height());
    p.drawLine(0, picActive->height() - 2, picActive->width(), picActive->height() - 2);
  };
}

MonitorForm::~MonitorForm() = default;

QPushButton* MonitorForm::AddButton(const char* name, const char* key) {
  auto* b = new QPushButton(picToolbar);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  // The key is copied into a string the lambda owns; a click passes it to ButtonClick, e.g.
  // "Next".
  const std::string k = key;
  connect(b, &QPushButton::clicked, this, [this, k] {
    if (controller_) controller_->ButtonClick(k);
  });
  // Insertion order is the toolbar order that Buttons reports.
  buttons_.emplace_back(k, b);
  return b;
}

QPushButton* MonitorForm::Button(const std::string& key) const {
  // Linear search by key; an unknown key gives nullptr.
  for (const auto& [k, b] : buttons_) {
    if (k == key) return b;
  }
  return nullptr;
}

void MonitorForm::Connect(CommonMonitor* controller) {
  controller_ = controller;
  // Only the full-screen variant shows itself here; the sizable one stays hidden until the
  // controller shows it.
  if (fullScreen_) show();
}

QWidget* MonitorForm::CreateIcon() {
  // Takes the first index from 1 to 1000 that has no entry or whose QPointer went null when its
  // widget was destroyed, so freed indices are reused: with 1, 2 and 3 created and 2 deleted, the
  // next call creates a new window 2. Returns nullptr when all are live.
  for (int i = 1; i <= 1000; ++i) {
    auto it = icons_.find(i);
    if (it != icons_.end() && it->second) continue;
    auto* w = new document::IconWindow(i, picSlideView);
    w->hide();
    icons_[i] = w;
    return w;
  }
  return nullptr;
}

void MonitorForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Later shows skip the load, so FormLoad runs once per window.
  if (loadedOnce_) return;
  if (!controller_) {
    // A window nobody drives unloads itself.
    hide();
    return;
  }
  // Set before FormLoad so a show triggered from within FormLoad does not load again.
  loadedOnce_ = true;
  common::gui::ApplyGuiFont(this);
  setWhatsThis(QString::number(kHelpTopicLiveWindow));
  controller_->FormLoad();
}

void MonitorForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Resizes before the first load are not forwarded, so the controller never lays out controls it
  // has not loaded.
  if (controller_ && loadedOnce_) controller_->FormResize();
}

void MonitorForm::closeEvent(QCloseEvent* e) {
  // During Unload, or with no controller, the close goes ahead.
  if (unloading_ || !controller_) {
    e->accept();
    return;
  }
  // The operator closing the window only hides it.
  e->ignore();
  controller_->HideMonitor();
}

void MonitorForm::Unload() {
  // Guards against a second Unload, e.g. one reached from within FormUnload.
  if (unloading_) return;
  unloading_ = true;
  if (controller_) controller_->FormUnload();
  // Released before hiding, so events delivered before deletion find no controller to call.
  controller_ = nullptr;
  hide();
  deleteLater();
}

}  // namespace zephra::monitor
