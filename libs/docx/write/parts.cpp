#include "docx/write/parts.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/core.h>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/custom.h"
#include "docx/write.h"
#include "docx/write/embed.h"
#include "docx/write/math.h"
#include "docx/write/props.h"
#include "docx/write/shared.h"
#include "docx/write/story.h"

namespace folimo::docx::write {

namespace {

std::string decl() {
  std::string s(xml::kDecl);
  s += '\n';
  return s;
}

std::string wp_type(std::string_view name) { return fmt::format("{}{}+xml", kWordprocessingPrefix, name); }

const doc::Blocks kNoBlocks;

const doc::Blocks& story_of(const doc::Document& d, uint32_t part) {
  auto it = d.parts.find(part);
  return it == d.parts.end() ? kNoBlocks : it->second.blocks;
}

constexpr std::string_view kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";
constexpr std::string_view kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kW16cid = "http://schemas.microsoft.com/office/word/2016/wordml/cid";
constexpr std::string_view kW16cex = "http://schemas.microsoft.com/office/word/2018/wordml/cex";
constexpr std::string_view kMsRelBase = "http://schemas.microsoft.com/office/2011/relationships/";

}  // namespace

// ---- Media names ----

std::string_view sniff_ext(std::string_view b) {
  auto at = [&](size_t i, std::string_view s) { return b.size() >= i + s.size() && b.substr(i, s.size()) == s; };
  if (b.size() < 2) return "bin";
  if (at(0, "\xFF\xD8")) return "jpeg";
  if (at(0, "BM")) return "bmp";
  if (b.size() < 4) return "bin";
  if (at(0, "\x89PNG")) return "png";
  if (at(0, "GIF8")) return "gif";
  if (b.size() >= 12 && at(0, "RIFF") && at(8, "WEBP")) return "webp";
  if (at(0, std::string_view("II\x2A\x00", 4)) || at(0, std::string_view("MM\x00\x2A", 4))) return "tiff";
  if (at(0, "\xD7\xCD\xC6\x9A")) return "wmf";
  if (b.size() >= 44 && at(40, " EMF")) return "emf";
  if (at(0, "<svg") || (b.size() >= 5 && at(0, "<?xml"))) return "svg";
  return "bin";
}

std::map<std::string, std::string> media_names(const doc::Document& d) {
  std::map<std::string, std::string> out;
  std::set<std::string> taken;
  for (const auto& [name, bytes] : d.media) {
    std::string cand;
    for (char c : name) {
      if (cand.size() >= 80) break;
      if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
        cand += c;
      else if (c == '-' || c == '_' || c == '.')
        cand += c;
    }
    size_t dot = cand.find('.', 1);
    bool usable = !cand.empty() && cand[0] != '.' && dot != std::string::npos &&
                  content_type_for(cand) != "application/octet-stream";
    if (!usable) {
      std::string stem = cand;
      while (!stem.empty() && stem.front() == '.') stem.erase(0, 1);
      while (!stem.empty() && stem.back() == '.') stem.pop_back();
      if (stem.empty()) stem = "image";
      std::string_view raw =
          bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
      cand = fmt::format("{}.{}", stem, sniff_ext(raw));
    }
    size_t last = cand.rfind('.');
    std::string base = cand.substr(0, last), ext = cand.substr(last + 1);
    for (uint32_t n = 2; taken.contains(base::ascii_lower(cand)); ++n) cand = fmt::format("{}_{}.{}", base, n, ext);
    taken.insert(base::ascii_lower(cand));
    out[name] = cand;
  }
  return out;
}

// ---- Notes ----

std::vector<PartOut> notes_parts(Writer& wr, PartRels& doc_rels) {
  std::vector<PartOut> out;
  for (int kind = 0; kind < 2; ++kind) {
    const bool foot = kind == 0;
    const auto& seps = foot ? wr.doc.footnoteSeparators : wr.doc.endnoteSeparators;
    auto& refs = foot ? wr.footnote_refs : wr.endnote_refs;
    if (refs.empty() && !seps.separator && !seps.continuationSeparator && !seps.continuationNotice) continue;
    const std::string root = foot ? "w:footnotes" : "w:endnotes";
    const std::string note = foot ? "w:footnote" : "w:endnote";
    PartOut part{foot ? "word/footnotes.xml" : "word/endnotes.xml", {}, wp_type(foot ? "footnotes" : "endnotes"), {}};
    xml::W w;
    w.raw(decl());
    w.open(root, xml::body_ns());
    const std::tuple<const std::optional<doc::Blocks>*, std::string_view, std::string_view> separators[] = {
        {&seps.separator, "separator", "-1"},
        {&seps.continuationSeparator, "continuationSeparator", "0"},
        {&seps.continuationNotice, "continuationNotice", "1"}};
    for (const auto& [blocks, type, id] : separators) {
      if (!*blocks && type == "continuationNotice") continue;
      w.open(note, {{"w:type", std::string(type)}, {"w:id", std::string(id)}});
      if (*blocks) {
        wr.blocks(w, **blocks, part.rels, false, 0);
      } else {
        w.raw("<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:");
        w.raw(type);
        w.raw("/></w:r></w:p>");
      }
      w.close(note);
    }
    const uint32_t base = seps.continuationNotice ? 2 : 1;
    for (size_t i = 0; i < refs.size(); ++i) {
      uint32_t n = refs[i];
      w.open(note, {{"w:id", std::to_string(i + base)}});
      wr.note_ref_mark = foot ? "w:footnoteRef" : "w:endnoteRef";
      wr.note_kind = foot ? 1 : 0;
      wr.note_id = n;
      wr.blocks(w, story_of(wr.doc, n), part.rels, false, 0);
      wr.note_kind = 2;
      wr.note_id = 0;
      wr.note_ref_mark.reset();
      w.close(note);
    }
    w.close(root);
    part.bytes = w.take();
    doc_rels.add(rel_type(foot ? "footnotes" : "endnotes"), foot ? "footnotes.xml" : "endnotes.xml", false);
    out.push_back(std::move(part));
  }
  return out;
}

// ---- Comments ----

void give_comment_para_ids(Writer& wr) {
  uint32_t k = 0;
  for (const auto& [id, c] : wr.doc.comments) {
    std::string pid = fmt::format("{:08X}", 268'435'457u + k++);
    const doc::Blocks& story = story_of(wr.doc, c.part);
    for (auto it = story.rbegin(); it != story.rend(); ++it)
      if (const doc::Paragraph* p = (*it)->para()) {
        wr.comment_para_ids[p] = pid;
        break;
      }
  }
}

std::vector<PartOut> comments_parts(Writer& wr, PartRels& doc_rels) {
  std::vector<PartOut> out;
  const doc::Document& d = wr.doc;
  if (d.comments.empty()) return out;
  const bool anon = d.settings.removePersonalInfo;
  const bool no_dates = d.settings.removeDateTime;
  // The paragraph id of each comment that uses one.
  std::map<uint32_t, std::string> para_ids;
  for (const auto& [id, c] : d.comments) {
    const doc::Blocks& story = story_of(d, c.part);
    for (auto it = story.rbegin(); it != story.rend(); ++it)
      if (const doc::Paragraph* p = (*it)->para()) {
        if (auto f = wr.comment_para_ids.find(p); f != wr.comment_para_ids.end()) para_ids[id] = f->second;
        break;
      }
  }
  {
    PartOut part{"word/comments.xml", {}, wp_type("comments"), {}};
    xml::W w;
    w.raw(decl());
    w.open("w:comments", xml::body_ns());
    for (const auto& [id, c] : d.comments) {
      xml::Attrs a{{"w:id", std::to_string(id)},
                   {"w:author", anon               ? "Author"
                                : c.author.empty() ? "Unknown"
                                                   : c.author}};
      if (!c.date.empty() && !no_dates) a.emplace_back("w:date", c.date);
      if (anon)
        a.emplace_back("w:initials", "A");
      else if (!c.initials.empty())
        a.emplace_back("w:initials", c.initials);
      w.open("w:comment", a);
      if (d.parts.contains(c.part))
        wr.blocks(w, story_of(d, c.part), part.rels, false, 0);
      else
        w.empty("w:p");
      w.close("w:comment");
    }
    w.close("w:comments");
    part.bytes = w.take();
    doc_rels.add(rel_type("comments"), "comments.xml", false);
    out.push_back(std::move(part));
  }
  {
    xml::W w;
    w.raw(decl());
    w.open("w15:commentsEx", {{"xmlns:w15", std::string(kW15)}, {"xmlns:mc", std::string(kMc)}});
    for (const auto& [id, c] : d.comments) {
      auto pid = para_ids.find(id);
      if (pid == para_ids.end()) continue;
      xml::Attrs a{{"w15:paraId", pid->second}};
      if (c.parent)
        if (auto pp = para_ids.find(*c.parent); pp != para_ids.end()) a.emplace_back("w15:paraIdParent", pp->second);
      a.emplace_back("w15:done", c.resolved ? "1" : "0");
      w.empty("w15:commentEx", a);
    }
    w.close("w15:commentsEx");
    out.push_back({"word/commentsExtended.xml", w.take(), wp_type("commentsExtended"), {}});
    doc_rels.add(std::string(kMsRelBase) + "commentsExtended", "commentsExtended.xml", false);
  }
  if (para_ids.empty()) return out;
  std::set<std::string> stored;
  for (const auto& [id, c] : d.comments)
    if (c.durableId) stored.insert(*c.durableId);
  std::set<std::string> taken;
  uint32_t counter = 268'435'456;
  struct Entry {
    std::string para, durable;
    std::optional<std::string> utc;
  };
  std::vector<Entry> entries;
  for (const auto& [id, pid] : para_ids) {
    const doc::Comment& c = d.comments.at(id);
    std::string chosen;
    if (c.durableId && durable_id_ok(*c.durableId)) {
      std::string_view t = *c.durableId;
      if (t.front() == '+') t.remove_prefix(1);
      uint32_t v = static_cast<uint32_t>(std::stoul(std::string(t), nullptr, 16));
      std::string cand = fmt::format("{:08X}", v);
      if (!taken.contains(cand)) chosen = cand;
    }
    while (chosen.empty()) {
      if (counter < UINT32_MAX) ++counter;
      std::string cand = fmt::format("{:08X}", counter);
      if (!taken.contains(cand) && !stored.contains(cand)) chosen = cand;
      if (counter == UINT32_MAX) chosen = cand;
    }
    taken.insert(chosen);
    std::optional<std::string> utc;
    if (!no_dates) {
      if (c.dateUtc)
        utc = *c.dateUtc;
      else if (!c.date.empty() && c.date.ends_with('Z'))
        utc = c.date;
    }
    entries.push_back({pid, chosen, utc});
  }
  {
    xml::W w;
    w.raw(decl());
    w.open("w16cid:commentsIds",
           {{"xmlns:mc", std::string(kMc)}, {"xmlns:w16cid", std::string(kW16cid)}, {"mc:Ignorable", "w16cid"}});
    for (const auto& e : entries)
      w.empty("w16cid:commentId", {{"w16cid:paraId", e.para}, {"w16cid:durableId", e.durable}});
    w.close("w16cid:commentsIds");
    out.push_back({"word/commentsIds.xml", w.take(), wp_type("commentsIds"), {}});
    doc_rels.add("http://schemas.microsoft.com/office/2016/09/relationships/commentsIds", "commentsIds.xml", false);
  }
  {
    xml::W w;
    w.raw(decl());
    w.open("w16cex:commentsExtensible",
           {{"xmlns:mc", std::string(kMc)}, {"xmlns:w16cex", std::string(kW16cex)}, {"mc:Ignorable", "w16cex"}});
    for (const auto& e : entries) {
      xml::Attrs a{{"w16cex:durableId", e.durable}};
      if (e.utc) a.emplace_back("w16cex:dateUtc", *e.utc);
      w.empty("w16cex:commentExtensible", a);
    }
    w.close("w16cex:commentsExtensible");
    out.push_back({"word/commentsExtensible.xml", w.take(), wp_type("commentsExtensible"), {}});
    doc_rels.add("http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible",
                 "commentsExtensible.xml", false);
  }
  return out;
}

// ---- Styles ----

namespace {

std::string mapped_name(std::string_view name) {
  static constexpr std::string_view kLower[] = {"caption",
                                                "header",
                                                "footer",
                                                "footnote text",
                                                "footnote reference",
                                                "endnote text",
                                                "endnote reference",
                                                "annotation text",
                                                "annotation reference",
                                                "annotation subject",
                                                "table of figures",
                                                "normal indent",
                                                "line number",
                                                "page number",
                                                "index heading",
                                                "envelope address",
                                                "envelope return",
                                                "toa heading",
                                                "table of authorities"};
  std::string lower = base::ascii_lower(name);
  for (auto n : kLower)
    if (lower == n) return std::string(n);
  for (auto [prefix, low] : {std::pair{"Heading ", "heading "}, {"TOC ", "toc "}, {"Index ", "index "}}) {
    std::string_view p(prefix);
    if (name.size() == p.size() + 1 && name.starts_with(p) && name.back() >= '0' && name.back() <= '9')
      return std::string(low) + name.back();
  }
  return std::string(name);
}

constexpr std::string_view kDefaultIds[] = {"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};

void table_style(xml::W& w, const doc::Style& s) {
  const doc::TableStyleParts& t = *s.table;
  if (t.bandSize || t.borders || t.cellMargins) {
    w.open("w:tblPr");
    if (t.bandSize) w.val("w:tblStyleRowBandSize", std::to_string(std::clamp<uint32_t>(*t.bandSize, 1, 1000)));
    if (t.borders) props::borders(w, "w:tblBorders", *t.borders, "w:insideH");
    if (t.cellMargins) props::margins(w, "w:tblCellMar", *t.cellMargins);
    w.close("w:tblPr");
  }
  using enum doc::TablePart;
  static constexpr doc::TablePart kOrder[] = {wholeTable, band1Vert, band2Vert, band1Horz, band2Horz, firstCol, lastCol,
                                              firstRow,   lastRow,   neCell,    nwCell,    seCell,    swCell};
  for (doc::TablePart r : kOrder) {
    doc::PartFormat f = t.part(r);
    const bool whole = r == wholeTable;
    const bool borders = !whole && f.borders && f.borders->any_set();
    const bool chr = !props::formatting_empty(f.chr);
    if (!borders && !f.fill && !f.vAlign && !f.align && !chr) continue;
    w.open("w:tblStylePr", {{"w:type", std::string(doc::enum_text(r))}});
    if (f.align) {
      doc::ParaProps pp;
      pp.align = f.align;
      w.open("w:pPr");
      props::ppr_inner(w, pp);
      w.close("w:pPr");
    }
    if (chr) {
      w.open("w:rPr");
      props::rpr_inner(w, f.chr);
      w.close("w:rPr");
    }
    if (borders || f.fill || f.vAlign) {
      w.open("w:tcPr");
      if (borders) props::borders(w, "w:tcBorders", *f.borders, "w:insideH");
      if (f.fill) props::shading(w, *f.fill);
      if (f.vAlign) w.val("w:vAlign", doc::enum_text(*f.vAlign));
      w.close("w:tcPr");
    }
    w.close("w:tblStylePr");
  }
}

}  // namespace

std::string styles_xml(const doc::StyleSheet& s) {
  xml::W w;
  w.raw(decl());
  w.open("w:styles", xml::body_ns());
  w.open("w:docDefaults");
  w.open("w:rPrDefault");
  w.open("w:rPr");
  props::rpr_inner(w, s.defaultChr);
  w.close("w:rPr");
  w.close("w:rPrDefault");
  static const doc::ParaProps kEmpty;
  if (s.defaultParaPresent || !(s.defaultPara == kEmpty)) {
    w.open("w:pPrDefault");
    w.open("w:pPr");
    props::ppr_inner(w, s.defaultPara);
    w.close("w:pPr");
    w.close("w:pPrDefault");
  }
  w.close("w:docDefaults");
  if (s.latentStyles) w.raw(*s.latentStyles);
  bool has_default[4] = {};
  for (const auto& st : s.styles)
    if (st.default_) has_default[static_cast<size_t>(st.kind)] = true;
  for (const auto& st : s.styles) {
    size_t k = static_cast<size_t>(st.kind);
    xml::Attrs a{{"w:type", std::string(doc::enum_text(st.kind))}, {"w:styleId", st.id}};
    if (st.default_ || (st.id == kDefaultIds[k] && !has_default[k])) a.emplace_back("w:default", "1");
    if (!st.builtin) a.emplace_back("w:customStyle", "1");
    w.open("w:style", a);
    w.val("w:name", mapped_name(st.name.empty() ? st.id : st.name));
    if (st.basedOn) w.val("w:basedOn", *st.basedOn);
    if (st.next) w.val("w:next", *st.next);
    if (st.linked) w.val("w:link", *st.linked);
    if (st.priority) w.val("w:uiPriority", std::to_string(*st.priority));
    if (st.hidden) {
      w.empty("w:semiHidden");
      w.empty("w:unhideWhenUsed");
    }
    if (st.quick) w.empty("w:qFormat");
    if (st.locked) w.empty("w:locked");
    if (st.kind != doc::StyleKind::character && !(st.para == kEmpty)) {
      w.open("w:pPr");
      props::ppr_inner(w, st.para);
      w.close("w:pPr");
    }
    if (st.kind != doc::StyleKind::numbering && !props::formatting_empty(st.chr)) {
      w.open("w:rPr");
      props::rpr_inner(w, st.chr);
      w.close("w:rPr");
    }
    if (st.table) table_style(w, st);
    w.close("w:style");
  }
  w.close("w:styles");
  return w.take();
}

// ---- Numbering ----

void write_level(xml::W& w, size_t level, const doc::Level& l) {
  w.open("w:lvl", {{"w:ilvl", std::to_string(level)}});
  w.val("w:start", std::to_string(l.start));
  w.val("w:numFmt", doc::ooxml(l.format));
  if (!l.restart)
    w.val("w:lvlRestart", "0");
  else if (l.restartAfter && *l.restartAfter >= 1 && *l.restartAfter <= 9)
    w.val("w:lvlRestart", std::to_string(*l.restartAfter));
  if (l.style) w.val("w:pStyle", *l.style);
  if (l.legal) w.empty("w:isLgl");
  if (l.suffix != doc::LevelSuffix::tab) w.val("w:suff", doc::enum_text(l.suffix));
  w.val("w:lvlText", l.text);
  static constexpr std::string_view kJc[] = {"left", "center", "right", "both", "distribute"};
  w.val("w:lvlJc", kJc[static_cast<size_t>(l.align)]);
  w.open("w:pPr");
  if (l.tab && std::isfinite(*l.tab)) {
    w.open("w:tabs");
    w.empty("w:tab", {{"w:val", "num"}, {"w:pos", props::twips_in(*l.tab, -1584, 1584)}});
    w.close("w:tabs");
  }
  xml::Attrs ind{{"w:left", props::twips(l.indent)}};
  if (l.hanging >= 0 || std::isnan(l.hanging))
    ind.emplace_back("w:hanging", props::twips(l.hanging));
  else
    ind.emplace_back("w:firstLine", props::twips(-l.hanging));
  w.empty("w:ind", ind);
  w.close("w:pPr");
  props::rpr(w, l.chr);
  w.close("w:lvl");
}

std::string numbering_xml(const doc::Numbering& n) {
  xml::W w;
  w.raw(decl());
  w.open("w:numbering", xml::body_ns());
  std::set<std::string> nsids;
  for (const auto& a : n.abstracts) {
    w.open("w:abstractNum", {{"w:abstractNumId", std::to_string(a.id)}});
    if (a.nsid && nsids.insert(*a.nsid).second) w.val("w:nsid", *a.nsid);
    w.val("w:multiLevelType", a.multi_level_type    ? *a.multi_level_type
                              : a.levels.size() < 2 ? "singleLevel"
                                                    : "multilevel");
    if (a.tmpl) w.val("w:tmpl", *a.tmpl);
    if (a.name) w.val("w:name", *a.name);
    for (size_t i = 0; i < a.levels.size() && i < doc::kMaxLevels; ++i) write_level(w, i, a.levels[i]);
    w.close("w:abstractNum");
  }
  for (const auto& num : n.nums) {
    w.open("w:num", {{"w:numId", std::to_string(num.id)}});
    w.val("w:abstractNumId", std::to_string(num.abstractId));
    for (uint8_t L = 0; L < 9; ++L) {
      const std::pair<uint8_t, uint32_t>* start = nullptr;
      const std::pair<uint8_t, doc::Level>* level = nullptr;
      for (const auto& s : num.startOverrides)
        if (std::min<uint8_t>(s.first, 8) == L) {
          start = &s;
          break;
        }
      for (const auto& l : num.levelOverrides)
        if (std::min<uint8_t>(l.first, 8) == L) {
          level = &l;
          break;
        }
      if (!start && !level) continue;
      w.open("w:lvlOverride", {{"w:ilvl", std::to_string(L)}});
      if (start) w.val("w:startOverride", std::to_string(start->second));
      if (level) write_level(w, L, level->second);
      w.close("w:lvlOverride");
    }
    w.close("w:num");
  }
  w.close("w:numbering");
  return w.take();
}

// ---- Settings ----

PartOut settings_part(const Writer& wr) {
  const doc::Document& d = wr.doc;
  const doc::Settings& s = d.settings;
  PartOut part{"word/settings.xml", {}, wp_type("settings"), {}};
  std::optional<std::string> template_id;
  if (s.attachedTemplate) {
    // Kept as text and written as an external target: never opened or resolved.
    std::string_view t = base::trim_white(*s.attachedTemplate);
    if (!t.empty()) template_id = part.rels.add(rel_type("attachedTemplate"), t, true);
  }
  xml::W w;
  w.raw(decl());
  w.open("w:settings", xml::body_ns());
  if (s.zoom) {
    xml::Attrs a;
    if (s.zoom->fit) {
      static constexpr std::string_view kFit[] = {"fullPage", "bestFit", "textFit"};
      a.emplace_back("w:val", std::string(kFit[static_cast<size_t>(*s.zoom->fit)]));
    }
    a.emplace_back("w:percent", std::to_string(std::clamp<uint32_t>(s.zoom->percent, 10, 500)));
    w.empty("w:zoom", a);
  } else {
    w.empty("w:zoom", {{"w:percent", "100"}});
  }
  if (s.removePersonalInfo) w.empty("w:removePersonalInformation");
  if (s.removeDateTime) w.empty("w:removeDateAndTime");
  if (s.pageColor || s.pagePicture) w.empty("w:displayBackgroundShape");
  if (s.mirrorMargins) w.empty("w:mirrorMargins");
  if (template_id) w.empty("w:attachedTemplate", {{"r:id", *template_id}});
  if (s.linkStyles) w.empty("w:linkStyles");
  if (s.trackChanges) w.empty("w:trackRevisions");
  if (s.protection) {
    xml::Attrs a;
    if (*s.protection != "none") a.emplace_back("w:edit", *s.protection);
    if (s.protectFormatting) a.emplace_back("w:formatting", "1");
    a.emplace_back("w:enforcement", "1");
    for (std::string_view name : {"w:algorithmName", "w:hashValue", "w:saltValue", "w:spinCount", "w:cryptProviderType",
                                  "w:cryptAlgorithmClass", "w:cryptAlgorithmType", "w:cryptAlgorithmSid",
                                  "w:cryptSpinCount", "w:cryptProvider", "w:algIdExt", "w:algIdExtSource",
                                  "w:cryptProviderTypeExt", "w:cryptProviderTypeExtSource", "w:hash", "w:salt"})
      for (const auto& [n, v] : s.protectHash)
        if (n == name) {
          a.emplace_back(n, v);
          break;
        }
    w.empty("w:documentProtection", a);
  }
  w.val("w:defaultTabStop", props::twips_in(s.defaultTab, 1, 1584));
  if (s.autoHyphenation) w.empty("w:autoHyphenation");
  if (s.consecutiveHyphenLimit)
    w.val("w:consecutiveHyphenLimit", std::to_string(std::min<uint32_t>(s.consecutiveHyphenLimit, 32767)));
  if (std::isfinite(s.hyphenationZone) && std::fabs(s.hyphenationZone - 18) > 0.01f)
    w.val("w:hyphenationZone", props::twips_in(s.hyphenationZone, 0, 1584));
  if (!s.hyphenateCaps) w.empty("w:doNotHyphenateCaps");
  if (s.evenOddHeaders) w.empty("w:evenAndOddHeaders");
  if (std::isfinite(s.gridH) && std::fabs(s.gridH - 9) > 0.01f)
    w.val("w:drawingGridHorizontalSpacing", props::twips_in(s.gridH, 0.5, 1584));
  if (std::isfinite(s.gridV) && std::fabs(s.gridV - 9) > 0.01f)
    w.val("w:drawingGridVerticalSpacing", props::twips_in(s.gridV, 0.5, 1584));
  w.val("w:characterSpacingControl", "doNotCompress");
  for (int kind = 0; kind < 2; ++kind) {
    const bool foot = kind == 0;
    doc::NoteProps np = foot ? s.footnotePr : s.endnotePr;
    np.numFmt = foot ? s.footnoteFormat : s.endnoteFormat;
    const auto& seps = foot ? d.footnoteSeparators : d.endnoteSeparators;
    const auto& refs = foot ? wr.footnote_refs : wr.endnote_refs;
    std::string_view el = foot ? "w:footnotePr" : "w:endnotePr";
    std::string_view note = foot ? "w:footnote" : "w:endnote";
    w.open(el);
    story::note_pr_inner(w, np);
    if (!refs.empty() || seps.separator || seps.continuationSeparator || seps.continuationNotice) {
      w.empty(note, {{"w:id", "-1"}});
      w.empty(note, {{"w:id", "0"}});
      if (seps.continuationNotice) w.empty(note, {{"w:id", "1"}});
    }
    w.close(el);
  }
  w.open("w:compat");
  if (s.sumParagraphSpacing) w.empty("w:doNotUseHTMLParagraphAutoSpacing");
  if (s.allowSpaceOfSameStyleInTable) w.empty("w:allowSpaceOfSameStyleInTable");
  w.empty("w:compatSetting", {{"w:name", "compatibilityMode"},
                              {"w:uri", "http://schemas.microsoft.com/office/word"},
                              {"w:val", std::to_string(std::clamp<uint32_t>(s.compatMode, 11, 15))}});
  w.close("w:compat");
  if (s.math) math::math_pr(w, *s.math);
  w.close("w:settings");
  part.bytes = w.take();
  if (auto it = d.passthrough.find("folimo:settings.orig"); it != d.passthrough.end() && it->second) {
    std::string_view kept(reinterpret_cast<const char*>(it->second->data()), it->second->size());
    if (auto merged = settings_merge::merge(kept, part.bytes)) part.bytes = std::move(*merged);
  }
  return part;
}

// ---- Theme ----

std::string theme_xml(const doc::Settings& s) {
  static constexpr std::string_view kSlots[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                                                "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
  static constexpr std::string_view kDefaults[] = {"000000", "FFFFFF", "0E2841", "E8E8E8", "156082", "E97132",
                                                   "196B24", "0F9ED5", "A02B93", "4EA72E", "467886", "96607D"};
  const std::string name = s.themeName.empty() ? "Nuvex Viduv" : s.themeName;
  xml::W w;
  w.raw(decl());
  w.open("a:theme", {{"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"}, {"name", name}});
  w.open("a:themeElements");
  w.open("a:clrScheme", {{"name", name}});
  for (size_t i = 0; i < 12; ++i) {
    std::string el = "a:" + std::string(kSlots[i]);
    w.open(el);
    w.empty("a:srgbClr", {{"val", i < s.themeColors.size() ? s.themeColors[i].hex() : std::string(kDefaults[i])}});
    w.close(el);
  }
  w.close("a:clrScheme");
  w.open("a:fontScheme", {{"name", name}});
  for (auto [el, font] : {std::pair{"a:majorFont", &s.majorFont}, std::pair{"a:minorFont", &s.minorFont}}) {
    w.open(el);
    w.empty("a:latin", {{"typeface", *font}});
    w.empty("a:ea", {{"typeface", ""}});
    w.empty("a:cs", {{"typeface", ""}});
    w.close(el);
  }
  w.close("a:fontScheme");
  w.open("a:fmtScheme", {{"name", name}});
  constexpr std::string_view kSolid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  w.raw("<a:fillStyleLst>");
  for (int i = 0; i < 3; ++i) w.raw(kSolid);
  w.raw("</a:fillStyleLst><a:lnStyleLst>");
  for (std::string_view width : {"6350", "12700", "19050"}) {
    w.raw("<a:ln w=\"");
    w.raw(width);
    w.raw("\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">");
    w.raw(kSolid);
    w.raw("<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>");
  }
  w.raw("</a:lnStyleLst><a:effectStyleLst>");
  for (int i = 0; i < 3; ++i) w.raw("<a:effectStyle><a:effectLst/></a:effectStyle>");
  w.raw("</a:effectStyleLst><a:bgFillStyleLst>");
  for (int i = 0; i < 3; ++i) w.raw(kSolid);
  w.raw("</a:bgFillStyleLst>");
  w.close("a:fmtScheme");
  w.close("a:themeElements");
  w.raw("<a:objectDefaults/><a:extraClrSchemeLst/>");
  w.close("a:theme");
  return w.take();
}

// ---- Document properties ----

std::string core_xml(const doc::Document& d) {
  const doc::CoreProps& c = d.core;
  const bool anon = d.settings.removePersonalInfo;
  xml::W w;
  w.raw(decl());
  w.open("cp:coreProperties", {{"xmlns:cp", std::string(xml::ns::kCp)},
                               {"xmlns:dc", std::string(xml::ns::kDc)},
                               {"xmlns:dcterms", std::string(xml::ns::kDcTerms)},
                               {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
                               {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}});
  auto leaf = [&](std::string_view el, const std::string& v) {
    if (!v.empty()) w.leaf(el, {}, v);
  };
  leaf("dc:title", c.title);
  leaf("dc:subject", c.subject);
  leaf("dc:creator", anon ? std::string() : c.creator);
  leaf("cp:keywords", c.keywords);
  leaf("dc:description", c.description);
  leaf("cp:lastModifiedBy", anon ? std::string() : c.lastModifiedBy);
  leaf("cp:category", c.category);
  if (c.revision) w.leaf("cp:revision", {}, std::to_string(c.revision));
  if (!c.created.empty()) w.leaf("dcterms:created", {{"xsi:type", "dcterms:W3CDTF"}}, c.created);
  if (!c.modified.empty()) w.leaf("dcterms:modified", {{"xsi:type", "dcterms:W3CDTF"}}, c.modified);
  w.close("cp:coreProperties");
  return w.take();
}

std::string app_xml(const doc::Document& d) {
  xml::W w;
  w.raw(decl());
  w.open("Properties", {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
                        {"xmlns:vt", std::string(xml::ns::kVt)}});
  w.leaf("Application", {}, "Nuvex Viduv");
  w.leaf("Words", {}, std::to_string(d.story_word_count(doc::StoryRef::body())));
  w.leaf("Paragraphs", {}, std::to_string(d.paragraph_count()));
  w.leaf("DocSecurity", {}, "0");
  static constexpr std::string_view kKept[] = {"Template",  "Manager",       "Company",   "HyperlinkBase",
                                               "ScaleCrop", "LinksUpToDate", "SharedDoc", "HyperlinksChanged"};
  for (const std::string& line : embed::kept_lines(d, "folimo:app.kept")) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string_view name(line.data(), tab);
    if (std::find(std::begin(kKept), std::end(kKept), name) == std::end(kKept)) continue;
    if (d.settings.removePersonalInfo && (name == "Company" || name == "Manager")) continue;
    w.leaf(name, {}, std::string_view(line).substr(tab + 1));
  }
  w.close("Properties");
  return w.take();
}

// ---- Bibliography ----

namespace {

constexpr std::string_view kBib = "http://schemas.openxmlformats.org/officeDocument/2006/bibliography";

std::string source_type(std::string_view kind) {
  static constexpr std::string_view kTypes[] = {"Art",
                                                "Book",
                                                "InternetSite",
                                                "Case",
                                                "Film",
                                                "Misc",
                                                "Report",
                                                "Patent",
                                                "Thesis",
                                                "BookSection",
                                                "JournalArticle",
                                                "Standard",
                                                "Interview",
                                                "ArticleInAPeriodical",
                                                "ConferenceProceedings",
                                                "Performance",
                                                "SoundRecording",
                                                "ElectronicSource",
                                                "DocumentFromInternetSite"};
  std::string k = base::ascii_lower(kind);
  for (auto t : kTypes)
    if (k == base::ascii_lower(t)) return std::string(t);
  static constexpr std::pair<std::string_view, std::string_view> kShort[] = {{"site", "InternetSite"},
                                                                             {"website", "InternetSite"},
                                                                             {"other", "Misc"},
                                                                             {"chapter", "BookSection"},
                                                                             {"article", "JournalArticle"},
                                                                             {"journal", "JournalArticle"},
                                                                             {"periodical", "ArticleInAPeriodical"},
                                                                             {"conference", "ConferenceProceedings"},
                                                                             {"proceedings", "ConferenceProceedings"}};
  for (auto [s, t] : kShort)
    if (k == s) return std::string(t);
  return "Book";
}

std::vector<std::string> split_trim(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t e = text.find(sep, start);
    out.emplace_back(base::trim_white(text.substr(start, e == std::string_view::npos ? e : e - start)));
    if (e == std::string_view::npos) break;
    start = e + 1;
  }
  return out;
}

}  // namespace

void write_name_list(xml::W& w, std::string_view persons) {
  w.open("b:NameList");
  for (const std::string& name : split_trim(persons, ';')) {
    if (name.empty()) continue;
    w.open("b:Person");
    size_t comma = name.find(',');
    if (comma == std::string::npos) {
      w.leaf("b:Last", {}, name);
    } else {
      w.leaf("b:Last", {}, base::trim_white(std::string_view(name).substr(0, comma)));
      std::vector<std::string> words;
      std::string rest(base::trim_white(std::string_view(name).substr(comma + 1)));
      for (size_t i = 0; i < rest.size();) {
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
        size_t j = i;
        while (j < rest.size() && !std::isspace(static_cast<unsigned char>(rest[j]))) ++j;
        if (j > i) words.push_back(rest.substr(i, j - i));
        i = j;
      }
      if (!words.empty()) {
        w.leaf("b:First", {}, words[0]);
        if (words.size() > 1) {
          std::string middle;
          for (size_t k = 1; k < words.size(); ++k) middle += (k > 1 ? " " : "") + words[k];
          w.leaf("b:Middle", {}, middle);
        }
      }
    }
    w.close("b:Person");
  }
  w.close("b:NameList");
}

std::string sources_xml(const doc::Document& d) {
  std::string style(d.settings.bibStyle ? base::trim_white(*d.settings.bibStyle) : "");
  if (style.empty()) style = "APA";
  std::string file;
  for (char c : style)
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) file += c;
  if (file.empty()) file = "APA";
  xml::W w;
  w.raw(decl());
  w.open("b:Sources", {{"SelectedStyle", "\\" + file + ".XSL"},
                       {"StyleName", style},
                       {"xmlns:b", std::string(kBib)},
                       {"xmlns", std::string(kBib)}});
  for (const auto& s : d.sources) {
    w.open("b:Source");
    w.leaf("b:Tag", {}, s.tag);
    w.leaf("b:SourceType", {}, source_type(s.kind));
    if (!s.author.empty() || !s.editor.empty()) {
      w.open("b:Author");
      if (!s.author.empty()) {
        w.open("b:Author");
        write_name_list(w, s.author);
        w.close("b:Author");
      }
      if (!s.editor.empty()) {
        w.open("b:Editor");
        write_name_list(w, s.editor);
        w.close("b:Editor");
      }
      w.close("b:Author");
    }
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"b:Title", &s.title},         {"b:Year", &s.year},
        {"b:Month", &s.month},         {"b:Day", &s.day},
        {"b:City", &s.city},           {"b:Publisher", &s.publisher},
        {"b:JournalName", &s.journal}, {"b:Edition", &s.edition},
        {"b:Volume", &s.volume},       {"b:Issue", &s.issue},
        {"b:Pages", &s.pages},         {"b:URL", &s.url}};
    for (const auto& [el, v] : fields)
      if (!v->empty()) w.leaf(el, {}, *v);
    if (!s.accessed.empty()) {
      std::string_view t = base::trim_white(s.accessed);
      std::vector<std::string> pieces{std::string(t)};
      if (t.find('-') != std::string_view::npos)
        pieces = split_trim(t, '-');
      else if (t.find('/') != std::string_view::npos)
        pieces = split_trim(t, '/');
      if (pieces.size() != 2 && pieces.size() != 3) pieces = {std::string(t)};
      static constexpr std::string_view kEls[] = {"b:YearAccessed", "b:MonthAccessed", "b:DayAccessed"};
      for (size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].empty()) w.leaf(kEls[i], {}, pieces[i]);
      w.leaf("b:Accessed", {}, s.accessed);
    }
    if (!s.doi.empty()) {
      w.leaf("b:DOI", {}, s.doi);
      w.leaf("b:StandardNumber", {}, s.doi);
    }
    w.close("b:Source");
  }
  w.close("b:Sources");
  return w.take();
}

