#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "fixture.h"
#include "layout/display/lines.h"
#include "layout/para/layout.h"

using namespace folimo::layout::display;
namespace doc = folimo::doc;
namespace para = folimo::layout::para;
using layout_test::fmt;

namespace {

const Rgb kBlack{0, 0, 0};

// A document of paragraphs in the fixed fonts, laid out on demand.
struct Doc {
  doc::Document d = layout_test::blank();

  explicit Doc(std::vector<doc::Paragraph> paras) {
    d.body.clear();
    for (auto& p : paras) d.body.push_back(doc::para_block(std::move(p)));
  }
  para::ParaLayout layout(size_t i, float width = 400) const {
    auto env = layout_test::env(width);
    env.doc = &d;
    return para::layout_para(*d.body[i]->para(), env);
  }
  DrawList draw(size_t i, const DisplayOptions& o = {}, float width = 400) const {
    auto pl = layout(i, width);
    DrawList out;
    lines(d, doc::StoryRef::body(), doc::Path{uint32_t(i)}, pl, 0, pl.lines.size(), 10, 100, 1, o, out);
    return out;
  }
};

// Copies of the items of one kind, in order.
template <class T>
std::vector<std::shared_ptr<const T>> all(const DrawList& l) {
  std::vector<std::shared_ptr<const T>> out;
  for (const Draw& d : l)
    if (auto* t = d.as<T>()) out.push_back(std::make_shared<const T>(*t));
  return out;
}

doc::Paragraph with_objects(std::string text, std::vector<std::pair<size_t, doc::InlineObject>> objs) {
  auto p = doc::Paragraph::with_text(text, fmt());
  // Insert from the back so earlier offsets stay valid.
  std::sort(objs.begin(), objs.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [at, o] : objs) EXPECT_TRUE(p.insert_object(at, o, fmt()).has_value());
  return p;
}

doc::InlineObject start(uint32_t id) { return doc::InlineObject{doc::obj::CommentStart{id}}; }
doc::InlineObject end(uint32_t id) { return doc::InlineObject{doc::obj::CommentEnd{id}}; }

doc::Paragraph run_with(std::string text, const std::function<void(doc::CharProps&)>& f) {
  auto c = fmt();
  f(c);
  return doc::Paragraph::with_text(text, c);
}

}  // namespace

TEST(DisplayLines, PlainRunCarriesTextSourceAndColour) {
  Doc d({doc::Paragraph::with_text("Hello world", fmt())});
  auto out = d.draw(0);
  auto runs = all<Draw::Glyphs>(out);
  ASSERT_EQ(runs.size(), 1u);
  const auto& r = *runs[0];
  EXPECT_EQ(r.text, "Hello world");
  EXPECT_EQ(r.glyphs.size(), 11u);
  EXPECT_EQ(r.glyph_text[1], (ByteRange{1, 2}));
  EXPECT_EQ(r.color, kBlack);
  EXPECT_FALSE(r.backdrop);
  ASSERT_TRUE(r.source);
  EXPECT_EQ(r.source->ranges.size(), 11u);
  EXPECT_EQ(r.source->path, (doc::Path{0}));
  EXPECT_GE(r.glyphs[0].x, 10);
  EXPECT_GT(r.glyphs[0].y, 100);
  EXPECT_FLOAT_EQ(r.source->base_y, r.glyphs[0].y);
}

TEST(DisplayLines, CommentHighlightsPairMarksById) {
  // "aaa" [1 "bbb" [2 "ccc" 1] "ddd" 2] "eee": the reply's range ends at its
  // own end mark, and nothing before the first start is highlighted.
  std::string text = "aaabbbcccdddeee";
  Doc d({with_objects(text, {{3, start(1)}, {6, start(2)}, {9, end(1)}, {12, end(2)}})});
  d.d.comments[1] = {};
  d.d.comments[2] = {};
  auto pl = d.layout(0);
  auto out = d.draw(0);
  auto fills = all<Draw::Fill>(out);
  ASSERT_EQ(fills.size(), 1u);
  auto x_at = [&](size_t off) { return 10 + *pl.x_of(0, off); };
  size_t s1 = 3, e2 = 12 + 3 * doc::kAnchorLen;
  EXPECT_NEAR(fills[0]->rect.x, x_at(s1), 0.01);
  EXPECT_NEAR(fills[0]->rect.x + fills[0]->rect.w, x_at(e2), 0.01);
  EXPECT_EQ(fills[0]->color, (Rgb{0xEF, 0xE3, 0xF7}));

  DisplayOptions off;
  off.markup.comments = false;
  EXPECT_TRUE(all<Draw::Fill>(d.draw(0, off)).empty());
}

