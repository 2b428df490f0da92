/*
 * Shows the operator menu as a tree and keeps the tree in step with the shell::Menu held in menu_.
 * Each tree item carries its entry's ID under kKeyRole, and SelectedNode maps the current item
 * back to its MenuNode through Menu::Find. Commands change the menu first, then patch the tree and
 * set modified_. building_ is raised around changes the code makes to the tree, so OnItemChanged
 * does not take them for renames by the user. RefreshStates enables the commands for the
 * selection, and a five-second timer runs CheckHost, which shuts the program down once the host
 * stops answering.
 */
#include "manager/windows/form_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QTreeWidget>

#include "common/automation_error.h"
#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/message_text.h"
#include "common/gui/wait_cursor.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "manager/manager_app.h"
#include "manager/manager_messages.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/form_access.h"
#include "manager/windows/form_directories.h"
#include "manager/windows/form_edit_part.h"
#include "manager/windows/form_select_menu_picture.h"
#include "shell/menu/menu.h"

namespace zephra::manager {

using common::Variant;

namespace {
using common::gui::Msg;
}  // namespace

// The name is resolved to an SVG file in images/manager under the resource folder. A missing or
// invalid file gives a transparent square of the requested size rather than an error.
QPixmap ManagerPicture(const QString& name, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  const QString path = QString::fromStdString(common::JoinPath(common::ResourceDirectory(), "images/manager/")) + name + ".svg";
  QSvgRenderer renderer(path);
  if (renderer.isValid()) {
    QPainter p(&pixmap);
    renderer.render(&p);
  }
  return pixmap;
}

// Only builds the widgets. LoadWindow must run afterwards to open the menu and start the host
// watch.
FormMain::FormMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMain");
  tvMain_ = new QTreeWidget(this);
  tvMain_->setObjectName("tvMain");
  tvMain_->setHeaderHidden(true);
  tvMain_->setColumnCount(1);
  // Renaming starts from the edit key or from a click on an already selected item. A double-click
  // does not rename; it opens the entry's editor instead.
  tvMain_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  tvMain_->setIconSize(QSize(16, 16));
  setCentralWidget(tvMain_);
  connect(tvMain_, &QTreeWidget::itemChanged, this, &FormMain::OnItemChanged);
  connect(tvMain_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { OnDoubleClick(item); });
  connect(tvMain_, &QTreeWidget::currentItemChanged, this, [this] { RefreshStates(); });

  auto* bar = new QStatusBar(this);
  bar->setObjectName("sbMain");
  setStatusBar(bar);
  statusPanel1_ = new QLabel(bar);
  statusPanel1_->setObjectName("sbMainPanel1");
  bar->addWidget(statusPanel1_, 1);
  auto* panel2 = new QWidget(bar);
  panel2->setObjectName("sbMainPanel2");
  panel2->setFixedWidth(48);
  auto* lay = new QHBoxLayout(panel2);
  lay->setContentsMargins(0, 0, 0, 0);
  imgStopLight_ = new QLabel(panel2);
  imgStopLight_->setObjectName("imgStopLight");
  imgStopLight_->setAlignment(Qt::AlignCenter);
  lay->addWidget(imgStopLight_);
  bar->addPermanentWidget(panel2);

  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  // The interval is 5000 ms between host checks. The timer is started by LoadWindow, not here.
  timer1_->setInterval(5000);
  connect(timer1_, &QTimer::timeout, this, &FormMain::CheckHost);

  BuildMenus();
  resize(640, 480);
}

FormMain::~FormMain() = default;

