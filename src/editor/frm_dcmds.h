#pragma once
// The dimension window: the part program's dimension commands as a tree, read through the
// host, with marks for those that have an icon in the slide show; it turns a chosen dimension
// into an icon on the current slide.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/dispatch.h"
#include "document/icon.h"

class QMenu;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace zephra::document {
class SlideView;
class CIconFormat;
}

namespace zephra::editor {

// What the dimension window asks of its owner (the main window).
class DCmdsOwner {
 public:
  virtual ~DCmdsOwner() = default;
  virtual bool IsDCmdUsed(const std::string& name) const = 0;
  virtual std::string GetStatusMessage() const = 0;
  virtual void PostStatusMessage(const std::string& text) = 0;
  virtual std::shared_ptr<document::CIconFormat> IconFormat() = 0;
};

// One tree node's dimension command.
class CDCmd {
 public:
  void Initialize(std::shared_ptr<common::Dispatch> dcmd);
  const std::shared_ptr<common::Dispatch>& DCmd() const { return dcmd_; }
  bool IsEnabled() const { return initialized_ && enabled_; }
  void SetIsEnabled(bool v) { enabled_ = v; }
  bool IsUsed() const { return initialized_ && used_; }
  void SetIsUsed(bool v) { used_ = v; }
  // Kept from the build: the host type code and the node's plain text.
  int32_t typeCode = 0;
  std::string text;

 private:
  std::shared_ptr<common::Dispatch> dcmd_;
  bool initialized_ = false;
  bool enabled_ = false;
  bool used_ = false;
};

// The kind tables: what the editor makes of a host type code.
struct SingleKind {
  int32_t hostType;
  int32_t dimensionType;
  int32_t symbol;
};
// The single-value kind of a type code, or none.
const SingleKind* FindSingleKind(int32_t hostType);
// The symbol of a location axis (1002-1020) or true-position axis (1202-1219); 0 otherwise.
int32_t LocationAxisSymbol(int32_t hostType);
int32_t TruePositionAxisSymbol(int32_t hostType);

// Fills a value from a host dimension-command object (identity, axis, numbers).
void FillValue(document::Value& value, common::Dispatch& dcmd);

class frmDCmds : public QWidget {
  Q_OBJECT
 public:
  explicit frmDCmds(QWidget* ownerWindow = nullptr);
  ~frmDCmds() override;

  void Invoke(DCmdsOwner* owner, document::SlideView* view);
  // Opens the part program through the host and rebuilds the tree; false when it could not be
  // opened (the window is then hidden and keeps its nodes).
  bool BuildList(const std::string& partProgram);
  void Clear();
  void UnuseDCmd(const std::string& name);
  void Terminate();
  // Recolours the top-level nodes from the owner's answers (after undo and redo).
  void RefreshUsed();

  QTreeWidget* Tree() const { return tree_; }
  CDCmd* NodeData(QTreeWidgetItem* item) const;
  // Inserts an icon for a top-level node; toggles a child node's axis.
  void InsertIcon(QTreeWidgetItem* item);
  void ToggleAxis(QTreeWidgetItem* item);
  // The context menus (tests trigger their actions).
  QMenu* EditMenu() const { return mnuEdit_; }
  QMenu* InsertMenu() const { return mnuInsert_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* AddTopNode(common::Dispatch& command, int32_t type, int32_t image);
  void AddChildNode(common::Dispatch& command, int32_t type, int32_t image, QTreeWidgetItem* parent);
  void ShowNodeMenu(const QPoint& pos);
  void ClearNodes();
  void FlushPending();

  DCmdsOwner* owner_ = nullptr;
  document::SlideView* view_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QMenu* mnuEdit_ = nullptr;
  QMenu* mnuInsert_ = nullptr;
  QAction* mnuEditEnabled_ = nullptr;
  QAction* mnuInsertDCmd_ = nullptr;
  std::vector<QPixmap> symbols_;
  std::vector<std::unique_ptr<CDCmd>> data_;
  std::vector<QTreeWidgetItem*> pending_;
  QTreeWidgetItem* lastNode_ = nullptr;
};

}  // namespace zephra::editor