TEST(DisplayLines, LongCommentHighlightsItsMiddleParagraphs) {
  Doc d({with_objects("first", {{2, start(7)}}), doc::Paragraph::with_text("middle", fmt()),
         with_objects("last", {{2, end(7)}}), doc::Paragraph::with_text("after", fmt())});
  d.d.comments[7] = {};
  struct Case {
    size_t para;
    bool whole;
    size_t fills;
  } cases[] = {{0, false, 1}, {1, true, 1}, {2, false, 1}, {3, false, 0}};
  for (const Case& c : cases) {
    auto pl = d.layout(c.para);
    auto fills = all<Draw::Fill>(d.draw(c.para));
    ASSERT_EQ(fills.size(), c.fills) << c.para;
    if (c.whole) {
      EXPECT_NEAR(fills[0]->rect.x, 10 + pl.lines[0].xs.front(), 0.01);
      EXPECT_NEAR(fills[0]->rect.x + fills[0]->rect.w, 10 + pl.lines[0].xs.back(), 0.01);
    }
  }
  // A start that never ends runs to the end of its paragraph.
  Doc open({with_objects("abcdef", {{2, start(3)}})});
  auto pl = open.layout(0);
  auto fills = all<Draw::Fill>(open.draw(0));
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0]->rect.x + fills[0]->rect.w, 10 + pl.lines[0].xs.back(), 0.01);
}

TEST(DisplayLines, TrackedChangeMarks) {
  auto del = [](doc::CharProps& c) { c.del = 0; };
  auto ins = [](doc::CharProps& c) { c.ins = 0; };
  struct Case {
    const char* name;
    std::function<void(doc::CharProps&)> props;
    std::function<void(DisplayOptions&)> opts;
    bool moved;
    size_t runs, lines;
    uint8_t synth_bold;
    std::optional<uint8_t> first_line_style;
  } cases[] = {
      {"hidden deletion", del, [](DisplayOptions& o) { o.markup.deleteMark = DeleteMark::hidden; }, false, 0, 0, 0, {}},
      {"revisions off", del, [](DisplayOptions& o) { o.show_markup = false; }, false, 0, 0, 0, {}},
      {"caret", del, [](DisplayOptions& o) { o.markup.deleteMark = DeleteMark::caret; }, false, 0, 2, 0,
       line_style::solid},
      {"struck deletion", del, [](DisplayOptions&) {}, false, 1, 1, 0, line_style::solid},
      {"moved deletion", del, [](DisplayOptions& o) { o.markup.deleteMark = DeleteMark::caret; }, true, 1, 1, 0,
       line_style::double_},
      {"underlined insertion", ins, [](DisplayOptions&) {}, false, 1, 1, 0, line_style::solid},
      {"bold insertion", ins, [](DisplayOptions& o) { o.markup.insertMark = InsertMark::bold; }, false, 1, 0, 1, {}},
      {"moved bold insertion", ins, [](DisplayOptions& o) { o.markup.insertMark = InsertMark::bold; }, true, 1, 1, 1,
       line_style::double_},
  };
  for (const Case& c : cases) {
    Doc d({run_with("word", c.props)});
    d.d.revisions.push_back({doc::RevisionKind::insert, "A", "", std::nullopt});
    if (c.moved) d.d.revisions[0].move_name = "m";
    DisplayOptions o;
    c.opts(o);
    auto out = d.draw(0, o);
    auto runs = all<Draw::Glyphs>(out);
    auto ls = all<Draw::Line>(out);
    ASSERT_EQ(runs.size(), c.runs) << c.name;
    ASSERT_EQ(ls.size(), c.lines) << c.name;
    if (!runs.empty()) {
      EXPECT_EQ(runs[0]->synth_bold, c.synth_bold) << c.name;
      EXPECT_EQ(runs[0]->color, (c.moved ? Rgb{0x1A, 0x7F, 0x37} : Rgb{0xB0, 0x1E, 0x8F})) << c.name;
    }
    if (c.first_line_style) {
      EXPECT_EQ(ls[0]->style, *c.first_line_style) << c.name;
    }
  }
}

TEST(DisplayLines, HashDeletionDrawsHashGlyphs) {
  Doc d({run_with("word", [](doc::CharProps& c) { c.del = 0; })});
  DisplayOptions o;
  o.markup.deleteMark = DeleteMark::hash;
  auto runs = all<Draw::Glyphs>(d.draw(0, o));
  ASSERT_EQ(runs.size(), 1u);
  uint32_t hash = runs[0]->face->glyph_for(U'#');
  for (auto& g : runs[0]->glyphs) EXPECT_EQ(g.gid, hash);
}