void FormMain::BuildMenus() {
  // Each action is wired to a member through a lambda, so every command must have the signature
  // void().
  auto action = [this](QMenu* menu, const char* name, const QString& text, void (FormMain::*slot)()) {
    auto* a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
  };
  mnuFile_ = menuBar()->addMenu("&File");
  mnuFile_->setObjectName("mnuFile");
  mnuFileOpen_ = action(mnuFile_, "mnuFileOpen", "&Open", &FormMain::FileOpen);
  mnuFileClose_ = action(mnuFile_, "mnuFileClose", "&Close", &FormMain::FileClose);
  mnuFileSave_ = mnuFile_->addAction("&Save");
  mnuFileSave_->setObjectName("mnuFileSave");
  // Save is connected separately because FileSave returns bool and does not fit the helper's
  // void() member pointer.
  connect(mnuFileSave_, &QAction::triggered, this, [this] { FileSave(); });
  mnuFile_->addSeparator();
  mnuFileExit_ = action(mnuFile_, "mnuFileExit", "E&xit", &FormMain::FileExit);

  mnuMenu_ = menuBar()->addMenu("&Menu");
  mnuMenu_->setObjectName("mnuMenu");
  mnuMenuAddPart_ = action(mnuMenu_, "mnuMenuAddPart", "New &Part", &FormMain::MenuAddPart);
  mnuMenuAddSubmenu_ = action(mnuMenu_, "mnuMenuAddSubmenu", "New &Menu", &FormMain::MenuAddSubmenu);
  mnuMenuEdit_ = action(mnuMenu_, "mnuMenuEdit", "&Edit", &FormMain::MenuEdit);
  mnuMenuRemove_ = action(mnuMenu_, "mnuMenuRemove", "&Delete", &FormMain::MenuRemove);
  mnuMenu_->addSeparator();
  mnuMenuUp_ = action(mnuMenu_, "mnuMenuUp", "Move &Up", &FormMain::MenuUp);
  mnuMenuDown_ = action(mnuMenu_, "mnuMenuDown", "Move &Down", &FormMain::MenuDown);

  mnuSettings_ = menuBar()->addMenu("&Settings");
  mnuSettings_->setObjectName("mnuSettings");
  mnuSettingsAccess_ = action(mnuSettings_, "mnuSettingsAccess", "&Access Code", &FormMain::SettingsAccess);
  mnuSettingsOptions_ = action(mnuSettings_, "mnuSettingsOptions", "&Options", &FormMain::SettingsOptions);
  mnuSettings_->addSeparator();
  // The caption is left empty here; LoadWindow sets it from the message table.
  mnuSettingsEditProp_ = action(mnuSettings_, "mnuSettingsEditProp", "", &FormMain::SettingsEditProp);

  mnuHelp_ = menuBar()->addMenu("&Help");
  mnuHelp_->setObjectName("mnuHelp");
  mnuHelpContents_ = action(mnuHelp_, "mnuHelpContents", "Contents", &FormMain::HelpContents);
}

void FormMain::LoadWindow() {
  common::gui::ApplyGuiFont(this);
  setProperty("helpContext", topic::Main);
  setWindowTitle(Msg(msg::MainCaption));
  mnuSettingsEditProp_->setText(Msg(msg::EditProperties));
  // The menu is opened before the timer starts, so the first host check comes five seconds after
  // loading.
  FileOpen();
  SetLight("Green");
  timer1_->start();
}

QString FormMain::StatusText() const { return statusPanel1_->text(); }

void FormMain::SetStatus(const std::string& text) { statusPanel1_->setText(QString::fromStdString(text)); }

void FormMain::SetLight(const QString& light) {
  light_ = light;
  imgStopLight_->setPixmap(ManagerPicture("stop-" + light.toLower(), 16));
  imgStopLight_->setProperty("light", light);
}

void FormMain::SetImage(QTreeWidgetItem* node, const QString& image) {
  node->setData(0, kImageRole, image);
  node->setIcon(0, QIcon(ManagerPicture(image, 16)));
}

// Builds the item for the entry and, recursively, for all of its submenus. An index of -1 appends
// the item; any other index inserts it at that position among the parent's children.
QTreeWidgetItem* FormMain::AddNode(QTreeWidgetItem* parent, const shell::MenuItem& item, int index) {
  auto* node = new QTreeWidgetItem();
  node->setText(0, QString::fromStdString(item.Caption()));
  node->setData(0, kKeyRole, QString::fromStdString(item.ID()));
  node->setFlags(node->flags() | Qt::ItemIsEditable);
  const std::string& type = item.MenuType();
  // Menus get the "folder" image, parts get "part", and any other type gets "unknown".
  SetImage(node, type == shell::kMenuTypeMenu ? "folder" : type == shell::kMenuTypePart ? "part" : "unknown");
  if (index < 0) {
    parent->addChild(node);
  } else {
    parent->insertChild(index, node);
  }
  const auto& children = item.SubMenus();
  // The submenu collection is 1-based, so i runs from 1 through Count inclusive.
  for (int32_t i = 1; i <= children.Count(); ++i) AddNode(node, children.Item(i));
  return node;
}

