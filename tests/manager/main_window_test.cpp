// The manager's main window: the menu tree and its commands, saving, the questions about unsaved
// changes, and the host watch.

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>

#include "../tools/run_tool.h"
#include "common/gui/help_window.h"
#include "manager_fixture.h"
#if __has_include("monitor/properties/frm_properties.h")
#include "monitor/properties/frm_properties.h"
#define ZEPHRA_TEST_HAVE_PROPERTY_PAGE 1
#endif
#include "shell/menu/menu.h"

using namespace zephra;
using manager::FormMain;
using zephra::testing::ManagerTest;

namespace {

QAction* Action(FormMain& w, const char* name) {
  auto* a = w.findChild<QAction*>(name);
  EXPECT_NE(a, nullptr) << name;
  return a;
}

void Select(FormMain& w, const std::string& key) {
  QTreeWidgetItem* node = w.NodeByKey(key);
  ASSERT_NE(node, nullptr) << key;
  w.Tree()->setCurrentItem(node);
}

// Types a caption into the in-place editor the tree opened and commits it with Enter.
void TypeCaption(FormMain& w, const QString& caption) {
  QApplication::processEvents();
  auto* editor = w.Tree()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr) << "no in-place editor";
  editor->selectAll();
  QTest::keyClicks(editor, caption);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

// The tree as text: one line per node, indented, with its image.
std::string TreeText(FormMain& w) {
  std::string out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* n, int depth) {
    out += std::string(depth * 2, ' ') + n->text(0).toStdString() + " [" + n->data(0, manager::kImageRole).toString().toStdString() +
           "]\n";
    for (int i = 0; i < n->childCount(); ++i) walk(n->child(i), depth + 1);
  };
  for (int i = 0; i < w.Tree()->topLevelItemCount(); ++i) walk(w.Tree()->topLevelItem(i), 0);
  return out;
}

struct States {
  bool add, edit, up, down, remove;
};
States StatesOf(FormMain& w) {
  return {Action(w, "mnuMenuAddPart")->isEnabled(), Action(w, "mnuMenuEdit")->isEnabled(), Action(w, "mnuMenuUp")->isEnabled(),
          Action(w, "mnuMenuDown")->isEnabled(), Action(w, "mnuMenuRemove")->isEnabled()};
}

}  // namespace

TEST_F(ManagerTest, FirstStartShowsAnEmptyMenuWithAGreenLight) {
  FormMain& w = Start();
  EXPECT_EQ(w.windowTitle().toStdString(), "Zephra Manager");
  // The start-up's defaults name the menu folder, so no sample menu is written: the tree starts
  // with the empty main menu.
  EXPECT_EQ(TreeText(w), "Main Menu [folder]\n");
  EXPECT_TRUE(w.StatusText().isEmpty());
  // The default folders are there, so the options dialog accepts them as they are.
  for (const char* folder : {"Menu", "SlideShow", "Bitmaps", "History"}) {
    EXPECT_TRUE(std::filesystem::is_directory(Home(folder))) << folder;
  }
  EXPECT_EQ(w.Light().toStdString(), "Green");
  EXPECT_TRUE(w.HostTimer()->isActive());
  EXPECT_EQ(w.HostTimer()->interval(), 5000);
  EXPECT_FALSE(w.Modified());
  EXPECT_FALSE(Action(w, "mnuFileOpen")->isEnabled());
  EXPECT_TRUE(Action(w, "mnuFileSave")->isEnabled());
  EXPECT_EQ(Action(w, "mnuSettingsEditProp")->text().toStdString(), "Monitor &Properties");
  // The host's start-up option file is there for the off-line machine.
  EXPECT_EQ(zephra::testing::ReadAll(hostsim::HostInstallFolder() + "AutomationStartupOptions.txt").substr(0, 2), "/f");
  EXPECT_TRUE(Prompts().Records().empty()) << PromptTexts();
  // Help opens the manager's help at its contents topic.
  w.HelpContents();
  ASSERT_NE(common::gui::CurrentHelpWindow(), nullptr);
  EXPECT_EQ(common::gui::CurrentHelpWindow()->CurrentTopic(), 906);
  EXPECT_NE(common::gui::CurrentHelpWindow()->CurrentFile().find("zepmnENU.html"), std::string::npos);
  common::gui::CloseHelp();
}

