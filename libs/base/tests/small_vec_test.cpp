#include "base/small_vec.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using folimo::base::SmallVec;
using V = SmallVec<uint32_t, 4>;

// Copies, moves and growth keep the values whether they sit in place or on
// the heap, and the source of a move is left empty and usable.
TEST(SmallVec, CopiesMovesAndGrowth) {
  for (size_t n : {0u, 1u, 4u, 5u, 9u, 40u}) {
    V v;
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < n; ++i) {
      v.push_back(i * 7);
      want.push_back(i * 7);
    }
    EXPECT_EQ(v.size(), n);
    EXPECT_EQ(v, want);
    V copy = v;
    EXPECT_EQ(copy, want);
    copy.push_back(1);
    EXPECT_EQ(v, want) << "a copy shares nothing";
    V moved = std::move(copy);
    EXPECT_EQ(moved.size(), n + 1);
    EXPECT_TRUE(copy.empty());
    copy.push_back(3);
    EXPECT_EQ(copy, (std::vector<uint32_t>{3}));
    moved = v;
    EXPECT_EQ(moved, want);
    v = std::move(moved);
    EXPECT_EQ(v, want);
    v = v;
    EXPECT_EQ(v.to_vector(), want);
  }
}

TEST(SmallVec, OrderAndEditing) {
  EXPECT_LT((V{1, 2}), (V{1, 2, 0}));
  EXPECT_LT((V{1, 2, 3, 4, 5}), (V{1, 3}));
  EXPECT_EQ((V{1, 2, 3, 4, 5}), (V{1, 2, 3, 4, 5}));
  EXPECT_NE((V{1, 2}), (V{2, 1}));
  V v{1, 2, 3};
  v.back() = 9;
  v.pop_back();
  EXPECT_EQ(v, (std::vector<uint32_t>{1, 2}));
  v.resize(6, 5);
  EXPECT_EQ(v, (std::vector<uint32_t>{1, 2, 5, 5, 5, 5}));
  v.resize(1);
  EXPECT_EQ(v, (std::vector<uint32_t>{1}));
  std::vector<uint32_t> big{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(V(big), big);
  EXPECT_EQ(V(big.begin() + 1, big.end()), (std::vector<uint32_t>{2, 3, 4, 5, 6}));
}
