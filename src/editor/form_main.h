#pragma once
// The editor's main window: one slide show at a time, one of its slides in the slide area, the
// document, slide, background, icon and print commands, and undo and redo of every change.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/slide_show.h"
#include "document/view/slide_view.h"
#include "editor/frm_dcmds.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;
class QUndoStack;

namespace zephra::editor {

class ExternalPictureEditor;

// An icon window of the editor: every mouse-up on it marks the document changed.
class EditorIconWindow : public document::IconWindow {
  Q_OBJECT
 public:
  EditorIconWindow(int index, QWidget* host);
 signals:
  void MouseReleased();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class FormMain : public QMainWindow, public document::SlideViewOwner, public DCmdsOwner {
  Q_OBJECT
 public:
  // The most icon windows (indices 0 to 1000).
  static constexpr int kMaxIconIndex = 1000;

  explicit FormMain(QWidget* parent = nullptr);
  ~FormMain() override;

  const std::string& PPName() const { return ppName_; }
  void SetPPName(std::string name) { ppName_ = std::move(name); }
  const std::string& WorkingFile() const { return workingFile_; }
  // A non-empty path of a missing file is created as a text slide show with one slide first.
  void SetWorkingFile(const std::string& path);
  void Invoke();
  void OpenSlideShow();

  // The slide view's owner.
  QWidget* CreateIcon() override;
  void SignalIcon(document::IconView& view) override;
  void SignalFileChanged() override;
  // The dimension window's owner.
  bool IsDCmdUsed(const std::string& name) const override;
  std::string GetStatusMessage() const override;
  void PostStatusMessage(const std::string& text) override;
  std::shared_ptr<document::CIconFormat> IconFormat() override;

  const std::string& BitmapDirectory() const { return bitmapDirectory_; }
  const std::string& SlideShowDirectory() const { return slideShowDirectory_; }
  const std::string& DefaultPrinter() const { return defaultPrinter_; }
  void SetDefaultPrinter(std::string device) { defaultPrinter_ = std::move(device); }

  // State the tests look at.
  document::SlideShow* Document() const { return doc_.get(); }
  bool Saved() const { return saved_; }
  int32_t CurrentSlideIndex() const { return current_; }
  const std::shared_ptr<document::Slide>& CurrentSlide() const { return view_->CurrentSlide(); }
  document::SlideView& View() { return *view_; }
  frmDCmds* DimensionWindow() const { return dcmds_; }
  QUndoStack* UndoStack() const { return undo_; }
  bool HasCopiedFormat() const { return copiedFormat_ != nullptr; }
  document::IconView* ContextIconView() const { return contextView_; }
  // The picture open for external editing, and the editor watching it.
  const std::string& LinkedPictureFile() const;
  ExternalPictureEditor& PictureEditor() const { return *pictureEditor_; }
  // The file the last print went to when no printer is installed.
  const std::string& LastPrintFile() const { return lastPrintFile_; }
  QMenu* IconMenu() const { return mnuIcon_; }

  // Commands (the menu items call these).
  void FileNew();
  void FileOpen();
  void FileClose();
  // Returns whether the document was written.
  bool FileSave();
  bool FileSaveAs();
  bool FileSaveBinary();
  void FileExport();
  void FileImport();
  void FilePrint();
  void FileProperties();
  void FileExit();
  void SlideTitle();
  void SlideHelpTopic();
  void SlideAdd();
  void SlideInsert();
  void SlideUp();
  void SlideDown();
  void SlideRemove();
  void SlideNext();
  void SlidePrevious();
  void SlideFirst();
  void SlideLast();
  void BackSet();
  void BackUpdate();
  void BackClear();
  void BackEdit();
  void BackPosition();
  void BackColor();
  void IconDelete();
  void IconFmtSet();
  void IconFmtCopy();
  void IconFmtPaste();
  void IconFmtReset();
  void IconProp();
  // Index 0..5: 1920x1200, 1680x1050, 1600x1200, 1280x1024, 1024x768, 800x600.
  void ScreenPreset(int index);
  void ViewDimBox();
  void HelpContents();
  // The icon context menu's commands act on this view (SignalIcon sets it while its menu is open).
  void SetContextIconView(document::IconView* view) { contextView_ = view; }
  // Records the document's state as one undoable step when it differs from the last one.
  void RecordChange();
  // The slide area (picMain).
  document::SlideHost* SlideArea() const { return picMain_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class DocumentChange;
  struct Snapshot {
    std::string bytes;
    int32_t slide = 1;
  };
  void BuildMenus();
  QAction* AddItem(QMenu* menu, const char* name, int32_t caption, std::function<void()> command);
  void UpdateCaption();
  void SetDocumentMenus(bool open);
  void RefreshSlide();
  // Yes saves, No discards, Cancel stops; false when the operation is to stop.
  bool ConfirmLoss();
  void MarkChanged();
  void SetSaved();
  Snapshot TakeSnapshot();
  void RestoreSnapshot(const Snapshot& s);
  void ResetUndo();
  void CreateNewShow(const std::string& path);
  bool SaveTo(const std::string& path, bool binary);
  bool SaveAsDialog(bool binary);
  void PlaceScrollBar();
  void SetCurrent(int32_t index);
  void RedrawArea();

  std::unique_ptr<document::SlideView> view_;
  std::shared_ptr<document::SlideShow> doc_;
  bool docBinary_ = false;
  std::string workingFile_;
  std::string ppName_;
  bool saved_ = true;
  int32_t current_ = 1;
  std::shared_ptr<document::CIconFormat> defaultFormat_;
  std::shared_ptr<document::CIconFormat> copiedFormat_;
  document::IconView* contextView_ = nullptr;
  std::string slideShowDirectory_;
  std::string bitmapDirectory_;
  std::string defaultPrinter_;
  std::string lastPrintFile_;
  int borderWidth_ = 0;
  int borderHeight_ = 0;
  bool presetFlag_ = true;
  bool restoring_ = false;
  bool pushing_ = false;

  document::SlideHost* picMain_ = nullptr;
  QScrollBar* hsSlide_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  std::string statusText_;
  QTimer* statusTimer_ = nullptr;
  QLabel* slidePanel_ = nullptr;
  QWidget* scrollPanel_ = nullptr;
  QPushButton* cmdDelayedResize_ = nullptr;
  std::vector<QPointer<EditorIconWindow>> picIcon_;
  QPointer<frmDCmds> dcmds_;
  std::unique_ptr<ExternalPictureEditor> pictureEditor_;
  QUndoStack* undo_ = nullptr;
  Snapshot last_;

  QMenu* mnuSlide_ = nullptr;
  QMenu* mnuBack_ = nullptr;
  QMenu* mnuIcon_ = nullptr;
  std::vector<QAction*> docItems_;
  QAction* mnuSlideNext_ = nullptr;
  QAction* mnuSlidePrevious_ = nullptr;
  QAction* mnuSlideUp_ = nullptr;
  QAction* mnuSlideDown_ = nullptr;
  QAction* mnuSlideRemove_ = nullptr;
  QAction* mnuIconFmtPaste_ = nullptr;
  std::vector<QAction*> screenItems_;
};

}  // namespace zephra::editor
