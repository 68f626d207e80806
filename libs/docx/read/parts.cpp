// The package parts around the stories: theme, font table, colour map,
// styles, numbering, settings, notes and comments.

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/numfmt.h"
#include "docx/read/math.h"
#include "docx/read/reader.h"
#include "docx/units.h"
#include "docx/write/shared.h"

namespace folimo::docx::read {

namespace {

std::string first_chars(std::string_view s, size_t n) {
  size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    i = base::utf8::next_char_start(s, i);
    ++k;
  }
  return std::string(s.substr(0, i));
}

uint32_t clamp_u32(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 4294967295)); }

std::optional<int64_t> int_of(std::optional<std::string_view> v) { return v ? units::int_(*v) : std::nullopt; }

std::string_view local_of(std::string_view name) {
  auto p = name.rfind(':');
  return p == std::string_view::npos ? name : name.substr(p + 1);
}

std::optional<std::string_view> attr_local(const El& el, std::string_view local) {
  for (const auto& [k, v] : el.attrs)
    if (local_of(k) == local) return std::string_view(v);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Reader::part_of(const Rels& rels, std::string_view type) const {
  for (const auto& r : rels.list)
    if (package::rel_is(r.rel_type, type)) {
      if (r.external) return std::nullopt;
      return r.target;
    }
  return std::nullopt;
}

// ---- Theme, font table, colour map ----

void Reader::read_font_table(std::string_view name) {
  keep_part_tree(name);
  auto root = pkg->xml(name);
  if (!root || !*root) return;
  std::vector<std::string> roman;
  for (const El* f : (*root)->children_named("w:font")) {
    if (roman.size() >= 2000) break;
    const El* fam = f->child("w:family");
    if (!fam || fam->attr("w:val") != std::optional<std::string_view>("roman")) continue;
    auto n = f->attr("w:name");
    if (n && !n->empty() && n->size() <= 256) roman.emplace_back(*n);
  }
  doc.settings.romanFonts = std::move(roman);
}

void Reader::read_theme(std::string_view name) {
  auto root = pkg->xml(name);
  if (!root || !*root) return;
  const El& t = **root;
  if (auto n = t.attr("name"); n && !n->empty()) doc.settings.themeName = std::string(*n);
  const El* elems = t.child("a:themeElements");
  if (!elems) return;
  auto& s = doc.settings;
  if (const El* scheme = elems->child("a:clrScheme")) {
    std::vector<doc::Rgb> colors = s.themeColors;
    colors.resize(12, doc::Rgb{});
    static constexpr std::string_view kSlots[] = {"a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",
                                                  "a:accent1", "a:accent2", "a:accent3", "a:accent4",
                                                  "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};
    for (size_t i = 0; i < 12; ++i) {
      const El* slot = scheme->child(kSlots[i]);
      if (!slot) continue;
      std::optional<doc::Rgb> c;
      if (const El* srgb = slot->child("a:srgbClr"))
        if (auto v = srgb->attr("val")) c = doc::Rgb::parse(*v);
      if (!c)
        if (const El* sys = slot->child("a:sysClr"))
          if (auto v = sys->attr("lastClr")) c = doc::Rgb::parse(*v);
      if (c) colors[i] = *c;
    }
    props.theme_colors = colors;
    s.themeColors = std::move(colors);
  }
  if (const El* fonts = elems->child("a:fontScheme")) {
    auto face = [](const El* f, std::string_view script) -> std::string {
      const El* e = f ? f->child(script) : nullptr;
      return e ? std::string(e->attr("typeface").value_or("")) : std::string();
    };
    const El* major = fonts->child("a:majorFont");
    const El* minor = fonts->child("a:minorFont");
    if (auto f = face(major, "a:latin"); !f.empty()) s.majorFont = f;
    if (auto f = face(minor, "a:latin"); !f.empty()) s.minorFont = f;
    props.major_font_cs = face(major, "a:cs");
    props.minor_font_cs = face(minor, "a:cs");
  }
  props.major_font = s.majorFont;
  props.minor_font = s.minorFont;
  props.drawing_colors = s.themeColors;
}

void Reader::read_color_map(std::string_view name) {
  auto root = pkg->xml(name);
  if (!root || !*root) return;
  const El* m = (*root)->child("w:clrSchemeMapping");
  if (!m) return;
  std::array<size_t, 12> map{};
  static constexpr std::string_view kAttrs[] = {"w:t1",      "w:bg1",     "w:t2",        "w:bg2",
                                                "w:accent1", "w:accent2", "w:accent3",   "w:accent4",
                                                "w:accent5", "w:accent6", "w:hyperlink", "w:followedHyperlink"};
  static constexpr std::string_view kValues[] = {"dark1",   "light1",  "dark2",     "light2",
                                                 "accent1", "accent2", "accent3",   "accent4",
                                                 "accent5", "accent6", "hyperlink", "followedHyperlink"};
  for (size_t i = 0; i < 12; ++i) {
    map[i] = i;
    if (auto v = m->attr(kAttrs[i]))
      for (size_t k = 0; k < 12; ++k)
        if (*v == kValues[k]) map[i] = k;
  }
  props.color_map = map;
}

// ---- Styles ----

namespace {

std::string canonical_name(std::string_view n) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"caption", "Caption"},
      {"header", "Header"},
      {"footer", "Footer"},
      {"footnote text", "Footnote Text"},
      {"footnote reference", "Footnote Reference"},
      {"endnote text", "Endnote Text"},
      {"endnote reference", "Endnote Reference"},
      {"annotation text", "Annotation Text"},
      {"annotation reference", "Annotation Reference"},
      {"annotation subject", "Annotation Subject"},
      {"table of figures", "Table of Figures"},
      {"normal indent", "Normal Indent"},
      {"line number", "Line Number"},
      {"page number", "Page Number"},
      {"index heading", "Index Heading"},
      {"envelope address", "Envelope Address"},
      {"envelope return", "Envelope Return"},
      {"toa heading", "TOA Heading"},
      {"table of authorities", "Table of Authorities"},
  };
  for (const auto& [a, b] : kNames)
    if (n == a) return std::string(b);
  static constexpr std::pair<std::string_view, std::string_view> kNumbered[] = {
      {"heading ", "Heading "}, {"toc ", "TOC "}, {"index ", "Index "}};
  for (const auto& [a, b] : kNumbered)
    if (n.size() == a.size() + 1 && n.starts_with(a) && n.back() >= '0' && n.back() <= '9')
      return std::string(b) + n.back();
  return std::string(n);
}