TEST(DisplayLines, AutomaticColourAgainstShadingAndHighlightBackdrop) {
  Doc d({run_with("ab", [](doc::CharProps& c) {
    c.shading = Rgb{0, 0, 0x80};
    c.highlight = doc::Highlight::yellow;
  })});
  auto out = d.draw(0);
  auto runs = all<Draw::Glyphs>(out);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->color, (Rgb{0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(runs[0]->backdrop);
  auto fills = all<Draw::Fill>(out);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->color, *runs[0]->backdrop);
  EXPECT_TRUE(fills[0]->backdrop);
}

TEST(DisplayLines, UnderlineStopsBeforeTrailingSpaces) {
  Doc d({run_with("word   ", [](doc::CharProps& c) { c.underline = doc::Underline::single; })});
  auto pl = d.layout(0);
  auto ls = all<Draw::Line>(d.draw(0));
  ASSERT_EQ(ls.size(), 1u);
  EXPECT_NEAR(ls[0]->x1, 10 + pl.lines[0].xs[4], 0.01);
}

TEST(DisplayLines, ProofingMarksAndTheQuietWord) {
  Doc d({doc::Paragraph::with_text("speling and grammer", fmt())});
  auto pl = d.layout(0);
  pl.issues = {{0, 7, false}, {12, 19, true}, {8, 9, false}};
  pl.ambiguous = {{8, 11}};
  // An issue over part of one narrow character is under 1 pt wide.
  pl.issues.push_back({8, 8, false});
  DisplayOptions o;
  DrawList out;
  lines(d.d, doc::StoryRef::body(), doc::Path{0}, pl, 0, 1, 0, 0, 1, o, out);
  auto ls = all<Draw::Line>(out);
  ASSERT_EQ(ls.size(), 4u);
  EXPECT_EQ(ls[0]->style, line_style::wavy);
  EXPECT_EQ(ls[1]->style, line_style::double_);
  EXPECT_EQ(ls[3]->style, line_style::dotted);
  o.proof_quiet = ProofQuiet{doc::StoryRef::body(), doc::Path{0}, {3, 3}};
  out.clear();
  lines(d.d, doc::StoryRef::body(), doc::Path{0}, pl, 0, 1, 0, 0, 1, o, out);
  EXPECT_EQ(all<Draw::Line>(out).size(), 3u);
}

TEST(DisplayLines, FormattingMarksAndParagraphMark) {
  Doc d({doc::Paragraph::with_text("a b\tc", fmt())});
  DisplayOptions o;
  EXPECT_TRUE(all<Draw::Mark>(d.draw(0, o)).empty());
  o.all_marks = true;
  auto marks = all<Draw::Mark>(d.draw(0, o));
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0]->ch, U'\u00B7');
  EXPECT_EQ(marks[1]->ch, U'\u2192');
  EXPECT_EQ(marks[2]->ch, U'\u00B6');
  EXPECT_FALSE(marks[2]->color);
}

TEST(DisplayLines, SectionBreakLabel) {
  auto p = doc::Paragraph::with_text("end of section", fmt());
  p.section = doc::SectionProps{};
  p.section->start = doc::SectionStart::continuous;
  doc::Paragraph next = doc::Paragraph::with_text("next", fmt());
  Doc d({p, next});
  d.d.lastSection.start = doc::SectionStart::oddPage;
  DisplayOptions o;
  o.marks.paragraphs = true;
  auto wide = d.draw(0, o);
  auto labels = all<Draw::Label>(wide);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text, "Section Break (Odd Page)");
  EXPECT_EQ(all<Draw::Line>(wide).size(), 4u);
  EXPECT_TRUE(all<Draw::Mark>(wide).empty());
  // Without room for the rules only the label is drawn.
  auto narrow = d.draw(0, o, layout_test::width_of("end of section") + 20);
  EXPECT_EQ(all<Draw::Label>(narrow).size(), 1u);
  EXPECT_TRUE(all<Draw::Line>(narrow).empty());
  // The last paragraph ends no section break.
  EXPECT_TRUE(all<Draw::Label>(d.draw(1, o)).empty());
}

TEST(DisplayLines, CharacterBordersJoinAndGrow) {
  doc::Border b;
  b.style = doc::BorderStyle::thick;
  b.width = 0.5f;
  b.space = 2;
  DrawList out;
  char_box(b, out, 10, 20, 0, 12, 1);
  ASSERT_EQ(out.size(), 4u);
  auto* top = out[0].as<Draw::Line>();
  EXPECT_FLOAT_EQ(top->x0, 8);
  EXPECT_FLOAT_EQ(top->x1, 22);
  EXPECT_FLOAT_EQ(top->width, 1.5f);
  EXPECT_EQ(out[2].as<Draw::Line>()->x0, out[2].as<Draw::Line>()->x1);
  EXPECT_EQ(mark_text_width("", 10), 0);
  EXPECT_GT(mark_text_width("Section", 10), 10);
}

