/*
 * Builds and drives the dimension window: BuildList asks the host for a part program, walks its
 * commands once, and turns them into a two-level tree of nodes held by DCmdModel, which a
 * QTreeView shows without one widget item per command. Top-level nodes are single dimensions or
 * the openers of location and true-position groups, and group axes become their children. The
 * window keeps raw owner and slide-view pointers from Invoke, which Terminate clears. It asks the
 * owner which dimensions already have icons and posts status text through it. InsertIcon turns a
 * chosen top-level node and its enabled axes into an icon on the view's current slide. Context
 * menus, Space and F1 act on the tree's current index.
 */
#include "editor/frm_dcmds.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/gui/color.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/screen_res.h"
#include "common/host_interface.h"
#include "common/host_startup.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "document/icon_format.h"
#include "document/view/slide_view.h"
#include "editor/editor_messages.h"
#include "editor/editor_support.h"

namespace zephra::editor {

namespace host = common::host;
using common::Variant;

namespace {

// Each row is {host type, dimension type, symbol} in SingleKind's field order. FindSingleKind
// scans the rows in order and returns the first match. Codes 1113 and 1116 have no row, so
// FindSingleKind returns nullptr for them.
constexpr SingleKind kSingleKinds[] = {
    {1100, 16, 29}, {1101, 14, 27}, {1102, 8, 7},   {1103, 11, 26}, {1104, 10, 25}, {1105, 13, 30},
    {1106, 4, 5},   {1107, 3, 5},   {1108, 2, 1},   {1109, 1, 1},   {1110, 15, 28}, {1111, 7, 4},
    {1112, 5, 2},   {1114, 6, 3},   {1115, 17, 31}, {1117, 19, 48}, {1118, 12, 8},
};
// Symbols of the location axes 1002..1020 and the true-position axes 1202..1219.
constexpr int32_t kLocationAxes[] = {22, 23, 24, 10, 16, 9, 20, 15, 13, 21, 12, 14, 18, 19, 17, 11, 7, 27, 29};
// Entry k belongs to type code 1202 + k; for example, 1205 maps to kTruePositionAxes[3], which is
// 36. kLocationAxes works the same way from 1002, so 1005 maps to 10.
constexpr int32_t kTruePositionAxes[] = {45, 46, 47, 36, 37, 42, 41, 38, 39, 43, 40, 44, 33, 34, 35, 7, 27, 29};

// The symbol images of the two group-opening nodes, used both as tree images and, through
// node.image, to pick icons_ entries.
constexpr int32_t kLocationImage = 6;
constexpr int32_t kTruePositionImage = 32;
// The dimension types written into an icon built from a whole location or true-position group.
constexpr int32_t kLocationDimensionType = 9;
constexpr int32_t kTruePositionDimensionType = 18;
// Top-level text colours: kUsedColor when the owner reports an icon for that dimension, otherwise
// kUnusedColor.
const QColor kUsedColor(0, 0, 255);
const QColor kUnusedColor(0, 0, 0);

QColor SystemColor(uint32_t index) { return common::gui::ToQColor(0x80000000u | index); }

// A message with the placeholders %0% (a number that changes) and %1% (fixed), split once.
class StatusPieces {
 public:
  // Substitutes %1% everywhere first, then splits at the first %0% only. For example, "Reading %0%
  // of %1%" with second "5000" gives before_ "Reading " and after_ " of 5000". Without %0%, the
  // whole text stays in before_ and hasNumber_ is false.
  StatusPieces(const std::string& text, const std::string& second) {
    std::string rest = common::ReplaceAll(text, "%1%", second);
    const size_t at = rest.find("%0%");
    if (at == std::string::npos) {
      before_ = rest;
      hasNumber_ = false;
    } else {
      before_ = rest.substr(0, at);
      after_ = rest.substr(at + 3);
    }
  }
  // Writes into the caller's buffer and returns it, so one string is reused across calls.
  // Format(3000, s) on the example above yields "Reading 3000 of 5000"; without a %0% the number
  // is ignored.
  const std::string& Format(int32_t number, std::string& out) const {
    out = before_;
    if (hasNumber_) {
      out += std::to_string(number);
      out += after_;
    }
    return out;
  }

