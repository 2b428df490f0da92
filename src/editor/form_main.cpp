/*
 * The editor's main window. It owns the open slide show (doc_), a SlideView that draws the current
 * slide on picMain_, the icon windows the view asks for, and the menus whose commands edit the
 * show. Every menu action runs through AddItem, which reports any exception. Commands that change
 * the document call MarkChanged or RecordChange, which compare a binary snapshot with the last one
 * and push a DocumentChange onto the undo stack. Undo and redo rebuild the show from a stored
 * snapshot, and the stack's clean state drives the saved_ flag. Status text is stored at once but
 * drawn by a zero-interval timer.
 */
#include "editor/form_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QUndoStack>
#include <QWindowStateChangeEvent>
#include <cmath>
#include <sys/stat.h>

#include "common/component_registry.h"
#include "common/gui/gui_font.h"
#include "common/gui/handle_table.h"
#include "common/gui/help_window.h"
#include "common/gui/print_target.h"
#include "common/gui/screen_res.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "document/icon_format.h"
#include "document/message_profile.h"
#include "editor/archive/archive_commands.h"
#include "editor/archive_windows.h"
#include "editor/editor_messages.h"
#include "editor/editor_support.h"
#include "editor/external_picture_editor.h"
#include "editor/property_dialogs.h"

namespace zephra::editor {

using common::Variant;
namespace mb = common::mb;
namespace answer = common::answer;

// One undoable change of the document: its state before and after.
class DocumentChange : public QUndoCommand {
 public:
  DocumentChange(FormMain* form, FormMain::Snapshot before, FormMain::Snapshot after)
      : form_(form), before_(std::move(before)), after_(std::move(after)) {}
  // Undo and redo replace the whole document with a stored byte image. Every edit made between two
  // snapshots is therefore undone or redone together.
  void undo() override { form_->RestoreSnapshot(before_); }
  void redo() override {
    // The change itself has been made already when the command is pushed.
    if (first_) {
      first_ = false;
      return;
    }
    form_->RestoreSnapshot(after_);
  }

 private:
  FormMain* form_;
  FormMain::Snapshot before_;
  FormMain::Snapshot after_;
  bool first_ = true;
};

EditorIconWindow::EditorIconWindow(int index, QWidget* host) : document::IconWindow(index, host) {
  // The object name carries the index, for example picIcon_3 for index 3.
  setObjectName(QString("picIcon_%1").arg(index));
}

void EditorIconWindow::mouseReleaseEvent(QMouseEvent* e) {
  // The base class handles the release first. The signal then lets FormMain mark the document
  // unsaved and record the change.
  document::IconWindow::mouseReleaseEvent(e);
  emit MouseReleased();
}

namespace {

// The status bar's place of the status text: it sizes its label by hand, so the label's text
// changes stop at the holder instead of asking the bar for a new layout.
class StatusHolder : public QWidget {
 public:
  using QWidget::QWidget;
  void SetLabel(QLabel* label) {
    // Makes the label fill the holder. resizeEvent keeps it filling when the holder later changes
    // size.
    label_ = label;
    label_->setGeometry(rect());
  }
  // A width of 0 leaves the width to the bar's stretch factor; only the label's height is asked
  // for.
  QSize sizeHint() const override { return label_ ? QSize(0, label_->sizeHint().height()) : QSize(); }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (label_) label_->setGeometry(rect());
  }

 private:
  QLabel* label_ = nullptr;
};

// A path that cannot be stat'ed, such as a missing file, counts as writable. Otherwise read-only
// means no write bit for owner, group or others, whatever rights the process itself has.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string WithoutExtension(const std::string& path) {
  // Cuts at the last dot, so "show.zep" becomes "show". A path with no dot comes back unchanged.
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string FileNameOnly(const std::string& path) { return common::FileNameOf(path); }

struct Preset {
  const char* name;
  const char* caption;
  int width;
  int height;
};
// Each preset sets the size of the central area, not of the whole window. The width is the
// caption's, and the height is 100 pixels less: 1024x768 gives 1024x668.
constexpr Preset kPresets[] = {
    {"mnuScreen1920", "1920x1200", 1920, 1100}, {"mnuScreen1680", "1680x1050", 1680, 950},
    {"mnuScreen1600", "1600x1200", 1600, 1100}, {"mnuScreen1280", "1280x1024", 1280, 924},
    {"mnuScreen1024", "1024x768", 1024, 668},   {"mnuScreen800", "800x600", 800, 500},
};

// A read error and an empty setting both give the named folder under DataHome.
std::string SettingOrDefault(common::RegEntry& reg, const char* name, const char* folder) {
  std::string value;
  try {
    value = reg.GetString(name);
  } catch (const common::AutomationError&) {
  }
  return value.empty() ? common::JoinPath(common::DataHome(), folder) : value;
}

}  // namespace