TEST(DisplayLines, SmallDocumentsGiveTheirItemKinds) {
  // G glyphs, F fill, L line, M mark, B label.
  auto kinds = [](const DrawList& l) {
    std::string s;
    for (const Draw& d : l) s += "GFLISPPOMTSCAB"[d.kind()];
    return s;
  };
  auto shaded = [](doc::CharProps& c) {
    c.shading = Rgb{0xEE, 0xEE, 0xEE};
    c.underline = doc::Underline::dotted;
  };
  auto deleted = [](doc::CharProps& c) { c.del = 0; };
  struct Case {
    const char* name;
    doc::Paragraph para;
    std::function<void(DisplayOptions&)> opts;
    std::string want;
  } cases[] = {
      {"plain", doc::Paragraph::with_text("ab", fmt()), [](DisplayOptions&) {}, "G"},
      {"shaded and underlined", run_with("ab", shaded), [](DisplayOptions&) {}, "FFGL"},
      {"marks", doc::Paragraph::with_text("a b", fmt()), [](DisplayOptions& o) { o.all_marks = true; }, "GMM"},
      {"caret deletion", run_with("ab", deleted), [](DisplayOptions& o) { o.markup.deleteMark = DeleteMark::caret; },
       "LL"},
      {"no markup", run_with("ab", deleted), [](DisplayOptions& o) { o.show_markup = false; }, ""},
      {"comment", with_objects("abcd", {{1, start(4)}, {3, end(4)}}), [](DisplayOptions&) {}, "FG"},
  };
  for (Case& c : cases) {
    Doc d({c.para});
    d.d.revisions.push_back({});
    d.d.comments[4] = {};
    DisplayOptions o;
    c.opts(o);
    EXPECT_EQ(kinds(d.draw(0, o)), c.want) << c.name;
  }
}

// A ligature ("fi", "ffi", Arabic lam-alef) is one glyph for several
// characters: its text range covers all of them, and its advance is shared
// among them so a caret stands, and a click lands, between its characters.
TEST(DisplayLines, LigatureCoversItsCharactersAndSharesItsAdvance) {
  struct Case {
    std::string text;
    bool rtl;
  };
  // DejaVu Sans joins lam and alef into one glyph.
  const Case cases[] = {{"certificate office file", false},
                        {"\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", true}};  // alif lam sin lam-alef mim
  for (const Case& c : cases) {
    auto props = fmt(10, c.rtl);
    props.fontCs = std::string(layout_test::kLatin);
    Doc d({doc::Paragraph::with_text(c.text, props)});
    auto pl = d.layout(0);
    std::optional<size_t> inside;  // a cluster that got no glyph of its own
    for (size_t i = 1; i < pl.clusters.size(); ++i)
      if (pl.clusters[i].g0 == pl.clusters[i].g1 && pl.clusters[i].kind.is(para::ClKindTag::Text)) inside = i;
    ASSERT_TRUE(inside) << c.text << ": the font made no ligature";
    size_t k = *inside;
    EXPECT_GT(pl.clusters[k].adv, 0.5f) << c.text;
    EXPECT_GT(pl.clusters[k - 1].adv, 0.5f) << c.text;
    // The caret inside the ligature has an x of its own, and a click there finds it.
    auto at = pl.x_of(0, pl.clusters[k].start), before = pl.x_of(0, pl.clusters[k - 1].start),
         after = pl.x_of(0, pl.clusters[k].end);
    ASSERT_TRUE(at && before && after);
    EXPECT_GT(std::fabs(*at - *before), 0.5f);
    EXPECT_GT(std::fabs(*after - *at), 0.5f);
    EXPECT_EQ(pl.off_at_x(0, *at + (*after - *at) * 0.2f), pl.clusters[k].start) << c.text;
    // Every character of the text is covered by some glyph's text.
    auto runs = all<Draw::Glyphs>(d.draw(0));
    ASSERT_EQ(runs.size(), 1u);
    const auto& r = *runs[0];
    std::vector<bool> covered(r.text.size(), false);
    for (auto [a, b] : r.glyph_text)
      for (size_t i = a; i < b && i < covered.size(); ++i) covered[i] = true;
    EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](bool v) { return v; })) << c.text;
    // The ligature glyph's source spans both clusters.
    ASSERT_TRUE(r.source);
    bool spans = false;
    for (auto [a, b] : r.source->ranges) spans = spans || (a <= pl.clusters[k - 1].start && b >= pl.clusters[k].end);
    EXPECT_TRUE(spans) << c.text;
  }
}
