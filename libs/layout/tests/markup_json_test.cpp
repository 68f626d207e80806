#include <gtest/gtest.h>

#include "doc/tests/json_fixture.h"
#include "json/value.h"
#include "layout/display/markup_json.h"
#include "layout/options_json.h"

namespace folimo::layout::display {
namespace {

using doc_json_test::Case;
using doc_json_test::read;
using doc_json_test::read_error;

TEST(MarkupJsonTest, EmptyObjectGivesDefaultsAndWritesEveryKey) {
  EXPECT_EQ(read<MarkupOptions>("{}"), MarkupOptions{});
  EXPECT_EQ(read<FormattingMarks>("{}"), FormattingMarks{});
  EXPECT_EQ(json::to_text(MarkupOptions{}, json::Layout::Compact),
            R"({"comments":true,"ink":true,"insertionsDeletions":true,"formatting":true,)"
            R"("balloons":"commentsAndFormatting","commentDisplay":"margin","insertMark":"underline",)"
            R"("insertColor":null,"deleteMark":"strikethrough","deleteColor":null,"changedLines":"outside",)"
            R"("changedLinesColor":null,"trackFormatting":true})");
  EXPECT_EQ(json::to_text(FormattingMarks{true, false, true, false}),
            "{\n  \"tabs\": true,\n  \"spaces\": false,\n  \"paragraphs\": true,\n  \"hidden\": false\n}");
}

TEST(MarkupJsonTest, RoundTripsInEveryLayout) {
  MarkupOptions o;
  o.comments = false;
  o.balloons = BalloonMode::inline_;
  o.commentDisplay = CommentDisplay::selected;
  o.insertMark = InsertMark::colorOnly;
  o.insertColor = doc::rgb("102030");
  o.deleteMark = DeleteMark::hash;
  o.changedLines = ChangeBar::none;
  o.changedLinesColor = doc::rgb("FFFFFF");
  o.trackFormatting = false;
  doc_json_test::expect_round_trip(o);
  EXPECT_EQ(json::to_value(o)["balloons"], "inline");
  EXPECT_EQ(json::to_value(o)["insertColor"], nlohmann::json::parse("[16,32,48]"));
}

TEST(MarkupJsonTest, ReadingRules) {
  MarkupOptions off;
  off.comments = false;
  EXPECT_EQ(read<MarkupOptions>("[false]"), off);
  EXPECT_EQ(read<MarkupOptions>(R"({"insertColor": null, "foo": {"deep": [1]}})"), MarkupOptions{});
  EXPECT_EQ(read<MarkupOptions>(R"({"balloons": {"inline": null}})").balloons, BalloonMode::inline_);
  EXPECT_EQ(read<MarkupOptions>(R"({"deleteColor": "#0A0B0C"})").deleteColor, doc::rgb("0A0B0C"));
  EXPECT_EQ(read<FormattingMarks>("[true, true]"), (FormattingMarks{true, true, false, false}));

  for (auto [text, error] : {
           Case{R"({"deleteMark": "none"})",
                "unknown variant `none`, expected one of `strikethrough`, `doubleStrikethrough`, `hidden`, `caret`, "
                "`hash`, `underline`, `colorOnly` at line 1 column 16"},
           Case{R"({"balloons": {"inline": true}})", "invalid type: boolean `true`, expected null at line 1 column 25"},
           Case{R"({"insertMark": "Bold"})",
                "unknown variant `Bold`, expected one of `underline`, `doubleUnderline`, `bold`, `italic`, "
                "`strikethrough`, `colorOnly`, `none` at line 1 column 16"},
           Case{R"({"comments": "yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 14"},
           Case{R"({"ink": true, "ink": false})", "duplicate field `ink` at line 1 column 15"},
           Case{R"({"insertColor": [1, 2]})",
                "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 22"},
           Case{"[true, true, true, true, \"revisions\", \"margin\", \"bold\", null, \"caret\", null, \"left\", null, "
                "true, 1]",
                "invalid length 14, expected fewer elements in array at line 1 column 98"},
           Case{"3", "invalid type: integer `3`, expected struct MarkupOptions at line 1 column 1"},
       })
    EXPECT_EQ(read_error<MarkupOptions>(text), error) << text;
  EXPECT_EQ(read_error<FormattingMarks>("[false, false, false, false, false]"),
            "invalid length 5, expected fewer elements in array at line 1 column 30");
  EXPECT_EQ(read_error<FormattingMarks>(R"({"tabs": 1})"),
            "invalid type: integer `1`, expected a boolean at line 1 column 10");
}

TEST(MarkupJsonTest, ModeNames) {
  static_assert(json::Writable<ViewMode> && !json::Encodable<ViewMode>);
  EXPECT_EQ(json::to_text(ViewMode::outline), "\"outline\"");
  EXPECT_EQ(json::to_value(ViewMode::plain), "plain");
  EXPECT_EQ(read<NumeralMode>("\"hindi\""), NumeralMode::hindi);
  EXPECT_EQ(read<NumeralMode>(R"({"context": null})"), NumeralMode::context);
  EXPECT_EQ(read_error<NumeralMode>("\"Hindi\""),
            "unknown variant `Hindi`, expected one of `arabic`, `hindi`, `context`, `system` at line 1 column 1");
  EXPECT_EQ(read<ChangeBar>("\"none\""), ChangeBar::none);
  EXPECT_EQ(read<CommentDisplay>("\"selected\""), CommentDisplay::selected);
}

}  // namespace
}  // namespace folimo::layout::display