 private:
  std::string before_, after_;
  bool hasNumber_ = true;
};

}  // namespace

// Until this runs, IsEnabled and IsUsed report false whatever the flags hold. Afterwards an axis
// starts enabled, and used stays as set.
void CDCmd::Initialize(std::shared_ptr<common::Dispatch> dcmd) {
  dcmd_ = std::move(dcmd);
  initialized_ = true;
  enabled_ = true;
}

// A linear scan over the table; nullptr means the code is not a single-value kind.
const SingleKind* FindSingleKind(int32_t hostType) {
  for (const auto& k : kSingleKinds) {
    if (k.hostType == hostType) return &k;
  }
  return nullptr;
}

int32_t LocationAxisSymbol(int32_t t) {
  // Codes outside the range give 0, which callers treat as "not an axis". This is why the else-if
  // chain in BuildList can fall through on it.
  return t >= host::type::LocationAxisFirst && t <= host::type::LocationAxisLast ? kLocationAxes[t - 1002] : 0;
}

int32_t TruePositionAxisSymbol(int32_t t) {
  return t >= host::type::TruePositionAxisFirst && t <= host::type::TruePositionAxisLast ? kTruePositionAxes[t - 1202]
                                                                                          : 0;
}

// The identity comes from the command object's Identity call, which fills the two zero-initialised
// arguments. With no command object the ID stays "0|0". The current value and the deviation are
// both read from the Deviation property.
void FillValue(document::Value& value, common::Dispatch& dcmd) {
  namespace dim = host::dimension;
  auto command = dcmd.Get(dim::Command).ToObject();
  common::Args pair{Variant(int32_t{0}), Variant(int32_t{0})};
  if (command) command->Call(host::command::Identity, pair);
  value.SetUniqueID(std::to_string(pair[0].ToLong()) + "|" + std::to_string(pair[1].ToLong()));
  value.SetAxisLetter(dcmd.Get(dim::AxisLetter).ToString());
  value.SetCurrentValue(Variant(dcmd.Get(dim::Deviation).ToDouble()));
  value.SetMeasured(dcmd.Get(dim::Measured).ToDouble());
  value.SetNominal(dcmd.Get(dim::Nominal).ToDouble());
  value.SetPlusTol(dcmd.Get(dim::PlusTol).ToDouble());
  value.SetMinusTol(dcmd.Get(dim::MinusTol).ToDouble());
  value.SetDeviation(dcmd.Get(dim::Deviation).ToDouble());
  value.SetOutTol(dcmd.Get(dim::OutTol).ToDouble());
}

// ---- the model -----------------------------------------------------------------------------------

DCmdModel::DCmdModel(QObject* parent) : QAbstractItemModel(parent) {
  // icons_ keeps the load order, so a node image n is shown with icons_[n - 1]. Image 0 shows
  // nothing.
  for (const QPixmap& p : document::LoadSymbolImages()) icons_.emplace_back(p);
}

// Top-level nodes carry the internal id 0, axes the row of their group plus 1.
QModelIndex DCmdModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) {
    return row < static_cast<int>(nodes_.size()) ? createIndex(row, 0, quintptr{0}) : QModelIndex();
  }
  // Axes (non-zero id) have no children of their own, so the tree is exactly two levels deep.
  if (parent.internalId() != 0) return {};
  const Node& group = nodes_[static_cast<size_t>(parent.row())];
  // A child's id is its group's row plus 1, so id 0 can never mean a child. For example, row 4
  // under group 2 gets id 3.
  return row < static_cast<int>(group.children.size()) ? createIndex(row, 0, quintptr(parent.row() + 1))
                                                        : QModelIndex();
}

QModelIndex DCmdModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  // Undoes the encoding used in index: id 3 gives group row 2 at the top level.
  return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
}

int DCmdModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(nodes_.size());
  if (parent.internalId() != 0) return 0;
  return static_cast<int>(nodes_[static_cast<size_t>(parent.row())].children.size());
}

