// The shell on the host stand-in with fake monitors: start-up, the grid, pressing entries,
// starting a part, the host's events and leaving.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "hostsim/host_application.h"
#include "shell/demo_run.h"
#include "shell/windows/form_keypad.h"
#include "shell/windows/form_start_part.h"
#include "shell_fixture.h"

namespace zephra::testing {
namespace {

namespace ev = common::events;
namespace h = common::host;
using shell::FormMainMenu;

// ShortenTitle takes a backslash path and a predicate that says whether a text fits. The cases
// show that it drops leading captions one at a time behind "...\" until the rest fits. For
// example, the full path is 27 characters long. Under a limit of 21, "Main Menu" goes and
// "...\Shafts\Shaft S-20" (21) fits. Under 15 that is still too long, so "Shafts" goes as well,
// leaving "...\Shaft S-20" (14).
TEST(ShellTitle, LongPathsAreShortenedFromTheLeft) {
  // fitsIn(n) builds the predicate from a plain character count: any text of at most n characters
  // fits.
  auto fitsIn = [](size_t n) { return [n](const std::string& t) { return t.size() <= n; }; };
  EXPECT_EQ(shell::ShortenTitle("Main Menu\\Shafts\\Shaft S-20", fitsIn(40)), "Main Menu\\Shafts\\Shaft S-20");
  EXPECT_EQ(shell::ShortenTitle("Main Menu\\Shafts\\Shaft S-20", fitsIn(21)), "...\\Shafts\\Shaft S-20");
  EXPECT_EQ(shell::ShortenTitle("Main Menu\\Shafts\\Shaft S-20", fitsIn(15)), "...\\Shaft S-20");
  // Nothing left to drop: the last caption stays behind "...\", too long or not.
  EXPECT_EQ(shell::ShortenTitle("Main Menu\\Shafts\\Shaft S-20", fitsIn(5)), "...\\Shaft S-20");
  // With a single caption, or when not even the ellipsis fits, the expected result is "..." alone
  // rather than a caption behind it.
  EXPECT_EQ(shell::ShortenTitle("Main Menu", fitsIn(5)), "...");
  EXPECT_EQ(shell::ShortenTitle("A\\B", fitsIn(0)), "...");
}

// RegisterShellComponents must run before CreateObject can make "zepshell.application". With no
// shell started in this test, both calls at the end return an empty variant.
TEST(ShellApplication, NameAndRejectedStart) {
  shell::RegisterShellComponents();
  auto app = common::CreateObject("zepshell.application");
  EXPECT_EQ(app->GetByName("Name").ToString(), "ZephraConsole");
  app->PutByName("RejectedStart", Variant(false));
  EXPECT_TRUE(app->GetByName("RejectedStart").ToBool());
  EXPECT_TRUE(app->CallByName("GetCurrentContext").IsEmpty());
  EXPECT_TRUE(app->CallByName("ShowSelf").IsEmpty());
}

// The helpers used below, such as WriteMenu, Start, Cell, Monitors, Prompts, WhenShown and
// RunUntil, are ShellTest's; this fixture adds nothing to them.
class MainMenuTest : public ShellTest {};

TEST_F(MainMenuTest, FiveEntriesOnAThreeByFourGridStandInTwoCentredColumns) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 1; i <= 5; ++i) entries.push_back({"Part " + std::to_string(i), programA_});
  WriteMenu(entries);
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  // Grid sizes are given in twips, while widget positions are in pixels. Expected positions are
  // therefore twip values divided by this factor and rounded, as qRound does below.
  const int tpp = menu->TwipsPerPixelUsed();
  // Cells of the 800-pixel row: 3620 x 1392 twips; room for 4 columns and 3 rows.
  menu->SetGridArea(4 * 3620 + 100, 3 * 1392 + 100);
  // The area is 4276 twips high, which holds three rows of 1392 (4176). So Rows is 3, while
  // Columns reports only the two columns the five entries need, not the four that would fit.
  EXPECT_EQ(menu->Rows(), 3);
  EXPECT_EQ(menu->Columns(), 2);
  std::vector<QPoint> at;
  // Cell is 1-based, so at[0] holds entry 1 and at[4] holds entry 5.
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(Cell(menu, i)->isVisibleTo(menu)) << i;
    at.push_back(Cell(menu, i)->pos());
  }
  // Column by column: 1, 2, 3 down the first, 4 and 5 down the second.
  EXPECT_EQ(at[0].x(), at[2].x());
  EXPECT_EQ(at[3].x(), at[4].x());
  EXPECT_EQ(at[3].y(), at[0].y());
  EXPECT_LT(at[0].y(), at[1].y());
  // Neighbouring columns sit exactly one cell width apart: 3620 twips converted to pixels.
  EXPECT_EQ(at[3].x() - at[0].x(), qRound(3620.0 / tpp));
  // Centred: (14580 - 2 x 3620) / 2 = 3670 twips from the left.
  EXPECT_EQ(at[0].x(), qRound(3670.0 / tpp));
  // All entries are on screen, so neither scroll direction has anywhere to go.
  EXPECT_FALSE(menu->findChild<QPushButton*>("cmdScrollRight")->isEnabled());
  EXPECT_FALSE(menu->findChild<QPushButton*>("cmdScrollLeft")->isEnabled());
}

