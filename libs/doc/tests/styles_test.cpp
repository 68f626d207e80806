#include <gtest/gtest.h>

#include "doc/resolve.h"
#include "doc/styles.h"

using namespace folimo::doc;

namespace {
Style mk(std::string id, std::optional<std::string> based = {}, StyleKind kind = StyleKind::paragraph) {
  Style s;
  s.id = id;
  s.name = id;
  s.kind = kind;
  s.basedOn = std::move(based);
  return s;
}
std::vector<std::string> ids(const std::vector<const Style*>& v) {
  std::vector<std::string> out;
  for (auto* s : v) out.push_back(s->id);
  return out;
}
}  // namespace

TEST(StyleSheet, Chains) {
  StyleSheet sh;
  sh.styles = {mk("A", "A"), mk("B", "C"), mk("C", "B"), mk("D", "nope")};
  EXPECT_EQ(ids(sh.chain("A")), (std::vector<std::string>{"A"}));
  EXPECT_EQ(ids(sh.chain("B")), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(ids(sh.chain("D")), (std::vector<std::string>{"D"}));
  EXPECT_TRUE(sh.chain("zzz").empty());
  StyleSheet longc;
  longc.styles.push_back(mk("s0"));
  for (int i = 1; i < 40; ++i) longc.styles.push_back(mk("s" + std::to_string(i), "s" + std::to_string(i - 1)));
  auto c = longc.chain("s39");
  ASSERT_EQ(c.size(), 32u);
  EXPECT_EQ(c.front()->id, "s8");
}

TEST(StyleSheet, FindUpsertRemove) {
  StyleSheet sh;
  Style h = mk("Heading1");
  h.name = "Heading 1";
  sh.styles = {h};
  EXPECT_EQ(sh.find("heading 1")->id, "Heading1");
  Style other = mk("heading 1");
  sh.styles.push_back(other);
  EXPECT_EQ(sh.find("heading 1")->id, "heading 1");
  Style e = mk("x");
  e.name = "Éa";
  sh.styles.push_back(e);
  EXPECT_EQ(sh.find("éa"), nullptr);

  StyleSheet r;
  Style b = mk("B", "A");
  Style c = mk("C", "B");
  c.next = "B";
  c.linked = "B";
  r.styles = {mk("A"), b, c};
  r.remove("B");
  EXPECT_EQ(r.get("C")->basedOn, "A");
  EXPECT_FALSE(r.get("C")->next);
  EXPECT_FALSE(r.get("C")->linked);
  StyleSheet r2;
  r2.styles = {mk("B", "C"), mk("C", "B")};
  r2.remove("B");
  EXPECT_FALSE(r2.get("C")->basedOn);
  EXPECT_FALSE(r2.remove("B"));

  StyleSheet u;
  u.styles = {mk("A"), mk("B")};
  Style a2 = mk("A");
  a2.quick = true;
  u.upsert(a2);
  EXPECT_TRUE(u.styles[0].quick);
  u.upsert(mk("C"));
  EXPECT_EQ(u.styles.back().id, "C");
}

TEST(StyleSheet, NewId) {
  StyleSheet sh;
  EXPECT_EQ(sh.new_id("Heading 1"), "Heading1");
  sh.styles.push_back(mk("Heading1"));
  EXPECT_EQ(sh.new_id("Heading 1"), "Heading11");
  sh.styles.push_back(mk("Heading11"));
  EXPECT_EQ(sh.new_id("Heading 1"), "Heading12");
  EXPECT_EQ(sh.new_id("My (Style) 2"), "MyStyle2");
  EXPECT_EQ(sh.new_id("عنوان ١"), "عنوان١");
  EXPECT_EQ(sh.new_id("!!"), "Style");
  sh.styles.push_back(mk("Style"));
  EXPECT_EQ(sh.new_id(""), "Style1");
}

TEST(StyleSheet, ParaOverTabsAndIndents) {
  StyleSheet sh;
  auto r = sh.para_style_props_over("none", ParaProps{}, CharProps{});
  EXPECT_EQ(r.first, ParaProps{});
  Style base = mk("Base");
  base.para.tabs = std::vector<TabStop>{{72}, {144}};
  Style d = mk("D", "Base");
  d.para.tabs = std::vector<TabStop>{{72.3f}};
  Style d2 = mk("D2", "Base");
  d2.para.tabs = std::vector<TabStop>{{72.5f}};
  Style ch = mk("Ch", {}, StyleKind::character);
  ch.chr.bold = true;
  Style onch = mk("P", "Ch");
  onch.chr.italic = true;
  sh.styles = {base, d, d2, ch, onch};
  auto tabs = [&](const char* id) {
    std::vector<float> v;
    ParaProps start;
    start.tabs = std::vector<TabStop>{};
    auto merged = sh.para_style_props_over(id, start, {}).first;
    for (auto& t : *merged.tabs) v.push_back(t.pos);
    return v;
  };
  EXPECT_EQ(tabs("D"), (std::vector<float>{144, 72.3f}));
  EXPECT_EQ(tabs("D2"), (std::vector<float>{72, 144, 72.5f}));
  auto pc = sh.para_style_props_over("P", {}, {}).second;
  EXPECT_FALSE(pc.bold);
  EXPECT_TRUE(pc.italic);

  StyleSheet li;
  Style l = mk("L");
  l.para.numbering = NumRef{1, 0};
  Style l2 = mk("L2", "L");
  l2.para.indentLeft = 5;
  l2.para.indentFirstChars = 0;
  Style noli = mk("N");
  noli.para.indentLeft = 3;
  li.styles = {l, l2, noli};
  EXPECT_EQ(li.indents_over_list("L2"), std::make_pair(true, false));
  EXPECT_EQ(li.indents_over_list("N"), std::make_pair(false, false));
}

TEST(StyleSheet, Gallery) {
  StyleSheet sh;
  Style a = mk("a");
  a.name = "Zed";
  a.quick = true;
  Style b = mk("b");
  b.name = "Alpha";
  b.quick = true;
  b.priority = 99;
  Style h = mk("h");
  h.quick = true;
  h.hidden = true;
  Style t = mk("t", {}, StyleKind::table);
  t.quick = true;
  sh.styles = {a, b, h, t};
  EXPECT_EQ(ids(sh.gallery()), (std::vector<std::string>{"b", "a"}));
}

TEST(TableStyle, PartsRoundTrip) {
  TableStyleParts p;
  PartFormat e;
  e.fill = rgb("FF0000");
  e.align = Align::center;
  p.regions[TablePart::firstRow] = e;
  EXPECT_FALSE(p.part(TablePart::firstRow).fill);
  EXPECT_EQ(p.part(TablePart::firstRow).align, Align::center);

  TableStyleParts q;
  PartFormat w;
  w.chr.bold = true;
  q.set_part(TablePart::wholeTable, w);
  EXPECT_EQ(q, TableStyleParts{});
  Style s = mk("T", {}, StyleKind::table);
  s.set_table_part(TablePart::wholeTable, w);
  EXPECT_EQ(s.chr.bold, true);
  EXPECT_FALSE(s.table);

  PartFormat last;
  Borders top;
  top.top = Border{};
  last.borders = top;
  q.set_part(TablePart::lastRow, last);
  EXPECT_FALSE(q.totalBorders);
  EXPECT_TRUE(q.totalBorderTop);
  EXPECT_EQ(q.part(TablePart::lastRow).borders, top);

  PartFormat empty;
  q.regions[TablePart::band2Horz] = last;
  q.set_part(TablePart::band2Horz, empty);
  EXPECT_FALSE(q.regions.count(TablePart::band2Horz));
  q.regions[TablePart::firstRow] = e;
  PartFormat hdr;
  hdr.fill = rgb("00FF00");
  q.set_part(TablePart::firstRow, hdr);
  EXPECT_FALSE(q.regions.count(TablePart::firstRow));
  EXPECT_EQ(q.headerFill, rgb("00FF00"));

  Style only = mk("O", {}, StyleKind::table);
  only.set_table_part(TablePart::band2Vert, hdr);
  EXPECT_TRUE(only.table);
  only.set_table_part(TablePart::band2Vert, empty);
  EXPECT_FALSE(only.table);
  EXPECT_EQ(table_part_from_ooxml("firstrow"), std::nullopt);
  EXPECT_EQ(table_part_from_ooxml("firstRow"), TablePart::firstRow);
}

TEST(TableStyle, ResolvedAlongChain) {
  StyleSheet sh;
  Style far = mk("Far", {}, StyleKind::table);
  TableStyleParts fp;
  fp.headerFill = rgb("111111");
  PartFormat fr;
  fr.align = Align::right;
  fp.regions[TablePart::firstRow] = fr;
  far.table = fp;
  Style near = mk("Near", "Far", StyleKind::table);
  TableStyleParts np;
  np.headerFill = rgb("222222");
  near.table = np;
  Style para = mk("P", "Near");
  sh.styles = {far, near, para};
  auto r = sh.table_style("Near");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->parts.headerFill, rgb("222222"));
  EXPECT_TRUE(r->parts.regions.count(TablePart::firstRow));
  EXPECT_FALSE(sh.table_style("P"));
}