// building_ stays true while clearing and refilling, so the itemChanged signals raised by setting
// texts are ignored. The root item carries the menu's own ID, so selecting it maps to menu_
// itself.
void FormMain::RebuildTree() {
  building_ = true;
  tvMain_->clear();
  if (menu_) {
    auto* root = new QTreeWidgetItem();
    root->setText(0, QString::fromStdString(menu_->Caption()));
    root->setData(0, kKeyRole, QString::fromStdString(menu_->ID()));
    root->setFlags(root->flags() | Qt::ItemIsEditable);
    SetImage(root, "folder");
    tvMain_->addTopLevelItem(root);
    const auto& items = menu_->SubMenus();
    for (int32_t i = 1; i <= items.Count(); ++i) AddNode(root, items.Item(i));
    root->setExpanded(true);
  }
  building_ = false;
}

QTreeWidgetItem* FormMain::NodeByKey(const std::string& key) const {
  const QString k = QString::fromStdString(key);
  // Walks every item in the tree and returns the first one whose key matches, or nullptr when none
  // does.
  for (QTreeWidgetItemIterator it(tvMain_); *it; ++it) {
    if ((*it)->data(0, kKeyRole).toString() == k) return *it;
  }
  return nullptr;
}

shell::MenuNode* FormMain::SelectedNode() const {
  QTreeWidgetItem* node = tvMain_->currentItem();
  if (!menu_ || !node) return nullptr;
  // The key stored at build time is looked up afresh on each call, so no MenuNode pointer is kept
  // across edits.
  return menu_->Find(node->data(0, kKeyRole).toString().toStdString());
}

void FormMain::FileOpen() {
  try {
    // The menu is built and loaded in a local first. menu_ is replaced only after loading
    // succeeds, so an exception leaves menu_ and the tree as they were.
    auto menu = std::make_unique<shell::Menu>(common::ProgramKind::Manager);
    menu->Initialize(ZEPRegistry::Instance().RootDir());
    const std::string file = ZEPRegistry::Instance().MenuFile();
    // A missing file is no error: the tree starts with an empty root menu.
    if (!file.empty() && common::FileExists(file)) {
      menu->LoadFromFile(file);
      SetStatus(file);
    }
    menu_ = std::move(menu);
    modified_ = false;
    RebuildTree();
    // Selects the root, so the add commands are enabled right after opening.
    if (!tvMain_->currentItem() && tvMain_->topLevelItemCount() > 0) tvMain_->setCurrentItem(tvMain_->topLevelItem(0));
    RefreshStates();
  } catch (const std::exception& e) {
    SetStatus("");
    ShowError(e);
    RefreshStates();
  }
}

// Open is enabled only while no menu is loaded, and Close and Save only while one is. The whole
// Menu menu is hidden when there is no menu.
void FormMain::RefreshStates() {
  const bool hasMenu = menu_ != nullptr;
  mnuFileOpen_->setEnabled(!hasMenu);
  mnuFileClose_->setEnabled(hasMenu);
  mnuFileSave_->setEnabled(hasMenu);
  mnuMenu_->menuAction()->setVisible(hasMenu);
  bool add = false, edit = false, up = false, down = false, remove = false;
  if (hasMenu) {
    QTreeWidgetItem* node = tvMain_->currentItem();
    shell::MenuNode* selected = SelectedNode();
    if (node && selected) {
      // The root can only take new entries; it cannot be edited, deleted or moved.
      if (selected == menu_.get()) {
        add = true;
      } else {
        auto* item = dynamic_cast<shell::MenuItem*>(selected);
        // A part entry takes no children. A node that does not cast to MenuItem still allows
        // adding.
        add = !(item && item->IsPartEntry());
        edit = remove = true;
        QTreeWidgetItem* parent = node->parent();
        // For example, with three siblings: at index 0, Up is off and Down is on; at index 2, Up
        // is on and Down is off; an only child can move neither way.
        const int index = parent ? parent->indexOfChild(node) : 0;
        up = parent && index > 0;
        down = parent && index < parent->childCount() - 1;
      }
    }
  }
  mnuMenuAddPart_->setEnabled(add);
  mnuMenuAddSubmenu_->setEnabled(add);
  mnuMenuEdit_->setEnabled(edit);
  mnuMenuUp_->setEnabled(up);
  mnuMenuDown_->setEnabled(down);
  mnuMenuRemove_->setEnabled(remove);
}

