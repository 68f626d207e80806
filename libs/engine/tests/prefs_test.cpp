// Preferences and view state JSON, the clean-state stamps and the session's
// unit and region.

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/session.h"

namespace folimo::engine {
namespace {

using nlohmann::json;

TEST(PrefsJson, WritesEveryKeyInOrderAndReadsBack) {
  Prefs p;
  auto o = to_json(p);
  ASSERT_EQ(o.size(), 28u);
  EXPECT_EQ(o.begin().key(), "countNotes");
  EXPECT_EQ((--o.end()).key(), "meaningsShowRareClassical");
  EXPECT_TRUE(o["measurementUnits"].is_null());
  EXPECT_TRUE(o["region"].is_null());
  EXPECT_TRUE(o["dictionariesFolder"].is_null());
  auto back = prefs_from_json(json::parse(o.dump()));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, p);
  p.plainZoom = 0.1f;
  EXPECT_NE(to_json(p).dump().find("\"plainZoom\":0.1,"), std::string::npos);
}

TEST(PrefsJson, ReadingCases) {
  // A missing "autoParagraphDirection" keeps the value of a new record.
  auto empty = prefs_from_json(json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Prefs{});
  EXPECT_FALSE(empty->autoParagraphDirection);

  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"countNotes": "yes"})", false},
           {R"({"autocorrect": 5})", true},
           {R"({"measurementUnits": null})", true},
           {R"({"measurementUnits": "points"})", true},
           {R"({"measurementUnits": "furlongs"})", false},
           {R"({"plainZoom": 2})", true},
           {R"({"plainZoom": "2"})", false},
           {R"({"plainColumn": "narrow"})", true},
           {R"({"plainColumn": {"comfortable": null}})", true},
           {R"({"plainColumn": "wide"})", false},
           {R"({"theme": "dark"})", true},
           {R"({"grammarRulesOff": ["a", 1]})", false},
           {R"([true, {}, false])", true},
           {R"(5)", false},
       }) {
    auto r = prefs_from_json(json::parse(c.text));
    EXPECT_EQ(r.has_value(), c.ok) << c.text << (r ? "" : " " + r.error());
  }
  auto units = prefs_from_json(json::parse(R"({"measurementUnits": "furlongs"})"));
  EXPECT_NE(units.error().find("picas"), std::string::npos);
  auto irab = prefs_from_json(json::parse(R"({"irab": {"on": true}})"));
  EXPECT_EQ(irab->irab, (IrabPrefs{true, IrabLayer::parts, true, true}));
  auto zoom = prefs_from_json(json::parse(R"({"plainZoom": 2})"));
  EXPECT_EQ(zoom->plainZoom, 2.0f);
  json long_array = json::array();
  for (int i = 0; i < 29; ++i) long_array.push_back(nullptr);
  EXPECT_FALSE(prefs_from_json(long_array));
}

TEST(ViewStateJson, KeysInOrderWithoutTheSessionSizes) {
  ViewState v;
  auto o = to_json(v);
  EXPECT_EQ(o.begin().key(), "zoom");
  EXPECT_EQ((--o.end()).key(), "fullScreen");
  EXPECT_EQ(o["fit"], "");
  EXPECT_EQ(o["mode"], "print");
  EXPECT_FALSE(o.contains("plain_width"));
  v.zoom = 1.4f;
  EXPECT_NE(to_json(v).dump().find("\"zoom\":1.4,"), std::string::npos);
  v.zoom = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(to_json(v)["zoom"].is_null());
}

TEST(SessionUnits, FollowPreferenceThenRegion) {
  Session s(doc::Document::make());
  EXPECT_EQ(s.units(), geom::Unit::inches);
  s.region = geom::Region::from_tag("fr_FR");
  EXPECT_EQ(s.units(), geom::Unit::centimeters);
  s.prefs.region = "en-US";
  EXPECT_EQ(s.units(), geom::Unit::inches);
  s.prefs.region = "de_DE";
  EXPECT_EQ(s.units(), geom::Unit::centimeters);
  s.prefs.measurementUnits = geom::Unit::points;
  EXPECT_EQ(s.units(), geom::Unit::points);
}