TEST(Builtin, Catalogue) {
  auto sh = StyleSheet::builtin();
  ASSERT_EQ(sh.styles.size(), 54u);
  EXPECT_EQ(sh.styles[1].id, "DefaultParagraphFont");
  EXPECT_EQ(sh.styles[53].id, "ListTable3AccentPurple");
  EXPECT_EQ(sh.styles[46].name, "Grid Table 4 \u2013 Blue");
  EXPECT_EQ(sh.find("heading 1")->id, "Heading1");
  EXPECT_EQ(sh.find("Heading1Char"), nullptr);
  EXPECT_EQ(ids(sh.chain("TOCHeading")), (std::vector<std::string>{"Normal", "Heading1", "TOCHeading"}));
  std::vector<std::string> names;
  for (auto* s : sh.gallery()) names.push_back(s->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "No Spacing", "Heading 1", "Title", "Heading 2", "Subtitle",
                                             "Heading 3", "Subtle Emphasis", "Emphasis", "Intense Emphasis", "Strong",
                                             "Quote", "Intense Quote", "Subtle Reference", "Intense Reference",
                                             "Book Title", "List Paragraph"}));
}

TEST(Builtin, DefaultGallery) {
  StyleSheet e;
  e.add_default_gallery();
  EXPECT_EQ(e.styles.size(), 17u);
  EXPECT_FALSE(e.get("DefaultParagraphFont"));
  auto b = StyleSheet::builtin();
  StyleSheet s;
  Style h4 = *b.get("Heading4");
  Style title = *b.get("Title");
  title.quick = false;
  title.priority.reset();
  s.styles = {h4, title};
  s.add_default_gallery();
  EXPECT_FALSE(s.get("Heading4")->quick);
  EXPECT_TRUE(s.get("Title")->quick);
  EXPECT_EQ(s.get("Title")->priority, 10u);
  StyleSheet u;
  Style mine = mk("mytitle");
  mine.name = "title";
  Style strong = mk("Strong", {}, StyleKind::character);
  strong.name = "My Strong";
  u.styles = {mine, strong};
  u.add_default_gallery();
  EXPECT_FALSE(u.get("Title"));
  EXPECT_FALSE(u.get("mytitle")->quick);
  int strongs = 0;
  for (auto& st : u.styles) strongs += st.id == "Strong";
  EXPECT_EQ(strongs, 1);
}

