#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/box.h"
#include "base/shared.h"

using folimo::base::Box;
using folimo::base::Shared;

namespace {

struct Node {
  int value = 0;
  std::vector<Box<Node>> children;
  friend bool operator==(const Node&, const Node&) = default;
};

}  // namespace

TEST(Box, CopiesDeeplyAndMovesLeaveAUsableValue) {
  Box<Node> a(Node{1, {}});
  a->children.push_back(Node{2, {}});
  Box<Node> b = a;
  b->children[0]->value = 3;
  EXPECT_EQ(a->children[0]->value, 2);
  EXPECT_FALSE(a == b);

  Box<Node> c = std::move(b);
  EXPECT_EQ(c->children[0]->value, 3);
  EXPECT_EQ(b->value, 0);  // moved-from holds a default value
  b = c;
  EXPECT_TRUE(b == c);
}

TEST(Shared, CopyOnWriteNeverShowsThroughACopy) {
  Shared<std::vector<int>> a(std::vector<int>{1, 2, 3});
  Shared<std::vector<int>> b = a;
  EXPECT_TRUE(a.ptr_eq(b));
  b.make_mut().push_back(4);
  EXPECT_FALSE(a.ptr_eq(b));
  EXPECT_EQ(a->size(), 3u);
  EXPECT_EQ(b->size(), 4u);

  // A sole owner writes in place.
  const int* before = b->data();
  b.make_mut()[0] = 9;
  EXPECT_EQ(b->data(), before);
  EXPECT_EQ((*b)[0], 9);
}

TEST(Shared, DefaultAndMovedFromHoldAWritableDefault) {
  Shared<std::vector<int>> a;
  Shared<std::vector<int>> b;
  EXPECT_TRUE(a->empty());
  a.make_mut().push_back(1);  // must not write into the shared default
  EXPECT_TRUE(b->empty());

  Shared<std::vector<int>> c = std::move(a);
  EXPECT_EQ(c->size(), 1u);
  EXPECT_TRUE(a->empty());
  EXPECT_TRUE(Shared<std::vector<int>>()->empty());
  EXPECT_TRUE(c == Shared<std::vector<int>>(std::vector<int>{1}));
}

TEST(Shared, ConcurrentWritersEachGetTheirOwnCopy) {
  Shared<std::vector<int>> original(std::vector<int>(100, 0));
  constexpr int kThreads = 8;
  std::vector<Shared<std::vector<int>>> copies(kThreads, original);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&copies, t] {
      for (int i = 0; i < 1000; ++i) copies[t].make_mut()[i % 100] += t;
    });
  }
  for (auto& th : threads) th.join();
  for (int v : *original) EXPECT_EQ(v, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ((*copies[t])[0], 10 * t);
}
