#include <gtest/gtest.h>

#include "base/utf8.h"
#include "fonts/word.h"
#include "layout/display/nu_irab.h"
#include "layout/display/nu_irab_adapter.h"
#include "layout/display/nu_reading_colours.h"
#include "layout/display/upright.h"
#include "reading_colours/classify.h"

using namespace folimo::layout::display;
namespace doc = folimo::doc;
using nu_irab::PaintPiece;
using nu_reading_colours::Request;
using nuvex::irab::PieceKind;

namespace {

const Rgb kText{0, 0, 0};
const Rgb kA{1, 1, 1}, kB{2, 2, 2}, kRole{3, 3, 3};

folimo::fonts::FaceRef face(const char* family = "DejaVu Sans") {
  return folimo::fonts::word::resolve(family, false, false).face;
}

// A run of one glyph per character of `text`, 10 pt apart, linked to
// paragraph [0] of the body byte for byte.
Draw::Glyphs run_of(std::string text, folimo::fonts::FaceRef f = face()) {
  Draw::Glyphs g{.face = f};
  g.size = 10;
  g.color = kText;
  g.text = text;
  GlyphSource s;
  s.path = {0};
  s.base_y = 50;
  float x = 0;
  for (size_t i = 0; i < text.size();) {
    auto d = folimo::base::utf8::decode(text, i);
    size_t e = i + d->len;
    g.glyphs.push_back({f->glyph_for(d->cp), x, 50});
    g.glyph_text.push_back({i, e});
    s.ranges.push_back({i, e});
    s.marks.push_back(0);
    s.extents.push_back({x, x + 10});
    x += 10;
    i = e;
  }
  g.source = s;
  return g;
}

nu_irab::RolePaint paint(std::vector<PaintPiece> pieces, nu_irab::Layer layer) {
  nu_irab::RolePaint p;
  p.paras.push_back({{0}, std::move(pieces), doc::StoryRef::body()});
  p.layer = layer;
  return p;
}

template <class T>
size_t count(const DrawList& l) {
  return size_t(std::count_if(l.begin(), l.end(), [](const Draw& d) { return d.is<T>(); }));
}

}  // namespace

TEST(DisplayRoles, PartsAndRolesColourWordsAndUnderline) {
  // Two words, "ab" (role) and "cd" (uncertain), both with the same part colour.
  std::vector<PaintPiece> pieces = {{0, 2, kA, kRole, false}, {2, 4, kA, std::nullopt, true}};
  struct Case {
    nu_irab::Layer layer;
    std::vector<Rgb> colours;
    std::vector<uint8_t> underline_styles;
  } cases[] = {
      {nu_irab::Layer::parts, {kA, kA}, {}},
      {nu_irab::Layer::roles, {kRole, kText}, {line_style::dotted}},
      {nu_irab::Layer::both, {kA, kA}, {line_style::solid, line_style::dotted}},
  };
  for (const Case& c : cases) {
    DrawList out = nu_irab::apply({Draw(run_of("abcd"))}, paint(pieces, c.layer));
    std::vector<Rgb> colours;
    std::vector<uint8_t> styles;
    for (const Draw& d : out) {
      if (auto* g = d.as<Draw::Glyphs>()) colours.push_back(g->color);
      if (auto* l = d.as<Draw::Line>()) styles.push_back(l->style);
    }
    EXPECT_EQ(colours, c.colours) << int(c.layer);
    EXPECT_EQ(styles, c.underline_styles) << int(c.layer);
  }
  DrawList both = nu_irab::apply({Draw(run_of("abcd"))}, paint(pieces, nu_irab::Layer::both));
  auto* line = both[2].as<Draw::Line>();
  EXPECT_FLOAT_EQ(line->x0, 0);
  EXPECT_FLOAT_EQ(line->x1, 20);
  EXPECT_FLOAT_EQ(line->y0, 51.2f);
  EXPECT_FLOAT_EQ(line->width, 2.25f);
}

