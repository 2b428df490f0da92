#include "editor/frm_dcmds.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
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

constexpr SingleKind kSingleKinds[] = {
    {1100, 16, 29}, {1101, 14, 27}, {1102, 8, 7},   {1103, 11, 26}, {1104, 10, 25}, {1105, 13, 30},
    {1106, 4, 5},   {1107, 3, 5},   {1108, 2, 1},   {1109, 1, 1},   {1110, 15, 28}, {1111, 7, 4},
    {1112, 5, 2},   {1114, 6, 3},   {1115, 17, 31}, {1117, 19, 48}, {1118, 12, 8},
};
// Symbols of the location axes 1002..1020 and the true-position axes 1202..1219.
constexpr int32_t kLocationAxes[] = {22, 23, 24, 10, 16, 9, 20, 15, 13, 21, 12, 14, 18, 19, 17, 11, 7, 27, 29};
constexpr int32_t kTruePositionAxes[] = {45, 46, 47, 36, 37, 42, 41, 38, 39, 43, 40, 44, 33, 34, 35, 7, 27, 29};

constexpr int32_t kLocationImage = 6;
constexpr int32_t kTruePositionImage = 32;
constexpr int32_t kLocationDimensionType = 9;
constexpr int32_t kTruePositionDimensionType = 18;
const QColor kUsedColor(0, 0, 255);
const QColor kUnusedColor(0, 0, 0);

QColor SystemColor(uint32_t index) { return common::gui::ToQColor(0x80000000u | index); }

}  // namespace

void CDCmd::Initialize(std::shared_ptr<common::Dispatch> dcmd) {
  dcmd_ = std::move(dcmd);
  initialized_ = true;
  enabled_ = true;
}

const SingleKind* FindSingleKind(int32_t hostType) {
  for (const auto& k : kSingleKinds) {
    if (k.hostType == hostType) return &k;
  }
  return nullptr;
}

int32_t LocationAxisSymbol(int32_t t) {
  return t >= host::type::LocationAxisFirst && t <= host::type::LocationAxisLast ? kLocationAxes[t - 1002] : 0;
}

int32_t TruePositionAxisSymbol(int32_t t) {
  return t >= host::type::TruePositionAxisFirst && t <= host::type::TruePositionAxisLast ? kTruePositionAxes[t - 1202]
                                                                                          : 0;
}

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

frmDCmds::frmDCmds(QWidget* ownerWindow) : QWidget(ownerWindow, Qt::Tool) {
  setObjectName("frmDCmds");
  setWindowTitle(Text(msg::DimensionsCaption));
  setProperty("helpContext", topic::Dimensions);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tvwDCmds");
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setIconSize(QSize(16, 16));
  tree_->setUniformRowHeights(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  symbols_ = document::LoadSymbolImages();

  mnuEdit_ = new QMenu(this);
  mnuEdit_->setObjectName("mnuEdit");
  mnuEditEnabled_ = mnuEdit_->addAction(Text(31307));
  mnuEditEnabled_->setObjectName("mnuEditEnabled");
  mnuEditEnabled_->setCheckable(true);
  connect(mnuEditEnabled_, &QAction::triggered, this, [this] { ToggleAxis(tree_->currentItem()); });
  mnuInsert_ = new QMenu(this);
  mnuInsert_->setObjectName("mnuInsert");
  mnuInsertDCmd_ = mnuInsert_->addAction(Text(31308));
  mnuInsertDCmd_->setObjectName("mnuInsertDCmd");
  connect(mnuInsertDCmd_, &QAction::triggered, this, [this] { InsertIcon(tree_->currentItem()); });
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, &frmDCmds::ShowNodeMenu);

  const int minW = common::gui::TwipsToPixels(3750), minH = common::gui::TwipsToPixels(6000);
  setMinimumSize(minW, minH);
  resize(minW, minH);
  common::gui::ApplyGuiFont(this);
}

frmDCmds::~frmDCmds() = default;

void frmDCmds::Invoke(DCmdsOwner* owner, document::SlideView* view) {
  owner_ = owner;
  view_ = view;
}

CDCmd* frmDCmds::NodeData(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  bool ok = false;
  const int i = item->data(0, Qt::UserRole).toInt(&ok);
  return ok && i >= 0 && i < static_cast<int>(data_.size()) ? data_[static_cast<size_t>(i)].get() : nullptr;
}

void frmDCmds::ClearNodes() {
  FlushPending();
  tree_->clear();
  data_.clear();
  lastNode_ = nullptr;
}