bool one_or_true(std::optional<std::string_view> v) { return v && (*v == "1" || *v == "true"); }

}  // namespace

std::expected<void, DocxError> Reader::read_styles(std::string_view name) {
  auto parsed = pkg->xml(name);
  if (!parsed) return {};
  if (!*parsed) return std::unexpected(parsed->error());
  const El& root = **parsed;
  auto styles = root.children_named("w:style");
  bool has_normal = std::any_of(styles.begin(), styles.end(), [](const El* s) {
    return s->attr("w:styleId") == std::optional<std::string_view>("Normal");
  });
  if (!has_normal)
    for (const El* s : styles)
      if (s->attr("w:type") == std::optional<std::string_view>("paragraph") && one_or_true(s->attr("w:default"))) {
        if (auto id = s->attr("w:styleId")) props.style_ids[std::string(*id)] = "Normal";
        break;
      }
  doc::StyleSheet sheet = doc::StyleSheet::empty();
  sheet.defaultParaPresent = false;
  if (const El* dd = root.child("w:docDefaults")) {
    sheet.defaultParaPresent = dd->child("w:pPrDefault") != nullptr;
    if (const El* rd = dd->child("w:rPrDefault"))
      if (const El* rpr = rd->child("w:rPr")) sheet.defaultChr = props.rpr(*rpr);
    if (const El* pd = dd->child("w:pPrDefault"))
      if (const El* ppr = pd->child("w:pPr")) sheet.defaultPara = props.ppr(*ppr).first;
  }
  if (!sheet.defaultChr.size) sheet.defaultChr.size = 10;
  if (const El* latent = root.child("w:latentStyles")) {
    std::string x = latent->to_xml();
    if (x.size() <= 1'048'576) sheet.latentStyles = std::move(x);
  }
  size_t seen = 0;
  for (const El* e : styles) {
    if (seen++ >= 10'000) break;
    auto raw_id = e->attr("w:styleId");
    if (!raw_id || raw_id->empty()) continue;
    doc::Style st;
    st.id = props.style_id(*raw_id);
    if (sheet.get(st.id)) continue;
    auto type = e->attr("w:type").value_or("");
    st.kind = type == "character"   ? doc::StyleKind::character
              : type == "table"     ? doc::StyleKind::table
              : type == "numbering" ? doc::StyleKind::numbering
                                    : doc::StyleKind::paragraph;
    auto nm = e->child_val("w:name");
    st.name = nm ? canonical_name(*nm) : st.id;
    auto ref = [&](std::string_view child) -> std::optional<std::string> {
      auto v = e->child_val(child);
      if (!v || v->empty()) return std::nullopt;
      return props.style_id(*v);
    };
    st.basedOn = ref("w:basedOn");
    if (st.basedOn == st.id) st.basedOn.reset();
    st.next = ref("w:next");
    st.linked = ref("w:link");
    if (auto p = int_of(e->child_val("w:uiPriority"))) st.priority = clamp_u32(*p);
    if (const El* q = e->child("w:qFormat")) st.quick = units::on_off(*q);
    const El* sh = e->child("w:semiHidden");
    st.hidden = (sh && units::on_off(*sh)) || units::flag(*e, "w:hidden").value_or(false);
    st.builtin = !one_or_true(e->attr("w:customStyle"));
    if (const El* l = e->child("w:locked")) st.locked = units::on_off(*l);
    static constexpr std::string_view kDefaults[] = {"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};
    st.default_ = one_or_true(e->attr("w:default")) && st.id != kDefaults[static_cast<size_t>(st.kind)];
    if (const El* ppr = e->child("w:pPr")) st.para = props.ppr(*ppr).first;
    if (const El* rpr = e->child("w:rPr")) st.chr = props.rpr(*rpr);
    if (st.kind == doc::StyleKind::table) {
      doc::TableStyleParts parts;
      if (const El* tpr = e->child("w:tblPr")) {
        if (const El* b = tpr->child("w:tblBorders")) parts.borders = props::borders(*b);
        if (const El* s = tpr->child("w:shd")) parts.fill = props.shd_fill(*s);
        if (const El* m = tpr->child("w:tblCellMar")) parts.cellMargins = props::margins(*m);
        if (auto v = int_of(tpr->child_val("w:tblStyleRowBandSize")); v && *v >= 1)
          parts.bandSize = static_cast<uint32_t>(std::min<int64_t>(*v, 1000));
      }
      size_t regions = 0;
      for (const El* r : e->children_named("w:tblStylePr")) {
        if (regions++ >= 64) break;
        auto rt = r->attr("w:type");
        auto part = rt ? doc::table_part_from_ooxml(*rt) : std::nullopt;
        if (!part) continue;
        doc::ParaProps pp;
        bool has_ppr = false;
        if (const El* ppr = r->child("w:pPr")) {
          pp = props.ppr(*ppr).first;
          has_ppr = true;
        }
        doc::CharProps cp;
        if (const El* rpr = r->child("w:rPr")) cp = props.rpr(*rpr);
        std::optional<doc::Rgb> fill;
        std::optional<doc::Borders> borders;
        std::optional<doc::VAlign> valign;
        if (const El* tc = r->child("w:tcPr")) {
          if (const El* s = tc->child("w:shd")) fill = props.shd_fill(*s);
          if (const El* b = tc->child("w:tcBorders")) borders = props::borders(*b);
          if (auto v = tc->child_val("w:vAlign"))
            valign = *v == "center" ? doc::VAlign::center : *v == "bottom" ? doc::VAlign::bottom : doc::VAlign::top;
          else if (tc->child("w:vAlign"))
            valign = doc::VAlign::top;
        }
        std::optional<doc::Align> align = has_ppr ? pp.align : std::nullopt;
        if (*part != doc::TablePart::wholeTable) {
          parts.set_part(*part, doc::PartFormat{cp, fill, borders, align, valign});
        } else {
          st.para.overlay(pp);
          st.chr.overlay(cp);
          if (fill) parts.fill = fill;
          if (const El* tpr = r->child("w:tblPr"))
            if (const El* b = tpr->child("w:tblBorders")) parts.borders = props::borders(*b);
          if (valign) {
            doc::PartFormat only;
            only.vAlign = valign;
            parts.regions[doc::TablePart::wholeTable] = only;
          }
        }
      }
      if (!(parts == doc::TableStyleParts{})) st.table = std::move(parts);
    }
    sheet.styles.push_back(std::move(st));
  }
  // Ids are unique by now; an index keeps the chain walks linear in the sheet.
  std::unordered_map<std::string_view, const doc::Style*> by_id;
  for (const auto& st : sheet.styles) by_id.emplace(st.id, &st);
  auto lookup = [&by_id](std::string_view k) -> const doc::Style* {
    auto it = by_id.find(k);
    return it == by_id.end() ? nullptr : it->second;
  };
  for (auto& st : sheet.styles) {
    if (!st.para.numbering || st.para.numbering->num != kLevelOnlyList) continue;
    std::optional<uint32_t> id;
    if (st.basedOn) {
      auto chain = doc::StyleSheet::chain_with(lookup, *st.basedOn);
      for (auto it = chain.rbegin(); it != chain.rend() && !id; ++it)
        if ((*it)->para.numbering && (*it)->para.numbering->num != kLevelOnlyList) id = (*it)->para.numbering->num;
    }
    if (id)
      st.para.numbering->num = *id;
    else
      st.para.numbering.reset();
  }
  if (sheet.defaultPara.numbering && sheet.defaultPara.numbering->num == kLevelOnlyList)
    sheet.defaultPara.numbering.reset();
  if (std::none_of(sheet.styles.begin(), sheet.styles.end(), [](const doc::Style& s) { return s.quick; }))
    sheet.add_default_gallery();
  doc.styles = std::move(sheet);
  return {};
}

// ---- Numbering ----

doc::Level Reader::level(const El& lvl) {
  doc::Level l;
  if (auto v = int_of(lvl.child_val("w:start"))) l.start = clamp_u32(*v);
  if (auto v = lvl.child_val("w:numFmt")) l.format = doc::num_format_from_ooxml(*v);
  if (const El* t = lvl.child("w:lvlText")) l.text = first_chars(t->attr("w:val").value_or(""), 64);
  if (auto v = lvl.child_val("w:lvlJc")) l.align = props::align(*v);
  if (const El* ppr = lvl.child("w:pPr")) {
    if (const El* ind = ppr->child("w:ind")) {
      auto m = [&](std::string_view a) -> std::optional<float> {
        auto v = ind->attr(a);
        return v ? units::measure(*v, 20) : std::nullopt;
      };
      auto left = m("w:left");
      if (!left) left = m("w:start");
      if (left) l.indent = *left;
      if (auto h = m("w:hanging"))
        l.hanging = *h;
      else if (auto f = m("w:firstLine"))
        l.hanging = -*f;
    }
    if (const El* tabs = ppr->child("w:tabs"))
      for (const El* tab : tabs->children_named("w:tab"))
        if (tab->attr("w:val") == std::optional<std::string_view>("num")) {
          auto p = units::tw(*tab, "w:pos");
          if (p && std::isfinite(*p)) l.tab = std::clamp(*p, -1584.0f, 1584.0f);
          break;
        }
  }
  if (const El* rpr = lvl.child("w:rPr")) l.chr = props.rpr(*rpr);
  if (auto v = lvl.child_val("w:suff"))
    l.suffix = *v == "nothing" ? doc::LevelSuffix::nothing
               : *v == "space" ? doc::LevelSuffix::space
                               : doc::LevelSuffix::tab;
  if (const El* lg = lvl.child("w:isLgl")) l.legal = units::on_off(*lg);
  if (auto v = int_of(lvl.child_val("w:lvlRestart"))) {
    if (*v >= 1 && *v <= 9) l.restartAfter = static_cast<uint8_t>(*v);
    l.restart = *v != 0;
  }
  if (auto v = lvl.child_val("w:pStyle"); v && !v->empty()) l.style = props.style_id(*v);
  return l;
}

std::expected<void, DocxError> Reader::read_numbering(std::string_view name) {
  auto parsed = pkg->xml(name);
  if (!parsed) return {};
  if (!*parsed) return std::unexpected(parsed->error());
  const El& root = **parsed;
  doc::Numbering num;
  std::vector<std::pair<std::string, uint32_t>> links;
  auto hex8 = [](std::optional<std::string_view> v) -> std::optional<std::string> {
    if (!v || v->size() != 8 ||
        !std::all_of(v->begin(), v->end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      return std::nullopt;
    return base::ascii_upper(*v);
  };
  size_t seen = 0;
  for (const El* a : root.children_named("w:abstractNum")) {
    if (seen++ >= 10'000) break;
    auto id = int_of(a->attr("w:abstractNumId"));
    if (!id) continue;
    doc::AbstractNum an;
    an.id = clamp_u32(*id);
    an.levels.assign(doc::kMaxLevels, doc::Level{});
    for (const El* l : a->children_named("w:lvl")) {
      int64_t idx = 0;
      if (auto v = int_of(l->attr("w:ilvl"))) idx = std::max<int64_t>(*v, 0);
      if (idx >= 9) continue;
      an.levels[static_cast<size_t>(idx)] = level(*l);
    }
    if (const El* link = a->child("w:numStyleLink")) links.emplace_back(link->attr("w:val").value_or(""), an.id);
    if (const El* n = a->child("w:name")) an.name = std::string(n->attr("w:val").value_or(""));
    an.nsid = hex8(a->child_val("w:nsid"));
    an.tmpl = hex8(a->child_val("w:tmpl"));
    if (auto t = a->child_val("w:multiLevelType"); t && (*t == "singleLevel" || *t == "hybridMultilevel"))
      an.multi_level_type = std::string(*t);
    num.abstracts.push_back(std::move(an));
  }
  seen = 0;
  for (const El* n : root.children_named("w:num")) {
    if (seen++ >= 10'000) break;
    auto id = int_of(n->attr("w:numId"));
    auto aid = int_of(n->child_val("w:abstractNumId"));
    if (!id || !aid) continue;
    doc::Num nm;
    nm.id = clamp_u32(*id);
    nm.abstractId = clamp_u32(*aid);
    size_t overrides = 0;
    for (const El* o : n->children_named("w:lvlOverride")) {
      if (overrides++ >= 9) break;
      auto idx = static_cast<uint8_t>(std::clamp<int64_t>(int_of(o->attr("w:ilvl")).value_or(0), 0, 8));
      const El* lvl = o->child("w:lvl");
      std::optional<int64_t> start = int_of(o->child_val("w:startOverride"));
      if (!start && lvl) start = int_of(lvl->child_val("w:start"));
      if (start) nm.startOverrides.emplace_back(idx, clamp_u32(*start));
      if (lvl) nm.levelOverrides.emplace_back(idx, level(*lvl));
    }
    num.nums.push_back(std::move(nm));
  }
  for (const auto& [style, aid] : links) {
    const doc::Style* st = doc.styles.get(props.style_id(style));
    if (!st || !st->para.numbering) continue;
    const doc::Num* inst = num.num(st->para.numbering->num);
    if (!inst || inst->abstractId == aid) continue;
    const doc::AbstractNum* src = num.abstract(inst->abstractId);
    if (!src) continue;
    auto levels = src->levels;
    for (auto& a : num.abstracts)
      if (a.id == aid) {
        a.levels = std::move(levels);
        break;
      }
  }
  doc.numbering = std::move(num);
  return {};
}

// ---- Settings ----

namespace {

void read_protection(const El& e, doc::Settings& s) {
  auto enf = e.attr("w:enforcement");
  if (!enf || *enf == "0" || *enf == "off" || *enf == "false") return;
  std::optional<std::string> restriction;
  if (auto ed = e.attr("w:edit");
      ed && (*ed == "readOnly" || *ed == "comments" || *ed == "trackedChanges" || *ed == "forms"))
    restriction = std::string(*ed);
  auto fm = e.attr("w:formatting");
  bool formatting = fm && !(*fm == "0" || *fm == "off" || *fm == "false");
  if (!restriction && !formatting) return;
  if (!restriction) restriction = "none";
  s.protection = restriction;
  s.protectFormatting = formatting;
  s.protectHash.clear();
  static constexpr std::string_view kHash[] = {"w:algorithmName",
                                               "w:hashValue",
                                               "w:saltValue",
                                               "w:spinCount",
                                               "w:cryptProviderType",
                                               "w:cryptAlgorithmClass",
                                               "w:cryptAlgorithmType",
                                               "w:cryptAlgorithmSid",
                                               "w:cryptSpinCount",
                                               "w:cryptProvider",
                                               "w:algIdExt",
                                               "w:algIdExtSource",
                                               "w:cryptProviderTypeExt",
                                               "w:cryptProviderTypeExtSource",
                                               "w:hash",
                                               "w:salt"};
  for (auto name : kHash)
    for (const auto& [k, v] : e.attrs)
      if (k == name && !v.empty() && v.size() <= 1024) {
        s.protectHash.emplace_back(k, v);
        break;
      }
}

constexpr std::string_view kWordMainNs = "http://schemas.microsoft.com/office/word";

}  // namespace

std::expected<void, DocxError> Reader::read_settings(std::string_view name) {
  auto parsed = pkg->xml(name);
  if (!parsed) return {};
  if (!*parsed) return std::unexpected(parsed->error());
  if (const std::string* bytes = pkg->get(name); bytes && write::settings_merge::has_unowned(*bytes))
    doc.passthrough["folimo:settings.orig"] = std::make_shared<const doc::Bytes>(bytes->begin(), bytes->end());
  Rels rels = pkg->rels(name);
  auto& s = doc.settings;
  for (const El* e : (*parsed)->els()) {
    const std::string& n = e->name;
    if (n == "w:zoom") {
      uint32_t percent = 100;
      if (auto p = e->attr("w:percent")) {
        std::string_view t = *p;
        while (!t.empty() && t.back() == '%') t.remove_suffix(1);
        if (auto v = units::int_(t)) percent = static_cast<uint32_t>(std::clamp<int64_t>(*v, 10, 500));
      }
      auto v = e->attr("w:val").value_or("");
      std::optional<doc::ZoomFit> fit;
      if (v == "fullPage") fit = doc::ZoomFit::onePage;
      if (v == "bestFit") fit = doc::ZoomFit::pageWidth;
      if (v == "textFit") fit = doc::ZoomFit::textWidth;
      if (percent == 100 && !fit)
        s.zoom.reset();
      else
        s.zoom = doc::Zoom{percent, fit};
    } else if (n == "w:compat") {
      const El* a = e->child("w:allowSpaceOfSameStyleInTable");
      s.allowSpaceOfSameStyleInTable = a ? units::on_off(*a) : false;
      for (const El* cs : e->children_named("w:compatSetting")) {
        if (cs->attr("w:name") != std::optional<std::string_view>("compatibilityMode")) continue;
        auto uri = cs->attr("w:uri");
        if (uri && *uri != kWordMainNs) continue;
        if (auto v = int_of(cs->attr("w:val"))) s.compatMode = static_cast<uint32_t>(std::clamp<int64_t>(*v, 11, 99));
        break;
      }
      s.sumParagraphSpacing = false;
      for (const El* d : e->children_named("w:doNotUseHTMLParagraphAutoSpacing"))
        if (units::on_off(*d)) s.sumParagraphSpacing = true;
    } else if (n == "m:mathPr") {
      s.math = math::read_math_pr(*e);
    } else if (n == "w:footnotePr" || n == "w:endnotePr") {
      bool foot = n == "w:footnotePr";
      if (auto f = e->child_val("w:numFmt"))
        (foot ? s.footnoteFormat : s.endnoteFormat) = doc::num_format_from_ooxml(*f);
      (foot ? s.footnotePr : s.endnotePr) = props::note_pr(*e, false);
    } else if (n == "w:linkStyles") {
      s.linkStyles = units::on_off(*e);
    } else if (n == "w:mirrorMargins") {
      s.mirrorMargins = units::on_off(*e);
    } else if (n == "w:trackRevisions") {
      s.trackChanges = units::on_off(*e);
    } else if (n == "w:defaultTabStop") {
      if (auto v = units::tw(*e, "w:val"); v && *v > 0) s.defaultTab = std::clamp(*v, 1.0f, 1584.0f);
    } else if (n == "w:autoHyphenation") {
      s.autoHyphenation = units::on_off(*e);
    } else if (n == "w:hyphenationZone") {
      if (auto v = units::tw(*e, "w:val"); v && *v >= 0) s.hyphenationZone = std::min(*v, 1584.0f);
    } else if (n == "w:attachedTemplate") {
      // Kept as text only; the template is never fetched or opened.
      s.attachedTemplate.reset();
      if (auto id = e->attr("r:id"))
        if (const auto* rel = rels.by_id(*id)) {
          std::string_view t = base::trim_white(rel->target);
          if (!t.empty() && t.size() <= 32'768) s.attachedTemplate = std::string(t);
        }
    } else if (n == "w:removeDateAndTime") {
      s.removeDateTime = units::on_off(*e);
    } else if (n == "w:evenAndOddHeaders") {
      s.evenOddHeaders = units::on_off(*e);
    } else if (n == "w:doNotHyphenateCaps") {
      s.hyphenateCaps = !units::on_off(*e);
    } else if (n == "w:documentProtection") {
      read_protection(*e, s);
    } else if (n == "w:consecutiveHyphenLimit") {
      if (auto v = int_of(e->attr("w:val")))
        s.consecutiveHyphenLimit = static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 32767));
    } else if (n == "w:removePersonalInformation") {
      s.removePersonalInfo = units::on_off(*e);
    } else if (n == "w:drawingGridHorizontalSpacing" || n == "w:drawingGridVerticalSpacing") {
      if (auto v = units::tw(*e, "w:val"); v && *v > 0)
        (n == "w:drawingGridHorizontalSpacing" ? s.gridH : s.gridV) = std::clamp(*v, 0.5f, 1584.0f);
    }
  }
  return {};
}

// ---- Notes ----

std::expected<void, DocxError> Reader::read_notes(std::string_view name, bool footnotes) {
  auto parsed = pkg->xml(name);
  if (!parsed) return {};
  if (!*parsed) return std::unexpected(parsed->error());
  Rels rels = pkg->rels(name);
  auto& seps = footnotes ? doc.footnoteSeparators : doc.endnoteSeparators;
  auto& ids = footnotes ? footnote_ids : endnote_ids;
  for (const El* n : (*parsed)->children_named(footnotes ? "w:footnote" : "w:endnote")) {
    auto type = n->attr("w:type");
    if (!type || *type == "normal") {
      auto id = int_of(n->attr("w:id"));
      if (!id) continue;
      if (doc.parts.size() > kMaxParts - 1) break;
      auto part = doc.try_add_part(footnotes ? doc::PartKind::footnote : doc::PartKind::endnote, {});
      if (!part) break;
      note = {footnotes ? NoteSide::footnote : NoteSide::endnote, *part};
      doc::Blocks blocks = read_story(*n, rels, false);
      note = {NoteSide::none, 0};
      if (!blocks.empty()) doc.parts[*part].blocks = std::move(blocks);
      ids[*id] = *part;
      continue;
    }
    std::optional<doc::Blocks>* slot = *type == "separator"               ? &seps.separator
                                       : *type == "continuationSeparator" ? &seps.continuationSeparator
                                       : *type == "continuationNotice"    ? &seps.continuationNotice
                                                                          : nullptr;
    if (!slot || slot->has_value()) continue;
    in_separator = true;
    doc::Blocks blocks = read_story(*n, rels, false);
    in_separator = false;
    if (blocks.empty()) blocks.push_back(doc::para_block(doc::Paragraph()));
    *slot = std::move(blocks);
  }
  return {};
}

// ---- Comments ----

std::expected<void, DocxError> Reader::read_comments(std::string_view name, const Rels& main_rels) {
  auto parsed = pkg->xml(name);
  if (!parsed) return {};
  if (!*parsed) return std::unexpected(parsed->error());
  Rels rels = pkg->rels(name);
  std::map<uint32_t, doc::Comment> comments;
  std::unordered_map<std::string, uint32_t> para_ids;
  std::unordered_map<std::string, uint32_t> durable;
  uint32_t counter = 0;
  for (const El* c : (*parsed)->children_named("w:comment")) {
    if (doc.parts.size() > kMaxParts - 1) break;
    std::string id(c->attr("w:id").value_or(""));
    if (comment_ids.contains(id)) continue;
    std::optional<uint32_t> number;
    {
      std::string_view t = id;
      if (!t.empty() && t.front() == '+') t.remove_prefix(1);
      uint32_t v = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (!t.empty() && ec == std::errc() && p == t.data() + t.size() && !comments.contains(v)) number = v;
    }
    if (!number) {
      auto used = [&](uint32_t n) {
        if (comments.contains(n)) return true;
        for (const auto& [k, v] : comment_ids)
          if (v == n) return true;
        return false;
      };
      while (used(counter)) ++counter;
      number = counter;
    }
    auto part = doc.try_add_part(doc::PartKind::comment, read_story(*c, rels, false));
    if (!part) break;
    auto paras = c->children_named("w:p");
    if (!paras.empty())
      if (auto pid = paras.back()->attr("w14:paraId")) para_ids[std::string(*pid)] = *number;
    doc::Comment cm;
    cm.author = std::string(c->attr("w:author").value_or(""));
    cm.initials = std::string(c->attr("w:initials").value_or(""));
    cm.date = std::string(c->attr("w:date").value_or(""));
    cm.part = *part;
    comments[*number] = std::move(cm);
    comment_ids[id] = *number;
  }
  auto companion = [&](std::string_view type) -> std::optional<El> {
    auto p = part_of(main_rels, type);
    if (!p) return std::nullopt;
    auto x = pkg->xml(*p);
    if (!x || !*x) return std::nullopt;
    return std::move(**x);
  };
  if (auto ext = companion("commentsExtended"))
    for (const El* e : ext->els()) {
      if (e->local() != "commentEx") continue;
      auto it = para_ids.find(std::string(e->attr("w15:paraId").value_or("")));
      if (it == para_ids.end()) continue;
      auto& cm = comments[it->second];
      cm.parent.reset();
      if (auto parent = e->attr("w15:paraIdParent"))
        if (auto pt = para_ids.find(std::string(*parent)); pt != para_ids.end() && pt->second != it->second)
          cm.parent = pt->second;
      cm.resolved = one_or_true(e->attr("w15:done"));
    }
  if (auto ids = companion("commentsIds"))
    for (const El* e : ids->els()) {
      if (e->local() != "commentId") continue;
      auto pid = attr_local(*e, "paraId");
      if (!pid) continue;
      auto it = para_ids.find(std::string(*pid));
      if (it == para_ids.end()) continue;
      auto d = attr_local(*e, "durableId");
      if (!d || !write::durable_id_ok(*d)) continue;
      std::string upper = base::ascii_upper(*d);
      comments[it->second].durableId = upper;
      durable[upper] = it->second;
    }
  if (auto ext = companion("commentsExtensible"))
    for (const El* e : ext->els()) {
      if (e->local() != "commentExtensible") continue;
      auto d = attr_local(*e, "durableId");
      if (!d) continue;
      auto it = durable.find(base::ascii_upper(*d));
      if (it == durable.end()) continue;
      auto utc = attr_local(*e, "dateUtc");
      if (!utc || utc->size() > 40) continue;
      bool ok = std::all_of(utc->begin(), utc->end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == ':' || ch == '-' || ch == '.' || ch == '+';
      });
      if (ok) comments[it->second].dateUtc = std::string(*utc);
    }
  doc.comments = std::move(comments);
  return {};
}

}  // namespace folimo::docx::read