TEST_F(ManagerTest, AMenuBuiltInTheTreeIsSavedAsTheShellReadsIt) {
  FormMain& w = Start();
  ASSERT_EQ(TreeText(w), "Main Menu [folder]\n");

  // The root can be added to but not edited, moved or deleted.
  Select(w, "R");
  States s = StatesOf(w);
  EXPECT_TRUE(s.add);
  EXPECT_FALSE(s.edit || s.up || s.down || s.remove);
  Prompts().ClearRecords();
  w.MenuRemove();
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].text, "The main menu cannot be deleted.");

  w.MenuAddSubmenu();
  TypeCaption(w, "Brackets");  // R.1
  Select(w, "R");
  w.MenuAddSubmenu();
  TypeCaption(w, "Flanges");  // R.2
  Select(w, "R.1");
  w.MenuAddPart();
  TypeCaption(w, "Bracket A");  // R.1.1
  // A part entry holds no children.
  s = StatesOf(w);
  EXPECT_FALSE(s.add);
  EXPECT_TRUE(s.edit && s.remove);
  EXPECT_FALSE(s.up || s.down);
  Select(w, "R.1");
  w.MenuAddPart();
  TypeCaption(w, "Bracket B");  // R.1.2
  Select(w, "R.2");
  w.MenuAddPart();
  TypeCaption(w, "Flange 40");  // R.2.1
  EXPECT_TRUE(w.Modified());

  // Rename the root and an entry in place.
  Select(w, "R");
  w.Tree()->editItem(w.NodeByKey("R"), 0);
  TypeCaption(w, "Station 4");
  Select(w, "R.1.1");
  w.Tree()->editItem(w.NodeByKey("R.1.1"), 0);
  TypeCaption(w, "Bracket A left");
  EXPECT_EQ(w.CurrentMenu()->Caption(), "Station 4");

  // Move Bracket B up: it goes first with its place in the tree, and stays selected.
  Select(w, "R.1.2");
  EXPECT_TRUE(StatesOf(w).up);
  EXPECT_FALSE(StatesOf(w).down);
  w.MenuUp();
  EXPECT_EQ(w.Tree()->currentItem(), w.NodeByKey("R.1.2"));
  EXPECT_FALSE(StatesOf(w).up);
  EXPECT_TRUE(StatesOf(w).down);
  // Move Flanges up above Brackets, with its whole subtree.
  Select(w, "R.2");
  w.MenuUp();
  EXPECT_EQ(TreeText(w),
            "Station 4 [folder]\n"
            "  Flanges [folder]\n"
            "    Flange 40 [part]\n"
            "  Brackets [folder]\n"
            "    Bracket B [part]\n"
            "    Bracket A left [part]\n");

  // Delete Flanges with its subtree; No first keeps it.
  Select(w, "R.2");
  Prompts().AnswerButton(common::answer::No);
  w.MenuRemove();
  EXPECT_NE(w.NodeByKey("R.2.1"), nullptr);
  Prompts().AnswerButton(common::answer::Yes);
  w.MenuRemove();
  EXPECT_EQ(w.NodeByKey("R.2"), nullptr);
  EXPECT_EQ(w.NodeByKey("R.2.1"), nullptr);
  EXPECT_EQ(w.CurrentMenu()->Find("R.2.1"), nullptr);

  ASSERT_TRUE(w.FileSave());
  EXPECT_FALSE(w.Modified());
  const std::string file = Home("Menu/menu.cfg");
  const std::string saved = zephra::testing::ReadAll(file);
  EXPECT_EQ(saved,
            "BLOCK MENU\r\n\tCAPTION=Station 4\r\n\tGRAPHIC=\r\n"
            "\tBLOCK SUBMENU\r\n\t\tCAPTION=Brackets\r\n\t\tGRAPHIC=\r\n\t\tPREVIEW=\r\n\t\tHELPFILE=\r\n\t\tHELPTOPIC=0\r\n"
            "\t\tMENUTYPE=MENU\r\n\t\tPROGRAMID=\r\n\t\tSLIDESHOW=\r\n\t\tHISTORY_DIR=\r\n\t\tHISTORY_TITLE=\r\n"
            "\t\tBLOCK SUBMENU\r\n\t\t\tCAPTION=Bracket B\r\n\t\t\tGRAPHIC=\r\n\t\t\tPREVIEW=\r\n\t\t\tHELPFILE=\r\n"
            "\t\t\tHELPTOPIC=0\r\n\t\t\tMENUTYPE=PART PROGRAM\r\n\t\t\tPROGRAMID=\r\n\t\t\tSLIDESHOW=\r\n\t\t\tHISTORY_DIR=\r\n"
            "\t\t\tHISTORY_TITLE=\r\n\t\tEND\r\n"
            "\t\tBLOCK SUBMENU\r\n\t\t\tCAPTION=Bracket A left\r\n\t\t\tGRAPHIC=\r\n\t\t\tPREVIEW=\r\n\t\t\tHELPFILE=\r\n"
            "\t\t\tHELPTOPIC=0\r\n\t\t\tMENUTYPE=PART PROGRAM\r\n\t\t\tPROGRAMID=\r\n\t\t\tSLIDESHOW=\r\n\t\t\tHISTORY_DIR=\r\n"
            "\t\t\tHISTORY_TITLE=\r\n\t\tEND\r\n"
            "\tEND\r\nEND\r\n");
  const auto cat = zephra::testing::RunTool({"menu", "cat", file}, Home());
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, saved);
  zephra::testing::SaveShot(w, "manager-main");
}

