#pragma once
// The dimension window: the part program's dimension commands as a tree, read through the
// host, with marks for those that have an icon in the slide show; it turns a chosen dimension
// into an icon on the current slide.

#include <QAbstractItemModel>
#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/dispatch.h"
#include "document/icon.h"

class QMenu;
class QAction;
class QTreeView;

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

// The tree's nodes: top-level dimensions and the axes of the groups, built in one go and shown
// through a view, so tens of thousands of commands cost no widget item each.
class DCmdModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  struct Node {
    CDCmd cmd;
    int32_t image = 0;
    std::vector<Node> children;
  };
  explicit DCmdModel(QObject* parent = nullptr);
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The node behind an index, or none.
  Node* NodeAt(const QModelIndex& index);
  void Replace(std::vector<Node> nodes);
  std::vector<Node>& Nodes() { return nodes_; }
  void NodeChanged(const QModelIndex& index) { emit dataChanged(index, index); }
  void AllTopChanged();

 private:
  std::vector<Node> nodes_;
  std::vector<QIcon> icons_;
};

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

  QTreeView* Tree() const { return tree_; }
  DCmdModel* Model() const { return model_; }
  CDCmd* NodeData(const QModelIndex& index) const;
  // The first top-level node of that text, or an invalid index.
  QModelIndex FindTop(const std::string& name) const;
  // Inserts an icon for a top-level node; toggles a child node's axis.
  void InsertIcon(const QModelIndex& index);
  void ToggleAxis(const QModelIndex& index);
  // The context menus (tests trigger their actions).
  QMenu* EditMenu() const { return mnuEdit_; }
  QMenu* InsertMenu() const { return mnuInsert_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DCmdModel::Node MakeNode(const std::shared_ptr<common::Dispatch>& dcmd, int32_t type, int32_t image,
                           std::string text);
  void ShowNodeMenu(const QPoint& pos);

  DCmdsOwner* owner_ = nullptr;
  document::SlideView* view_ = nullptr;
  QTreeView* tree_ = nullptr;
  DCmdModel* model_ = nullptr;
  QMenu* mnuEdit_ = nullptr;
  QMenu* mnuInsert_ = nullptr;
  QAction* mnuEditEnabled_ = nullptr;
  QAction* mnuInsertDCmd_ = nullptr;
};

}  // namespace zephra::editor