// A page is four columns of three rows, which is 12 cells. Each scroll step moves by one column,
// which is three entries: 1-12, then 4-15, 7-18, and finally 10-20. The last column holds only 19
// and 20, so the last page shows 11 entries.
TEST_F(MainMenuTest, TwentyEntriesFillPagesOfTwelveAndScrollByAColumn) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 1; i <= 20; ++i) entries.push_back({"Part " + std::to_string(i), programA_});
  WriteMenu(entries);
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  menu->SetGridArea(4 * 3620 + 100, 3 * 1392 + 100);
  // visible returns the 1-based indices of the shown cells in ascending order, so it can be
  // compared directly with range.
  auto visible = [&] {
    std::vector<int> out;
    for (int i = 1; i <= 20; ++i) {
      if (Cell(menu, i)->isVisibleTo(menu)) out.push_back(i);
    }
    return out;
  };
  auto range = [](int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
  };
  EXPECT_EQ(visible(), range(1, 12));
  auto* right = menu->findChild<QPushButton*>("cmdScrollRight");
  auto* left = menu->findChild<QPushButton*>("cmdScrollLeft");
  EXPECT_TRUE(right->isEnabled());
  EXPECT_FALSE(left->isEnabled());
  // Entry 4 heads the second column before scrolling. Its pixel x is kept to check that it moves
  // one cell width left.
  const int column2 = Cell(menu, 4)->pos().x();
  right->click();
  EXPECT_EQ(visible(), range(4, 15));
  // One column on: entry 4 now heads the first column.
  EXPECT_NEAR(Cell(menu, 4)->pos().x(), column2 - 3620.0 / menu->TwipsPerPixelUsed(), 1.0);
  right->click();
  right->click();
  // After three steps the last column is on screen, so Right is disabled and Left is enabled.
  EXPECT_EQ(visible(), range(10, 20));
  EXPECT_FALSE(right->isEnabled());
  EXPECT_TRUE(left->isEnabled());
  left->click();
  // One step left goes back a single column of three, not a whole page.
  EXPECT_EQ(visible(), range(7, 18));
}