TEST(Resolve, Defaults) {
  StyleSheet sh;
  auto c = sh.resolve_char_in(std::nullopt, nullptr, CharProps{});
  EXPECT_EQ(c.font, "Aptos");
  EXPECT_EQ(c.fontCs, "Aptos");
  EXPECT_EQ(c.size, 11);
  EXPECT_EQ(c.sizeCs, 11);
  EXPECT_EQ(c.scale, 100);
  EXPECT_TRUE(c.color.is_auto());
  EXPECT_FALSE(c.bold);
  auto p = sh.resolve_para_in(ParaProps{}, nullptr);
  EXPECT_EQ(p.style, "Normal");
  EXPECT_EQ(p.align, Align::left);
  EXPECT_EQ(p.lineSpacing, (LineSpacing{LineRule::multiple, 1}));
  EXPECT_TRUE(p.widowControl && p.kinsoku && p.wordWrap && p.overflowPunct && p.autoSpaceDe && p.autoSpaceDn &&
              p.snapToGrid);
  EXPECT_TRUE(p.tabs.empty());
  EXPECT_FALSE(p.borders);
  EXPECT_EQ(p.dropCap, 0);
}

TEST(Resolve, CharLayers) {
  StyleSheet sh;
  Style normal = mk("Normal");
  normal.chr.size = 10;
  normal.chr.bold = true;
  Style pst = mk("PS");
  pst.chr.underline = Underline::single;
  Style cst = mk("CS", "PS", StyleKind::character);
  cst.chr.bold = true;
  Style tst = mk("TS", {}, StyleKind::table);
  tst.chr.italic = true;
  Style c2 = mk("C2", "TS", StyleKind::character);
  sh.styles = {normal, pst, cst, tst, c2};
  CharProps d;
  d.style = "CS";
  auto r = sh.resolve_char_in(std::nullopt, nullptr, d);
  EXPECT_EQ(r.size, 10);
  EXPECT_TRUE(r.bold);
  EXPECT_EQ(r.underline, Underline::single);
  CharProps d2;
  d2.style = "C2";
  EXPECT_FALSE(sh.resolve_char_in(std::nullopt, nullptr, d2).italic);

  struct {
    float in, out;
  } sizes[] = {{0, 1}, {2000, 1638}};
  for (auto s : sizes) {
    CharProps c;
    c.size = s.in;
    EXPECT_EQ(ResolvedChar::from(c).size, s.out);
  }
  CharProps misc;
  misc.scale = 0;
  misc.position = -900;
  misc.size = 14;
  misc.bold = true;
  misc.highlight = Highlight::gray25;
  misc.border = Border{BorderStyle::single, 0, {}, 0};
  auto m = ResolvedChar::from(misc);
  EXPECT_EQ(m.scale, 1);
  EXPECT_EQ(m.position, -800);
  EXPECT_EQ(m.sizeCs, 14);
  EXPECT_TRUE(m.boldCs);
  EXPECT_EQ(m.highlight, rgb("C0C0C0"));
  EXPECT_FALSE(m.border);
  CharProps low;
  low.highlight = Highlight::yellow;
  CharProps up;
  up.highlight = Highlight::none;
  EXPECT_FALSE(ResolvedChar::from(CharProps::overlaid(low, up)).highlight);
  auto cx = m.complex();
  EXPECT_EQ(cx.size, 14);
}