TEST_F(ManagerTest, CloseAsksAboutUnsavedChanges) {
  FormMain& w = Start();
  const std::string file = Home("Menu/menu.cfg");
  const std::string before = zephra::testing::ReadAll(file);
  Select(w, "R");
  w.MenuAddSubmenu();
  TypeCaption(w, "Kept");

  // No: the changes go, the file stays as it was.
  Prompts().AnswerButton(common::answer::No);
  w.FileClose();
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].text, "The menu has unsaved changes. Save them?");
  EXPECT_EQ(Prompts().Records()[0].options & 0xF, common::mb::YesNo);
  EXPECT_EQ(w.CurrentMenu(), nullptr);
  EXPECT_EQ(w.Tree()->topLevelItemCount(), 0);
  EXPECT_TRUE(w.StatusText().isEmpty());
  EXPECT_TRUE(Action(w, "mnuFileOpen")->isEnabled());
  EXPECT_FALSE(Action(w, "mnuFileSave")->isEnabled());
  EXPECT_FALSE(w.findChild<QMenu*>("mnuMenu")->menuAction()->isVisible());
  EXPECT_EQ(zephra::testing::ReadAll(file), before);

  // Yes: saved, then closed.
  w.FileOpen();
  Select(w, "R");
  w.MenuAddSubmenu();
  TypeCaption(w, "Kept");
  Prompts().AnswerButton(common::answer::Yes);
  w.FileClose();
  EXPECT_NE(zephra::testing::ReadAll(file).find("CAPTION=Kept"), std::string::npos);

  // A clean menu closes without a question.
  w.FileOpen();
  Prompts().ClearRecords();
  w.FileClose();
  EXPECT_TRUE(Prompts().Records().empty());
}

TEST_F(ManagerTest, AFailedSaveKeepsTheMenuUnsavedAndSaysWhy) {
  FormMain& w = Start();
  Select(w, "R");
  w.MenuAddSubmenu();
  TypeCaption(w, "Unsaved");
  // The menu folder turns into a file: nothing can be written there.
  std::filesystem::remove_all(Home("Menu"));
  home.Write("Menu", "");
  Prompts().ClearRecords();
  EXPECT_FALSE(w.FileSave());
  EXPECT_TRUE(w.Modified());
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_NE(Prompts().Records()[0].text.find("The menu could not be saved"), std::string::npos) << PromptTexts();
  EXPECT_EQ(Prompts().Records()[0].title.rfind("Error at ", 0), 0u);

  // Closing with Yes and a save that fails keeps the menu open rather than losing it.
  Prompts().AnswerButton(common::answer::Yes);
  w.FileClose();
  EXPECT_NE(w.CurrentMenu(), nullptr);
  EXPECT_TRUE(w.Modified());
  // So does closing the window.
  Prompts().AnswerButton(common::answer::Yes);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
}