// Rejects indexes of other models and checks both levels against the current vectors. An index
// that no longer fits the nodes after a Replace yields nullptr instead of reading out of range.
DCmdModel::Node* DCmdModel::NodeAt(const QModelIndex& index) {
  if (!index.isValid() || index.model() != this) return nullptr;
  if (index.internalId() == 0) {
    return index.row() < static_cast<int>(nodes_.size()) ? &nodes_[static_cast<size_t>(index.row())] : nullptr;
  }
  const size_t group = index.internalId() - 1;
  if (group >= nodes_.size() || index.row() >= static_cast<int>(nodes_[group].children.size())) return nullptr;
  return &nodes_[group].children[static_cast<size_t>(index.row())];
}

QVariant DCmdModel::data(const QModelIndex& index, int role) const {
  // The const_cast only reaches NodeAt, which has no const overload; data never modifies the node.
  const Node* node = const_cast<DCmdModel*>(this)->NodeAt(index);
  if (!node) return {};
  const bool child = index.internalId() != 0;
  switch (role) {
    case Qt::DisplayRole:
      // Disabled axes get a "* " prefix, so the text alone shows which axes InsertIcon will skip.
      return QString::fromStdString(child && !node->cmd.IsEnabled() ? "* " + node->cmd.text : node->cmd.text);
    case Qt::DecorationRole:
      if (node->image >= 1 && node->image <= static_cast<int>(icons_.size())) {
        return icons_[static_cast<size_t>(node->image - 1)];
      }
      return {};
    case Qt::ForegroundRole:
      // Children are coloured by their enabled flag, while top-level nodes are coloured by whether
      // the dimension already has an icon.
      if (child) return QBrush(SystemColor(node->cmd.IsEnabled() ? 8 : 17));
      return QBrush(node->cmd.IsUsed() ? kUsedColor : kUnusedColor);
    default:
      return {};
  }
}

void DCmdModel::Replace(std::vector<Node> nodes) {
  // The reset brackets the swap, so attached views drop every index before the vector behind them
  // changes.
  beginResetModel();
  nodes_.swap(nodes);
  endResetModel();
  // The old nodes (and the host objects they hold) go after the view has let go of them.
}

void DCmdModel::AllTopChanged() {
  // One signal spans all top-level rows and leaves the children out. RefreshUsed only changes the
  // used flag, which colours top-level rows alone.
  if (!nodes_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(nodes_.size()) - 1, 0));
}

// ---- the window ----------------------------------------------------------------------------------

frmDCmds::frmDCmds(QWidget* ownerWindow) : QWidget(ownerWindow, Qt::Tool) {
  setObjectName("frmDCmds");
  setWindowTitle(Text(msg::DimensionsCaption));
  setProperty("helpContext", topic::Dimensions);
  model_ = new DCmdModel(this);
  tree_ = new QTreeView(this);
  tree_->setObjectName("tvwDCmds");
  tree_->setHeaderHidden(true);
  tree_->setIconSize(QSize(16, 16));
  tree_->setUniformRowHeights(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setModel(model_);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter gives Space (toggle axis) and F1 (help) to the tree before it handles them itself;
  // see eventFilter.
  tree_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);

  mnuEdit_ = new QMenu(this);
  mnuEdit_->setObjectName("mnuEdit");
  mnuEditEnabled_ = mnuEdit_->addAction(Text(31307));
  mnuEditEnabled_->setObjectName("mnuEditEnabled");
  mnuEditEnabled_->setCheckable(true);
  // Both menu actions act on the current index, which ShowNodeMenu sets to the clicked row before
  // the menu opens.
  connect(mnuEditEnabled_, &QAction::triggered, this, [this] { ToggleAxis(tree_->currentIndex()); });
  mnuInsert_ = new QMenu(this);
  mnuInsert_->setObjectName("mnuInsert");
  mnuInsertDCmd_ = mnuInsert_->addAction(Text(31308));
  mnuInsertDCmd_->setObjectName("mnuInsertDCmd");
  connect(mnuInsertDCmd_, &QAction::triggered, this, [this] { InsertIcon(tree_->currentIndex()); });
  connect(tree_, &QTreeView::customContextMenuRequested, this, &frmDCmds::ShowNodeMenu);

  // Sizes are given in twips and converted for the screen. The window opens at its minimum size.
  const int minW = common::gui::TwipsToPixels(3750), minH = common::gui::TwipsToPixels(6000);
  setMinimumSize(minW, minH);
  resize(minW, minH);
  common::gui::ApplyGuiFont(this);
}