FormMain::FormMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMain");
  setProperty("helpContext", topic::Main);
  undo_ = new QUndoStack(this);
  // After an undo or redo the document is saved exactly when it is back at its saved state.
  connect(undo_, &QUndoStack::indexChanged, this, [this] {
    // During RecordChange's push, pushing_ is true, so the index change of the push leaves saved_
    // as the caller set it.
    if (!pushing_) saved_ = undo_->isClean();
  });

  auto* central = new QWidget(this);
  central->setObjectName("picMainContainer");
  setCentralWidget(central);
  picMain_ = new document::SlideHost(central);
  picMain_->setObjectName("picMain");
  picMain_->setFont(QFont("MS Sans Serif", 24));
  picMain_->setAutoFillBackground(true);

  auto* bar = new QStatusBar(this);
  bar->setObjectName("sbMain");
  setStatusBar(bar);
  // The text sits in a holder without a layout and paints its own background: a new text then
  // repaints the label alone, where a label in the bar's layout would have the whole bar laid
  // out and drawn again for every progress step of a long build.
  auto* statusHolder = new StatusHolder(bar);
  statusHolder->setObjectName("pnlStatusHolder");
  statusHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The label fills its own background, so a new text repaints only the label.
  statusPanel_ = new QLabel(Text(31314), statusHolder);
  statusPanel_->setObjectName("pnlStatus");
  statusPanel_->setAutoFillBackground(true);
  statusHolder->SetLabel(statusPanel_);
  // statusText_ holds the current text; the label catches up when the timer fires.
  statusText_ = statusPanel_->text().toStdString();
  statusTimer_ = new QTimer(this);
  // A single shot with interval 0 fires on the next pass of the event loop. Several posts before
  // then cause only one redraw.
  statusTimer_->setSingleShot(true);
  statusTimer_->setInterval(0);
  connect(statusTimer_, &QTimer::timeout, this,
          [this] { statusPanel_->setText(QString::fromStdString(statusText_)); });
  slidePanel_ = new QLabel(bar);
  slidePanel_->setObjectName("pnlSlide");
  slidePanel_->setMinimumWidth(120);
  scrollPanel_ = new QWidget(bar);
  scrollPanel_->setObjectName("pnlScroll");
  scrollPanel_->setFixedWidth(220);
  hsSlide_ = new QScrollBar(Qt::Horizontal, scrollPanel_);
  hsSlide_->setObjectName("hsSlide");
  // The range is 1..1 and the bar is disabled until a show opens; OpenSlideShow sets the maximum
  // and the page step.
  hsSlide_->setRange(1, 1);
  hsSlide_->setEnabled(false);
  bar->addWidget(statusHolder, 1);
  bar->addPermanentWidget(slidePanel_);
  bar->addPermanentWidget(scrollPanel_);
  // A hidden button works as a queued callback. resizeEvent queues a click on it, so
  // PlaceScrollBar runs after the status bar has laid out the scroll panel.
  cmdDelayedResize_ = new QPushButton(this);
  cmdDelayedResize_->setObjectName("cmdDelayedResize");
  cmdDelayedResize_->hide();
  connect(cmdDelayedResize_, &QPushButton::clicked, this, &FormMain::PlaceScrollBar);
  connect(hsSlide_, &QScrollBar::valueChanged, this, [this](int v) {
    // Comparing with current_ stops the echo when RefreshSlide sets the value itself.
    if (doc_ && v != current_) SetCurrent(v);
  });

  BuildMenus();
  common::gui::ApplyGuiFont(this);
  // Set again after ApplyGuiFont, so that call leaves the slide area with this font.
  picMain_->setFont(QFont("MS Sans Serif", 24));
  UpdateCaption();

  try {
    common::RegEntry reg;
    reg.CreateKey("USER_ZEP");
    slideShowDirectory_ = SettingOrDefault(reg, "DefaultSlideDirectory", "SlideShow");
    bitmapDirectory_ = SettingOrDefault(reg, "DefaultBitmapDirectory", "Bitmaps");
  } catch (const common::AutomationError&) {
    slideShowDirectory_ = common::JoinPath(common::DataHome(), "SlideShow");
    bitmapDirectory_ = common::JoinPath(common::DataHome(), "Bitmaps");
  }
  // Creating the folders is best effort; an error leaves the path as it is, and the later dialogs
  // simply start there.
  for (const std::string& dir : {slideShowDirectory_, bitmapDirectory_}) {
    try {
      if (!common::DirectoryExists(dir)) common::MakeDirectories(dir);
    } catch (const common::AutomationError&) {
    }
  }

  view_ = std::make_unique<document::SlideView>();
  // Slot 0 exists from the start and stays; CreateIcon hands it out again whenever it is hidden.
  picIcon_.resize(1);
  picIcon_[0] = new EditorIconWindow(0, picMain_);
  picIcon_[0]->hide();
  connect(picIcon_[0].data(), &EditorIconWindow::MouseReleased, this, [this] {
    saved_ = false;
    RecordChange();
  });
  view_->Initialize(this, picMain_, document::LoadSymbolImages(), document::LoadKindImages());
  view_->SetMonitorTexts(false);

  pictureEditor_ = std::make_unique<ExternalPictureEditor>();
  pictureEditor_->onChanged = [this] { view_->ReloadPicture(); };

  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    // The window covers the middle 80% of the available area. An area of 1920x1080 at 0,0 gives a
    // window at 192,108 of size 1536x864.
    setGeometry(r.x() + r.width() / 10, r.y() + r.height() / 10, r.width() * 8 / 10, r.height() * 8 / 10);
  } else {
    resize(1024, 768);
  }
  // Frame size minus client size: the space taken by the window's decoration.
  borderWidth_ = frameGeometry().width() - width();
  borderHeight_ = frameGeometry().height() - height();
  presetFlag_ = true;

  SetDocumentMenus(false);
  // With no document, RefreshSlide only resets the scroll bar. saved_ is true, so closing the
  // empty window asks nothing.
  RefreshSlide();
  saved_ = true;
  PlaceScrollBar();

  dcmds_ = new frmDCmds(this);
  dcmds_->Invoke(this, view_.get());
}

FormMain::~FormMain() {
  // The body runs before the members are destroyed, so pictureEditor_ and view_ still exist here.
  pictureEditor_->Close();
  if (dcmds_) dcmds_->Terminate();
  view_->SetSlide(nullptr);
}

QAction* FormMain::AddItem(QMenu* menu, const char* name, int32_t caption, std::function<void()> command) {
  // Caption 0 means the object name becomes the text; the screen presets then set their own text.
  QAction* a = menu->addAction(caption ? Text(caption) : QString::fromLatin1(name));
  a->setObjectName(name);
  // Each command is wrapped, so exceptions end in the error report instead of reaching the Qt
  // event loop.
  connect(a, &QAction::triggered, this, [command = std::move(command)] {
    try {
      command();
    } catch (const common::AutomationError& e) {
      // Cancelling a dialog is silent.
      if (e.Number() != common::err::DialogCancelled) ReportError(e);
    } catch (...) {
      ReportCurrentException();
    }
  });
  return a;
}

void FormMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto menu = [&](const char* name, int32_t caption) {
    QMenu* m = bar->addMenu(Text(caption));
    m->setObjectName(name);
    // The bar entry gets the menu's name plus "Bar", for example mnuFile and mnuFileBar.
    m->menuAction()->setObjectName(QString(name) + "Bar");
    return m;
  };
  QMenu* file = menu("mnuFile", 31162);
  AddItem(file, "mnuFileNew", 31163, [this] { FileNew(); })->setShortcut(QKeySequence::New);
  AddItem(file, "mnuFileOpen", 31164, [this] { FileOpen(); })->setShortcut(QKeySequence::Open);
  // docItems_ holds the items that are enabled only while a document is open; SetDocumentMenus
  // switches them.
  docItems_.push_back(AddItem(file, "mnuFileClose", 31165, [this] { FileClose(); }));
  docItems_.push_back(AddItem(file, "mnuFileSave", 31166, [this] { FileSave(); }));
  docItems_.back()->setShortcut(QKeySequence::Save);
  docItems_.push_back(AddItem(file, "mnuFileSaveAs", 31167, [this] { FileSaveAs(); }));
  docItems_.push_back(AddItem(file, "mnuFileSaveBinary", 31286, [this] { FileSaveBinary(); }));
  file->addSeparator();
  docItems_.push_back(AddItem(file, "mnuFileExport", 31168, [this] { FileExport(); }));
  AddItem(file, "mnuFileImport", 31169, [this] { FileImport(); });
  file->addSeparator();
  docItems_.push_back(AddItem(file, "mnuFilePrint", 31304, [this] { FilePrint(); }));
  docItems_.back()->setShortcut(QKeySequence::Print);
  file->addSeparator();
  docItems_.push_back(AddItem(file, "mnuFileProperties", 31170, [this] { FileProperties(); }));
  file->addSeparator();
  AddItem(file, "mnuFileExit", 31171, [this] { FileExit(); });

  QMenu* edit = menu("mnuEdit", 31309);
  QAction* undoItem = AddItem(edit, "mnuEditUndo", 31310, [this] { undo_->undo(); });
  undoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  // Undo and redo stay disabled until the stack reports otherwise through canUndoChanged and
  // canRedoChanged.
  undoItem->setEnabled(false);
  QAction* redoItem = AddItem(edit, "mnuEditRedo", 31311, [this] { undo_->redo(); });
  redoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  redoItem->setEnabled(false);
  connect(undo_, &QUndoStack::canUndoChanged, undoItem, &QAction::setEnabled);
  connect(undo_, &QUndoStack::canRedoChanged, redoItem, &QAction::setEnabled);

  QMenu* view = menu("mnuView", 31305);
  AddItem(view, "mnuViewDimBox", 31306, [this] { ViewDimBox(); });

  mnuSlide_ = menu("mnuSlide", 31172);
  AddItem(mnuSlide_, "mnuSlideTitle", 31173, [this] { SlideTitle(); });
  AddItem(mnuSlide_, "mnuSlideHelpTopic", 31302, [this] { SlideHelpTopic(); });
  mnuSlide_->addSeparator();
  AddItem(mnuSlide_, "mnuSlideAdd", 31288, [this] { SlideAdd(); });
  AddItem(mnuSlide_, "mnuSlideInsert", 31174, [this] { SlideInsert(); });
  mnuSlideUp_ = AddItem(mnuSlide_, "mnuSlideUp", 31289, [this] { SlideUp(); });
  mnuSlideDown_ = AddItem(mnuSlide_, "mnuSlideDown", 31290, [this] { SlideDown(); });
  mnuSlideRemove_ = AddItem(mnuSlide_, "mnuSlideRemove", 31175, [this] { SlideRemove(); });
  mnuSlide_->addSeparator();
  mnuSlideNext_ = AddItem(mnuSlide_, "mnuSlideNext", 31176, [this] { SlideNext(); });
  mnuSlideNext_->setShortcut(QKeySequence(Qt::Key_PageDown));
  mnuSlidePrevious_ = AddItem(mnuSlide_, "mnuSlidePrevious", 31177, [this] { SlidePrevious(); });
  mnuSlidePrevious_->setShortcut(QKeySequence(Qt::Key_PageUp));
  AddItem(mnuSlide_, "mnuSlideFirst", 31178, [this] { SlideFirst(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
  AddItem(mnuSlide_, "mnuSlideLast", 31179, [this] { SlideLast(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));

  mnuBack_ = menu("mnuBack", 31180);
  AddItem(mnuBack_, "mnuBackSet", 31181, [this] { BackSet(); });
  AddItem(mnuBack_, "mnuBackUpdate", 31182, [this] { BackUpdate(); });
  AddItem(mnuBack_, "mnuBackClear", 31183, [this] { BackClear(); });
  AddItem(mnuBack_, "mnuBackEdit", 31184, [this] { BackEdit(); });
  AddItem(mnuBack_, "mnuBackPosition", 31185, [this] { BackPosition(); });
  AddItem(mnuBack_, "mnuBackColor", 31186, [this] { BackColor(); });

  QMenu* screen = menu("mnuScreen", 31276);
  // There are six presets; each action captures its own index i for ScreenPreset.
  for (int i = 0; i < 6; ++i) {
    QAction* a = AddItem(screen, kPresets[i].name, 0, [this, i] { ScreenPreset(i); });
    a->setText(kPresets[i].caption);
    a->setCheckable(true);
    screenItems_.push_back(a);
  }

  QMenu* help = menu("mnuHelp", 31280);
  AddItem(help, "mnuHelpContents", 31281, [this] { HelpContents(); });

  // mnuIcon_ is not on the menu bar. SignalIcon pops it up at the pointer for one icon view.
  mnuIcon_ = new QMenu(Text(31189), this);
  mnuIcon_->setObjectName("mnuIcon");
  AddItem(mnuIcon_, "mnuIconDelete", 31190, [this] { IconDelete(); });
  mnuIcon_->addSeparator();
  AddItem(mnuIcon_, "mnuIconFmtSet", 33061, [this] { IconFmtSet(); });
  AddItem(mnuIcon_, "mnuIconFmtCopy", 33058, [this] { IconFmtCopy(); });
  mnuIconFmtPaste_ = AddItem(mnuIcon_, "mnuIconFmtPaste", 33059, [this] { IconFmtPaste(); });
  mnuIconFmtPaste_->setEnabled(false);
  AddItem(mnuIcon_, "mnuIconFmtReset", 33060, [this] { IconFmtReset(); });
  mnuIcon_->addSeparator();
  AddItem(mnuIcon_, "mnuIconProp", 31191, [this] { IconProp(); });
  connect(mnuIcon_, &QMenu::aboutToHide, this, [this] {
    // The chosen command runs after the menu hides; the context goes once it has run.
    QTimer::singleShot(0, this, [this] { contextView_ = nullptr; });
  });
}

void FormMain::UpdateCaption() {
  QString caption = Text(msg::AppTitle);
  // The title is the application title alone, plus ": file name" while a show is open.
  if (doc_) caption += ": " + QString::fromStdString(FileNameOnly(workingFile_));
  setWindowTitle(caption);
}

void FormMain::SetDocumentMenus(bool open) {
  // The Slide and Background menus are hidden, not just disabled, while no show is open.
  mnuSlide_->menuAction()->setVisible(open);
  mnuBack_->menuAction()->setVisible(open);
  for (QAction* a : docItems_) a->setEnabled(open);
}

const std::string& FormMain::LinkedPictureFile() const { return pictureEditor_->LinkedFile(); }

void FormMain::SetWorkingFile(const std::string& path) {
  // A named file that does not exist is created at once with one slide, before Invoke opens it. An
  // empty path makes Invoke ask for a new file.
  if (!path.empty() && !common::FileExists(path)) CreateNewShow(path);
  workingFile_ = path;
}

void FormMain::CreateNewShow(const std::string& path) {
  document::SlideShow show(document::kEditorMessages);
  show.Slides().Add();
  show.SaveToFile(path);
}

void FormMain::Invoke() {
  show();
  raise();
  activateWindow();
  {
    WaitCursor wait;
    try {
      // Opening errors are reported here rather than thrown back to the automation caller.
      if (workingFile_.empty()) {
        FileNew();
      } else {
        if (!common::FileExists(workingFile_)) CreateNewShow(workingFile_);
        OpenSlideShow();
      }
    } catch (const common::AutomationError& e) {
      if (e.Number() != common::err::DialogCancelled) ReportError(e);
    }
  }
  if (dcmds_) {
    dcmds_->Invoke(this, view_.get());
    // The dimension-command window is rebuilt for the part program and shown only when BuildList
    // returns true.
    if (dcmds_->BuildList(ppName_)) dcmds_->show();
  }
  update();
}

void FormMain::OpenSlideShow() {
  pictureEditor_->Close();
  PostStatusMessage("");
  auto show = std::make_shared<document::SlideShow>(document::kEditorMessages);
  // The file is loaded before doc_ changes, so a load that throws leaves the previous document in
  // place.
  show->LoadFromFile(workingFile_);
  doc_ = show;
  docBinary_ = show->Binary();
  UpdateCaption();
  if (IsReadOnlyFile(workingFile_)) {
    common::CurrentPrompts().StandardMessage(common::GetMessage(msg::ReadOnlyOpen), mb::Information,
                                             common::GetMessage(msg::ReadOnlyTitle));
  }
  // A show without slides gets one, so current_ = 1 always names a slide.
  if (doc_->Slides().Count() == 0) doc_->Slides().Add();
  const int32_t count = doc_->Slides().Count();
  hsSlide_->setMaximum(count);
  // The page step is a tenth of the count, rounded half to even, and at least 1. For example, 25
  // slides give 2.5, so 2; 35 give 3.5, so 4; 7 give 1.
  const double tenth = count / 10.0;
  hsSlide_->setPageStep(tenth < 1 ? 1 : static_cast<int>(common::RoundHalfEven(tenth)));
  hsSlide_->setEnabled(true);
  saved_ = true;
  current_ = 1;
  RefreshSlide();
  SetDocumentMenus(true);
  // The loaded state becomes both the undo baseline and the clean state.
  ResetUndo();
}

void FormMain::RefreshSlide() {
  contextView_ = nullptr;
  if (!doc_) {
    hsSlide_->setValue(1);
    return;
  }
  // Closing the picture link here means that switching slides ends any watch on an external edit.
  pictureEditor_->Close();
  const int32_t count = doc_->Slides().Count();
  // Keeps current_ within 1..count; current_ 7 with 5 slides becomes 5.
  current_ = std::clamp(current_, 1, std::max(1, count));
  view_->SetSlide(doc_->Slides().Item(current_));
  PostStatusMessage(view_->CurrentSlide()->PictureFile());
  slidePanel_->setText(
      QString::fromStdString(common::FormatMessage(msg::SlidePosition, {Variant(current_), Variant(count)})));
  // Changing the maximum and value only when they differ avoids a valueChanged call back into
  // SetCurrent.
  if (hsSlide_->maximum() != count) hsSlide_->setMaximum(count);
  if (hsSlide_->value() != current_) hsSlide_->setValue(current_);
  // The navigation items follow the position. Removal needs at least two slides, so a show never
  // loses its last one.
  mnuSlideNext_->setEnabled(current_ < count);
  mnuSlideDown_->setEnabled(current_ < count);
  mnuSlidePrevious_->setEnabled(current_ > 1);
  mnuSlideUp_->setEnabled(current_ > 1);
  mnuSlideRemove_->setEnabled(count > 1);
}

void FormMain::SetCurrent(int32_t index) {
  current_ = index;
  RefreshSlide();
}

void FormMain::RedrawArea() { view_->HostRefresh(); }

// ---- the saved flag and undo -------------------------------------------------------------------

FormMain::Snapshot FormMain::TakeSnapshot() {
  Snapshot s;
  // The whole show as binary bytes plus the slide index; with no document the bytes stay empty.
  if (doc_) s.bytes = doc_->ToBinaryBytes();
  s.slide = current_;
  return s;
}

void FormMain::ResetUndo() {
  undo_->clear();
  undo_->setClean();
  last_ = TakeSnapshot();
}

void FormMain::RecordChange() {
  // restoring_ stops undo and redo from recording themselves. Only a change in the bytes is
  // pushed, so moving to another slide alone leaves no undo step.
  if (restoring_ || !doc_) return;
  Snapshot now = TakeSnapshot();
  if (now.bytes == last_.bytes) return;
  Snapshot before = last_;
  last_ = now;
  pushing_ = true;
  // push calls redo at once. DocumentChange skips that first redo because the document already
  // holds the change.
  undo_->push(new DocumentChange(this, std::move(before), std::move(now)));
  pushing_ = false;
}

void FormMain::RestoreSnapshot(const Snapshot& s) {
  if (!doc_) return;
  // restoring_ is cleared on both paths, so a snapshot that fails to load does not block later
  // recording.
  restoring_ = true;
  try {
    auto show = std::make_shared<document::SlideShow>(document::kEditorMessages);
    show->LoadFromMemory(s.bytes);
    // Relative picture paths keep leading where they led before the change.
    if (doc_) show->SetFileFolder(doc_->FileFolder());
    doc_ = show;
    current_ = s.slide;
    RefreshSlide();
    // last_ follows, so the next change is compared with the restored state.
    last_ = s;
    if (dcmds_) dcmds_->RefreshUsed();
  } catch (...) {
    restoring_ = false;
    throw;
  }
  restoring_ = false;
}

void FormMain::MarkChanged() {
  saved_ = false;
  RecordChange();
}

void FormMain::SetSaved() {
  saved_ = true;
  if (doc_) {
    // The clean state is the one just written.
    RecordChange();
    undo_->setClean();
  }
}

void FormMain::SignalFileChanged() { MarkChanged(); }

// ---- owners' members ---------------------------------------------------------------------------

QWidget* FormMain::CreateIcon() {
  // Slot 0 is reused only when hidden. Any other slot that is empty or hidden gets a new window,
  // and visible ones are skipped. With 0 and 1 visible and 2 hidden, the new window is at 2.
  // Returns null when all kMaxIconIndex+1 slots are visible.
  for (int i = 0; i <= kMaxIconIndex; ++i) {
    if (i >= static_cast<int>(picIcon_.size())) picIcon_.resize(static_cast<size_t>(i) + 1);
    QPointer<EditorIconWindow>& slot = picIcon_[static_cast<size_t>(i)];
    if (i == 0) {
      if (slot && slot->isHidden()) {
        slot->raise();
        return slot;
      }
      continue;
    }
    if (slot && !slot->isHidden()) continue;
    // A hidden window other than 0 has been given up by its view and goes away by itself.
    slot = new EditorIconWindow(i, picMain_);
    slot->hide();
    connect(slot.data(), &EditorIconWindow::MouseReleased, this, [this] {
      saved_ = false;
      RecordChange();
    });
    slot->raise();
    return slot;
  }
  return nullptr;
}

void FormMain::SignalIcon(document::IconView& view) {
  contextView_ = &view;
  // The slide area's mouse grab is released so the popup receives the pointer. Paste is enabled
  // only once a format has been copied.
  if (QWidget::mouseGrabber() == picMain_) picMain_->releaseMouse();
  mnuIconFmtPaste_->setEnabled(copiedFormat_ != nullptr);
  mnuIcon_->popup(QCursor::pos());
}

bool FormMain::IsDCmdUsed(const std::string& name) const { return doc_ && doc_->IsDCmdUsed(name); }

std::string FormMain::GetStatusMessage() const { return statusText_; }

void FormMain::PostStatusMessage(const std::string& text) {
  statusText_ = text;
  // The panel is drawn when events run; a long build posts its progress just before it lets
  // events through, and the last text posted is shown.
  if (!statusTimer_->isActive()) statusTimer_->start();
}

std::shared_ptr<document::CIconFormat> FormMain::IconFormat() {
  // The default format is created on first request and shared afterwards.
  if (!defaultFormat_) defaultFormat_ = std::make_shared<document::CIconFormat>();
  return defaultFormat_;
}

// ---- document commands -------------------------------------------------------------------------

bool FormMain::ConfirmLoss() {
  if (saved_) return true;
  const int a = common::CurrentPrompts().StandardMessage(common::GetMessage(msg::UnsavedQuestion), mb::YesNoCancel,
                                                         common::GetMessage(msg::EditorTitle));
  if (a == answer::Cancel) return false;
  if (a == answer::Yes) {
    // A save that fails keeps the document and its changes.
    if (!FileSave()) return false;
  }
  // When the answer is No, the changes are dropped: saved_ is set, so later checks do not ask
  // again.
  saved_ = true;
  return true;
}

void FormMain::FileNew() {
  if (!ConfirmLoss()) return;
  common::FileDialogRequest request;
  request.title = common::GetMessage(msg::NewTitle);
  request.filter = common::GetMessage(msg::ShowFilter);
  request.initialDirectory = slideShowDirectory_;
  // The dialog does not confirm overwriting; an existing file is asked about just below, with the
  // editor's own message.
  request.confirmOverwrite = false;
  const std::string name = common::CurrentPrompts().SaveFileName(request).value_or("");
  if (name.empty()) return;
  if (common::FileExists(name) &&
      common::CurrentPrompts().ShowMessage(common::FormatMessage(msg::NewExists, {Variant(name)}), mb::YesNo,
                                           common::GetMessage(msg::EditorTitle)) != answer::Yes) {
    return;
  }
  CreateNewShow(name);
  workingFile_ = name;
  OpenSlideShow();
}

void FormMain::FileOpen() {
  if (!ConfirmLoss()) return;
  common::FileDialogRequest request;
  request.title = common::GetMessage(msg::OpenTitle);
  request.filter = common::GetMessage(msg::ShowFilter);
  request.initialDirectory = slideShowDirectory_;
  auto name = common::CurrentPrompts().OpenFileName(request);
  if (!name || name->empty()) return;
  WaitCursor wait;
  workingFile_ = *name;
  OpenSlideShow();
}

void FormMain::FileClose() {
  if (!ConfirmLoss()) return;
  pictureEditor_->Close();
  PostStatusMessage("");
  slidePanel_->clear();
  QPalette pal = picMain_->palette();
  pal.setColor(QPalette::Window, QColor(240, 240, 240));
  picMain_->setPalette(pal);
  doc_.reset();
  UpdateCaption();
  hsSlide_->setEnabled(false);
  view_->SetSlide(nullptr);
  RefreshSlide();
  saved_ = true;
  // No setClean here, because no document remains to be clean.
  undo_->clear();
  SetDocumentMenus(false);
  if (dcmds_) dcmds_->Clear();
}

bool FormMain::SaveTo(const std::string& path, bool binary) {
  try {
    WaitCursor wait;
    if (binary) {
      doc_->SaveToBinary(path);
    } else {
      doc_->SaveToFile(path);
    }
  } catch (...) {
    // The file on disk is untouched and the document keeps its unsaved mark.
    ReportCurrentException();
    return false;
  }
  // docBinary_ follows only saves that succeed, so FileSave keeps writing the format last used.
  docBinary_ = binary;
  return true;
}

bool FormMain::FileSave() {
  if (!doc_) return false;
  if (IsReadOnlyFile(workingFile_)) {
    common::CurrentPrompts().StandardMessage(common::GetMessage(msg::ReadOnlySave), mb::Information,
                                             common::GetMessage(msg::ReadOnlyTitle));
    return false;
  }
  if (!SaveTo(workingFile_, docBinary_)) return false;
  SetSaved();
  return true;
}

bool FormMain::SaveAsDialog(bool binary) {
  if (!doc_) return false;
  common::FileDialogRequest request;
  request.title = common::GetMessage(msg::SaveAsTitle);
  request.filter = common::GetMessage(binary ? msg::BinaryFilter : msg::TextFilter);
  // The name is suggested without its extension; defaultExtension adds zpx or zep to match the
  // chosen format.
  request.fileName = WithoutExtension(workingFile_);
  request.defaultExtension = binary ? "zpx" : "zep";
  auto name = common::CurrentPrompts().SaveFileName(request);
  if (!name || name->empty()) return false;
  if (!SaveTo(*name, binary)) return false;
  workingFile_ = *name;
  UpdateCaption();
  SetSaved();
  return true;
}

bool FormMain::FileSaveAs() { return SaveAsDialog(false); }
bool FormMain::FileSaveBinary() { return SaveAsDialog(true); }

void FormMain::FileExport() {
  if (!doc_) return;
  FormExport dialog(this);
  if (!dialog.Display(workingFile_)) return;
  WaitCursor wait;
  // The show is saved first, so the archive gets the file as it is on disk. A failed save stops
  // the export.
  if (!FileSave()) return;
  auto* progress = new QProgressBar(statusBar());
  progress->setObjectName("prgExport");
  progress->setMaximumWidth(200);
  statusBar()->addWidget(progress);
  progress->show();
  // The total is the bytes of every picture, the help file and the show. Each piece is added and
  // scaled to 0..1000: 300 of 1200 bytes gives 250.
  int64_t total = 0;
  try {
    for (const auto& slide : doc_->Slides()) {
      if (!slide->PictureFile().empty()) total += QFileInfo(QString::fromStdString(slide->PicturePath())).size();
    }
    if (!doc_->HelpFile().empty()) total += QFileInfo(QString::fromStdString(doc_->HelpFilePath())).size();
    total += QFileInfo(QString::fromStdString(workingFile_)).size();
    progress->setRange(0, 1000);
    int64_t done = 0;
    ExportArchive(*doc_, workingFile_, dialog.FileName(), dialog.Comment(), [&](size_t piece) {
      done += static_cast<int64_t>(piece);
      progress->setValue(total > 0 ? static_cast<int>(std::min<int64_t>(1000, done * 1000 / total)) : 1000);
      // processEvents keeps the bar drawn while leaving out user input during the export.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  } catch (...) {
    ReportCurrentException();
  }
  // The catch does not rethrow, so the bar is removed after success and after failure alike.
  delete progress;
}

void FormMain::FileImport() {
  FormImport dialog(this);
  if (!dialog.Display(slideShowDirectory_)) return;
  WaitCursor wait;
  try {
    // The overwrite question exists only for this import call; it is created on the stack.
    FormOverwrite question(this);
    ImportQuestions questions;
    questions.overwrite = &question;
    // The import dialog has asked about the slide show already.
    questions.replaceShow = [](const std::string&) { return true; };
    ImportArchive(dialog.ExportFileName(), questions);
  } catch (...) {
    ReportCurrentException();
  }
}

void FormMain::FilePrint() {
  if (!doc_) return;
  common::PrinterChoice initial;
  initial.device = defaultPrinter_;
  auto choice = common::CurrentPrompts().ChoosePrinter(initial);
  // Cancelling prints nothing and says nothing.
  if (!choice) return;
  defaultPrinter_ = choice->device;
  WaitCursor wait;
  try {
    // The slide area is redrawn and painted at once so the capture sees its current state.
    RedrawArea();
    picMain_->repaint();
    auto capture = common::CreateObject("VRDGraphics.ScreenCapture");
    const int32_t handle = common::gui::HandleTable::Instance().HandleOf(picMain_);
    // A capture or a save into screen.bmp that fails ends the print without a message.
    if (!capture->CallByName("CaptureWindow", {Variant(handle)}).ToBool()) return;
    const std::string bmp = common::JoinPath(common::DataHome(), "screen.bmp");
    if (!capture->CallByName("SaveToFile", {Variant(bmp)}).ToBool()) return;
    QImage image(QString::fromStdString(bmp));
    if (image.isNull()) return;
    common::gui::PrintTarget target = common::gui::OpenPrintTarget(common::gui::SettingsOf(*choice), "slide");
    if (choice->copies > 0) target.printer->setCopyCount(choice->copies);
    QPainter painter;
    if (!painter.begin(target.printer.get())) {
      throw common::AutomationError(common::err::DeviceIoError, common::GetMessage(msg::AppTitle),
                                    common::PlatformErrorText(common::err::DeviceIoError));
    }
    const QRect page = painter.viewport();
    const int w = page.width();
    // The capture holds the part of the area that lies on the screen; its own proportions are
    // the area's whenever the area is on the screen whole, and never distort a cut capture.
    const int h = static_cast<int>(static_cast<double>(w) * image.height() / std::max(1, image.width()));
    // The image spans the page width and keeps its proportions: a 4800-wide page and a 1000x750
    // image give 4800x3600.
    painter.drawImage(QRect(0, 0, w, h), image);
    painter.end();
    // lastPrintFile_ is empty unless the print target wrote a PDF.
    lastPrintFile_ = target.pdfPath;
    if (!target.pdfPath.empty()) {
      PostStatusMessage(common::FormatMessage(msg::PrintedTo, {Variant(target.pdfPath)}));
    }
  } catch (...) {
    ReportCurrentException();
  }
}

void FormMain::FileProperties() {
  if (!doc_) return;
  FormProperties dialog(this);
  dialog.Invoke(*doc_);
  // saved_ becomes false after the dialog whatever was done there; an undo step is recorded only
  // when the bytes differ.
  MarkChanged();
}

void FormMain::FileExit() {
  if (!saved_) {
    const int a = common::CurrentPrompts().StandardMessage(common::GetMessage(msg::UnsavedQuestion), mb::YesNoCancel,
                                                           common::GetMessage(msg::EditorTitle));
    if (a == answer::Yes) {
      // Yes opens Save As and returns without closing, so the user exits again afterwards. No
      // drops the changes and closes.
      FileSaveAs();
      return;
    }
    if (a == answer::Cancel) return;
    saved_ = true;
  }
  close();
}

void FormMain::closeEvent(QCloseEvent* event) {
  if (!saved_) {
    const int a = common::CurrentPrompts().StandardMessage(common::GetMessage(msg::UnsavedQuestion), mb::YesNoCancel,
                                                           common::GetMessage(msg::EditorTitle));
    if (a == answer::Yes) {
      event->ignore();
      // Yes cancels this close and opens Save As instead; Cancel keeps the window open.
      FileSaveAs();
      return;
    }
    if (a == answer::Cancel) {
      event->ignore();
      return;
    }
    saved_ = true;
  }
  pictureEditor_->Close();
  if (dcmds_) dcmds_->hide();
  event->accept();
}

// ---- slide commands ----------------------------------------------------------------------------

void FormMain::SlideTitle() {
  if (!doc_) return;
  view_->UpdateTitle();
  saved_ = false;
  RecordChange();
}

void FormMain::SlideHelpTopic() {
  if (!doc_ || !view_->CurrentSlide()) return;
  auto& slide = *view_->CurrentSlide();
  auto answerText = common::CurrentPrompts().InputBox(common::GetMessage(msg::HelpTopicPrompt),
                                                      common::GetMessage(msg::HelpTopicTitle),
                                                      std::to_string(slide.HelpTopic()));
  if (!answerText || answerText->empty()) return;
  try {
    // A text that the conversion rejects with an AutomationError leaves the topic as it was.
    slide.SetHelpTopic(Variant(*answerText).ToInt());
  } catch (const common::AutomationError&) {
    return;
  }
  // The saved flag stays as it was; the change can still be undone.
  const bool saved = saved_;
  RecordChange();
  saved_ = saved;
}

void FormMain::SlideAdd() {
  if (!doc_) return;
  doc_->Slides().Add(current_);
  // current_ moves one on, to the slide that Add(current_) created.
  ++current_;
  RefreshSlide();
  MarkChanged();
}

void FormMain::SlideInsert() {
  if (!doc_) return;
  doc_->Slides().Insert(current_);
  // The new slide takes the current index and is shown.
  RefreshSlide();
  MarkChanged();
}

void FormMain::SlideUp() {
  if (!doc_ || current_ <= 1) return;
  const int32_t moved = doc_->Slides().MoveUp(current_);
  // The index returned by MoveUp becomes current; a result of 0 or less leaves current_ where it
  // was.
  if (moved > 0) current_ = moved;
  RefreshSlide();
  MarkChanged();
}

void FormMain::SlideDown() {
  if (!doc_ || current_ >= doc_->Slides().Count()) return;
  const int32_t moved = doc_->Slides().MoveDown(current_);
  if (moved > 0) current_ = moved;
  RefreshSlide();
  MarkChanged();
}

void FormMain::SlideRemove() {
  if (!doc_ || doc_->Slides().Count() < 2) return;
  const std::string name = doc_->Slides().Item(current_)->Name();
  if (common::CurrentPrompts().StandardMessage(common::FormatMessage(msg::RemoveSlide, {Variant(name)}),
                                               mb::YesNo | mb::Question,
                                               common::GetMessage(msg::EditorTitle)) != answer::Yes) {
    return;
  }
  // The view lets go of the slide before the slide is removed.
  view_->SetSlide(nullptr);
  doc_->Slides().Remove(current_);
  // Removing the last slide moves to the new last one: slide 5 of 5 becomes 4.
  if (current_ > doc_->Slides().Count()) current_ = doc_->Slides().Count();
  RefreshSlide();
  MarkChanged();
}

void FormMain::SlideNext() {
  if (doc_ && current_ < doc_->Slides().Count()) SetCurrent(current_ + 1);
}
void FormMain::SlidePrevious() {
  if (doc_ && current_ >= 2) SetCurrent(current_ - 1);
}
void FormMain::SlideFirst() {
  if (doc_) SetCurrent(1);
}
void FormMain::SlideLast() {
  if (doc_) SetCurrent(doc_->Slides().Count());
}

// ---- background commands -----------------------------------------------------------------------

void FormMain::BackSet() {
  if (!doc_ || !view_->CurrentSlide()) return;
  common::FileDialogRequest request;
  request.title = common::GetMessage(msg::PictureTitle);
  request.filter = common::GetMessage(msg::PictureFilter);
  request.initialDirectory = bitmapDirectory_;
  const std::string name = common::CurrentPrompts().OpenFileName(request).value_or("");
  if (name.empty()) return;
  view_->SetBackgroundPicture(name);
  PostStatusMessage(view_->CurrentSlide()->PictureFile());
}

void FormMain::BackUpdate() {
  if (view_->CurrentSlide()) view_->ReloadPicture();
}

void FormMain::BackClear() {
  if (!doc_ || !view_->CurrentSlide()) return;
  view_->SetBackgroundPicture("");
  PostStatusMessage("");
}

void FormMain::BackEdit() {
  if (!view_->CurrentSlide()) return;
  const std::string picture = view_->CurrentSlide()->PicturePath();
  if (picture.empty()) return;
  pictureEditor_->Open(picture);
}

void FormMain::BackPosition() {
  if (!doc_ || !view_->CurrentSlide()) return;
  FormPosition dialog(this);
  // Width over height of the slide area, or 1.0 when the height is 0: 800x500 gives 1.6.
  const double ratio = picMain_->height() > 0 ? static_cast<double>(picMain_->width()) / picMain_->height() : 1.0;
  const bool ok = view_->IsScaleable()
                      ? dialog.PositionScaleable(*view_->CurrentSlide(), ratio)
                      : dialog.PositionFixed(*view_->CurrentSlide(), ratio, view_->CurrentWidthRatio(),
                                             view_->CurrentHeightRatio());
  if (!ok) return;
  int16_t l, t, w, h;
  view_->GetPicturePosition(l, t, w, h);
  view_->SetPicturePosition(l, t, w, h);
  RedrawArea();
  MarkChanged();
}

void FormMain::BackColor() {
  if (!doc_ || !view_->CurrentSlide()) return;
  auto color = common::CurrentPrompts().ChooseColor(static_cast<uint32_t>(view_->CurrentSlide()->BackColor()));
  if (!color) return;
  view_->SetBackColor(static_cast<int32_t>(*color));
}

// ---- icon commands -----------------------------------------------------------------------------

void FormMain::IconDelete() {
  document::IconView* v = contextView_;
  if (!v || !view_->CurrentSlide()) return;
  // contextView_ is cleared first. The dimension command is marked unused in dcmds_ only when no
  // remaining view has the same name.
  contextView_ = nullptr;
  std::shared_ptr<document::Icon> icon = v->GetIcon();
  const bool leader = icon->DrawLeader();
  const std::string name = v->Name();
  view_->Views().Remove(*v);
  if (!view_->Views().IsUsed(name) && dcmds_) dcmds_->UnuseDCmd(name);
  view_->CurrentSlide()->Icons().Remove(*icon);
  // When the icon draws a leader, the whole area is redrawn.
  if (leader) RedrawArea();
  MarkChanged();
}

void FormMain::IconFmtSet() {
  if (!contextView_) return;
  // Copies this icon's format into the shared default format that IconFormat() returns.
  IconFormat()->Copy(*contextView_->GetIcon()->IconFormat(), false);
}

void FormMain::IconFmtCopy() {
  if (!contextView_) return;
  // A new object holds the copy, so later edits to the icon leave the copied format as it was.
  copiedFormat_ = std::make_shared<document::CIconFormat>();
  copiedFormat_->Copy(*contextView_->GetIcon()->IconFormat(), false);
}

void FormMain::IconFmtPaste() {
  if (!contextView_ || !copiedFormat_) return;
  contextView_->GetIcon()->IconFormat()->Copy(*copiedFormat_, false);
  contextView_->UpdateProperties();
  RedrawArea();
  MarkChanged();
}

void FormMain::IconFmtReset() {
  if (!contextView_) return;
  document::IconView* v = contextView_;
  // The reset runs only when the answer is OK.
  if (common::CurrentPrompts().StandardMessage(common::GetMessage(msg::ResetFormat), mb::OKCancel | mb::Question,
                                               common::GetMessage(msg::EditorTitle)) != answer::OK) {
    return;
  }
  v->GetIcon()->IconFormat()->Reset(false);
  v->UpdateProperties();
  RedrawArea();
  MarkChanged();
}

void FormMain::IconProp() {
  if (!contextView_) return;
  document::IconView* v = contextView_;
  FormIconProperties dialog(this);
  if (dialog.Invoke(*v->GetIcon()) != kResultOK) return;
  v->UpdateProperties();
  RedrawArea();
  MarkChanged();
}

// ---- screen presets, resizing, help ------------------------------------------------------------

void FormMain::ScreenPreset(int index) {
  if (index < 0 || index >= 6) return;
  presetFlag_ = true;
  if (isMaximized()) showNormal();
  const QSize area(kPresets[index].width, kPresets[index].height);
  // extra is the space taken by the menu bar and status bar, so the central area ends up with the
  // preset size.
  const QSize extra = size() - centralWidget()->size();
  resize(area + extra);
  // Used only when no primary screen is known.
  QRect screen(0, 0, 1920, 1200);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
  const QSize outer = frameGeometry().size();
  // The window is centred on the screen, with each coordinate clamped at 0 when the window is
  // larger.
  move(std::max(0, (screen.width() - outer.width()) / 2), std::max(0, (screen.height() - outer.height()) / 2));
  // The resize above unchecked the presets; this one is checked last.
  for (int i = 0; i < 6; ++i) screenItems_[static_cast<size_t>(i)]->setChecked(i == index);
  presetFlag_ = true;
}

void FormMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A minimized window clears presetFlag_, so the resize on restoring it keeps the checked preset.
  // Any other resize unchecks every preset, and ScreenPreset checks its own afterwards.
  if (isMinimized()) {
    presetFlag_ = false;
    return;
  }
  QWidget* area = centralWidget();
  const int minW = common::gui::TwipsToPixels(2000), minH = common::gui::TwipsToPixels(1000);
  // The slide area is never smaller than 2000x1000 twips. When it is larger than the central
  // widget, the parent clips it.
  picMain_->setGeometry(0, 0, std::max(area->width(), minW), std::max(area->height(), minH));
  if (presetFlag_) {
    for (QAction* a : screenItems_) a->setChecked(false);
  }
  presetFlag_ = true;
  // Queued, so the scroll bar is placed after the status bar's new layout.
  QMetaObject::invokeMethod(cmdDelayedResize_, "click", Qt::QueuedConnection);
}

void FormMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && isMinimized()) presetFlag_ = false;
  QMainWindow::changeEvent(event);
}

void FormMain::PlaceScrollBar() {
  // The bar is inset 2 pixels on each side: a 220-wide panel gives a 216-wide bar at x=2.
  hsSlide_->setGeometry(2, 0, scrollPanel_->width() - 4, scrollPanel_->height());
}

void FormMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    common::gui::ShowHelpTopic(this, topic::Main);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void FormMain::ViewDimBox() {
  // Shows the dimension-command window again only when it is hidden and BuildList succeeds.
  if (!dcmds_ || dcmds_->isVisible()) return;
  if (dcmds_->BuildList(ppName_)) dcmds_->show();
}

void FormMain::HelpContents() {
  common::gui::ShowHelpContents(this);
  common::gui::ShowHelpTopic(this, topic::Main);
}

}  // namespace zephra::editor