TEST_F(ManagerTest, ClosingTheWindowAsksYesNoCancel) {
  const std::string file = Home("Menu/menu.cfg");
  struct Case {
    int answer;
    bool closes;
    bool saved;
  };
  for (const Case c : {Case{common::answer::Cancel, false, false}, Case{common::answer::No, true, false},
                       Case{common::answer::Yes, true, true}}) {
    FormMain& w = Start();
    Select(w, "R");
    w.MenuAddSubmenu();
    TypeCaption(w, "Answer" + QString::number(c.answer));
    Prompts().ClearRecords();
    Prompts().AnswerButton(c.answer);
    EXPECT_EQ(w.close(), c.closes) << c.answer;
    ASSERT_EQ(Prompts().Records().size(), 1u);
    EXPECT_EQ(Prompts().Records()[0].options & 0xF, common::mb::YesNoCancel);
    EXPECT_EQ(zephra::testing::ReadAll(file).find("Answer" + std::to_string(c.answer)) != std::string::npos, c.saved);
    if (c.closes) {
      // Closed by the user: the shut-down sequence has released the host.
      EXPECT_EQ(manager::Manager().host, nullptr);
      QApplication::processEvents();
    } else {
      Prompts().AnswerButton(common::answer::No);
      w.close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manager::ResetManager();
  }
}

TEST_F(ManagerTest, ExitReleasesTheHostBeforeAskingAboutChanges) {
  FormMain& w = Start();
  auto host = hostsim::RunningHost();
  ASSERT_NE(host, nullptr);
  host->SetVisible(false);
  Select(w, "R");
  w.MenuAddSubmenu();
  TypeCaption(w, "Left unsaved");
  Prompts().AnswerButton(common::answer::No);
  w.FileExit();
  EXPECT_EQ(manager::Manager().host, nullptr);
  EXPECT_EQ(manager::Manager().editor, nullptr);
  EXPECT_TRUE(host->Visible());
  EXPECT_EQ(Prompts().Records().back().text, "The menu has unsaved changes. Save them?");
  EXPECT_EQ(zephra::testing::ReadAll(Home("Menu/menu.cfg")).find("Left unsaved"), std::string::npos);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(manager::Manager().main, nullptr);
}

TEST_F(ManagerTest, LosingTheHostAsksOnceAndStartsAgainOnYes) {
  FormMain& w = Start();
  hostsim::RunningHost()->Quit();
  // A prompt that lets the host watch tick again while its question is open.
  class Reentrant : public common::ScriptedPrompts {
   public:
    FormMain* window = nullptr;
    int questions = 0;
    int ShowMessage(const std::string& text, int options, const std::string& title) override {
      ++questions;
      if (window) window->CheckHost();
      return common::ScriptedPrompts::ShowMessage(text, options, title);
    }
  };
  auto prompts = std::make_shared<Reentrant>();
  prompts->window = &w;
  prompts->AnswerButton(common::answer::Yes);
  auto previous = common::SetPrompts(prompts);
  QPointer<FormMain> old(&w);
  w.CheckHost();
  common::SetPrompts(previous);
  EXPECT_EQ(prompts->questions, 1);
  ASSERT_FALSE(prompts->Records().empty());
  EXPECT_EQ(prompts->Records()[0].text, "Quarvex no longer answers. Start the manager and Quarvex again?");
  EXPECT_EQ(prompts->Records()[0].options, common::mb::YesNo | common::mb::Critical);
  // Yes: a new manager with a new host.
  FormMain* fresh = manager::Manager().main;
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old.data());
  EXPECT_NE(manager::Manager().host, nullptr);
  EXPECT_EQ(fresh->Light().toStdString(), "Green");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
}

TEST_F(ManagerTest, EditPropertiesCreatesTheMonitorsPropertyPage) {
  FormMain& w = Start();
  w.SettingsEditProp();
  if (!common::ComponentRegistry::Instance().IsRegistered(manager::kPropertyPageProgId)) {
    // Until the monitor is part of the build the command reports the missing component.
    ASSERT_EQ(Prompts().Records().size(), 1u);
    EXPECT_EQ(Prompts().Records()[0].text.substr(0, 5), "429: ");
  } else {
    EXPECT_TRUE(Prompts().Records().empty()) << PromptTexts();
#ifdef ZEPHRA_TEST_HAVE_PROPERTY_PAGE
    // The monitor's page is up, without waiting, for the live monitor's key.
    monitor::FrmProperties* page = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* p = dynamic_cast<monitor::FrmProperties*>(top); p && p->isVisible()) page = p;
    }
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->MonitorKey(), "USER_ZEP\\ShowMonitor0");
    page->close();
#endif
  }
  EXPECT_EQ(common::HelpFile().substr(common::HelpFile().size() - 13), "zepmnENU.html");
}