// The second list given to WriteMenu supplies the children of the entry typed "MENU", here
// "Shafts".
TEST_F(MainMenuTest, SubmenusBackAndAPressOnACellsMarginStartsNothing) {
  WriteMenu({{"Shafts", "MENU"}, {"Part A", programA_}}, {{"Shaft S-20", programB_}});
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  // A normal start leaves the stop light green.
  EXPECT_EQ(menu->StopLight(), FormMainMenu::Light::Green);
  EXPECT_FALSE(menu->findChild<QPushButton*>("cmdPrevMenu")->isEnabled());
  // The margin left of the drawn button: nothing but a beep.
  QTest::mouseClick(Cell(menu, 2), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(menu->CurrentMenu(), menu->RootMenu());
  EXPECT_TRUE(Monitors().created.empty());
  QTest::mouseClick(Cell(menu, 1), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(menu->CurrentMenu(), menu->RootMenu());

  // Unlike the margin click, PressCell reaches the entry itself, so the submenu is entered and the
  // title gains its caption.
  shell::PressCell(Cell(menu, 1));
  ASSERT_NE(menu->CurrentMenu(), menu->RootMenu());
  EXPECT_EQ(menu->findChild<QLabel*>("lblTitle")->text(), "Main Menu\\Shafts");
  EXPECT_TRUE(menu->findChild<QPushButton*>("cmdPrevMenu")->isEnabled());
  // cmdPrevMenu is disabled at the root and enabled inside a submenu. Clicking it goes up one
  // level and restores the root title.
  menu->findChild<QPushButton*>("cmdPrevMenu")->click();
  EXPECT_EQ(menu->CurrentMenu(), menu->RootMenu());
  EXPECT_EQ(menu->findChild<QLabel*>("lblTitle")->text(), "Main Menu");
}

TEST_F(MainMenuTest, PressingAPartTwiceStartsItOnceWithItsMonitorsAndShowsTheMenuAtTheEnd) {
  WriteMenu({{"Part A", programA_}});
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  auto host = hostsim::RunningHost();
  bool secondPressWhileOpen = false;
  // WhenShown runs this callback once the start dialog appears. A press made while the dialog is
  // up must leave Starting() true and must not open a second dialog.
  WhenShown<shell::FormStartPart>([&](shell::FormStartPart* dialog) {
    // A second touch while the dialog is up starts nothing.
    shell::PressCell(Cell(menu, 1));
    secondPressWhileOpen = menu->Starting();
    Click(dialog, "cmdStart");
  });
  // The first press opens the dialog, which the callback confirms. The second press comes while
  // the part is running and is refused, so OpenCount stays 1.
  shell::PressCell(Cell(menu, 1));
  shell::PressCell(Cell(menu, 1));  // and once more right after: refused while running
  EXPECT_TRUE(secondPressWhileOpen);
  EXPECT_TRUE(menu->Running());
  EXPECT_EQ(menu->StatusText().toStdString(), common::GetMessage(30038));
  EXPECT_EQ(host->OpenCount(), 1);
  // Monitors().created counts the objects made for each ProgID; each monitor is made once for this
  // start.
  EXPECT_EQ(Monitors().created[ev::kLiveMonitorProgId], 1);
  EXPECT_EQ(Monitors().created[ev::kReportMonitorProgId], 1);
  const auto& live = Monitors().Of(ev::kLiveMonitorProgId);
  ASSERT_GE(live.size(), 2u);
  // The first two calls recorded on the live monitor are its initialisation and a message carrying
  // the slide show path of the entry.
  EXPECT_EQ(live[0], "Initialize ShowMonitor0 with program");
  EXPECT_EQ(live[1], "Message 255 [/shows/Part A.zep]");
  EXPECT_TRUE(menu->findChild<QPushButton*>("cmdMonitor_2")->isEnabled());

  // RunUntil keeps processing events until the predicate holds or it times out. The agent label is
  // visible only while the run is in progress.
  ASSERT_TRUE(RunUntil([&] { return menu->findChild<QLabel*>("lblAgentStatus")->isVisible(); }));
  // The start of the run shows the live monitor, as the Results button does.
  ASSERT_TRUE(RunUntil([&] { return live.size() >= 3; }));
  EXPECT_EQ(live[2], "Message 1");
  // When the run ends, the agent label hides, the grid shows again, and the status line holds
  // message 33070 formatted with "a.prg".
  ASSERT_TRUE(RunUntil([&] { return !menu->Running(); }));
  EXPECT_FALSE(menu->findChild<QLabel*>("lblAgentStatus")->isVisible());
  EXPECT_TRUE(Cell(menu, 1)->isVisible());
  EXPECT_EQ(menu->StatusText().toStdString(), common::FormatMessage(33070, {"a.prg"}));
  // The program stays open until another is started.
  EXPECT_NE(shell::Shell().activePartProgram, nullptr);
  EXPECT_EQ(host->OpenCount(), 1);
}

TEST_F(MainMenuTest, AnotherOpenProgramIsClosedFirstButTheSameOneIsKept) {
  WriteMenu({{"Part A", programA_}, {"Part B", programB_}});
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  auto host = hostsim::RunningHost();
  // run confirms the next start dialog automatically, presses the entry, and waits until the run
  // has finished.
  auto run = [&](int index) {
    WhenShown<shell::FormStartPart>([](shell::FormStartPart* d) { Click(d, "cmdStart"); });
    shell::PressCell(Cell(menu, index));
    ASSERT_TRUE(menu->Running());
    ASSERT_TRUE(RunUntil([&] { return !menu->Running(); }));
  };
  run(1);
  auto first = shell::Shell().activePartProgram;
  // Starting the same program again reuses the open program object (the pointer is equal) instead
  // of opening it a second time.
  run(1);
  EXPECT_EQ(shell::Shell().activePartProgram, first);
  EXPECT_EQ(host->OpenCount(), 1);
  // A different program replaces the active one. The earlier one is closed first, so only one
  // program is open afterwards.
  run(2);
  EXPECT_NE(shell::Shell().activePartProgram, first);
  EXPECT_EQ(host->OpenCount(), 1);
  EXPECT_EQ(shell::Shell().activePartProgram->Get(h::part::FullName).ToString(), programB_);
  // A new start replaced the monitors: the old ones were ended.
  EXPECT_EQ(Monitors().created[ev::kLiveMonitorProgId], 3);
  EXPECT_EQ(std::count(Monitors().Of(ev::kLiveMonitorProgId).begin(), Monitors().Of(ev::kLiveMonitorProgId).end(),
                       std::string("Terminate")),
            2);
}

TEST_F(MainMenuTest, CancelledStartAndMissingProgramStartNothing) {
  WriteMenu({{"Part A", programA_}, {"Gone", home_.File("parts/gone.prg")}});
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  // Cancelling the dialog leaves the menu idle, with the grid still showing.
  WhenShown<shell::FormStartPart>([](shell::FormStartPart* d) { Click(d, "cmdCancel"); });
  shell::PressCell(Cell(menu, 1));
  EXPECT_FALSE(menu->Running());
  EXPECT_TRUE(Cell(menu, 1)->isVisible());
  // The second entry's program file was never written. Pressing it only sets the status to message
  // 30164 with the path: nothing is opened and no monitor is made.
  shell::PressCell(Cell(menu, 2));
  EXPECT_EQ(menu->StatusText().toStdString(), common::FormatMessage(30164, {home_.File("parts/gone.prg")}));
  EXPECT_EQ(hostsim::RunningHost()->OpenCount(), 0);
  EXPECT_TRUE(Monitors().created.empty());
}

// Each status text reaches the menu through the host's OnUpdateStatusMessage event. A leading
// token decides what happens to the text and to Timer2 and Timer3.
TEST_F(MainMenuTest, StatusTokensOfTheHost) {
  WriteMenu({{"Part A", programA_}});
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  auto events = hostsim::RunningHost()->Events();
  auto status = [&](const std::string& text) {
    Args args{Variant(text)};
    events->Fire(h::app_event::OnUpdateStatusMessage, args);
  };
  auto* timer2 = menu->findChild<QTimer*>("Timer2");
  auto* timer3 = menu->findChild<QTimer*>("Timer3");
  status("Probe calibrated");
  EXPECT_EQ(menu->StatusText(), "Probe calibrated");
  // Timer2 is stopped first, so finding it active afterwards proves that the token started it,
  // with a 15000 ms interval.
  timer2->stop();
  status("#QVXERRDLGOK# dialog closed");
  EXPECT_EQ(menu->StatusText(), "Probe calibrated");
  EXPECT_TRUE(timer2->isActive());
  EXPECT_EQ(timer2->interval(), 15000);
  // The token and the spaces after it are stripped before the text is shown, and Timer3 starts.
  status("#SHOWERROR#   Probe hit unexpectedly");
  EXPECT_EQ(menu->StatusText(), "Probe hit unexpectedly");
  EXPECT_TRUE(timer3->isActive());
  // This token is stripped as well, but it stops Timer3.
  status("#QVXMSGBOX# Load the part");
  EXPECT_EQ(menu->StatusText(), "Load the part");
  EXPECT_FALSE(timer3->isActive());
  // Timer2 clears the text and stops itself.
  timer2->start(1);
  EXPECT_TRUE(RunUntil([&] { return menu->StatusText().isEmpty(); }, 2000));
  EXPECT_FALSE(timer2->isActive());
}

TEST_F(MainMenuTest, ExitAsksForTheCodeAndAWrongOneKeepsTheShell) {
  WriteMenu({{"Part A", programA_}});
  // The ExitKey setting is read at start and becomes ExitCode.
  SetSetting("ExitKey", "4711");
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ExitCode(), 4711);
  // type queues a keypad callback. It checks that the keypad is in secure mode, clicks the given
  // keys and then Enter.
  auto type = [](std::vector<const char*> keys) {
    WhenShown<shell::FormKeypad>([keys](shell::FormKeypad* k) {
      EXPECT_TRUE(k->Secure());
      for (const char* key : keys) Click(k, key);
      Click(k, "cmdEnter");
    });
  };
  // 471 is not 4711, so Exit leaves the shell running and the menu visible.
  type({"cmdFour", "cmdSeven", "cmdOne"});
  menu->findChild<QPushButton*>("cmdExit")->click();
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Running);
  EXPECT_TRUE(menu->isVisible());
  // The close box is refused.
  menu->close();
  EXPECT_TRUE(menu->isVisible());

  auto host = hostsim::RunningHost();
  type({"cmdFour", "cmdSeven", "cmdOne", "cmdOne"});
  // QPointer becomes null once the window is deleted, so the final check accepts a window that was
  // either deleted or hidden.
  QPointer<FormMainMenu> window(menu);
  menu->findChild<QPushButton*>("cmdExit")->click();
  // The right code ends the shell and makes the host quit.
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Dead);
  EXPECT_TRUE(host->HasQuit());
  RunUntil([&] { return window.isNull(); }, 2000);
  EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(MainMenuTest, AHostThatDiesDuringARunTurnsTheLightRedAndBringsTheMenuBack) {
  WriteMenu({{"Part A", programA_}});
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  auto host = hostsim::RunningHost();
  // With this delay the run is still going when the host quits underneath it.
  host->SetExecutionDelay(100000);  // the run would not end on its own
  WhenShown<shell::FormStartPart>([](shell::FormStartPart* d) { Click(d, "cmdStart"); });
  shell::PressCell(Cell(menu, 1));
  ASSERT_TRUE(menu->Running());
  host->Quit();  // gone, while the shell still holds its object
  bool menuBackAtMessage = false;
  QPointer<FormMainMenu> window(menu);
  Prompts().ClearRecords();
  // CheckHost finds the host gone and raises message 33067 as a critical prompt. Masking the
  // options with 0xF0 isolates the part that is compared with mb::Critical.
  menu->CheckHost();
  ASSERT_FALSE(Prompts().Records().empty());
  EXPECT_EQ(Prompts().Records()[0].text, common::GetMessage(33067));
  EXPECT_EQ(Prompts().Records()[0].options & 0xF0, common::mb::Critical);
  // By the time the prompt is recorded, the window may already be deleted. The test accepts either
  // that or a window that is no longer running.
  menuBackAtMessage = !window || !window->Running();
  EXPECT_TRUE(menuBackAtMessage);
  if (window) {
    EXPECT_EQ(window->StopLight(), FormMainMenu::Light::Red);
  }
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Dead);
}