void frmDCmds::FlushPending() {
  if (pending_.empty()) return;
  tree_->addTopLevelItems(QList<QTreeWidgetItem*>(pending_.begin(), pending_.end()));
  pending_.clear();
}

bool frmDCmds::BuildList(const std::string& partProgram) {
  const std::string machine = MachineName();
  if (machine == host::kOfflineMachine) common::EnsureHostStartupOptions(machine);

  std::shared_ptr<common::Dispatch> program;
  try {
    auto programs = PartPrograms();
    if (!programs) throw common::AutomationError(common::err::ObjectVariableNotSet, common::GetMessage(msg::AppTitle),
                                                 common::PlatformErrorText(common::err::ObjectVariableNotSet));
    program = programs->Call(host::programs::Open, {Variant(partProgram), Variant(machine)}).ToObject();
  } catch (const common::AutomationError& e) {
    common::CurrentPrompts().ShowMessage(std::to_string(e.Number()) + ": " + e.Description(), common::mb::Exclamation,
                                         "");
    program.reset();
  }
  if (!program) {
    hide();
    return false;
  }
  setWindowTitle(Text(msg::DimensionsCaption) + ": " +
                 QString::fromStdString(program->Get(host::part::Name).ToString()));
  auto commands = program->Get(host::part::Commands).ToObject();
  const int32_t count = commands->Get(host::commands::Count).ToLong();

  ClearNodes();
  tree_->setUpdatesEnabled(false);
  const std::string savedStatus = owner_ ? owner_->GetStatusMessage() : std::string();
  bool locationOpen = false, truePositionOpen = false;
  QTreeWidgetItem* parent = nullptr;
  for (int32_t i = 1; i <= count; ++i) {
    auto command = commands->Call(host::commands::Item, {Variant(i)}).ToObject();
    if (owner_) owner_->PostStatusMessage(common::FormatMessage(msg::ReadingCommand, {Variant(i), Variant(count)}));
    if (i % 1000 == 0) {
      FlushPending();
      QCoreApplication::processEvents();
    }
    if (!command || !command->Get(host::command::IsDimension).ToBool()) continue;
    const int32_t type = command->Get(host::command::Type).ToLong();
    if (type == host::type::LocationStart) {
      locationOpen = true;
      parent = AddTopNode(*command, type, kLocationImage);
    } else if (type == host::type::LocationEnd) {
      locationOpen = false;
    } else if (const int32_t s = LocationAxisSymbol(type)) {
      if (locationOpen && parent) AddChildNode(*command, type, s, parent);
    } else if (const SingleKind* k = FindSingleKind(type)) {
      AddTopNode(*command, type, k->symbol);
    } else if (type == host::type::TruePositionStart) {
      truePositionOpen = true;
      parent = AddTopNode(*command, type, kTruePositionImage);
    } else if (type == host::type::TruePositionEnd) {
      truePositionOpen = false;
    } else if (const int32_t s = TruePositionAxisSymbol(type)) {
      if (truePositionOpen && parent) AddChildNode(*command, type, s, parent);
    }
  }
  FlushPending();
  tree_->setUpdatesEnabled(true);
  if (owner_) owner_->PostStatusMessage(savedStatus);
  return true;
}

QTreeWidgetItem* frmDCmds::AddTopNode(common::Dispatch& command, int32_t type, int32_t image) {
  auto dcmd = command.Get(host::command::DimensionCommand).ToObject();
  auto data = std::make_unique<CDCmd>();
  data->Initialize(dcmd);
  data->typeCode = type;
  data->text = dcmd ? dcmd->Get(host::dimension::Id).ToString() : std::string();
  data->SetIsUsed(owner_ && owner_->IsDCmdUsed(data->text));
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(data->text));
  item->setForeground(0, data->IsUsed() ? kUsedColor : kUnusedColor);
  if (image >= 1 && image <= static_cast<int>(symbols_.size())) item->setIcon(0, symbols_[static_cast<size_t>(image - 1)]);
  item->setData(0, Qt::UserRole, static_cast<int>(data_.size()));
  data_.push_back(std::move(data));
  pending_.push_back(item);
  lastNode_ = item;
  return item;
}