std::string item_props_xml() {
  xml::W w;
  w.raw(decl());
  w.open("ds:datastoreItem", {{"xmlns:ds", "http://schemas.openxmlformats.org/officeDocument/2006/customXml"},
                              {"ds:itemID", "{3315B9A8-2323-4554-B8B2-1234567890AB}"}});
  w.open("ds:schemaRefs");
  w.empty("ds:schemaRef", {{"ds:uri", std::string(kBib)}});
  w.close("ds:schemaRefs");
  w.close("ds:datastoreItem");
  return w.take();
}

// ---- Watermark ----

namespace watermark {

std::optional<std::string> run(const doc::Watermark& wm, uint32_t number, const doc::SectionProps& s) {
  std::string_view all = wm.text;
  size_t cut = 0, chars = 0;
  while (cut < all.size() && chars < 200) {
    cut = base::utf8::next_char_start(all, cut);
    ++chars;
  }
  std::string_view text = all.substr(0, cut);
  if (base::trim_white(text).empty()) return std::nullopt;
  auto clamp = [](float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
  double pw = clamp(s.pageW, 72, 4000);
  if (wm.diagonal) {
    double ph = clamp(s.pageH, 72, 4000);
    pw = std::sqrt(pw * pw + ph * ph);
  }
  double width = std::clamp(pw / 2, 36.0, 2000.0);
  double height = std::clamp(width / (0.55 * static_cast<double>(std::clamp<size_t>(chars, 1, 200))), 12.0, 400.0);
  std::string font;
  size_t font_chars = 0;
  for (size_t i = 0; i < wm.font.size() && font_chars < 100;) {
    size_t n = base::utf8::next_char_start(wm.font, i);
    std::string_view ch = std::string_view(wm.font).substr(i, n - i);
    if (ch != "\"" && ch != "'" && ch != ":" && ch != ";") {
      font += ch;
      ++font_chars;
    }
    i = n;
  }
  if (base::trim_white(font).empty()) font = "Aptos";
  std::string style = fmt::format(
      "position:absolute;margin-left:0;margin-top:0;width:{:.1f}pt;height:{:.1f}pt;{}z-index:-251654144;"
      "mso-position-horizontal:center;mso-position-horizontal-relative:margin;mso-position-vertical:center;"
      "mso-position-vertical-relative:margin",
      width, height, wm.diagonal ? "rotation:315;" : "");
  xml::W w;
  w.raw(
      "<w:r><w:rPr><w:noProof/></w:rPr><w:pict><v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" "
      "o:spt=\"136\" path=\"m0,0l21600,0m0,21600l21600,21600e\"><v:path textpathok=\"t\"/><v:textpath on=\"t\" "
      "fitshape=\"t\"/></v:shapetype>");
  w.open("v:shape", {{"id", fmt::format("PowerPlusWaterMarkObject{}", number)},
                     {"type", "#_x0000_t136"},
                     {"style", style},
                     {"o:allowincell", "f"},
                     {"fillcolor", "#" + wm.color.hex()},
                     {"stroked", "f"}});
  if (wm.semitransparent) w.raw("<v:fill opacity=\".5\"/>");
  w.empty("v:textpath", {{"style", "font-family:\"" + font + "\";font-size:1pt"}, {"string", std::string(text)}});
  w.close("v:shape");
  w.raw("</w:pict></w:r>");
  return w.take();
}

}  // namespace watermark

}  // namespace folimo::docx::write