TEST(DisplayRoles, UnpaintableRunsPassUnchanged) {
  std::vector<PaintPiece> pieces = {{0, 4, kA, kRole, false}};
  Draw::Glyphs g = run_of("abcd");
  auto twice = paint(pieces, nu_irab::Layer::parts);
  twice.paras.push_back(twice.paras[0]);
  EXPECT_EQ(nu_irab::apply({Draw(g)}, twice), DrawList{Draw(g)});
  Draw::Glyphs short_marks = g;
  short_marks.source->marks.pop_back();
  EXPECT_EQ(nu_irab::apply({Draw(short_marks)}, paint(pieces, nu_irab::Layer::parts)), DrawList{Draw(short_marks)});
  // A glyph shaped across two pieces keeps the run's colour.
  Draw::Glyphs lig = g;
  lig.source->ranges[1] = {1, 3};
  DrawList out =
      nu_irab::apply({Draw(lig)}, paint({{0, 2, kA, {}, false}, {2, 4, kB, {}, false}}, nu_irab::Layer::parts));
  std::vector<Rgb> colours;
  for (const Draw& d : out) colours.push_back(d.as<Draw::Glyphs>()->color);
  EXPECT_EQ(colours, (std::vector<Rgb>{kA, kText, kB}));
  // Inside groups too.
  DrawList nested = nu_irab::apply({Draw(Draw::Clip{{Draw(g)}, {}})}, paint(pieces, nu_irab::Layer::parts));
  EXPECT_EQ(nested[0].children()->at(0).as<Draw::Glyphs>()->color, kA);
}

TEST(DisplayRoles, MarkedGlyphsKeepColourButNotBreakTheUnderline) {
  // The mark sits on the first letter: it shares that letter's extent.
  Draw::Glyphs g = run_of("abc");
  g.source->marks[1] = 1;
  g.source->extents[1] = {0, 10};
  g.source->extents[2] = {10, 20};
  DrawList out = nu_irab::apply({Draw(g)}, paint({{0, 3, kA, kRole, false}}, nu_irab::Layer::both));
  ASSERT_EQ(count<Draw::Line>(out), 1u);
  EXPECT_FLOAT_EQ(out.back().as<Draw::Line>()->x1, 20);
  std::vector<Rgb> colours;
  for (const Draw& d : out)
    if (auto* r = d.as<Draw::Glyphs>()) colours.push_back(r->color);
  EXPECT_EQ(colours, (std::vector<Rgb>{kA, kText, kA}));
}

TEST(DisplayPalette, PartsMapByKindAndDarkLightens) {
  auto light = nu_irab_adapter::Palette::light();
  EXPECT_EQ(light.part(PieceKind::Stem), (Rgb{0x00, 0x72, 0xB2}));
  EXPECT_EQ(light.part(PieceKind::Suffix), (Rgb{0x00, 0x9E, 0x73}));
  EXPECT_EQ(light.part(PieceKind::PronounSubject), (Rgb{0xD5, 0x5E, 0x00}));
  EXPECT_EQ(light.part(PieceKind::PronounPossessive), (Rgb{0x56, 0xB4, 0xE9}));
  auto dark = nu_irab_adapter::Palette::dark();
  EXPECT_EQ(dark.role("Harf"), (Rgb{0x9E, 0x9E, 0x9E}));
  EXPECT_EQ(dark.part(PieceKind::Prefix), (Rgb{0xEE, 0xBF, 0x55}));
  EXPECT_FALSE(light.role("Unknown"));
}