// Border sides inherit one by one through the style chain and into direct
// formatting: a style that sets only top and bottom keeps its base's sides.
TEST(Resolve, BorderSidesInheritOneByOne) {
  Border thin{BorderStyle::single, 0.5f, std::nullopt, 1}, thick{BorderStyle::thick, 2, std::nullopt, 3};
  StyleSheet sh;
  Style base = mk("Base"), boxed = mk("Boxed", "Base");
  base.para.borders = Borders{thin, thin, thin, thin, {}, {}};
  boxed.para.borders = Borders{thick, {}, thick, {}, {}, {}};
  sh.styles = {base, boxed};
  ParaProps p;
  p.style = "Boxed";
  auto r = sh.resolve_para_in(p, nullptr);
  ASSERT_TRUE(r.borders);
  EXPECT_EQ(r.borders->top, thick);
  EXPECT_EQ(r.borders->bottom, thick);
  EXPECT_EQ(r.borders->left, thin);
  EXPECT_EQ(r.borders->right, thin);
  // A direct side replaces that side only; a side set to none removes it.
  p.borders = Borders{{}, Border{BorderStyle::none, 0, std::nullopt, 0}, {}, {}, thin, {}};
  r = sh.resolve_para_in(p, nullptr);
  ASSERT_TRUE(r.borders);
  EXPECT_EQ(r.borders->top, thick);
  EXPECT_FALSE(r.borders->left && r.borders->left->visible());
  EXPECT_EQ(r.borders->between, thin);
}

TEST(Resolve, ParaRules) {
  StyleSheet sh;
  Style st = mk("S");
  st.para.tabs = std::vector<TabStop>{{36}, {72}};
  st.chr.size = 10.5f;
  sh.styles = {st};
  ParaProps p;
  p.style = "S";
  p.tabs = std::vector<TabStop>{{72, TabAlign::clear, TabLeader::none}};
  auto r = sh.resolve_para_in(p, nullptr);
  ASSERT_EQ(r.tabs.size(), 1u);
  EXPECT_EQ(r.tabs[0].pos, 36);
  p.tabs = std::vector<TabStop>{{72.2f}};
  r = sh.resolve_para_in(p, nullptr);
  EXPECT_EQ(r.tabs.size(), 2u);
  EXPECT_EQ(r.tabs[1].pos, 72.2f);
  ParaProps unsorted;
  unsorted.tabs = std::vector<TabStop>{{50}, {10}};
  EXPECT_EQ(ResolvedPara::from(unsorted, "x").tabs[0].pos, 10);

  ParaProps a;
  a.spaceBeforeAuto = true;
  a.spaceBefore = 30;
  a.numbering = NumRef{0, 1};
  a.outlineLevel = 9;
  a.dropCap = 12;
  a.frame = TextFrame{};
  auto ra = ResolvedPara::from(a, "x");
  EXPECT_EQ(ra.spaceBefore, 14);
  EXPECT_TRUE(ra.beforeAuto);
  EXPECT_FALSE(ra.numbering);
  EXPECT_FALSE(ra.outlineLevel);
  EXPECT_EQ(ra.dropCap, 10);
  EXPECT_FALSE(ra.frame);
  Borders inv;
  inv.top = Border{BorderStyle::none, 3, {}, 0};
  a.borders = inv;
  EXPECT_FALSE(ResolvedPara::from(a, "x").borders);

  ParaProps chars;
  chars.style = "S";
  chars.indentLeftChars = 2;
  chars.indentFirstChars = 0;
  chars.indentFirst = 7;
  auto rc = sh.resolve_para_in(chars, nullptr);
  EXPECT_EQ(rc.indentLeft, 21);
  EXPECT_EQ(rc.indentFirst, 7);
}

