#include <gtest/gtest.h>

#include <cmath>

#include "doc/media.h"
#include "model_fixture.h"

using namespace folimo::doc;
using namespace fixture;

namespace {
void store(Document& d, const std::string& name, Bytes b) {
  d.media[name] = std::make_shared<const Bytes>(std::move(b));
}
}  // namespace

TEST(Media, IdenticalBytesStoredOnce) {
  Document d = Document::make();
  EXPECT_EQ(d.add_media({1, 2, 3}, "png"), "image1.png");
  EXPECT_EQ(d.add_media({1, 2, 3}, "jpeg"), "image1.png");
  EXPECT_EQ(d.media.size(), 1u);
  EXPECT_EQ(d.add_media({1, 2, 4}, "png"), "image2.png");
  EXPECT_EQ(d.add_media({}, "png"), "image3.png");
  EXPECT_EQ(d.add_media({}, "gif"), "image3.png");
  // Long media that differ only at the start or only at the end are different.
  Bytes big(100000, 7);
  Bytes head = big, tail = big;
  head.front() = 8;
  tail.back() = 8;
  EXPECT_EQ(d.add_media(big, "bin"), "image4.bin");
  EXPECT_EQ(d.add_media(head, "bin"), "image5.bin");
  EXPECT_EQ(d.add_media(tail, "bin"), "image6.bin");
  EXPECT_EQ(d.add_media(tail, "bin"), "image6.bin");
}

TEST(Media, NamesSkipTakenOnes) {
  Document d = Document::make();
  store(d, "image2.png", {9});
  EXPECT_EQ(d.add_media({1}, "png"), "image3.png");
  Document e = Document::make();
  store(e, "image1.png", {1});
  store(e, "image2.png", {2});
  EXPECT_EQ(e.add_media({3}, "png"), "image3.png");
}

TEST(Media, ExtensionsCannotLeaveTheFolder) {
  struct Case {
    std::string_view ext, name;
  } cases[] = {
      {"png", "image1.png"},         {"JPEG", "image1.JPEG"},    {"abcdefghij", "image1.abcdefghij"},
      {"abcdefghijk", "image1.bin"}, {"", "image1.bin"},         {"../../x", "image1.bin"},
      {"png/..", "image1.bin"},      {".png", "image1.bin"},     {"p\\g", "image1.bin"},
      {"p g", "image1.bin"},         {"\xC3\xA9", "image1.bin"}, {std::string_view("pn\0g", 4), "image1.bin"},
  };
  for (const auto& c : cases) {
    Document d = Document::make();
    EXPECT_EQ(d.add_media({1}, c.ext), c.name) << c.ext;
  }
}

TEST(Media, CustomProps) {
  Document d = Document::make();
  d.customProps.push_back({"status", "i4", "3"});
  d.customProps.push_back({"STATUS", "lpwstr", "second"});
  d.set_custom_prop("Status", "Draft");
  EXPECT_EQ(d.customProps[0], (CustomProp{"status", "lpwstr", "Draft"}));
  EXPECT_EQ(d.customProps[1].value, "second");
  d.set_custom_prop("Owner", "Ann");
  EXPECT_EQ(d.customProps.back(), (CustomProp{"Owner", "lpwstr", "Ann"}));
  EXPECT_EQ(d.customProps.size(), 3u);
}

TEST(Media, NextShapeId) {
  auto with_id = [](uint32_t id) {
    InlineObject o = shape(std::nullopt);
    o.as<obj::Shape>()->extra.id = id;
    return o;
  };
  Document d = doc({para({"plain"})});
  EXPECT_EQ(d.next_shape_id(), 1u);
  obj::Group g;
  g.children.push_back(GroupChild{0, 0, with_id(9)});
  obj::Group outer;
  outer.children.push_back(GroupChild{0, 0, InlineObject{obj::Group{g}}});  // groups in groups are not looked into
  outer.children.back().obj.as<obj::Group>()->children[0].obj.as<obj::Shape>()->extra.id = 50;
  d.body.push_back(BlockRef(table(1, 1, {para({with_id(4)})})));
  d.parts[3] = Part{PartKind::header, blocks({para({InlineObject{g}, InlineObject{outer}})}), {}};
  EXPECT_EQ(d.next_shape_id(), 10u);
  d.parts[4] = Part{PartKind::footnote, blocks({para({with_id(kMaxId)})}), {}};
  EXPECT_EQ(d.next_shape_id(), kMaxId);
}