TEST(DisplayReadingColours, AutomaticDiacriticColours) {
  // Beh with shadda and fatha, one glyph per character: the marks have no advance.
  std::string word = "\u0628\u0651\u064E";
  Draw::Glyphs g = run_of(word, face("Amiri"));
  for (auto& r : g.glyph_text) r = {0, word.size()};  // one cluster
  Request automatic;
  struct Case {
    Rgb text;
    std::optional<Rgb> diacritic;
  } cases[] = {{{0, 0, 0}, Rgb{0xC0, 0x39, 0x2B}}, {{255, 255, 255}, Rgb{0xFF, 0x8A, 0x80}}, {{128, 128, 128}, {}}};
  for (const Case& c : cases) {
    Draw::Glyphs run = g;
    run.color = c.text;
    DrawList out = nu_reading_colours::apply({Draw(run)}, automatic);
    if (!c.diacritic) {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].as<Draw::Glyphs>()->source->marks, (std::vector<uint8_t>{0, 1, 1}));
      continue;
    }
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].as<Draw::Glyphs>()->color, c.text);
    EXPECT_EQ(out[1].as<Draw::Glyphs>()->color, *c.diacritic);
    EXPECT_EQ(out[1].as<Draw::Glyphs>()->source->marks, (std::vector<uint8_t>{1, 1}));
  }
  // One glyph for the three characters: the cluster keeps the text colour.
  Draw::Glyphs one = g;
  one.glyphs.resize(1);
  one.glyph_text.resize(1);
  EXPECT_EQ(nu_reading_colours::apply({Draw(one)}, automatic).size(), 1u);
}

TEST(DisplayReadingColours, CustomSymbolsAndCorruptRanges) {
  Request custom{1, {}, 0, Rgb{0x1F, 0x77, 0xB4}};
  Draw::Glyphs g = run_of("a\u060C1\u061F", face("Amiri"));
  DrawList out = nu_reading_colours::apply({Draw(g)}, custom);
  std::vector<Rgb> colours;
  for (const Draw& d : out) colours.push_back(d.as<Draw::Glyphs>()->color);
  EXPECT_EQ(colours, (std::vector<Rgb>{kText, custom.symbol_colour, kText, custom.symbol_colour}));
  Draw::Glyphs bad = g;
  bad.glyph_text[1] = {2, 1};
  EXPECT_EQ(nu_reading_colours::apply({Draw(bad)}, custom), DrawList{Draw(bad)});
  EXPECT_EQ(nuvex::reading_colours::classify(U'7'), 0);
  EXPECT_EQ(nuvex::reading_colours::classify(U'\u0670'), 1);
  EXPECT_EQ(nuvex::reading_colours::classify(U'\u2200'), 2);
}

TEST(DisplayUpright, IdeographsStandUpright) {
  Draw::Glyphs latin = run_of("abc");
  EXPECT_EQ(upright_east_asian({Draw(latin)}), DrawList{Draw(latin)});
  DrawList out = upright_east_asian({Draw(run_of("\u4E00a\u4E8C"))});
  ASSERT_EQ(out.size(), 3u);
  ASSERT_TRUE(out[0].is<Draw::Spun>());
  EXPECT_EQ(out[0].as<Draw::Spun>()->spin.deg, 270);
  EXPECT_EQ(out[0].as<Draw::Spun>()->centre, (std::pair<float, float>{5, 50 - 3.8f}));
  EXPECT_EQ(out[1].as<Draw::Glyphs>()->text, "a");
  EXPECT_EQ(out[1].as<Draw::Glyphs>()->glyph_text[0], (ByteRange{0, 1}));
  // The last glyph uses the run's size as its advance.
  EXPECT_EQ(out[2].as<Draw::Spun>()->centre.first, 20 + 5);
  // The ideographic full stop moves before turning; the prolonged sound mark does not turn.
  DrawList stop = upright_east_asian({Draw(run_of("\u3002\u30FC"))});
  ASSERT_EQ(stop.size(), 2u);
  auto& moved = stop[0].as<Draw::Spun>()->draws[0].as<Draw::Glyphs>()->glyphs[0];
  EXPECT_FLOAT_EQ(moved.x, 5.5f);
  EXPECT_FLOAT_EQ(moved.y, 44.5f);
  EXPECT_TRUE(stop[1].is<Draw::Glyphs>());
  Draw::Glyphs leader = run_of("\u4E00");
  leader.glyph_text.clear();
  EXPECT_EQ(upright_east_asian({Draw(leader)}), DrawList{Draw(leader)});
}