TEST(StampSave, ZoomPercentAndRevision) {
  Session s(doc::Document::make());
  struct Case {
    float zoom;
    std::optional<uint32_t> stored;
  };
  for (const Case& c : std::vector<Case>{{1.0f, std::nullopt}, {0.05f, 10}, {7.0f, 500}, {1.234f, 123}, {0.125f, 13}}) {
    s.view.zoom = c.zoom;
    s.stamp_save();
    if (c.stored) {
      ASSERT_TRUE(s.doc.settings.zoom) << c.zoom;
      EXPECT_EQ(s.doc.settings.zoom->percent, *c.stored) << c.zoom;
    } else {
      EXPECT_FALSE(s.doc.settings.zoom) << c.zoom;
    }
  }
  s.doc.core.revision = 4294967295u;
  EXPECT_EQ(s.stamp_save(), 4294967295u);
  EXPECT_EQ(s.doc.core.lastModifiedBy, "Nuvex User");
  EXPECT_FALSE(s.doc.core.created.empty());
}

TEST(CleanState, PasswordAndBaselineRules) {
  Session s(doc::Document::make());
  s.changed = true;
  s.baseline_touched = true;
  s.password = "secret";
  EXPECT_TRUE(s.is_modified());
  s.password.reset();
  EXPECT_FALSE(s.is_modified());
  // A baseline taken over unsaved changes is dropped at the next change.
  s.take_clean_baseline();
  s.touch();
  EXPECT_FALSE(s.baseline);
  EXPECT_TRUE(s.is_modified());
}

TEST(SessionNew, CaretAtStartAndNotModified) {
  Session s(doc::Document::from_text("abc\ndef"));
  EXPECT_EQ(s.sel, Selection::caret(doc::Pos::body(0, 0)));
  EXPECT_EQ(s.edit_count, 1u);
  EXPECT_FALSE(s.is_modified());
  s.set_document(doc::Document::from_text(""));
  EXPECT_EQ(s.doc.body.size(), 1u);
  EXPECT_EQ(s.doc_generation, 2u);
  EXPECT_EQ(s.user_initials(), "NU");
  s.initials = " ab ";
  EXPECT_EQ(s.user_initials(), "ab");
}

}  // namespace
}  // namespace folimo::engine

namespace folimo::engine {
namespace {

TEST(TypingProps, LinksAndNoteReferences) {
  Session s(doc::Document::from_text("abcdef"));
  auto fmt = [&](uint64_t a, uint64_t b, auto f) {
    ASSERT_TRUE(s.doc.format_range(doc::Pos::body(0, a), doc::Pos::body(0, b), f));
  };
  fmt(0, 2, [](doc::CharProps& c) { c.style = "FootnoteReference"; });
  fmt(2, 5, [](doc::CharProps& c) {
    c.link = "https://example.org";
    c.style = "Hyperlink";
  });
  s.sel = Selection::caret(doc::Pos::body(0, 2));
  EXPECT_FALSE(s.typing_props().style);
  s.sel = Selection::caret(doc::Pos::body(0, 3));
  EXPECT_EQ(s.typing_props().link, "https://example.org");
  s.sel = Selection::caret(doc::Pos::body(0, 5));
  EXPECT_FALSE(s.typing_props().link);
  EXPECT_FALSE(s.typing_props().style);
}

}  // namespace
}  // namespace folimo::engine

namespace folimo::engine {
namespace {

TEST(PrefsSafety, DictionariesFolderMustBeAnExistingFolder) {
  Prefs p;
  EXPECT_TRUE(set_dictionaries_folder(p, std::string(FOLIMO_TEST_DATA).substr(0, 1)));  // "/"
  EXPECT_EQ(p.dictionariesFolder, "/");
  for (const char* bad : {"", "relative/dir", "/no/such/folder", "/bin/sh"}) {
    auto r = set_dictionaries_folder(p, std::string(bad));
    EXPECT_FALSE(r) << bad;
  }
  EXPECT_EQ(p.dictionariesFolder, "/");
  EXPECT_TRUE(set_dictionaries_folder(p, std::nullopt));
  EXPECT_FALSE(p.dictionariesFolder);
}

}  // namespace
}  // namespace folimo::engine
