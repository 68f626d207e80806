#include "docx/wordml2003_write.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "base/text.h"
#include "docx/base64.h"
#include "docx/wordml2003.h"
#include "docx/write.h"

namespace folimo::docx::wordml2003_write {
namespace {

using xml::El;
using xml::Node;

const std::set<std::string_view>& kept_names() {
  static const std::set<std::string_view> s{"b",
                                            "i",
                                            "p",
                                            "r",
                                            "t",
                                            "u",
                                            "w",
                                            "br",
                                            "cr",
                                            "cs",
                                            "em",
                                            "jc",
                                            "sz",
                                            "tc",
                                            "tr",
                                            "bar",
                                            "bCs",
                                            "bdr",
                                            "col",
                                            "ftr",
                                            "hdr",
                                            "iCs",
                                            "ind",
                                            "lvl",
                                            "pPr",
                                            "rPr",
                                            "rtl",
                                            "shd",
                                            "sym",
                                            "tab",
                                            "tbl",
                                            "tcW",
                                            "top",
                                            "bidi",
                                            "caps",
                                            "cols",
                                            "ilvl",
                                            "kern",
                                            "lang",
                                            "left",
                                            "link",
                                            "name",
                                            "next",
                                            "pBdr",
                                            "pgSz",
                                            "suff",
                                            "szCs",
                                            "tabs",
                                            "tblW",
                                            "tcPr",
                                            "trPr",
                                            "type",
                                            "color",
                                            "divId",
                                            "isLgl",
                                            "lvlJc",
                                            "pgMar",
                                            "pgNum",
                                            "right",
                                            "start",
                                            "style",
                                            "tblPr",
                                            "tcMar",
                                            "tl2br",
                                            "tr2bl",
                                            "bottom",
                                            "effect",
                                            "emboss",
                                            "hidden",
                                            "hMerge",
                                            "legacy",
                                            "locked",
                                            "noWrap",
                                            "pStyle",
                                            "rFonts",
                                            "rStyle",
                                            "sectPr",
                                            "shadow",
                                            "strike",
                                            "tblInd",
                                            "tblpPr",
                                            "vAlign",
                                            "vanish",
                                            "vMerge",
                                            "wAfter",
                                            "aliases",
                                            "basedOn",
                                            "between",
                                            "binData",
                                            "delText",
                                            "docGrid",
                                            "dstrike",
                                            "fitText",
                                            "fldChar",
                                            "framePr",
                                            "gridCol",
                                            "imprint",
                                            "insideH",
                                            "insideV",
                                            "kinsoku",
                                            "lvlText",
                                            "noProof",
                                            "outline",
                                            "qFormat",
                                            "spacing",
                                            "tblGrid",
                                            "titlePg",
                                            "wBefore",
                                            "formProt",
                                            "gridSpan",
                                            "keepNext",
                                            "paperSrc",
                                            "position",
                                            "tblStyle",
                                            "trHeight",
                                            "wordWrap",
                                            "cantSplit",
                                            "fldSimple",
                                            "gridAfter",
                                            "highlight",
                                            "instrText",
                                            "keepLines",
                                            "lnNumType",
                                            "noEndnote",
                                            "pgBorders",
                                            "pgNumType",
                                            "rtlGutter",
                                            "separator",
                                            "smallCaps",
                                            "tblHeader",
                                            "tblLayout",
                                            "tcBorders",
                                            "tcFitText",
                                            "vertAlign",
                                            "webHidden",
                                            "bidiVisual",
                                            "endnoteRef",
                                            "gridBefore",
                                            "lvlRestart",
                                            "outlineLvl",
                                            "semiHidden",
                                            "snapToGrid",
                                            "softHyphen",
                                            "specVanish",
                                            "tblBorders",
                                            "tblCellMar",
                                            "tblOverlap",
                                            "tblStylePr",
                                            "autoSpaceDE",
                                            "autoSpaceDN",
                                            "footnoteRef",
                                            "lvlOverride",
                                            "autoRedefine",
                                            "topLinePunct",
                                            "widowControl",
                                            "annotationRef",
                                            "mirrorIndents",
                                            "noBreakHyphen",
                                            "overflowPunct",
                                            "startOverride",
                                            "textAlignment",
                                            "textDirection",
                                            "adjustRightInd",
                                            "tblCellSpacing",
                                            "eastAsianLayout",
                                            "pageBreakBefore",
                                            "textboxTightWrap",
                                            "contextualSpacing",
                                            "suppressAutoHyphens",
                                            "suppressLineNumbers",
                                            "tblStyleColBandSize",
                                            "tblStyleRowBandSize",
                                            "continuationSeparator"};
  return s;
}

const std::set<std::string_view>& on_off_names() {
  static const std::set<std::string_view> s{"b",
                                            "i",
                                            "cs",
                                            "bCs",
                                            "iCs",
                                            "rtl",
                                            "caps",
                                            "bidi",
                                            "isLgl",
                                            "strike",
                                            "shadow",
                                            "emboss",
                                            "vanish",
                                            "noWrap",
                                            "hidden",
                                            "locked",
                                            "dstrike",
                                            "outline",
                                            "imprint",
                                            "noProof",
                                            "qFormat",
                                            "kinsoku",
                                            "titlePg",
                                            "keepNext",
                                            "wordWrap",
                                            "smallCaps",
                                            "webHidden",
                                            "keepLines",
                                            "tblHeader",
                                            "cantSplit",
                                            "tcFitText",
                                            "snapToGrid",
                                            "specVanish",
                                            "semiHidden",
                                            "autoSpaceDE",
                                            "autoSpaceDN",
                                            "widowControl",
                                            "topLinePunct",
                                            "mirrorIndents",
                                            "overflowPunct",
                                            "adjustRightInd",
                                            "pageBreakBefore",
                                            "contextualSpacing",
                                            "suppressLineNumbers",
                                            "suppressAutoHyphens"};
  return s;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kRenames{{
    {"w:bCs", "w:b-cs"},
    {"w:iCs", "w:i-cs"},
    {"w:szCs", "w:sz-cs"},
    {"w:hAnsi", "w:h-ansi"},
    {"w:hRule", "w:h-rule"},
    {"w:vMerge", "w:vmerge"},
    {"w:hMerge", "w:hmerge"},
    {"w:eastAsia", "w:fareast"},
    {"w:lineRule", "w:line-rule"},
    {"w:firstLine", "w:first-line"},
    {"w:linePitch", "w:line-pitch"},
    {"w:leftChars", "w:left-chars"},
    {"w:rightChars", "w:right-chars"},
    {"w:hangingChars", "w:hanging-chars"},
    {"w:firstLineChars", "w:first-line-chars"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kNfc{{
    {"decimal", "0"},
    {"upperRoman", "1"},
    {"lowerRoman", "2"},
    {"upperLetter", "3"},
    {"lowerLetter", "4"},
    {"ordinal", "5"},
    {"cardinalText", "6"},
    {"ordinalText", "7"},
    {"chicago", "9"},
    {"decimalFullWidth", "14"},
    {"decimalHalfWidth", "15"},
    {"decimalEnclosedCircle", "18"},
    {"decimalZero", "22"},
    {"bullet", "23"},
    {"ganada", "24"},
    {"chosung", "25"},
    {"decimalEnclosedFullstop", "26"},
    {"decimalEnclosedParen", "27"},
    {"none", "255"},
}};

constexpr std::array<std::string_view, 9> kPictureExts{"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "emf", "wmf"};

void append(El& to, Nodes nodes) {
  for (Node& n : nodes) to.children.push_back(std::move(n));
}

std::string rel_type(std::string_view n) { return wordml2003::rel_type(n); }

}  // namespace

std::string rename(std::string_view name) {
  for (const auto& [from, to] : kRenames)
    if (name == from) return std::string(to);
  return std::string(name);
}

xml::Attrs attrs(const El& el) {
  const bool vml = el.name.starts_with("v:") || el.name.starts_with("o:") || el.name.starts_with("w10:");
  const bool w_el = el.name.starts_with("w:");
  const std::string_view local = el.local();
  xml::Attrs out;
  for (const auto& [n, v] : el.attrs) {
    size_t c = n.find(':');
    std::string_view prefix = c == std::string::npos ? std::string_view() : std::string_view(n).substr(0, c);
    std::string value = v;
    if (c == std::string::npos) {
      if (vml) out.emplace_back(n, value);
      continue;
    }
    if (prefix == "w") {
      std::string l = base::ascii_lower(std::string_view(n).substr(c + 1));
      if (l.starts_with("rsid") || l.find("theme") != std::string::npos) continue;
      bool on_off = (n == "w:val" && w_el && on_off_names().contains(local)) ||
                    (el.name == "w:style" && (n == "w:default" || n == "w:customStyle"));
      if (on_off) {
        if (value == "1" || value == "true" || value == "on")
          value = "on";
        else if (value == "0" || value == "false" || value == "off")
          value = "off";
      }
      out.emplace_back(rename(n), std::move(value));
    } else if (prefix == "v" || prefix == "o" || prefix == "w10") {
      if (vml) out.emplace_back(n, value);
    } else if (n == "xml:space") {
      out.emplace_back(n, value);
    }
  }
  return out;
}

El attr_el(std::string_view name, xml::Attrs a) { return El(std::string(name), std::move(a)); }

El list_pr(const El& num_pr) {
  El out("w:listPr");
  if (const El* c = num_pr.child("w:ilvl"))
    if (auto v = c->attr("w:val")) out.push(attr_el("w:ilvl", {{"w:val", std::string(*v)}}));
  if (const El* c = num_pr.child("w:numId"))
    if (auto v = c->attr("w:val")) out.push(attr_el("w:ilfo", {{"w:val", std::string(*v)}}));
  return out;
}

El nfc(const El& num_fmt) {
  std::string_view v = num_fmt.attr("w:val").value_or("decimal");
  std::string_view code = "0";
  for (const auto& [name, c] : kNfc)
    if (name == v) code = c;
  return attr_el("w:nfc", {{"w:val", std::string(code)}});
}

void fold(El& parent, std::string_view name, const std::vector<El>& items) {
  El* target = nullptr;
  for (Node& c : parent.children)
    if (El* e = c.el(); e && e->name == name) {
      target = e;
      break;
    }
  if (!target) {
    size_t at = parent.children.size();
    for (size_t i = 0; i < parent.children.size(); ++i) {
      const El* e = parent.children[i].el();
      if (!e) continue;
      if ((name == "w:pPr" && e->name == "w:rPr") || e->name.starts_with("w:t")) {
        at = i;
        break;
      }
    }
    parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at), Node(El(std::string(name))));
    target = parent.children[at].el();
  }
  std::vector<Node> merged;
  for (const El& item : items)
    if (!target->child(item.name)) merged.emplace_back(item);
  for (Node& c : target->children) merged.push_back(std::move(c));
  target->children = std::move(merged);
}

std::string trim_num(double v) {
  std::string s = fmt::format("{:.2f}", v);
  while (s.ends_with('0')) s.pop_back();
  if (s.ends_with('.')) s.pop_back();
  return s;
}

// ---- Conv -----------------------------------------------------------------

Conv::Conv(const package::Package& pkg, package::Rels main_rels) : main_rels_(std::move(main_rels)), pkg_(pkg) {
  foot_ = collect("footnotes", "w:footnote");
  end_ = collect("endnotes", "w:endnote");
  com_ = collect("comments", "w:comment");
  styles_ = root_of("styles");
  numbering_ = root_of("numbering");
}

Conv::Notes Conv::collect(std::string_view type, std::string_view child) {
  Notes out;
  std::string wanted = rel_type(type);
  for (const package::Rel& r : main_rels_.list) {
    if (!package::rel_is(r.rel_type, wanted)) continue;
    auto root = pkg_.xml(r.target);
    if (root && *root) {
      for (const El* e : (*root)->children_named(child)) {
        auto id = e->attr("w:id");
        if (e->attr("w:type") || !id) continue;
        out.by_id.emplace(std::string(*id), *e);
      }
      out.rels = pkg_.rels(r.target);
    }
    break;
  }
  return out;
}

std::optional<El> Conv::root_of(std::string_view type) {
  std::string wanted = rel_type(type);
  for (const package::Rel& r : main_rels_.list) {
    if (!package::rel_is(r.rel_type, wanted)) continue;
    auto root = pkg_.xml(r.target);
    if (root && *root) return std::move(**root);
    return std::nullopt;
  }
  return std::nullopt;
}

Nodes Conv::take_pending() {
  Nodes out;
  for (El& e : pending_) out.emplace_back(std::move(e));
  pending_.clear();
  return out;
}

int64_t Conv::ann_id(char kind, std::string_view id) {
  auto key = std::make_pair(kind, std::string(id));
  if (auto it = ann_.find(key); it != ann_.end()) return it->second;
  int64_t n = next_ann_;
  if (next_ann_ < INT64_MAX) ++next_ann_;
  ann_.emplace(std::move(key), n);
  return n;
}

El Conv::annotation(std::string_view type, int64_t number, xml::Attrs a, std::optional<Nodes> content) {
  El out("aml:annotation", {{"aml:id", std::to_string(number)}});
  for (auto& p : a) out.attrs.push_back(std::move(p));
  out.attrs.emplace_back("w:type", std::string(type));
  if (content) {
    El c("aml:content");
    append(c, std::move(*content));
    out.push(std::move(c));
  }
  return out;
}

Nodes Conv::kids(const El& el, const package::Rels& rels, std::string_view parent, size_t depth) {
  Nodes out;
  for (const Node& c : el.children) {
    if (const xml::Text* t = c.text()) {
      out.emplace_back(*t);
      continue;
    }
    for (Node& n : node(*c.el(), rels, parent, depth + 1)) out.push_back(std::move(n));
  }
  return out;
}

std::optional<std::string> Conv::bin_for(const std::string& part) {
  if (auto it = pictures_.find(part); it != pictures_.end()) return it->second;
  size_t dot = part.rfind('.');
  if (dot == std::string::npos || dot + 1 == part.size()) return std::nullopt;
  std::string ext = base::ascii_lower(std::string_view(part).substr(dot + 1));
  if (std::find(kPictureExts.begin(), kPictureExts.end(), ext) == kPictureExts.end()) return std::nullopt;
  if (pictures_.size() >= kMaxPictures) return std::nullopt;
  const std::string* bytes = pkg_.get(part);
  if (!bytes) return std::nullopt;
  std::string name = fmt::format("wordml://0300{:04}.{}", pictures_.size() + 1, ext);
  El bin("w:binData", {{"w:name", name}, {"xml:space", "preserve"}});
  bin.push_text(base64::encode(*bytes));
  pending_.push_back(std::move(bin));
  pictures_.emplace(part, name);
  return name;
}

Nodes Conv::note(const El& el, size_t depth, bool foot) {
  Notes& notes = foot ? foot_ : end_;
  auto id = el.attr("w:id");
  if (!id || expansions_ >= kMaxExpansions || nested_) return {};
  auto it = notes.by_id.find(std::string(*id));
  if (it == notes.by_id.end()) return {};
  ++expansions_;
  nested_ = true;
  El copy = it->second;
  Nodes content = kids(copy, notes.rels, foot ? "w:footnote" : "w:endnote", depth);
  nested_ = false;
  El out(foot ? "w:footnote" : "w:endnote");
  append(out, std::move(content));
  return {std::move(out)};
}

Nodes Conv::comment(const El& el, size_t depth) {
  auto id = el.attr("w:id");
  if (!id || nested_ || expansions_ >= kMaxExpansions || com_.by_id.empty()) return {};
  auto it = com_.by_id.find(std::string(*id));
  if (it == com_.by_id.end()) return {};
  ++expansions_;
  int64_t number = ann_id('c', *id);
  nested_ = true;
  El copy = it->second;
  Nodes content = kids(copy, com_.rels, "w:comment", depth);
  nested_ = false;
  xml::Attrs a;
  if (auto v = copy.attr("w:author")) a.emplace_back("aml:author", *v);
  if (auto v = copy.attr("w:date")) a.emplace_back("aml:createdate", *v);
  if (auto v = copy.attr("w:initials")) a.emplace_back("w:initials", *v);
  return {annotation("Word.Comment", number, std::move(a), std::move(content))};
}

Nodes Conv::picture(const El& el, const package::Rels& rels) {
  const El* blip = el.find("a:blip");
  auto embed = blip ? blip->attr("r:embed") : std::nullopt;
  const package::Rel* rel = embed ? rels.by_id(*embed) : nullptr;
  if (!rel || rel->external) return {};
  auto name = bin_for(rel->target);
  if (!name) return {};
  auto points = [](std::optional<std::string_view> v) {
    double d = 0;
    if (v) {
      std::string_view t = base::trim_white(*v);
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      if (ec != std::errc() || p != t.data() + t.size()) d = 0;
    }
    d /= 12700.0;
    if (!std::isfinite(d)) d = 0;
    return trim_num(std::clamp(d, 0.0, kMaxPicturePoints));
  };
  const El* extent = el.find("wp:extent");
  std::string w = points(extent ? extent->attr("cx") : std::nullopt);
  std::string h = points(extent ? extent->attr("cy") : std::nullopt);
  std::optional<std::string> alt;
  if (const El* doc_pr = el.find("wp:docPr"))
    if (auto d = doc_pr->attr("descr"); d && !d->empty()) alt = std::string(*d);
  std::string shape_id = fmt::format("_x0000_i{}", next_shape_);
  if (next_shape_ < INT64_MAX) ++next_shape_;
  El pict("w:pict");
  append(pict, take_pending());
  El shape("v:shape", {{"id", shape_id},
                       {"style", fmt::format("width:{}pt;height:{}pt", w, h)},
                       {"coordsize", "21600,21600"},
                       {"o:spt", "75"},
                       {"path", "m0,0l0,21600,21600,21600,21600,0xe"},
                       {"filled", "f"},
                       {"stroked", "f"}});
  if (alt) shape.attrs.emplace_back("alt", *alt);
  shape.push(El("v:imagedata", {{"src", *name}, {"o:title", alt.value_or("")}}));
  pict.push(std::move(shape));
  return {std::move(pict)};
}

El Conv::section(const El& el, const package::Rels& rels, size_t depth) {
  Nodes hf, others;
  for (const El* c : el.els()) {
    bool hdr = c->name == "w:headerReference", ftr = c->name == "w:footerReference";
    if (hdr || ftr) {
      if (expansions_ >= kMaxExpansions) continue;
      auto id = c->attr("r:id");
      const package::Rel* rel = id ? rels.by_id(*id) : nullptr;
      if (!rel || rel->external) continue;
      auto root = pkg_.xml(rel->target);
      if (!root || !*root) continue;
      ++expansions_;
      package::Rels part_rels = pkg_.rels(rel->target);
      std::string_view t = c->attr("w:type").value_or("");
      std::string type = t == "first" ? "first" : t == "even" ? "even" : "odd";
      bool saved = nested_;
      nested_ = true;
      Nodes content = kids(**root, part_rels, hdr ? "w:hdr" : "w:ftr", depth + 1);
      nested_ = saved;
      El out(hdr ? "w:hdr" : "w:ftr", {{"w:type", type}});
      append(out, std::move(content));
      hf.emplace_back(std::move(out));
      continue;
    }
    for (Node& n : node(*c, rels, "w:sectPr", depth + 1)) others.push_back(std::move(n));
  }
  El out("w:sectPr");
  append(out, std::move(hf));
  append(out, std::move(others));
  return out;
}

Nodes Conv::node(const El& el, const package::Rels& rels, std::string_view parent, size_t depth) {
  if (depth > xml::kMaxDepth) return {};
  const std::string& n = el.name;
  const bool in_props = parent == "w:rPr" || parent == "w:trPr";
  if (n == "w:sdt" || n == "mc:AlternateContent") {
    const El* inner = el.child(n == "w:sdt" ? "w:sdtContent" : "mc:Fallback");
    return inner ? kids(*inner, rels, parent, depth) : Nodes{};
  }
  if (n == "w:ins" || n == "w:moveTo" || n == "w:del" || n == "w:moveFrom") {
    if (in_props) return {};
    bool ins = n == "w:ins" || n == "w:moveTo";
    int64_t number = ann_id('r', el.attr("w:id").value_or(""));
    xml::Attrs a;
    if (auto v = el.attr("w:author")) a.emplace_back("aml:author", *v);
    if (auto v = el.attr("w:date")) a.emplace_back("aml:createdate", *v);
    Nodes content = kids(el, rels, parent, depth);
    return {annotation(ins ? "Word.Insertion" : "Word.Deletion", number, std::move(a), std::move(content))};
  }
  if (n == "w:pict") {
    Nodes content = kids(el, rels, "w:pict", depth);
    El out("w:pict");
    append(out, take_pending());
    append(out, std::move(content));
    return {std::move(out)};
  }
  if (n == "w:numPr" && parent == "w:pPr") return {list_pr(el)};
  if (n == "w:numFmt" && parent == "w:lvl") return {nfc(el)};
  if (n == "w:sectPr") return {section(el, rels, depth)};
  if (n == "w:drawing") return picture(el, rels);
  if (n == "w:tblLook") {
    auto v = el.attr("w:val");
    return v ? Nodes{attr_el("w:tblLook", {{"w:val", std::string(*v)}})} : Nodes{};
  }
  if (n == "w:object" || n == "w:txbxContent") return {};
  if (n == "w:hyperlink") {
    El out("w:hlink");
    if (auto id = el.attr("r:id"))
      if (const package::Rel* r = rels.by_id(*id); r && r->external) out.attrs.emplace_back("w:dest", r->target);
    if (auto v = el.attr("w:anchor")) out.attrs.emplace_back("w:bookmark", *v);
    if (auto v = el.attr("w:tooltip")) out.attrs.emplace_back("w:screenTip", *v);
    if (auto v = el.attr("w:tgtFrame")) out.attrs.emplace_back("w:target", *v);
    append(out, kids(el, rels, "w:hlink", depth));
    return {std::move(out)};
  }
  if (n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:commentRangeStart" || n == "w:commentRangeEnd") {
    auto id = el.attr("w:id");
    if (!id) return {};
    bool bookmark = n.starts_with("w:bookmark");
    int64_t number = ann_id(bookmark ? 'b' : 'c', *id);
    if (n == "w:bookmarkStart")
      return {annotation("Word.Bookmark.Start", number, {{"w:name", std::string(el.attr("w:name").value_or(""))}},
                         std::nullopt)};
    std::string_view type = n == "w:bookmarkEnd"         ? "Word.Bookmark.End"
                            : n == "w:commentRangeStart" ? "Word.Comment.Start"
                                                         : "Word.Comment.End";
    return {annotation(type, number, {}, std::nullopt)};
  }
  if (n == "w:commentReference") return comment(el, depth);
  if (n == "w:footnoteReference" || n == "w:endnoteReference") return note(el, depth, n == "w:footnoteReference");

  // General rule: only names both vocabularies share survive.
  size_t c = n.find(':');
  if (c == std::string::npos) return {};
  std::string_view prefix = std::string_view(n).substr(0, c);
  bool keep = prefix == "o" || prefix == "v" || prefix == "w10" ||
              (prefix == "w" && kept_names().contains(std::string_view(n).substr(c + 1)));
  if (!keep) return {};
  El out(rename(n), attrs(el));
  out.children = kids(el, rels, n, depth);
  if (n == "v:imagedata") {
    auto id = el.attr("r:id");
    if (!id) id = el.attr("r:pict");
    const package::Rel* rel = id ? rels.by_id(*id) : nullptr;
    auto name = rel ? bin_for(rel->target) : std::nullopt;
    if (!name) return {};
    std::erase_if(out.attrs, [](const xml::Attr& a) { return a.first == "src"; });
    out.attrs.emplace_back("src", *name);
  }
  return {std::move(out)};
}

std::optional<El> Conv::lists() {
  if (!numbering_) return std::nullopt;
  El out("w:lists");
  std::vector<El> defs, lists;
  for (const El* an : numbering_->children_named("w:abstractNum")) {
    auto id = an->attr("w:abstractNumId");
    if (!id) continue;
    El def("w:listDef", {{"w:listDefId", std::string(*id)}});
    for (const El* c : an->els()) {
      if (c->name == "w:lvl") {
        append(def, node(*c, main_rels_, "w:abstractNum", 3));
      } else if (c->name == "w:nsid") {
        def.push(attr_el("w:lsid", {{"w:val", std::string(c->attr("w:val").value_or(""))}}));
      } else if (c->name == "w:numStyleLink") {
        def.push(attr_el("w:listStyleLink", {{"w:val", std::string(c->attr("w:val").value_or(""))}}));
      } else if (c->name == "w:multiLevelType") {
        auto v = c->attr("w:val");
        std::string_view t = v == "hybridMultilevel" ? "HybridMultilevel"
                             : v == "singleLevel"    ? "SingleLevel"
                                                     : "Multilevel";
        def.push(attr_el("w:plt", {{"w:val", std::string(t)}}));
      }
    }
    defs.push_back(std::move(def));
  }
  for (const El* num : numbering_->children_named("w:num")) {
    auto id = num->attr("w:numId");
    const El* an = num->child("w:abstractNumId");
    auto an_val = an ? an->attr("w:val") : std::nullopt;
    if (!id || !an_val) continue;
    El list("w:list", {{"w:ilfo", std::string(*id)}});
    list.push(attr_el("w:ilst", {{"w:val", std::string(*an_val)}}));
    for (const El* o : num->children_named("w:lvlOverride")) append(list, node(*o, main_rels_, "w:num", 3));
    lists.push_back(std::move(list));
  }
  if (defs.empty() && lists.empty()) return std::nullopt;
  for (El& d : defs) out.push(std::move(d));
  for (El& l : lists) out.push(std::move(l));
  return out;
}

El Conv::styles() {
  El out("w:styles");
  if (!styles_) return out;
  auto defaults = [&](std::initializer_list<std::string_view> path) {
    std::vector<El> items;
    const El* e = &*styles_;
    for (std::string_view p : path) {
      e = e->child(p);
      if (!e) return items;
    }
    for (const El* c : e->els())
      if (c->name != "w:rFonts") items.push_back(*c);
    return items;
  };
  std::vector<El> rpr = defaults({"w:docDefaults", "w:rPrDefault", "w:rPr"});
  std::vector<El> ppr = defaults({"w:docDefaults", "w:pPrDefault", "w:pPr"});
  for (const El* s : styles_->children_named("w:style")) {
    El copy = *s;
    auto d = copy.attr("w:default");
    if (copy.attr("w:type") == "paragraph" && (d == "true" || d == "on" || d == "1")) {
      fold(copy, "w:pPr", ppr);
      fold(copy, "w:rPr", rpr);
    }
    append(out, node(copy, main_rels_, "w:styles", 2));
  }
  return out;
}

// ---- the document -----------------------------------------------------------

std::expected<std::string, DocxError> write_parts(const std::vector<std::pair<std::string, std::string>>& parts,
                                                  const Core& core) {
  package::Package::Map map;
  for (const auto& [name, bytes] : parts) map[name] = bytes;
  package::Package pkg(std::move(map));
  std::string main = "word/document.xml";
  std::string office = rel_type("officeDocument");
  for (const package::Rel& r : pkg.rels("").list)
    if (package::rel_is(r.rel_type, office)) {
      if (pkg.parts().contains(r.target)) main = r.target;
      break;
    }
  Conv cv(pkg, pkg.rels(main));
  Nodes body_nodes;
  if (auto root = pkg.xml(main)) {
    if (!*root) return std::unexpected(root->error());
    if (const El* body = (*root)->child("w:body")) body_nodes = cv.kids(*body, cv.main_rels(), "w:body", 1);
  }
  std::optional<El> lists = cv.lists();
  El styles = cv.styles();

  El root("w:wordDocument", {{"xmlns:w", std::string(xml::ns::kWordMl2003)},
                             {"xmlns:wx", std::string(xml::ns::kAuxHint)},
                             {"xmlns:o", std::string(xml::ns::kOffice)},
                             {"xmlns:v", std::string(xml::ns::kVml)},
                             {"xmlns:w10", std::string(xml::ns::kWord)},
                             {"xmlns:aml", std::string(xml::ns::kAml)},
                             {"w:macrosPresent", "no"},
                             {"w:embeddedObjPresent", "no"},
                             {"w:ocxPresent", "no"},
                             {"xml:space", "preserve"}});
  El props("o:DocumentProperties");
  std::string revision = core.revision ? std::to_string(core.revision) : "";
  const std::pair<std::string_view, const std::string*> rows[] = {
      {"o:Title", &core.title},       {"o:Subject", &core.subject},         {"o:Author", &core.creator},
      {"o:Keywords", &core.keywords}, {"o:Description", &core.description}, {"o:LastAuthor", &core.lastModifiedBy},
      {"o:Revision", &revision},      {"o:Created", &core.created},         {"o:LastSaved", &core.modified},
      {"o:Category", &core.category}};
  for (const auto& [name, value] : rows) {
    std::string_view v = base::trim_white(*value);
    if (v.empty()) continue;
    El e{std::string(name)};
    e.push_text(v);
    props.push(std::move(e));
  }
  root.push(std::move(props));
  if (const auto& sr = cv.styles_root()) {
    const El* f = sr->child("w:docDefaults");
    f = f ? f->child("w:rPrDefault") : nullptr;
    f = f ? f->child("w:rPr") : nullptr;
    f = f ? f->child("w:rFonts") : nullptr;
    if (f) {
      xml::Attrs a = attrs(*f);
      if (!a.empty()) {
        El fonts("w:fonts");
        fonts.push(El("w:defaultFonts", std::move(a)));
        root.push(std::move(fonts));
      }
    }
  }
  if (lists) root.push(std::move(*lists));
  root.push(std::move(styles));
  El doc_pr("w:docPr");
  doc_pr.push(El("w:view", {{"w:val", "print"}}));
  doc_pr.push(El("w:zoom", {{"w:percent", "100"}}));
  root.push(std::move(doc_pr));
  El sect("wx:sect");
  append(sect, std::move(body_nodes));
  El body("w:body");
  body.push(std::move(sect));
  root.push(std::move(body));
  return std::string(xml::kDecl) + "\n<?mso-application progid=\"Word.Document\"?>\n" + root.to_xml();
}

std::expected<std::string, DocxError> write(const doc::Document& doc) {
  auto parts = write::write_parts(doc, Flavor::Document);
  if (!parts) return std::unexpected(parts.error());
  return write_parts(*parts, doc.core);
}

}  // namespace folimo::docx::wordml2003_write