void FormMain::MenuAddPart() { AddEntry(true); }
void FormMain::MenuAddSubmenu() { AddEntry(false); }

void FormMain::AddEntry(bool part) {
  try {
    QTreeWidgetItem* node = tvMain_->currentItem();
    shell::MenuNode* owner = SelectedNode();
    if (!node || !owner) return;
    // Part entries hold no children; the menu commands are disabled there, and so is this.
    if (auto* item = dynamic_cast<shell::MenuItem*>(owner); item && item->IsPartEntry()) return;
    // The entry is added to the menu first, with a default caption from the messages. AddNode then
    // builds the tree item from that entry.
    shell::MenuItem& added = owner->SubMenus().Add(common::GetMessage(part ? msg::NewPartCaption : msg::NewMenuCaption),
                                                  part ? shell::kMenuTypePart : shell::kMenuTypeMenu);
    modified_ = true;
    // Guards AddNode's setText and setFlags calls from being read as a rename.
    building_ = true;
    QTreeWidgetItem* child = AddNode(node, added);
    building_ = false;
    node->setExpanded(true);
    tvMain_->setCurrentItem(child);
    // Opens the inline editor on the new caption, so the user can type the name at once. The
    // result arrives through OnItemChanged.
    tvMain_->editItem(child, 0);
    RefreshStates();
  } catch (const std::exception& e) {
    building_ = false;
    ShowError(e);
  }
}

