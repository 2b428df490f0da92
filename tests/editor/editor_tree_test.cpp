/*
 * Tests the dimension window, which reads the Dimension blocks of a part program into a tree of
 * nodes with symbol images and colours, and inserts icons for a chosen node onto the current
 * slide. A group-starting type (1000 or 1200) opens a top-level node whose following axis types
 * become its children until the closing type (1001 or 1201), and the other listed types stand
 * alone. DimensionTreeTest writes a program with every type, opens a show, names the program with
 * SetPPName and then builds the tree with ViewDimBox. The tests cover symbols, the blue mark,
 * disabled axes, undo, a program that cannot be opened and progress during a long build.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "document/view/slide_view.h"
#include "editor_fixture.h"

using namespace zephra;
using namespace zephra::testing;

namespace {

// Every host type of the kind tables, an axis outside any group and a type not listed.
std::string EveryKindProgram() {
  // This block adds nothing to the 19 top-level nodes counted in the first test.
  std::string body = Dim(1003, "", "Y");  // no group open: not shown
  body += Dim(1000, "LOC1");
  const char* axes[] = {"X", "Y", "Z", "D", "R", "A", "L", "PR", "PA", "T", "V", "S", "RS", "DD", "PD", "DF", "F", "CR", "ST"};
  // Types 1002 to 1020 take the axes in order and become LOC1's 19 children; the nominal rises by
  // one per type, so 1005 gets axis "D" and nominal 8.
  for (int t = 1002; t <= 1020; ++t) body += Dim(t, "", axes[t - 1002], 5 + t - 1002);
  body += Dim(1001);
  // 1113 and 1116 are left out; each of these 17 types becomes a childless top-level node named S
  // plus its type.
  for (int t : {1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111, 1112, 1114, 1115, 1117, 1118}) {
    body += Dim(t, "S" + std::to_string(t), "M");
  }
  body += Dim(1200, "TP1");
  // These 18 types become TP1's children, named after their axes A1202 to A1219.
  for (int t = 1202; t <= 1219; ++t) body += Dim(t, "", "A" + std::to_string(t), 1);
  body += Dim(1201);
  // A block of another kind, which the tree skips.
  body += "\tBLOCK Comment\r\n\t\tLINE=not a dimension\r\n\tEND\r\n";
  return Program(body);
}

class DimensionTreeTest : public EditorTest {
 protected:
  // The order matters: the show must be open and the program named before ViewDimBox builds the
  // tree from it.
  void SetUp() override {
    EditorTest::SetUp();
    program = Home().Write("every.prg", EveryKindProgram());
    OpenNewShow();
    Form().SetPPName(program);
    Form().ViewDimBox();
    tree = Form().DimensionWindow()->Tree();
  }
  QModelIndex Top(const char* text) { return Form().DimensionWindow()->FindTop(text); }
  QModelIndex TopAt(int row) { return tree->model()->index(row, 0); }
  int TopCount() { return tree->model()->rowCount(); }
  static QString Text(const QModelIndex& i) { return i.data(Qt::DisplayRole).toString(); }
  static QColor Color(const QModelIndex& i) { return i.data(Qt::ForegroundRole).value<QBrush>().color(); }
  // Compares the node's image, drawn at 16 x 16, with a symbol image. Symbol numbers start at 1,
  // so symbol 6 is element 5. The images are loaded once for every test.
  static bool SameImage(const QModelIndex& i, int symbol) {
    static const auto symbols = document::LoadSymbolImages();
    const QIcon icon = i.data(Qt::DecorationRole).value<QIcon>();
    return icon.pixmap(16, 16).toImage() == symbols[static_cast<size_t>(symbol - 1)].toImage();
  }
  // Selects the node first, because the insert action works on the current node.
  void Insert(const QModelIndex& item) {
    tree->setCurrentIndex(item);
    Form().DimensionWindow()->InsertMenu()->findChild<QAction*>("mnuInsertDCmd")->trigger();
  }
  std::string program;
  QTreeView* tree = nullptr;
};

TEST_F(DimensionTreeTest, EveryKindOfTheTablesIsListedWithItsSymbol) {
  EXPECT_TRUE(Form().DimensionWindow()->isVisible());
  EXPECT_EQ(Form().DimensionWindow()->windowTitle(), "Dimensions: every.prg");
  // 19 top-level nodes: LOC1, the 17 single types and TP1.
  ASSERT_EQ(TopCount(), 19);
  EXPECT_EQ(Text(TopAt(0)), "LOC1");
  EXPECT_TRUE(SameImage(TopAt(0), 6));
  ASSERT_EQ(tree->model()->rowCount(TopAt(0)), 19);
  EXPECT_EQ(Text(TopAt(0).model()->index(0, 0, TopAt(0))), "X");
  EXPECT_TRUE(SameImage(tree->model()->index(0, 0, TopAt(0)), 22));
  // The first child, axis X, uses symbol 22 and the last, axis ST, uses symbol 29.
  EXPECT_TRUE(SameImage(tree->model()->index(18, 0, TopAt(0)), 29));
  const std::pair<const char*, int> singles[] = {{"S1100", 29}, {"S1106", 5}, {"S1111", 4}, {"S1117", 48}, {"S1118", 8}};
  for (auto [name, symbol] : singles) {
    QModelIndex item = Top(name);
    ASSERT_TRUE(item.isValid()) << name;
    EXPECT_TRUE(SameImage(item, symbol)) << name;
    EXPECT_EQ(tree->model()->rowCount(item), 0);
  }
  QModelIndex tp = Top("TP1");
  ASSERT_TRUE(tp.isValid());
  EXPECT_TRUE(SameImage(tp, 32));
  ASSERT_EQ(tree->model()->rowCount(tp), 18);
  EXPECT_TRUE(SameImage(tree->model()->index(0, 0, tp), 45));
  EXPECT_EQ(Text(tree->model()->index(0, 0, tp)), "A1202");
  // The status text is given back after the build.
  EXPECT_EQ(Form().GetStatusMessage(), "");
}

// A node is drawn black until an icon of its feature is on the slide, and then blue. Each Insert
// adds one icon, and the values come from the block: one value with symbol 4 and nominal 10.
TEST_F(DimensionTreeTest, InsertingMarksTheNodeAndDeletingTheLastIconUnmarksIt) {
  QModelIndex single = Top("S1111");
  ASSERT_TRUE(single.isValid());
  EXPECT_EQ(Color(single), QColor(0, 0, 0));
  Insert(single);
  Insert(single);
  ASSERT_EQ(Form().CurrentSlide()->Icons().Count(), 2);
  EXPECT_EQ(Color(single), QColor(0, 0, 255));
  const auto& icon = *Form().CurrentSlide()->Icons().Item(1);
  EXPECT_EQ(icon.FeatureName(), "S1111");
  EXPECT_EQ(icon.DimensionType(), 7);
  ASSERT_EQ(icon.Values().Count(), 1);
  EXPECT_EQ(icon.Values().Item(1)->GeometricSymbol(), 4);
  EXPECT_DOUBLE_EQ(icon.Values().Item(1)->Nominal(), 10);
  EXPECT_FALSE(Form().Saved());

  // A second icon of the name on the slide keeps the mark; deleting the last one clears it.
  Form().SetContextIconView(&Form().View().Views().Item(1));
  // Deleting icon view 1 removes the first icon and moves the second into place 1, so the next
  // delete picks view 1 again.
  Form().IconMenu()->findChild<QAction*>("mnuIconDelete")->trigger();
  EXPECT_EQ(Color(single), QColor(0, 0, 255));
  Form().SetContextIconView(&Form().View().Views().Item(1));
  Form().IconMenu()->findChild<QAction*>("mnuIconDelete")->trigger();
  EXPECT_EQ(Color(single), QColor(0, 0, 0));
  EXPECT_EQ(Form().CurrentSlide()->Icons().Count(), 0);
}

TEST_F(DimensionTreeTest, ADisabledAxisIsLeftOutOfTheIcon) {
  QModelIndex loc = Top("LOC1");
  QModelIndex y = tree->model()->index(1, 0, loc);
  tree->setFocus();
  tree->setCurrentIndex(y);
  // Space on an axis child disables it, which shows as a "* " prefix and grey text.
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(Text(y), "* Y");
  EXPECT_EQ(Color(y), QColor(109, 109, 109));
  // Space on a top-level node changes nothing.
  tree->setCurrentIndex(loc);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(Text(loc), "LOC1");
  Insert(loc);
  ASSERT_EQ(Form().CurrentSlide()->Icons().Count(), 1);
  const auto& icon = *Form().CurrentSlide()->Icons().Item(1);
  EXPECT_EQ(icon.DimensionType(), 9);
  // LOC1 has 19 axes and the disabled Y is left out, which leaves 18 values.
  ASSERT_EQ(icon.Values().Count(), 18);
  for (const auto& v : icon.Values()) EXPECT_NE(v->AxisLetter(), "Y");
  EXPECT_EQ(icon.Values().Item(1)->AxisLetter(), "X");
  EXPECT_EQ(icon.Values().Item(1)->UniqueID(), "1003|1");  // the third command of the program
  // A rebuild enables every axis again and keeps the mark from the show.
  Form().DimensionWindow()->hide();
  Form().ViewDimBox();
  EXPECT_EQ(Text(tree->model()->index(1, 0, Top("LOC1"))), "Y");
  EXPECT_EQ(Color(Top("LOC1")), QColor(0, 0, 255));
}

// When the program cannot be opened, the window stays hidden, the 19 nodes of the earlier program
// stay in the tree and a prompt whose text starts with "53: " is shown.
TEST_F(DimensionTreeTest, AProgramThatCannotBeOpenedHidesTheWindowAndKeepsItsNodes) {
  Form().DimensionWindow()->hide();
  Form().SetPPName(Home().File("missing.prg"));
  Form().ViewDimBox();
  EXPECT_FALSE(Form().DimensionWindow()->isVisible());
  EXPECT_EQ(TopCount(), 19);
  ASSERT_FALSE(Prompts().Records().empty());
  EXPECT_EQ(Prompts().Records().back().text.rfind("53: ", 0), 0u);
}

TEST_F(DimensionTreeTest, UndoOfAnInsertionRemovesTheIconAndTheMark) {
  QModelIndex single = Top("S1102");
  Insert(single);
  // Undo removes the icon and the mark together; redo brings back both and exactly one icon view.
  Form().UndoStack()->undo();
  EXPECT_EQ(Form().CurrentSlide()->Icons().Count(), 0);
  EXPECT_EQ(Color(single), QColor(0, 0, 0));
  Form().UndoStack()->redo();
  EXPECT_EQ(Form().CurrentSlide()->Icons().Count(), 1);
  EXPECT_EQ(Form().View().Views().Count(), 1);
  EXPECT_EQ(Color(single), QColor(0, 0, 255));
}

// 3500 childless nodes make the build long enough to report its progress.
TEST_F(DimensionTreeTest, ALongBuildShowsItsProgressWhileEventsRun) {
  std::string body;
  for (int i = 0; i < 3500; ++i) body += Dim(1111, "D" + std::to_string(i), "D");
  Form().SetPPName(Home().Write("long.prg", Program(body)));
  Form().DimensionWindow()->hide();
  auto* panel = Form().findChild<QLabel*>("pnlStatus");
  ASSERT_NE(panel, nullptr);
  // What the status panel shows each time the build lets events run.
  QStringList seen;
  // A zero-interval timer fires each time the build lets events run, so seen records what the
  // panel showed at those moments.
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] { seen << panel->text(); });
  probe.start();
  Form().ViewDimBox();
  probe.stop();
  EXPECT_EQ(TopCount(), 3500);
  EXPECT_TRUE(seen.contains("Reading command 1000 of 3500...")) << seen.join(" | ").toStdString();
  EXPECT_TRUE(seen.contains("Reading command 2000 of 3500...")) << seen.join(" | ").toStdString();
  // The status message is cleared as soon as the build ends, but the panel shows the cleared text
  // only after events have run.
  EXPECT_EQ(Form().GetStatusMessage(), "");
  QApplication::processEvents();
  EXPECT_EQ(panel->text(), "");
}

}  // namespace
