// The road a supervisor takes, with real mouse and key events: the manager on an empty data
// home sets up a submenu with a part entry (part program, slide show, picture) and an access
// code and saves; the operator shell on the same data home then shows the entry and asks for
// the code at Exit.

#include <QLabel>
#include <QMenuBar>

#include "common/paths.h"
#include "manager/windows/form_access.h"
#include "manager/windows/form_edit_part.h"
#include "manager_fixture.h"
#include "shell/menu/menu.h"
#include "shell/shell_app.h"
#include "shell/windows/form_keypad.h"
#include "shell/windows/form_main_menu.h"
#include "shell/windows/menu_button.h"

using namespace zephra;
using manager::FormMain;
using zephra::testing::Child;
using zephra::testing::ManagerTest;
using zephra::testing::WhenShown;

namespace {

// Opens a menu of the menu bar and clicks one of its commands, as a user does with the mouse.
void Choose(FormMain& w, const char* menuName, const char* actionName) {
  auto* menu = w.findChild<QMenu*>(menuName);
  auto* action = w.findChild<QAction*>(actionName);
  ASSERT_TRUE(menu && action) << menuName << " " << actionName;
  QMenuBar* bar = w.menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  QApplication::processEvents();
  ASSERT_TRUE(menu->isVisible()) << menuName;
  ASSERT_TRUE(action->isEnabled()) << actionName;
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  QApplication::processEvents();
}

void ClickNode(FormMain& w, const std::string& key) {
  QTreeWidgetItem* node = w.NodeByKey(key);
  ASSERT_NE(node, nullptr) << key;
  const QRect r = w.Tree()->visualItemRect(node);
  QTest::mouseClick(w.Tree()->viewport(), Qt::LeftButton, {}, r.center());
  ASSERT_EQ(w.Tree()->currentItem(), node);
}

void TypeIntoEditor(FormMain& w, const QString& text) {
  QApplication::processEvents();
  auto* editor = w.Tree()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

void ClickButton(QWidget& parent, const char* name) {
  auto* b = Child<QPushButton>(parent, name);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
}

void TypeInto(QWidget& parent, const char* name, const QString& text) {
  auto* box = Child<QLineEdit>(parent, name);
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
}

}  // namespace

TEST_F(ManagerTest, SupervisorSetsUpAPartThatTheShellShows) {
  // What the supervisor brings: a part program and a slide show with its pictures.
  const std::string samples = common::JoinPath(common::ResourceDirectory(), "samples");
  const std::string program = home.Write("Programs/bracket.prg", zephra::testing::ReadAll(samples + "/bracket.prg"));
  const std::string picture = samples + "/pictures/bracket-top.svg";

  FormMain& w = Start();
  w.show();
  ClickNode(w, "R");
  Choose(w, "mnuMenu", "mnuMenuAddSubmenu");
  TypeIntoEditor(w, "Brackets");
  ClickNode(w, "R.1");
  Choose(w, "mnuMenu", "mnuMenuAddPart");
  TypeIntoEditor(w, "Bracket 7");
  ClickNode(w, "R.1.1");

  // The part entry: the program through its file dialog, the show's name typed, the picture.
  Prompts().AnswerText(program);
  Prompts().AnswerText(picture);
  WhenShown<manager::FormEditPart>([&](manager::FormEditPart& d) {
    ClickButton(d, "cmdBrowsePartProgram");
    TypeInto(d, "txtSlideShow", "bracket-7.zep");
    ClickButton(d, "cmdSelectMenuPicture");
    ClickButton(d, "cmdOK");
  });
  Choose(w, "mnuMenu", "mnuMenuEdit");
  // The access code, typed twice.
  WhenShown<manager::FormAccess>([&](manager::FormAccess& a) {
    TypeInto(a, "txtCode1", "2468");
    TypeInto(a, "txtCode2", "2468");
    ClickButton(a, "cmdOK");
  });
  Choose(w, "mnuSettings", "mnuSettingsAccess");
  Choose(w, "mnuFile", "mnuFileSave");
  EXPECT_FALSE(w.Modified());
  zephra::testing::SaveShot(w, "road-manager");
  Choose(w, "mnuFile", "mnuFileExit");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(manager::Manager().main, nullptr);
  EXPECT_TRUE(Prompts().Records().size() == 2u) << PromptTexts();  // the two file dialogs only

  // The operator's shell on the same data home.
  common::SetCurrentProgram(common::ProgramKind::Shell);
  ASSERT_TRUE(shell::StartShell());
  shell::FormMainMenu* menu = shell::Shell().mainMenu;
  ASSERT_NE(menu, nullptr);
  menu->CheckHost();
  ASSERT_EQ(menu->Buttons().Count(), 1);
  EXPECT_EQ(menu->Buttons().Item(1).Item()->Caption(), "Brackets");
  QTest::mouseClick(menu->Buttons().Item(1).Cell(), Qt::LeftButton, {},
                    menu->Buttons().Item(1).ButtonRect().center());
  ASSERT_EQ(menu->Buttons().Count(), 1);
  const shell::MenuButton& part = menu->Buttons().Item(1);
  EXPECT_EQ(part.Item()->Caption(), "Bracket 7");
  EXPECT_EQ(part.Item()->ProgramID(), program);
  EXPECT_EQ(part.Item()->SlideShow(), Home("SlideShow/bracket-7.zep"));
  EXPECT_TRUE(part.HasMetafile());  // the picture is on the button
  zephra::testing::SaveShot(*menu, "road-shell");

  // Exit asks for the code: a wrong one keeps the shell, the right one ends it.
  EXPECT_EQ(menu->ExitCode(), 2468);
  auto typeCode = [](std::vector<const char*> keys) {
    WhenShown<shell::FormKeypad>([keys](shell::FormKeypad& k) {
      for (const char* key : keys) ClickButton(k, key);
      ClickButton(k, "cmdEnter");
    });
  };
  typeCode({"cmdOne", "cmdTwo"});
  QTest::mouseClick(menu->findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Running);
  typeCode({"cmdTwo", "cmdFour", "cmdSix", "cmdEight"});
  QTest::mouseClick(menu->findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Dead);
  shell::ResetShell();
}
