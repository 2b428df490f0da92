/*
 * Builds the editor's three archive dialogs in code. FormExport collects an archive path and a
 * comment. FormImport shows an archive's recorded show name, date and comment before it is chosen.
 * FormOverwrite asks whether one existing file may be replaced. Each Display or Ask resets its
 * controls, centres the window and runs it modally. Each accept stores the chosen values in
 * members only when they pass its checks, so callers read those values after Display returns true.
 */
#include "editor/archive_windows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "editor/archive/archive_commands.h"
#include "editor/archive/export_file.h"
#include "editor/editor_messages.h"
#include "editor/editor_support.h"

namespace zephra::editor {

using common::Variant;

namespace {

// Creates a button owned by parent and carrying the given object name.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// The caption is a message number, turned into text through Text.
QLabel* Label(QWidget* parent, const char* name, int32_t caption) {
  auto* l = new QLabel(Text(caption), parent);
  l->setObjectName(name);
  return l;
}

// adjustSize runs first so the width and height used for centring are the laid-out size. When
// there is no primary screen, the window keeps its position.
void Centre(QWidget* w) {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    w->adjustSize();
    w->move(s->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

// Fills ok for the caller so it can enable or disable the button. OK is the default button and
// accepts, Cancel rejects, and Help opens the topic with d as parent.
QHBoxLayout* OkCancelHelp(QDialog* d, QPushButton*& ok, int32_t topic) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok = Button(d, "cmdOK", Text(msg::OK));
  ok->setDefault(true);
  auto* cancel = Button(d, "cmdCancel", Text(msg::Cancel));
  auto* help = Button(d, "cmdHelp", Text(msg::Help));
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(help, &QPushButton::clicked, d, [d, topic] { common::gui::ShowHelpTopic(d, topic); });
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}

}  // namespace

// ---- FormExport --------------------------------------------------------------------------------

FormExport::FormExport(QWidget* parent) : QDialog(parent) {
  setObjectName("FormExport");
  setWindowTitle(Text(msg::ExportCaption));
  setProperty("helpContext", topic::Export);
  txtFileName_ = new QLineEdit(this);
  txtFileName_->setObjectName("txtFileName");
  txtFileName_->setMinimumWidth(360);
  auto* browse = Button(this, "cmdBrowse", "...");
  txtComment_ = new QPlainTextEdit(this);
  txtComment_->setObjectName("txtComment");
  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, "lblFileName", msg::ExportFileLabel), 0, 0, 1, 2);
  grid->addWidget(txtFileName_, 1, 0);
  grid->addWidget(browse, 1, 1);
  grid->addWidget(Label(this, "lblComment", msg::CommentsLabel), 2, 0, 1, 2);
  grid->addWidget(txtComment_, 3, 0, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancelHelp(this, cmdOK_, topic::Export));
  // OK is enabled only while the archive name is not empty.
  connect(txtFileName_, &QLineEdit::textChanged, this, [this] { cmdOK_->setEnabled(!txtFileName_->text().isEmpty()); });
  connect(browse, &QPushButton::clicked, this, [this] {
    common::FileDialogRequest request;
    request.title = common::GetMessage(msg::ExportBrowseTitle);
    request.filter = common::GetMessage(msg::ArchiveFilter);
    request.fileName = txtFileName_->text().toStdString();
    // A cancelled or empty save dialog leaves the name as it was. Setting the text fires
    // textChanged, which updates OK.
    if (auto name = common::CurrentPrompts().SaveFileName(request); name && !name->empty()) {
      txtFileName_->setText(QString::fromStdString(*name));
    }
  });
  common::gui::ApplyGuiFont(this);
}

bool FormExport::Display(const std::string& workingFile) {
  // The proposal comes from the working file; for example, "show.ZEP" becomes "show.exp".
  txtFileName_->setText(QString::fromStdString(ProposedArchiveName(workingFile)));
  txtComment_->clear();
  cmdOK_->setEnabled(!txtFileName_->text().isEmpty());
  Centre(this);
  return exec() == QDialog::Accepted;
}