frmDCmds::~frmDCmds() = default;

// Neither pointer is owned; Terminate sets both back to null.
void frmDCmds::Invoke(DCmdsOwner* owner, document::SlideView* view) {
  owner_ = owner;
  view_ = view;
}

CDCmd* frmDCmds::NodeData(const QModelIndex& index) const {
  DCmdModel::Node* node = model_->NodeAt(index);
  return node ? &node->cmd : nullptr;
}

// Linear in the number of top-level nodes; with duplicate names only the first is found.
QModelIndex frmDCmds::FindTop(const std::string& name) const {
  const auto& nodes = model_->Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].cmd.text == name) return model_->index(static_cast<int>(i), 0);
  }
  return {};
}

DCmdModel::Node frmDCmds::MakeNode(const std::shared_ptr<common::Dispatch>& dcmd, int32_t type, int32_t image,
                                   std::string text) {
  DCmdModel::Node node;
  // Initialize runs even when dcmd is null, so such a node still reads as enabled. InsertIcon and
  // its axis loop check DCmd() before use.
  node.cmd.Initialize(dcmd);
  node.cmd.typeCode = type;
  node.cmd.text = std::move(text);
  node.image = image;
  return node;
}

bool frmDCmds::BuildList(const std::string& partProgram) {
  const std::string machine = MachineName();
  // Only for the offline machine are startup options ensured before the programs object is used.
  if (machine == host::kOfflineMachine) common::EnsureHostStartupOptions(machine);

  std::shared_ptr<common::Dispatch> program;
  try {
    auto programs = PartPrograms();
    // A missing programs object goes through the same catch as a host failure, so the user sees
    // one kind of message either way.
    if (!programs) throw common::AutomationError(common::err::ObjectVariableNotSet, common::GetMessage(msg::AppTitle),
                                                 common::PlatformErrorText(common::err::ObjectVariableNotSet));
    program = programs->Call(host::programs::Open, {Variant(partProgram), Variant(machine)}).ToObject();
  } catch (const common::AutomationError& e) {
    common::CurrentPrompts().ShowMessage(std::to_string(e.Number()) + ": " + e.Description(), common::mb::Exclamation,
                                         "");
    program.reset();
  }
  // Returning here happens before Replace({}), so a failed open leaves the previous tree in place.
  if (!program) {
    hide();
    return false;
  }
  setWindowTitle(Text(msg::DimensionsCaption) + ": " +
                 QString::fromStdString(program->Get(host::part::Name).ToString()));
  auto commands = program->Get(host::part::Commands).ToObject();
  const int32_t count = commands->Get(host::commands::Count).ToLong();

  // The nodes are gathered apart and shown together when the build ends; commands that run
  // while events are let through meanwhile see the old tree whole.
  model_->Replace({});
  std::vector<DCmdModel::Node> nodes;
  nodes.reserve(static_cast<size_t>(std::max(0, count)));
  // Saved so the status line can be restored after the per-thousand progress messages.
  const std::string savedStatus = owner_ ? owner_->GetStatusMessage() : std::string();
  bool locationOpen = false, truePositionOpen = false;
  // Points at the last opened group node inside nodes. It is used only while that group's open
  // flag is set.
  DCmdModel::Node* parent = nullptr;
  auto top = [&](common::Dispatch& command, int32_t type, int32_t image) {
    auto dcmd = command.Get(host::command::DimensionCommand).ToObject();
    std::string text = dcmd ? dcmd->Get(host::dimension::Id).ToString() : std::string();
    DCmdModel::Node node = MakeNode(dcmd, type, image, std::move(text));
    node.cmd.SetIsUsed(owner_ && owner_->IsDCmdUsed(node.cmd.text));
    nodes.push_back(std::move(node));
    // The pointer stays valid only until the vector next reallocates, which is why the single-kind
    // branch saves an offset instead.
    return &nodes.back();
  };
  auto child = [&](common::Dispatch& command, int32_t type, int32_t image) {
    auto dcmd = command.Get(host::command::DimensionCommand).ToObject();
    // Children show the command's display text, while top-level nodes show the dimension's Id,
    // which FindTop and IsDCmdUsed match on.
    parent->children.push_back(MakeNode(dcmd, type, image, command.Get(host::command::DisplayText).ToString()));
  };
  // The status text names the command being read, from the message's pieces around its two
  // arguments. It can be seen only while events run, so it is posted just before they run and
  // when a host error ends the build; formatting and posting it for each of tens of thousands
  // of commands cost more than reading them.
  const StatusPieces status(common::GetMessage(msg::ReadingCommand), std::to_string(count));
  std::string statusText;
  // Declared outside the loop so the catch can report the command number the build stopped at.
  int32_t i = 1;
  try {
    for (; i <= count; ++i) {
      auto command = commands->Call(host::commands::Item, {Variant(i)}).ToObject();
      // Every 1000th command posts progress and lets events run. With 4500 commands that happens
      // at 1000, 2000, 3000 and 4000.
      if (i % 1000 == 0) {
        if (owner_) owner_->PostStatusMessage(status.Format(i, statusText));
        QCoreApplication::processEvents();
      }
      // Null items and non-dimension commands are skipped before their type is read.
      if (!command || !command->Get(host::command::IsDimension).ToBool()) continue;
      const int32_t type = command->Get(host::command::Type).ToLong();
      if (type == host::type::LocationStart) {
        locationOpen = true;
        parent = top(*command, type, kLocationImage);
      } else if (type == host::type::LocationEnd) {
        locationOpen = false;
      } else if (const int32_t s = LocationAxisSymbol(type)) {
        // Axes after the matching end, or before any start, are dropped.
        if (locationOpen && parent) child(*command, type, s);
      } else if (const SingleKind* k = FindSingleKind(type)) {
        // The vector may move its nodes; the open group is found again by position.
        const ptrdiff_t at = parent ? parent - nodes.data() : -1;
        top(*command, type, k->symbol);
        // The group stays open across single dimensions, so axes that follow one still join the
        // group.
        parent = at >= 0 ? nodes.data() + at : nullptr;
      } else if (type == host::type::TruePositionStart) {
        truePositionOpen = true;
        parent = top(*command, type, kTruePositionImage);
      } else if (type == host::type::TruePositionEnd) {
        truePositionOpen = false;
      } else if (const int32_t s = TruePositionAxisSymbol(type)) {
        if (truePositionOpen && parent) child(*command, type, s);
      }
    }
  } catch (...) {
    // The model was emptied before the loop, so after a host error the tree is empty. The
    // exception still reaches the caller.
    if (owner_) owner_->PostStatusMessage(status.Format(i, statusText));
    throw;
  }
  // Nodes become visible only here, all at once.
  model_->Replace(std::move(nodes));
  if (owner_) owner_->PostStatusMessage(savedStatus);
  return true;
}