TEST_F(MainMenuTest, ShutDownAfterAFailedStartIsSilentAndTheHostIsNeverReached) {
  // Without the host's registration the shell cannot create the host, so StartShell fails and
  // reports one startup error.
  common::ComponentRegistry::Instance().Unregister(h::kProgId);
  EXPECT_FALSE(shell::StartShell());
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].text, "Quarvex failed to start via Automation");
  EXPECT_EQ(Prompts().Records()[0].title, "Error at Startup");
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Dead);
  // ShutDown is called twice after the failed start. Neither call adds a prompt or touches the
  // host.
  shell::ShutDown();
  shell::ShutDown();
  EXPECT_EQ(Prompts().Records().size(), 1u);
  // The component registry is a single shared instance, so the host is registered again for the
  // tests that follow.
  hostsim::RegisterHost();
}

TEST_F(MainMenuTest, AnInvalidMenuFileFailsTheStartWithItsError) {
  // The top block is "Other" instead of MENU, so loading the menu fails during Main.
  home_.Write("Menu/menu.cfg", "BLOCK Other\r\nEND\r\n");
  EXPECT_FALSE(shell::Main());
  EXPECT_FALSE(shell::StartedAsSecondInstance());
  ASSERT_FALSE(Prompts().Records().empty());
  // rfind with position 0 checks for a prefix: the prompt must begin with the error number 5000.
  EXPECT_EQ(Prompts().Records()[0].text.rfind("5000: ", 0), 0u) << Prompts().Records()[0].text;
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Dead);
  // An off-line machine had the host's option file written before the host started.
  EXPECT_TRUE(common::FileExists(common::JoinPath(hostsim::HostInstallFolder(), h::kStartupOptionFile)));
}

}  // namespace
}  // namespace zephra::testing