void FormExport::accept() {
  // An empty name keeps the dialog open. Otherwise, the name and comment are kept for the caller
  // before the dialog closes.
  if (txtFileName_->text().isEmpty()) return;
  fileName_ = txtFileName_->text().toStdString();
  comment_ = txtComment_->toPlainText().toStdString();
  QDialog::accept();
}

// ---- FormImport --------------------------------------------------------------------------------

FormImport::FormImport(QWidget* parent) : QDialog(parent) {
  setObjectName("FormImport");
  setWindowTitle(Text(msg::ImportCaption));
  setProperty("helpContext", topic::Import);
  auto* frame = new QGroupBox(Text(msg::ImportFrame), this);
  frame->setObjectName("fraBackup");
  txtArchive_ = new QLineEdit(frame);
  txtArchive_->setObjectName("txtArchive");
  txtArchive_->setMinimumWidth(360);
  auto* browse = Button(frame, "cmdBrowse", "...");
  txtShowFile_ = new QLineEdit(frame);
  txtShowFile_->setObjectName("txtShowFile");
  // The three read-only fields show only what the archive's header records.
  txtShowFile_->setReadOnly(true);
  txtDate_ = new QLineEdit(frame);
  txtDate_->setObjectName("txtDate");
  txtDate_->setReadOnly(true);
  txtComment_ = new QPlainTextEdit(frame);
  txtComment_->setObjectName("txtComment");
  txtComment_->setReadOnly(true);
  auto* grid = new QGridLayout(frame);
  grid->addWidget(Label(frame, "lblArchive", msg::ArchiveLabel), 0, 0, 1, 2);
  grid->addWidget(txtArchive_, 1, 0);
  grid->addWidget(browse, 1, 1);
  grid->addWidget(Label(frame, "lblShowFile", msg::ShowFileLabel), 2, 0, 1, 2);
  grid->addWidget(txtShowFile_, 3, 0, 1, 2);
  grid->addWidget(Label(frame, "lblDate", msg::DateLabel), 4, 0, 1, 2);
  grid->addWidget(txtDate_, 5, 0, 1, 2);
  grid->addWidget(Label(frame, "lblComment", msg::CommentLabel), 6, 0, 1, 2);
  grid->addWidget(txtComment_, 7, 0, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(OkCancelHelp(this, cmdOK_, topic::Import));
  // Every edit of the path reads the archive header again.
  connect(txtArchive_, &QLineEdit::textChanged, this, &FormImport::ArchiveChanged);
  connect(browse, &QPushButton::clicked, this, [this] {
    common::FileDialogRequest request;
    request.title = common::GetMessage(msg::ImportBrowseTitle);
    request.filter = common::GetMessage(msg::ArchiveFilter);
    request.filterIndex = 1;
    // directory_ is set by Display, so browsing starts in the slide-show folder passed to it.
    request.initialDirectory = directory_;
    if (auto name = common::CurrentPrompts().OpenFileName(request); name && !name->empty()) {
      txtArchive_->setText(QString::fromStdString(*name));
    }
  });
  common::gui::ApplyGuiFont(this);
}

void FormImport::ArchiveChanged() {
  // The fields are cleared and OK is disabled first. A path that is empty, missing, a folder or
  // unreadable therefore leaves OK off and the fields empty. Only the header (name, timestamp and
  // comment) is read here, not the entry listing.
  txtShowFile_->clear();
  txtDate_->clear();
  txtComment_->clear();
  cmdOK_->setEnabled(false);
  const std::string path = txtArchive_->text().toStdString();
  if (path.empty() || !common::FileExists(path) || common::DirectoryExists(path)) return;
  try {
    ExportFile archive;
    archive.OpenForRead(path);
    txtShowFile_->setText(QString::fromStdString(archive.Name()));
    txtDate_->setText(QString::fromStdString(archive.Timestamp()));
    txtComment_->setPlainText(QString::fromStdString(archive.Comment()));
    archive.FileClose();
    cmdOK_->setEnabled(true);
  } catch (...) {
    txtShowFile_->clear();
    txtDate_->clear();
    txtComment_->clear();
    // The error is reported, and OK stays disabled because it was turned off above.
    ReportCurrentException();
  }
}

bool FormImport::Display(const std::string& slideShowDirectory) {
  directory_ = slideShowDirectory;
  txtArchive_->clear();
  // ArchiveChanged is called directly, so the fields and OK are reset even when the path field was
  // already empty.
  ArchiveChanged();
  Centre(this);
  return exec() == QDialog::Accepted;
}

void FormImport::accept() {
  // Calls are ignored while OK is disabled. The show field holds the path recorded in the archive,
  // so an existing file there must be confirmed with Yes; No keeps the dialog open and stores
  // nothing.
  if (!cmdOK_->isEnabled()) return;
  const std::string show = txtShowFile_->text().toStdString();
  if (common::FileExists(show) &&
      common::CurrentPrompts().StandardMessage(common::FormatMessage(msg::ReplaceShow, {Variant(show)}),
                                               common::mb::YesNo | common::mb::Question,
                                               common::GetMessage(msg::EditorTitle)) != common::answer::Yes) {
    return;
  }
  archive_ = txtArchive_->text().toStdString();
  showFile_ = show;
  QDialog::accept();
}

// ---- FormOverwrite -----------------------------------------------------------------------------

FormOverwrite::FormOverwrite(QWidget* parent) : QDialog(parent) {
  setObjectName("FormOverwrite");
  setWindowTitle(Text(msg::OverwriteCaption));
  setProperty("helpContext", topic::Overwrite);
  lblMessage_ = new QLabel(this);
  lblMessage_->setObjectName("lblMessage");
  lblMessage_->setWordWrap(true);
  lblMessage_->setMinimumWidth(420);
  auto* row = new QHBoxLayout;
  struct B {
    const char* name;
    int32_t caption;
    OverwriteAnswer answer;
  };
  // Each of the four answer buttons stores its answer and closes the dialog. No is the default
  // button, so Enter keeps the existing file.
  for (const B& b : {B{"cmdYes", msg::Yes, OverwriteAnswer::Yes}, B{"cmdYesAll", msg::YesToAll, OverwriteAnswer::YesToAll},
                     B{"cmdNo", msg::No, OverwriteAnswer::No}, B{"cmdNoAll", msg::NoToAll, OverwriteAnswer::NoToAll}}) {
    auto* button = Button(this, b.name, Text(b.caption));
    const OverwriteAnswer answer = b.answer;
    connect(button, &QPushButton::clicked, this, [this, answer] {
      answer_ = answer;
      QDialog::accept();
    });
    if (answer == OverwriteAnswer::No) button->setDefault(true);
    row->addWidget(button);
  }
  auto* help = Button(this, "cmdHelp", Text(msg::Help));
  connect(help, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, topic::Overwrite); });
  row->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblMessage_);
  layout->addLayout(row);
  common::gui::ApplyGuiFont(this);
}

OverwriteAnswer FormOverwrite::Ask(const std::string& path) {
  // The message names the path. The answer set by the clicked button is returned once the modal
  // loop ends.
  lblMessage_->setText(QString::fromStdString(common::FormatMessage(msg::OverwriteText, {Variant(path)})));
  // The window's close box answers as No to All.
  answer_ = OverwriteAnswer::Cancel;
  Centre(this);
  exec();
  return answer_;
}

void FormOverwrite::PromptUser(const std::string& path, bool& overwrite, bool& askAgain) {
  // Turns the answer into the overwrite and askAgain flags that an import carries between entries.
  ApplyOverwriteAnswer(Ask(path), overwrite, askAgain);
}

}  // namespace zephra::editor