TEST(Resolve, BuiltinHeadingAndTableLayer) {
  auto sh = StyleSheet::builtin();
  ParaProps p;
  p.style = "Heading4";
  auto c = sh.resolve_char_in(p.style, nullptr, CharProps{});
  EXPECT_EQ(c.font, "Aptos");
  EXPECT_EQ(c.size, 12);
  EXPECT_TRUE(c.italic);
  EXPECT_EQ(c.color, TextColor::of(rgb("0F4761")));
  auto r = sh.resolve_para_in(p, nullptr);
  EXPECT_EQ(r.spaceBefore, 4);
  EXPECT_EQ(r.spaceAfter, 2);
  EXPECT_EQ(r.lineSpacing, (LineSpacing{LineRule::multiple, 1.15f}));
  EXPECT_EQ(r.outlineLevel, 3);
  ParaProps toc;
  toc.style = "TOCHeading";
  auto rt = sh.resolve_para_in(toc, nullptr);
  EXPECT_EQ(rt.spaceBefore, 12);
  EXPECT_FALSE(rt.outlineLevel);

  StyleSheet t;
  Style normal = mk("Normal");
  normal.para.spaceAfter = 8;
  t.styles = {normal};
  ParaProps table;
  table.spaceAfter = 0;
  EXPECT_EQ(t.resolve_para_in(ParaProps{}, &table).spaceAfter, 8);
}

TEST(Resolve, ResolverMatchesSheet) {
  auto sh = StyleSheet::builtin();
  Style dup = sh.styles[0];
  dup.chr.size = 99;  // a later style with the same id never wins
  sh.styles.push_back(dup);
  StyleResolver r(sh);
  std::vector<std::optional<std::string>> pstyles = {std::nullopt, "Heading1", "TOCHeading", "Title", "nope"};
  std::vector<CharProps> directs(4);
  directs[1].style = "IntenseReference";
  directs[2].style = "Heading4";
  directs[2].bold = false;
  directs[3].size = 7;
  CharProps table;
  table.italic = true;
  for (const auto& ps : pstyles)
    for (const auto& d : directs) {
      EXPECT_EQ(r.resolve_char_in(ps, nullptr, d), sh.resolve_char_in(ps, nullptr, d));
      EXPECT_EQ(r.resolve_char_in(ps, &table, d), sh.resolve_char_in(ps, &table, d));
      EXPECT_EQ(r.resolve_char_in(ps, nullptr, d), sh.resolve_char_in(ps, nullptr, d));  // from the fold cache
    }
  ParaProps p;
  p.style = "Heading2";
  p.indentLeftChars = 2;
  EXPECT_EQ(r.resolve_para_in(p, nullptr), sh.resolve_para_in(p, nullptr));
}

TEST(TableStyle, EveryRegionReadsBackWhatWasSet) {
  for (const auto& [region, name] : EnumText<TablePart>::items) {
    PartFormat f;
    f.chr.bold = true;
    f.fill = rgb("123456");
    Borders b;
    b.top = Border{BorderStyle::single, 1, {}, 0};
    b.left = Border{BorderStyle::dotted, 2, {}, 0};
    f.borders = b;
    f.align = Align::center;
    f.vAlign = VAlign::bottom;
    Style s = mk("T", {}, StyleKind::table);
    s.set_table_part(region, f);
    EXPECT_EQ(s.table_part(region), f) << name;
    EXPECT_EQ(table_part_from_ooxml(name), region);
  }
}
