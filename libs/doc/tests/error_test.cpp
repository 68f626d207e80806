#include <gtest/gtest.h>

#include <set>

#include "doc/error.h"

using namespace folimo::doc;

TEST(DocError, Messages) {
  EXPECT_EQ(DocError::not_boundary(7).message(), "offset 7 is not a character boundary in the paragraph");
  EXPECT_EQ(DocError::no_story(StoryRef::part(99)).message(), "no story Part(99)");
  EXPECT_EQ(DocError::no_story(StoryRef::body()).message(), "no story Body");
  EXPECT_EQ(DocError::no_para("[3, 0, 1, 2]").message(), "no paragraph at [3, 0, 1, 2]");
  EXPECT_EQ(DocError::other("range spans stories").message(), "range spans stories");
  EXPECT_EQ(DocError::other("{}").message(), "{}");
  EXPECT_EQ(DocError::not_boundary(3), DocError::not_boundary(3));
  EXPECT_NE(DocError::not_boundary(3), DocError::other("3"));
}

TEST(StoryRef, OrderAndEquality) {
  EXPECT_LT(StoryRef::body(), StoryRef::part(0));
  EXPECT_LT(StoryRef::part(2), StoryRef::part(10));
  EXPECT_EQ(StoryRef(), StoryRef::body());
  EXPECT_NE(StoryRef::part(0), StoryRef::body());
  std::set<StoryRef> s{StoryRef::part(10), StoryRef::body(), StoryRef::part(2)};
  EXPECT_EQ(*s.begin(), StoryRef::body());
  EXPECT_EQ(s.rbegin()->part_id(), 10u);
  EXPECT_NE(std::hash<StoryRef>()(StoryRef::body()), std::hash<StoryRef>()(StoryRef::part(0)));
}