void frmDCmds::Clear() {
  model_->Replace({});
  hide();
}

void frmDCmds::Terminate() {
  model_->Replace({});
  owner_ = nullptr;
  view_ = nullptr;
}

// Clears the used mark on the first top-level node with that name. Events run every 1000 nodes, so
// the size is rechecked in case the tree was replaced meanwhile. Replace swaps into the same
// vector, so the reference stays valid.
void frmDCmds::UnuseDCmd(const std::string& name) {
  auto& nodes = model_->Nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    if ((i + 1) % 1000 == 0) QCoreApplication::processEvents();
    if (i >= model_->Nodes().size()) return;  // rebuilt meanwhile
    if (nodes[i].cmd.text == name) {
      nodes[i].cmd.SetIsUsed(false);
      model_->NodeChanged(model_->index(static_cast<int>(i), 0));
      return;
    }
  }
}

void frmDCmds::RefreshUsed() {
  // With no owner every node is marked unused.
  for (auto& node : model_->Nodes()) node.cmd.SetIsUsed(owner_ && owner_->IsDCmdUsed(node.cmd.text));
  model_->AllTopChanged();
}

void frmDCmds::ToggleAxis(const QModelIndex& index) {
  // Only child rows (axes) can be toggled; top-level rows are ignored.
  if (!index.isValid() || !index.parent().isValid()) return;
  CDCmd* d = NodeData(index);
  if (!d) return;
  d->SetIsEnabled(!d->IsEnabled());
  model_->NodeChanged(index);
}