namespace zephra::testing {
namespace {

TEST_F(MainMenuTest, AMonitorsAbortPressesTheHostsPanelButtonAndLeavingWhileRunningAsksFirst) {
  WriteMenu({{"Part A", programA_}});
  FormMainMenu* menu = Start();
  ASSERT_NE(menu, nullptr);
  auto host = hostsim::RunningHost();
  // This short delay keeps the run going while Exit and the abort are tried.
  host->SetExecutionDelay(300);
  WhenShown<shell::FormStartPart>([](shell::FormStartPart* d) { Click(d, "cmdStart"); });
  shell::PressCell(Cell(menu, 1));
  ASSERT_TRUE(menu->Running());
  // The host's execution panel is announced once the run has started.
  ASSERT_TRUE(RunUntil([&] { return !host->Dialogs().empty(); }));
  QApplication::processEvents();

  // Exit while running asks first; Cancel keeps the shell and the run.
  Prompts().AnswerButton(common::answer::Cancel);
  menu->findChild<QPushButton*>("cmdExit")->click();
  ASSERT_FALSE(Prompts().Records().empty());
  EXPECT_EQ(Prompts().Records().back().text, common::GetMessage(33074));
  EXPECT_EQ(shell::Shell().state, shell::eSTATE::Running);
  EXPECT_TRUE(menu->Running());

  // The live monitor's abort reaches the shell through the context.
  shell::Shell().context->CallByName("AgentAbort");
  EXPECT_FALSE(menu->Running());
  EXPECT_TRUE(Cell(menu, 1)->isVisible());
  ASSERT_TRUE(RunUntil([&] { return !host->Running(); }));
  EXPECT_TRUE(host->Dialogs().empty());
}

}  // namespace
}  // namespace zephra::testing
