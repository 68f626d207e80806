// The built-in style sheet and the default style gallery.
#include <fmt/format.h>

#include "base/text.h"
#include "doc/styles.h"

namespace folimo::doc {

namespace {

constexpr std::string_view kDefaultFont = "Aptos";
constexpr std::string_view kDisplayFont = "Aptos Display";

Style para_style(std::string id, std::string name, std::optional<std::string> based, std::optional<std::string> next,
                 uint32_t priority, bool quick) {
  Style s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.kind = StyleKind::paragraph;
  s.basedOn = std::move(based);
  s.next = std::move(next);
  s.priority = priority;
  s.quick = quick;
  s.builtin = true;
  return s;
}

Style char_style(std::string id, std::string name, uint32_t priority, CharProps chr) {
  Style s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.kind = StyleKind::character;
  s.basedOn = "DefaultParagraphFont";
  s.priority = priority;
  s.chr = std::move(chr);
  s.builtin = true;
  s.quick = true;
  return s;
}

LineSpacing single_line() { return {LineRule::multiple, 1}; }
TextColor color(std::string_view hex) { return TextColor::of(rgb(hex)); }
Border line(std::optional<Rgb> c, float space = 0) { return Border{BorderStyle::single, 0.5f, c, space}; }
Borders all_sides(std::optional<Rgb> c) {
  Border b = line(c);
  return Borders{b, b, b, b, b, b};
}

struct HeadingRow {
  float before, after;
  std::string_view font;
  float size;
  std::string_view color;
  bool italic;
};
constexpr HeadingRow kHeadings[9] = {
    {18, 4, kDisplayFont, 20, "0F4761", false}, {8, 4, kDisplayFont, 16, "0F4761", false},
    {8, 4, kDefaultFont, 14, "0F4761", false},  {4, 2, kDefaultFont, 12, "0F4761", true},
    {4, 2, kDefaultFont, 12, "0F4761", false},  {2, 0, kDefaultFont, 12, "595959", true},
    {2, 0, kDefaultFont, 12, "595959", false},  {0, 0, kDefaultFont, 12, "272727", true},
    {0, 0, kDefaultFont, 12, "272727", false}};

struct Accent {
  std::string_view name, dark, light;
};
constexpr Accent kAccents[] = {{"Blue", "156082", "C1E4F5"},
                               {"Orange", "E97132", "FBE2D5"},
                               {"Green", "196B24", "C1F0C8"},
                               {"Purple", "712E8D", "E5D2EE"}};

}  // namespace

Style builtin_table_style(std::string id, std::string name, TableStyleParts parts) {
  Style s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.kind = StyleKind::table;
  s.basedOn = "TableNormal";
  s.para.spaceAfter = 0;
  s.para.lineSpacing = single_line();
  s.priority = 60;
  s.builtin = true;
  s.table = std::move(parts);
  return s;
}

std::vector<Style> table_styles() {
  std::vector<Style> out;
  CharProps bold;
  bold.bold = true;
  {
    TableStyleParts p;
    p.headerChr = bold;
    p.firstColChr = bold;
    p.borders = all_sides(rgb("BFBFBF"));
    p.bandFill = rgb("F2F2F2");
    out.push_back(builtin_table_style("PlainTable1", "Plain Table 1", p));
  }
  {
    TableStyleParts p;
    p.headerChr = bold;
    p.firstColChr = bold;
    p.borders = all_sides(rgb("999999"));
    out.push_back(builtin_table_style("GridTable1Light", "Grid Table 1 Light", p));
  }
  CharProps white_bold = bold;
  white_bold.color = color("FFFFFF");
  for (const auto& a : kAccents) {
    TableStyleParts g;
    g.headerChr = white_bold;
    g.firstColChr = bold;
    g.borders = all_sides(rgb(a.light));
    g.headerFill = rgb(a.dark);
    g.bandFill = rgb(a.light);
    out.push_back(builtin_table_style(fmt::format("GridTable4Accent{}", a.name),
                                      fmt::format("Grid Table 4 \u2013 {}", a.name), g));
    TableStyleParts l;
    l.headerChr = white_bold;
    Borders b;
    b.top = b.left = b.bottom = b.right = line(rgb(a.dark));
    l.borders = b;
    l.totalBorderTop = line(rgb(a.dark));
    l.headerFill = rgb(a.dark);
    out.push_back(builtin_table_style(fmt::format("ListTable3Accent{}", a.name),
                                      fmt::format("List Table 3 \u2013 {}", a.name), l));
  }
  return out;
}

StyleSheet StyleSheet::builtin() {
  StyleSheet sh;
  sh.defaultChr.font = std::string(kDefaultFont);
  sh.defaultChr.lang = "en-US";
  sh.defaultChr.size = 12;
  sh.defaultChr.kern = 1;
  sh.defaultPara.spaceBefore = 0;
  sh.defaultPara.spaceAfter = 8;
  sh.defaultPara.lineSpacing = LineSpacing{LineRule::multiple, 1.15f};
  sh.defaultPara.widowControl = true;
  auto& v = sh.styles;

  v.push_back(para_style("Normal", "Normal", {}, {}, 0, true));
  {
    Style s;
    s.id = "DefaultParagraphFont";
    s.name = "Default Paragraph Font";
    s.kind = StyleKind::character;
    s.priority = 1;
    s.hidden = true;
    s.builtin = true;
    v.push_back(s);
  }
  {
    Style s = para_style("NoSpacing", "No Spacing", "Normal", {}, 1, true);
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single_line();
    v.push_back(s);
  }
  for (int lvl = 1; lvl <= 9; ++lvl) {
    const auto& h = kHeadings[lvl - 1];
    Style s = para_style(fmt::format("Heading{}", lvl), fmt::format("Heading {}", lvl), "Normal", "Normal",
                         uint32_t(9 + lvl), lvl <= 3);
    s.linked = fmt::format("Heading{}Char", lvl);
    s.para.outlineLevel = uint8_t(lvl - 1);
    s.para.keepNext = true;
    s.para.keepLines = true;
    s.para.spaceBefore = h.before;
    s.para.spaceAfter = h.after;
    s.chr.font = std::string(h.font);
    s.chr.size = h.size;
    s.chr.color = color(h.color);
    if (h.italic) s.chr.italic = true;
    v.push_back(s);
  }
  {
    Style s = para_style("Title", "Title", "Normal", "Normal", 10, true);
    s.para.spaceAfter = 4;
    s.para.lineSpacing = single_line();
    s.para.contextualSpacing = true;
    s.chr.font = std::string(kDisplayFont);
    s.chr.size = 28;
    s.chr.spacing = -0.5f;
    s.chr.kern = 14;
    v.push_back(s);
  }
  {
    Style s = para_style("Subtitle", "Subtitle", "Normal", "Normal", 11, true);
    s.chr.size = 14;
    s.chr.spacing = 0.75f;
    s.chr.color = color("595959");
    v.push_back(s);
  }
  auto chr = [](std::optional<std::string_view> c, bool italic, bool bold, bool small_caps, float spacing) {
    CharProps p;
    if (spacing != 0) p.spacing = spacing;
    if (c) p.color = color(*c);
    if (bold) p.bold = true;
    if (italic) p.italic = true;
    if (small_caps) p.smallCaps = true;
    return p;
  };
  v.push_back(char_style("SubtleEmphasis", "Subtle Emphasis", 19, chr("404040", true, false, false, 0)));
  v.push_back(char_style("Emphasis", "Emphasis", 20, chr({}, true, false, false, 0)));
  v.push_back(char_style("IntenseEmphasis", "Intense Emphasis", 21, chr("0F4761", true, false, false, 0)));
  v.push_back(char_style("Strong", "Strong", 22, chr({}, false, true, false, 0)));
  {
    Style s = para_style("Quote", "Quote", "Normal", "Normal", 29, true);
    s.para.spaceBefore = 8;
    s.para.align = Align::center;
    s.chr.color = color("404040");
    s.chr.italic = true;
    v.push_back(s);
  }
  {
    Style s = para_style("IntenseQuote", "Intense Quote", "Normal", "Normal", 30, true);
    s.para.indentLeft = 43.2f;
    s.para.indentRight = 43.2f;
    s.para.spaceBefore = 18;
    s.para.spaceAfter = 18;
    s.para.align = Align::center;
    Borders b;
    b.top = b.bottom = line(rgb("0F4761"), 10);
    s.para.borders = b;
    s.chr.color = color("0F4761");
    s.chr.italic = true;
    v.push_back(s);
  }
  v.push_back(char_style("SubtleReference", "Subtle Reference", 31, chr("5A5A5A", false, false, true, 0)));
  v.push_back(char_style("IntenseReference", "Intense Reference", 32, chr("0F4761", false, true, true, 0.25f)));
  v.push_back(char_style("BookTitle", "Book Title", 33, chr({}, true, true, false, 0.25f)));
  {
    Style s = para_style("ListParagraph", "List Paragraph", "Normal", {}, 34, true);
    s.para.indentLeft = 36;
    s.para.contextualSpacing = true;
    v.push_back(s);
  }
  {
    CharProps c;
    c.color = color("467886");
    c.underline = Underline::single;
    Style s = char_style("Hyperlink", "Hyperlink", 99, c);
    s.quick = false;
    v.push_back(s);
  }
  {
    Style s = para_style("Caption", "Caption", "Normal", "Normal", 35, false);
    s.para.spaceAfter = 10;
    s.para.lineSpacing = single_line();
    s.chr.size = 9;
    s.chr.color = color("0E2841");
    s.chr.italic = true;
    v.push_back(s);
  }
  for (auto [id, name] : {std::pair{"Header", "Header"}, {"Footer", "Footer"}}) {
    Style s = para_style(id, name, "Normal", {}, 99, false);
    s.para.tabs =
        std::vector<TabStop>{{234, TabAlign::center, TabLeader::none}, {468, TabAlign::right, TabLeader::none}};
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single_line();
    v.push_back(s);
  }
  auto note = [&](const char* text_id, const char* text_name, const char* ref_id, const char* ref_name) {
    Style s = para_style(text_id, text_name, "Normal", {}, 99, false);
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single_line();
    s.chr.size = 10;
    v.push_back(s);
    CharProps c;
    c.vertAlign = VertAlign::superscript;
    Style r = char_style(ref_id, ref_name, 99, c);
    r.quick = false;
    v.push_back(r);
  };
  note("FootnoteText", "Footnote Text", "FootnoteReference", "Footnote Reference");
  note("EndnoteText", "Endnote Text", "EndnoteReference", "Endnote Reference");
  {
    Style s = para_style("TOCHeading", "TOC Heading", "Heading1", "Normal", 39, false);
    s.para.spaceBefore = 12;
    s.para.outlineLevel = 9;
    v.push_back(s);
  }
  for (int lvl = 1; lvl <= 9; ++lvl) {
    Style s = para_style(fmt::format("TOC{}", lvl), fmt::format("TOC {}", lvl), "Normal", "Normal", 39, false);
    s.para.indentLeft = 12.0f * float(lvl - 1);
    s.para.spaceAfter = 5;
    v.push_back(s);
  }
  {
    Style s;
    s.id = "TableGrid";
    s.name = "Table Grid";
    s.kind = StyleKind::table;
    s.priority = 59;
    s.builtin = true;
    s.para.spaceAfter = 0;
    s.para.lineSpacing = single_line();
    TableStyleParts p;
    p.borders = all_sides(std::nullopt);
    s.table = p;
    v.push_back(s);
  }
  {
    Style s;
    s.id = "TableNormal";
    s.name = "Normal Table";
    s.kind = StyleKind::table;
    s.hidden = true;
    s.builtin = true;
    v.push_back(s);
  }
  for (auto& s : table_styles()) v.push_back(std::move(s));
  return sh;
}

void StyleSheet::add_default_gallery() {
  const StyleSheet b = builtin();
  for (const auto& bs : b.styles) {
    if (!bs.quick || bs.kind == StyleKind::table) continue;
    Style* match = get_mut(bs.id);
    if (!match)
      for (auto& s : styles)
        if (base::eq_ignore_ascii_case(s.name, bs.name)) {
          match = &s;
          break;
        }
    if (match) {
      if (match->builtin && match->kind == bs.kind) {
        match->quick = true;
        if (!match->priority) match->priority = bs.priority;
      }
      continue;
    }
    std::vector<std::string> ids{bs.id};
    if (bs.linked) ids.push_back(*bs.linked);
    for (const auto& id : ids) {
      const Style* src = b.get(id);
      if (!src) continue;
      if (get(id) || find(src->name)) continue;
      styles.push_back(*src);
    }
  }
}

}  // namespace folimo::doc
