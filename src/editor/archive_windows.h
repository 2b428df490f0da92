#pragma once
// The windows of the editor's archive commands: the export dialog (archive name and comment),
// the import dialog (archive, with the slide show, date and comment it holds) and the question
// about a restored file that exists already.

#include <QDialog>
#include <string>

#include "editor/archive/overwrite_question.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace zephra::editor {

class FormExport : public QDialog {
  Q_OBJECT
 public:
  explicit FormExport(QWidget* parent = nullptr);
  // True when OK was pressed.
  bool Display(const std::string& workingFile);
  std::string FileName() const { return fileName_; }
  std::string Comment() const { return comment_; }
  QLineEdit* FileBox() const { return txtFileName_; }
  QPlainTextEdit* CommentBox() const { return txtComment_; }

 protected:
  void accept() override;

 private:
  QLineEdit* txtFileName_ = nullptr;
  QPlainTextEdit* txtComment_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  std::string fileName_;
  std::string comment_;
};

class FormImport : public QDialog {
  Q_OBJECT
 public:
  explicit FormImport(QWidget* parent = nullptr);
  bool Display(const std::string& slideShowDirectory);
  std::string ExportFileName() const { return archive_; }
  std::string VRDFileName() const { return showFile_; }
  QLineEdit* ArchiveBox() const { return txtArchive_; }
  QPushButton* OkButton() const { return cmdOK_; }

 protected:
  void accept() override;

 private:
  void ArchiveChanged();
  QLineEdit* txtArchive_ = nullptr;
  QLineEdit* txtShowFile_ = nullptr;
  QLineEdit* txtDate_ = nullptr;
  QPlainTextEdit* txtComment_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  std::string directory_;
  std::string archive_;
  std::string showFile_;
};

// The five-answer question about a restored file that exists already.
class FormOverwrite : public QDialog, public OverwriteQuestion {
  Q_OBJECT
 public:
  explicit FormOverwrite(QWidget* parent = nullptr);
  OverwriteAnswer Ask(const std::string& path) override;
  // The two flags as the import keeps them.
  void PromptUser(const std::string& path, bool& overwrite, bool& askAgain);
  QLabel* Message() const { return lblMessage_; }

 private:
  QLabel* lblMessage_ = nullptr;
  OverwriteAnswer answer_ = OverwriteAnswer::Cancel;
};

}  // namespace zephra::editor