void frmDCmds::InsertIcon(const QModelIndex& index) {
  // Only top-level rows, and only those with a host object, can become icons.
  if (!index.isValid() || index.parent().isValid()) return;
  DCmdModel::Node* node = model_->NodeAt(index);
  if (!node || !node->cmd.DCmd()) return;
  CDCmd* d = &node->cmd;
  try {
    // Thrown so the same report path as host failures shows the no-slide message.
    if (!view_ || !view_->CurrentSlide()) {
      throw common::AutomationError(common::err::InvalidCall, common::GetMessage(msg::AppTitle),
                                    common::GetMessage(msg::NoSlide));
    }
    document::Icon icon;
    const auto format = owner_ ? owner_->IconFormat() : nullptr;
    // Group nodes become one icon with a value per enabled axis that has a symbol. Other nodes
    // become an icon with a single value from their SingleKind row.
    const bool group = d->typeCode == host::type::LocationStart || d->typeCode == host::type::TruePositionStart;
    if (group) {
      const bool location = d->typeCode == host::type::LocationStart;
      icon.SetDimensionType(location ? kLocationDimensionType : kTruePositionDimensionType);
      icon.SetFeatureName(d->text);
      if (format) icon.IconFormat()->Copy(*format, false);
      for (const DCmdModel::Node& axis : node->children) {
        if (!axis.cmd.IsEnabled() || !axis.cmd.DCmd()) continue;
        const int32_t symbol =
            location ? LocationAxisSymbol(axis.cmd.typeCode) : TruePositionAxisSymbol(axis.cmd.typeCode);
        if (!symbol) continue;
        auto value = icon.Values().Add();
        value->SetGeometricSymbol(symbol);
        FillValue(*value, *axis.cmd.DCmd());
      }
    } else {
      const SingleKind* k = FindSingleKind(d->typeCode);
      // A top-level node that is neither a group start nor a known single kind produces no icon,
      // without a message.
      if (!k) return;
      icon.SetDimensionType(k->dimensionType);
      icon.SetFeatureName(d->text);
      if (format) icon.IconFormat()->Copy(*format, false);
      auto value = icon.Values().Add();
      value->SetGeometricSymbol(k->symbol);
      FillValue(*value, *d->DCmd());
    }
    // Mark first: adding the icon records the change, and the recorded tree state goes with it.
    d->SetIsUsed(true);
    model_->NodeChanged(index);
    // The view gets the address of a local icon that lives only for this call.
    view_->AddIcon(&icon);
  } catch (...) {
    ReportCurrentException();
  }
}

void frmDCmds::ShowNodeMenu(const QPoint& pos) {
  const QModelIndex index = tree_->indexAt(pos);
  if (!index.isValid()) return;
  // Making the clicked row current is what the menu actions rely on.
  tree_->setCurrentIndex(index);
  const QPoint global = tree_->viewport()->mapToGlobal(pos);
  if (index.parent().isValid()) {
    CDCmd* d = NodeData(index);
    // The check mark mirrors the axis's current enabled flag before the menu opens.
    mnuEditEnabled_->setChecked(d && d->IsEnabled());
    mnuEdit_->exec(global);
  } else {
    mnuInsert_->exec(global);
  }
}

void frmDCmds::closeEvent(QCloseEvent* event) {
  // Closing only hides, so the window object, its tree and the owner links survive for the next
  // show.
  event->ignore();
  hide();
}

bool frmDCmds::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      ToggleAxis(tree_->currentIndex());
      // Returning true consumes the key, so Space does not also reach the tree's own handling.
      return true;
    }
    if (key->key() == Qt::Key_F1) {
      common::gui::ShowHelpTopic(this, topic::Dimensions);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zephra::editor
