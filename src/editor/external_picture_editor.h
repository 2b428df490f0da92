#pragma once
// Editing a background picture in another program: the program named by USER_ZEP\PictureEditor,
// else the desktop's default application for the file (xdg-open). The file is watched while it
// is linked, and every change on disk is reported so the slide view reloads the picture.

#include <QFileSystemWatcher>
#include <QObject>
#include <functional>
#include <string>

namespace zephra::editor {

class ExternalPictureEditor : public QObject {
  Q_OBJECT
 public:
  explicit ExternalPictureEditor(QObject* parent = nullptr);
  // Opens the file in the editing program and links it; opening the linked file again shows it
  // again. A program that cannot be started raises error 1008.
  void Open(const std::string& path);
  // Stops watching; nothing when no file is linked.
  void Close();
  const std::string& LinkedFile() const { return linked_; }
  // Called whenever the linked file changed on disk.
  std::function<void()> onChanged;
  // The program and arguments used (tests look at them).
  const QString& LastProgram() const { return lastProgram_; }

 private:
  void Start(const std::string& path);
  void FileChanged();
  QFileSystemWatcher watcher_;
  std::string linked_;
  QString lastProgram_;
};

}  // namespace zephra::editor
