// The memory a show's nodes are read into: handed out aligned without overlaps, kept while any
// node made from it lives, and used only inside the scope that names it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/node_pool.h"
#include "document/slide_show.h"
#include "document_fixture.h"

using namespace zephra;
using document::NodePool;

class NodePoolTest : public zephra::testing::DocumentTest {};

TEST_F(NodePoolTest, HandsOutAlignedMemoryThatNeverOverlaps) {
  NodePool pool;
  struct Piece {
    std::byte* at;
    size_t size;
  };
  std::vector<Piece> pieces;
  // Small nodes, odd sizes, and pieces larger than a whole block.
  const std::pair<size_t, size_t> kinds[] = {{1, 1}, {24, 8}, {7, 2}, {440, 16}, {100000, 8}, {3, 4}, {5000000, 16}};
  for (int round = 0; round < 200; ++round) {
    for (const auto& [size, align] : kinds) {
      if (size > 10000 && round % 50 != 0) continue;
      auto* p = static_cast<std::byte*>(pool.Allocate(size, align));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << size;
      std::memset(p, static_cast<int>(pieces.size() & 0xFF), size);
      pieces.push_back({p, size});
    }
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto mark = static_cast<std::byte>(i & 0xFF);
    for (size_t b = 0; b < pieces[i].size; b += 997) ASSERT_EQ(pieces[i].at[b], mark) << i;
    ASSERT_EQ(pieces[i].at[pieces[i].size - 1], mark) << i;
  }
}

TEST_F(NodePoolTest, NodesKeepTheirPoolAndOnlyAnOpenScopeLends) {
  EXPECT_EQ(NodePool::Current(), nullptr);
  auto pool = std::make_shared<NodePool>();
  const std::weak_ptr<NodePool> watch = pool;
  std::shared_ptr<document::Value> value;
  {
    const NodePool::Scope outer(pool);
    {
      const NodePool::Scope inner(nullptr);  // scopes nest: none inside
      EXPECT_EQ(NodePool::Current(), nullptr);
      EXPECT_EQ(pool->Reserved(), 0u);
      document::MakeNode<document::Value>(document::kMonitorMessages);
      EXPECT_EQ(pool->Reserved(), 0u);
    }
    EXPECT_EQ(NodePool::Current(), pool);
    value = document::MakeNode<document::Value>(document::kMonitorMessages);
    EXPECT_GT(pool->Reserved(), 0u);
  }
  EXPECT_EQ(NodePool::Current(), nullptr);
  pool.reset();
  ASSERT_FALSE(watch.expired());  // the value holds it
  value->SetUniqueID("1|2");
  EXPECT_EQ(value->UniqueID(), "1|2");
  value.reset();
  EXPECT_TRUE(watch.expired());
}

// A value taken from a read show stays whole after the show is gone.
TEST_F(NodePoolTest, NodesOfAReadShowOutliveTheShow) {
  std::shared_ptr<document::Value> value;
  std::shared_ptr<document::Icon> icon;
  {
    document::SlideShow made(document::kMonitorMessages);
    auto madeIcon = made.Slides().Add()->Icons().Add();
    madeIcon->SetFeatureName("Bore");
    auto madeValue = madeIcon->Values().Add();
    madeValue->SetUniqueID("9|1");
    madeValue->SetDeviation(0.25);
    for (const std::string& bytes : {made.ToText(), made.ToBinaryBytes()}) {
      document::SlideShow show(document::kMonitorMessages);
      show.LoadFromMemory(bytes);
      icon = show.Slides().Item(1)->Icons().Item(1);
      value = icon->Values().Item(1);
    }
  }
  EXPECT_EQ(icon->Name(), "Bore");
  EXPECT_EQ(icon->IconFormat()->FontName(), "Courier New");
  EXPECT_EQ(value->UniqueID(), "9|1");
  EXPECT_EQ(value->Deviation(), 0.25);
}

// The pool goes exactly when the last node made from it goes: after thousands of nodes (more
// than one batch of the scope's count), with the nodes destroyed together, one by one, or on
// another thread.
TEST_F(NodePoolTest, ThePoolGoesWithTheLastOfManyNodesWhereverItGoes) {
  for (const int made : {1, 1023, 1024, 1025, 5000}) {
    auto pool = std::make_shared<NodePool>();
    const std::weak_ptr<NodePool> watch = pool;
    std::vector<std::shared_ptr<document::Value>> values;
    {
      const NodePool::Scope scope(std::move(pool));
      for (int i = 0; i < made; ++i) values.push_back(document::MakeNode<document::Value>(document::kMonitorMessages));
    }
    ASSERT_FALSE(watch.expired()) << made;
    std::shared_ptr<document::Value> last = values.back();
    values.pop_back();
    {
      const NodePool::GiveBackTogether together;
      values.resize(values.size() / 2);
      {
        const NodePool::GiveBackTogether inner;  // only the outermost gives back
        values.clear();
      }
      EXPECT_FALSE(watch.expired()) << made;
    }
    EXPECT_FALSE(watch.expired()) << made;  // the last value holds it
    last->SetUniqueID("7|1");
    std::thread([&last] { last.reset(); }).join();
    EXPECT_TRUE(watch.expired()) << made;
  }
}

// Destroying a show gives its nodes back together; a node kept from it keeps the pool.
TEST_F(NodePoolTest, AValueKeptFromADestroyedShowKeepsItsPool) {
  auto pool = std::make_shared<NodePool>();
  const std::weak_ptr<NodePool> watch = pool;
  std::shared_ptr<document::Value> kept;
  {
    const NodePool::Scope scope(std::move(pool));
    auto show = std::make_unique<document::SlideShow>(document::kMonitorMessages);
    for (int i = 0; i < 300; ++i) {
      auto icon = show->Slides().Add()->Icons().Add();
      for (int v = 0; v < 4; ++v) icon->Values().Add()->SetUniqueID(std::to_string(i) + "|" + std::to_string(v));
    }
    kept = show->Slides().Item(150)->Icons().Item(1)->Values().Item(3);
    show.reset();
  }
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(kept->UniqueID(), "149|2");
  kept.reset();
  EXPECT_TRUE(watch.expired());
}