void FormMain::OnItemChanged(QTreeWidgetItem* item, int column) {
  // Ignores changes made by the code, changes in other columns, and changes arriving when no menu
  // is loaded.
  if (building_ || column != 0 || !menu_) return;
  try {
    shell::MenuNode* node = menu_->Find(item->data(0, kKeyRole).toString().toStdString());
    if (!tvMain_->currentItem() || !node) {
      // No selection: the edit is cancelled and the node shows the caption again.
      if (node) {
        building_ = true;
        item->setText(0, QString::fromStdString(node->Caption()));
        building_ = false;
      }
      return;
    }
    // The typed text is written straight into the node and marks the menu modified.
    node->SetCaption(item->text(0).toStdString());
    modified_ = true;
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormMain::OnDoubleClick(QTreeWidgetItem* item) {
  if (item) tvMain_->setCurrentItem(item);
  // MenuEdit works on the current item, hence the selection first. A null item leaves the
  // selection as it is.
  MenuEdit();
}

void FormMain::MenuEdit() {
  try {
    shell::MenuNode* selected = SelectedNode();
    auto* item = dynamic_cast<shell::MenuItem*>(selected);
    if (!item) return;
    // A part entry opens the part dialog, which reports whether OK changed the entry. A submenu
    // only has a picture, chosen on a copy that is written back only when confirmed. Other types
    // do nothing.
    if (item->MenuType() == shell::kMenuTypePart) {
      if (FormEditPart::Edit(*item, this)) modified_ = true;
    } else if (item->MenuType() == shell::kMenuTypeMenu) {
      std::string picture = item->Graphic();
      if (FormSelectMenuPicture::Display(picture, this)) {
        item->SetGraphic(picture);
        modified_ = true;
      }
    }
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormMain::MenuRemove() {
  try {
    QTreeWidgetItem* node = tvMain_->currentItem();
    shell::MenuNode* selected = SelectedNode();
    if (!node || !selected) return;
    auto& prompts = common::CurrentPrompts();
    // The root is refused with an information message, before any confirmation is asked.
    if (selected == menu_.get()) {
      prompts.StandardMessage(common::GetMessage(msg::RootNotDeleted), common::mb::OK | common::mb::Information,
                              common::GetMessage(msg::InfoTitle));
      return;
    }
    if (prompts.StandardMessage(common::GetMessage(msg::DeleteEntry), common::mb::YesNo | common::mb::Question,
                                common::GetMessage(msg::QuestionTitle)) != common::answer::Yes) {
      return;
    }
    auto* item = static_cast<shell::MenuItem*>(selected);
    shell::MenuNode* owner = item->ParentMenu();
    if (!owner) return;
    // The entry is removed from its owner's collection before the tree item is deleted.
    owner->SubMenus().RemoveItem(*item);
    modified_ = true;
    delete node;  // the node's subtree goes with it
    RefreshStates();
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormMain::MenuUp() { Move(true); }
void FormMain::MenuDown() { Move(false); }

void FormMain::Move(bool up) {
  try {
    QTreeWidgetItem* node = tvMain_->currentItem();
    auto* item = dynamic_cast<shell::MenuItem*>(SelectedNode());
    // The root item, which has no parent, and nodes that are not MenuItems are not moved. MoveUp
    // or MoveDown returning false, as at an edge, leaves the tree untouched.
    if (!node || !item || !node->parent()) return;
    if (!(up ? item->MoveUp() : item->MoveDown())) return;
    QTreeWidgetItem* parent = node->parent();
    const int index = parent->indexOfChild(node);
    building_ = true;
    // Example: with [a,b,X,c,d], taking X leaves [a,b,c,d]. Moving up inserts at 1, giving
    // [a,X,b,c,d]; moving down inserts at 3, giving [a,b,c,X,d].
    delete parent->takeChild(index);
    // The moved node is rebuilt from the entry, its subtree collapsed.
    QTreeWidgetItem* moved = AddNode(parent, *item, up ? index - 1 : index + 1);
    moved->setExpanded(false);
    building_ = false;
    tvMain_->setCurrentItem(moved);
    RefreshStates();
    modified_ = true;
  } catch (const std::exception& e) {
    building_ = false;
    ShowError(e);
  }
}

// Returns true only when the file was written. Otherwise the error is shown and modified_ stays
// set.
bool FormMain::SaveMenu() {
  std::string file;
  try {
    // A menu root folder that is set but not there yet (a fresh data home names it before
    // anything creates it) is made, so the first save has somewhere to go.
    const std::string root = ZEPRegistry::Instance().RootDir();
    if (!root.empty() && !common::FileExists(root)) common::MakeDirectories(root);
    file = ZEPRegistry::Instance().MenuFile();
    if (file.empty()) {
      // The menu root folder is gone or was never set: there is nowhere to write.
      throw common::AutomationError(76, kProductName, common::PlatformErrorText(76) + " " + ZEPRegistry::Instance().RootDir());
    }
    menu_->SaveToFile(file);
    modified_ = false;
    return true;
  } catch (const common::AutomationError& e) {
    // An AutomationError keeps its number and source, but its description is wrapped in the
    // MenuNotSaved message naming the file. Any other exception is reported as error 51 with the
    // same wrapping.
    ShowError(common::AutomationError(e.Number(), e.Source(),
                                      common::FormatMessage(msg::MenuNotSaved, {Variant(file), Variant(e.Description())})));
  } catch (const std::exception& e) {
    ShowError(common::AutomationError(51, kProductName,
                                      common::FormatMessage(msg::MenuNotSaved, {Variant(file), Variant(std::string(e.what()))})));
  }
  return false;
}

bool FormMain::FileSave() {
  if (!menu_) return false;
  return SaveMenu();
}

void FormMain::FileClose() {
  if (!menu_) return;
  try {
    if (modified_) {
      const int answer = common::CurrentPrompts().StandardMessage(common::GetMessage(msg::SaveChanges),
                                                                  common::mb::YesNo | common::mb::Question,
                                                                  common::GetMessage(msg::QuestionTitle));
      // A menu that could not be written stays open, so the changes are not lost.
      if (answer == common::answer::Yes && !SaveMenu()) return;
    }
    // The menu is dropped only once the save question is settled; answering No discards the
    // changes.
    menu_.reset();
    modified_ = false;
    SetStatus("");
    building_ = true;
    tvMain_->clear();
    building_ = false;
    RefreshStates();
    CloseActivePartProgram();
  } catch (const std::exception& e) {
    SetStatus("");
    ShowError(e);
  }
}

void FormMain::FileExit() {
  {
    // The wait cursor is scoped so it is restored before Unload closes the window. The callback
    // shows each release step in the status bar.
    common::gui::WaitCursor busy;
    ReleaseEditorAndHost([this](const std::string& text) { SetStatus(text); });
  }
  Unload();
}

void FormMain::Unload() {
  // ownUnload_ stops closeEvent from running ShutDown, because Unload runs it itself after a
  // successful close. When the close is refused, the flag is cleared so that a later close by the
  // user shuts down normally.
  ownUnload_ = true;
  if (close()) {
    // The host is released already; the rest of the shut-down ends the program.
    ShutDown();
  } else {
    ownUnload_ = false;
  }
}

void FormMain::closeEvent(QCloseEvent* event) {
  // Yes saves, No discards and Cancel keeps the window. A save that fails also keeps the window
  // open.
  if (menu_ && modified_) {
    const int answer = common::CurrentPrompts().StandardMessage(common::GetMessage(msg::SaveChanges),
                                                                common::mb::YesNoCancel | common::mb::Question,
                                                                common::GetMessage(msg::QuestionTitle));
    if (answer == common::answer::Cancel || (answer == common::answer::Yes && !SaveMenu())) {
      event->ignore();
      return;
    }
  }
  // The property page is released and the host watch stopped only once the close is certain.
  propertyPage_.reset();
  timer1_->stop();
  event->accept();
  if (!ownUnload_) ShutDown();
}

void FormMain::SettingsAccess() {
  try {
    FormAccess::Invoke(this);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormMain::SettingsOptions() {
  try {
    if (FormDirectories::Invoke(this)) RefreshStates();
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void FormMain::SettingsEditProp() {
  try {
    // The page is created on first use and kept for later calls; closeEvent releases it.
    if (!propertyPage_) propertyPage_ = common::CreateObject(kPropertyPageProgId);
    propertyPage_->CallByName("EditProperties",
                              {Variant(std::string(common::kUserKey) + "\\ShowMonitor0"), Variant(Manager().language)});
  } catch (const std::exception& e) {
    ShowError(e);
  }
  // The page chose its own help file; the manager's comes back.
  common::SelectHelpFile(Manager().language, common::HelpPrefix(common::ProgramKind::Manager));
}

void FormMain::HelpContents() {
  // HTML help opens the contents pane and then the contents topic; other help shows the main
  // topic.
  if (common::IsHtmlHelp()) {
    common::gui::ShowHelpContents(this);
    common::gui::ShowHelpTopic(this, topic::Contents);
  } else {
    common::gui::ShowHelpTopic(this, topic::Main);
  }
}

void FormMain::CheckHost() {
  // The question below is modal and the timer keeps running: a second tick must not stack
  // another question on the first.
  if (watching_) return;
  watching_ = true;
  ManagerState& m = Manager();
  bool alive = false;
  // The host counts as alive when reading its Alive property returns without throwing. No host at
  // all counts as lost.
  if (m.host) {
    try {
      (void)m.host->Get(common::host::app::Alive);
      alive = true;
    } catch (const std::exception&) {
      alive = false;
    }
  }
  if (alive) {
    SetLight("Green");
    watching_ = false;
    return;
  }
  SetLight("Red");
  // The timer is stopped so no tick arrives while the modal question is up or while the program
  // shuts down.
  timer1_->stop();
  const int answer = common::CurrentPrompts().ShowMessage(common::GetMessage(msg::HostLost),
                                                          common::mb::YesNo | common::mb::Critical, "");
  // The editor is released before the part programs and the host, and the status bar names each
  // step as it happens.
  SetStatus(common::FormatMessage(msg::Closing, {Variant("ZEP-Editor")}));
  m.editor.reset();
  SetStatus(common::FormatMessage(msg::Closing, {Variant("Quarvex Application")}));
  m.partPrograms.reset();
  m.host.reset();
  ownUnload_ = true;
  if (!close()) {
    // The administrator kept the window for an unsaved menu; the watch asks again later.
    ownUnload_ = false;
    watching_ = false;
    timer1_->start();
    return;
  }
  watching_ = false;
  ShutDown();
  // Yes starts the manager again after the shut-down; No only ends the program.
  if (answer == common::answer::Yes) StartManager();
}

}  // namespace zephra::manager
