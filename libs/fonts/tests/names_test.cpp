#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.h"
#include "fonts/fontdb.h"

using namespace folimo::fonts;
using fonts_test::build_font;
using fonts_test::NameRec;
using fonts_test::read_file;
using fonts_test::system_font;
using fonts_test::TempDir;

namespace {

const std::vector<uint8_t>& base() {
  static const auto* b = new std::vector<uint8_t>(read_file(system_font("DejaVuSans.ttf")));
  return *b;
}

Face face_of(const std::vector<uint8_t>& bytes, size_t record = 0) {
  auto data = std::make_shared<const std::vector<uint8_t>>(bytes);
  auto found = enumerate_faces(*data);
  const Found& f = found.at(record);
  return make_face(data, f.index, f.family, f.style, f.legacy, f.variations);
}

void write(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

TEST(Names, TypographicFamilyAndLegacyName) {
  auto font = build_font(
      base(),
      {{16, 0x409, "Helvetica Neue"}, {1, 0x409, "Helvetica Neue Light"}, {17, 0x409, "Light"}, {2, 0x409, "Regular"}});
  auto found = enumerate_faces(font);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].family, "Helvetica Neue");
  EXPECT_EQ(found[0].style, "Light");
  EXPECT_EQ(found[0].legacy, "Helvetica Neue Light");
  Face f = face_of(font);
  EXPECT_EQ(f->weight, 400);  // a static face keeps its OS/2 weight class
  EXPECT_TRUE(f->named("Helvetica Neue") && f->named("helvetica neue light"));

  auto plain = enumerate_faces(build_font(base(), {{1, 0x409, "Plain"}}));
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].style, "Regular");
  EXPECT_EQ(plain[0].legacy, "Plain");
  EXPECT_TRUE(enumerate_faces(build_font(base(), {{2, 0x409, "Bold"}})).empty());
}

TEST(Names, LocalisedNamesAreCollectedOnceAndBounded) {
  std::vector<NameRec> names = {
      {1, 0x409, "Mincho"}, {1, 0x411, "明朝"}, {1, 0x411, "明朝"}, {1, 0x809, "Mincho UK"}, {1, 0x412, "MINCHO"}};
  auto found = enumerate_faces(build_font(base(), names));
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].local_names.size(), 1u);
  EXPECT_EQ(found[0].local_names[0], (LocalName{"ja-jp", "明朝", "Mincho"}));
  for (int i = 0; i < 70; ++i) names.push_back({1, 0x411, "名前" + std::to_string(i)});
  EXPECT_EQ(enumerate_faces(build_font(base(), names))[0].local_names.size(), 64u);
}

TEST(Names, LocalisedFamiliesInTheDatabase) {
  TempDir dir;
  write(dir.path() / "mincho.ttf", build_font(base(), {{1, 0x409, "Mincho"}, {1, 0x411, "明朝"}}));
  FontDb db({dir.path()});
  EXPECT_EQ(db.english_family("明朝"), "Mincho");
  EXPECT_FALSE(db.english_family("Mincho"));
  EXPECT_TRUE(db.has_family("明朝"));
  auto ja = db.families_in("ja");
  EXPECT_NE(std::find(ja.begin(), ja.end(), "明朝"), ja.end());
  EXPECT_EQ(std::find(ja.begin(), ja.end(), "Mincho"), ja.end());
  EXPECT_EQ(db.localized_names("ja-JP"), (std::vector<std::pair<std::string, std::string>>{{"Mincho", "明朝"}}));
  EXPECT_TRUE(db.localized_names("zh").empty());
  Face f = db.face("明朝", "Regular");
  EXPECT_EQ(f->family, "Mincho");
}

std::vector<uint8_t> variable(const std::vector<fonts_test::Axis>& axes,
                              const std::vector<fonts_test::Instance>& instances) {
  return build_font(base(),
                    {{1, 0x409, "Var Sans"},
                     {256, 0x409, "Regular"},
                     {257, 0x409, "Bold"},
                     {258, 0x409, "bold"},
                     {259, 0x409, "Italic"},
                     {260, 0x409, "Slanted"}},
                    axes, instances);
}

TEST(Names, NamedInstances) {
  auto width_only = variable({{"wdth", 50, 100, 100}}, {{256, {100}}, {257, {100}}, {258, {90}}});
  auto found = enumerate_faces(width_only);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].style, "Bold");
  EXPECT_EQ(found[1].variations, (std::vector<Variation>{{sfnt::tag("wdth"), 100.0f}}));
  EXPECT_EQ(face_of(width_only, 1)->weight, 700);

  auto axes =
      variable({{"wght", 100, 400, 900}, {"slnt", -10, 0, 0}}, {{257, {650, 0}}, {259, {400, 0}}, {260, {400, -10}}});
  EXPECT_EQ(face_of(axes, 0)->weight, 650);
  EXPECT_FALSE(face_of(axes, 1)->italic);  // the setting decides, not the name
  EXPECT_TRUE(face_of(axes, 2)->italic);
  EXPECT_FALSE(face_of(axes, 0)->coords.empty());
}

TEST(Names, InstanceRequestsMakeOneFaceEach) {
  TempDir dir;
  write(dir.path() / "var.ttf", variable({{"wght", 100, 400, 900}}, {{256, {400}}, {257, {700}}}));
  FontDb db({dir.path()});
  db.load_cataloged("Var Sans");
  size_t n = db.face_count();
  Face a = db.find("Var Sans", "Bold {wght: 650}");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->style, "Bold {wght: 650}");
  EXPECT_EQ(a->weight, 650);
  EXPECT_EQ(db.face_count(), n + 1);
  EXPECT_EQ(db.find("Var Sans", "Bold {wght: 650}"), a);
  EXPECT_EQ(db.face_count(), n + 1);
  for (const char* bad : {"Bold {wght 650}", "Bold {}", "Bold {wght: heavy}", "Bold {weight: 650}"})
    EXPECT_FALSE(db.find("Var Sans", bad)) << bad;
}

}  // namespace