void frmDCmds::AddChildNode(common::Dispatch& command, int32_t type, int32_t image, QTreeWidgetItem* parent) {
  auto dcmd = command.Get(host::command::DimensionCommand).ToObject();
  auto data = std::make_unique<CDCmd>();
  data->Initialize(dcmd);
  data->typeCode = type;
  data->text = command.Get(host::command::DisplayText).ToString();
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, QString::fromStdString(data->text));
  item->setForeground(0, SystemColor(8));
  if (image >= 1 && image <= static_cast<int>(symbols_.size())) item->setIcon(0, symbols_[static_cast<size_t>(image - 1)]);
  item->setData(0, Qt::UserRole, static_cast<int>(data_.size()));
  data_.push_back(std::move(data));
  lastNode_ = item;
}

void frmDCmds::Clear() {
  ClearNodes();
  hide();
}

void frmDCmds::Terminate() {
  ClearNodes();
  owner_ = nullptr;
  view_ = nullptr;
}

void frmDCmds::UnuseDCmd(const std::string& name) {
  const QString text = QString::fromStdString(name);
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    if ((i + 1) % 1000 == 0) QCoreApplication::processEvents();
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    if (item->text(0) == text) {
      if (CDCmd* d = NodeData(item)) d->SetIsUsed(false);
      item->setForeground(0, kUnusedColor);
      return;
    }
  }
}

void frmDCmds::RefreshUsed() {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    CDCmd* d = NodeData(item);
    if (!d) continue;
    d->SetIsUsed(owner_ && owner_->IsDCmdUsed(d->text));
    item->setForeground(0, d->IsUsed() ? kUsedColor : kUnusedColor);
  }
}

void frmDCmds::ToggleAxis(QTreeWidgetItem* item) {
  if (!item || !item->parent()) return;
  CDCmd* d = NodeData(item);
  if (!d) return;
  d->SetIsEnabled(!d->IsEnabled());
  item->setText(0, QString::fromStdString(d->IsEnabled() ? d->text : "* " + d->text));
  item->setForeground(0, SystemColor(d->IsEnabled() ? 8 : 17));
}

void frmDCmds::InsertIcon(QTreeWidgetItem* item) {
  if (!item || item->parent()) return;
  CDCmd* d = NodeData(item);
  if (!d || !d->DCmd()) return;
  try {
    if (!view_ || !view_->CurrentSlide()) {
      throw common::AutomationError(common::err::InvalidCall, common::GetMessage(msg::AppTitle),
                                    common::GetMessage(msg::NoSlide));
    }
    document::Icon icon;
    const auto format = owner_ ? owner_->IconFormat() : nullptr;
    const bool group = d->typeCode == host::type::LocationStart || d->typeCode == host::type::TruePositionStart;
    if (group) {
      const bool location = d->typeCode == host::type::LocationStart;
      icon.SetDimensionType(location ? kLocationDimensionType : kTruePositionDimensionType);
      icon.SetFeatureName(d->text);
      if (format) icon.IconFormat()->Copy(*format, false);
      for (int c = 0; c < item->childCount(); ++c) {
        CDCmd* axis = NodeData(item->child(c));
        if (!axis || !axis->IsEnabled() || !axis->DCmd()) continue;
        const int32_t symbol = location ? LocationAxisSymbol(axis->typeCode) : TruePositionAxisSymbol(axis->typeCode);
        if (!symbol) continue;
        auto value = icon.Values().Add();
        value->SetGeometricSymbol(symbol);
        FillValue(*value, *axis->DCmd());
      }
    } else {
      const SingleKind* k = FindSingleKind(d->typeCode);
      if (!k) return;
      icon.SetDimensionType(k->dimensionType);
      icon.SetFeatureName(d->text);
      if (format) icon.IconFormat()->Copy(*format, false);
      auto value = icon.Values().Add();
      value->SetGeometricSymbol(k->symbol);
      FillValue(*value, *d->DCmd());
    }
    view_->AddIcon(&icon);
    d->SetIsUsed(true);
    item->setForeground(0, kUsedColor);
  } catch (...) {
    ReportCurrentException();
  }
}

void frmDCmds::ShowNodeMenu(const QPoint& pos) {
  QTreeWidgetItem* item = tree_->itemAt(pos);
  if (!item) return;
  tree_->setCurrentItem(item);
  const QPoint global = tree_->viewport()->mapToGlobal(pos);
  if (item->parent()) {
    CDCmd* d = NodeData(item);
    mnuEditEnabled_->setChecked(d && d->IsEnabled());
    mnuEdit_->exec(global);
  } else {
    mnuInsert_->exec(global);
  }
}

void frmDCmds::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

bool frmDCmds::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      ToggleAxis(tree_->currentItem());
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
