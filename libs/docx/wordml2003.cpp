#include "docx/wordml2003.h"

#include <fmt/core.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "base/utf8.h"
#include "docx/base64.h"
#include "docx/log.h"

namespace folimo::docx::wordml2003 {
namespace {

using xml::El;
using xml::Node;

constexpr std::string_view kLog = "folimo_docx::wordml2003";
constexpr std::string_view kCorePropsType = "application/vnd.openxmlformats-package.core-properties+xml";

constexpr std::array<std::string_view, 29> kKeptPrefixes{
    "w",   "r", "wp", "a", "c",   "pic", "mc",  "w14", "wpi", "w15", "wp14", "wps", "wpg", "wpc", "dgm",
    "dsp", "m", "v",  "o", "w10", "cx",  "cx1", "cx2", "cx3", "cx4", "cx5",  "cx6", "cx7", "cx8"};

std::string_view trim(std::string_view s) {
  while (!s.empty() && base64::is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && base64::is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_i64(std::string_view s) {
  if (s.empty()) return false;
  std::string_view d = s;
  if (d.front() == '+') d.remove_prefix(1);
  if (d.empty() || d.front() == '+') return false;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
  return ec == std::errc() && p == d.data() + d.size();
}

const El* first_child(const El& e, std::string_view name) { return e.child(name); }

std::string picture_ext(std::string_view bytes, std::string_view name) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 4 && at(0) == 0x89 && bytes.substr(1, 3) == "PNG") return "png";
  if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xD8) return "jpeg";
  if (bytes.size() >= 4 && bytes.starts_with("GIF8")) return "gif";
  if (bytes.size() >= 2 && bytes.starts_with("BM")) return "bmp";
  if (bytes.size() >= 44 && bytes.substr(40, 4) == " EMF") return "emf";
  if (bytes.size() >= 4 &&
      (bytes.starts_with("\xD7\xCD\xC6\x9A") || bytes.starts_with(std::string_view("\x01\x00\x09\x00", 4))))
    return "wmf";
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot + 1));
    bool ok = !ext.empty() && ext.size() <= 5 &&
              std::all_of(ext.begin(), ext.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ok && ext != "rels" && ext != "xml") return ext;
  }
  return "bin";
}

std::string_view picture_type(std::string_view ext) {
  if (ext == "png") return "image/png";
  if (ext == "jpeg" || ext == "jpg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "bmp") return "image/bmp";
  if (ext == "emf") return "image/x-emf";
  if (ext == "wmf") return "image/x-wmf";
  return "application/octet-stream";
}

void append_nodes(El& to, Nodes nodes) {
  for (Node& n : nodes) to.children.push_back(std::move(n));
}

}  // namespace

const xml::NsTable& ns_table() {
  static const xml::NsTable t{{"w", std::string(xml::ns::kWordMl2003)},
                              {"wx", std::string(xml::ns::kAuxHint)},
                              {"aml", std::string(xml::ns::kAml)}};
  return t;
}

std::string wml_type(std::string_view kind) {
  return fmt::format("application/vnd.openxmlformats-officedocument.wordprocessingml.{}+xml", kind);
}

std::string rel_type(std::string_view name) { return std::string(xml::ns::kRelTypeBase) + std::string(name); }

bool keep(std::string_view name) {
  size_t c = name.find(':');
  if (c == std::string_view::npos) return true;
  std::string_view prefix = name.substr(0, c);
  return prefix == "xml" || std::find(kKeptPrefixes.begin(), kKeptPrefixes.end(), prefix) != kKeptPrefixes.end();
}

std::string rename(std::string_view name) {
  if (name.size() < 2 || !name.starts_with("w:")) return std::string(name);
  if (name == "w:vmerge") return "w:vMerge";
  if (name == "w:hmerge") return "w:hMerge";
  if (name == "w:fareast") return "w:eastAsia";
  std::string out = "w:";
  std::string_view local = name.substr(2);
  bool up = false;
  size_t i = 0;
  while (i < local.size()) {
    if (local[i] == '-') {
      up = true;
      ++i;
      continue;
    }
    auto d = base::utf8::decode(local, i);
    char32_t cp = d ? d->cp : 0xFFFD;
    i += d ? d->len : 1;
    if (up) cp = static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
    base::utf8::append(out, cp);
    up = false;
  }
  return out;
}

xml::Attrs attrs(const El& el) {
  xml::Attrs out;
  for (const auto& [n, v] : el.attrs)
    if (keep(n)) out.emplace_back(rename(n), v);
  return out;
}

El val_el(std::string_view name, std::string_view value) {
  return El(std::string(name), {{"w:val", std::string(value)}});
}

std::string_view nfc_format(std::optional<std::string_view> code) {
  if (!code) return "decimal";
  std::string_view s = trim(*code);
  if (s.starts_with('+')) s.remove_prefix(1);
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return "decimal";
  switch (v) {
    case 1:
      return "upperRoman";
    case 2:
      return "lowerRoman";
    case 3:
      return "upperLetter";
    case 4:
      return "lowerLetter";
    case 5:
      return "ordinal";
    case 6:
      return "cardinalText";
    case 7:
      return "ordinalText";
    case 9:
      return "chicago";
    case 14:
      return "decimalFullWidth";
    case 15:
      return "decimalHalfWidth";
    case 18:
      return "decimalEnclosedCircle";
    case 19:
      return "decimalFullWidth";
    case 22:
      return "decimalZero";
    case 23:
      return "bullet";
    case 24:
      return "ganada";
    case 25:
      return "chosung";
    case 26:
      return "decimalEnclosedFullstop";
    case 27:
      return "decimalEnclosedParen";
    case 255:
      return "none";
    default:
      return "decimal";
  }
}

El list_pr(const El& lp) {
  El out("w:numPr");
  if (const El* c = lp.child("w:ilvl"))
    if (auto v = c->attr("w:val")) out.push(val_el("w:ilvl", *v));
  if (const El* c = lp.child("w:ilfo"))
    if (auto v = c->attr("w:val")) out.push(val_el("w:numId", *v));
  return out;
}

// ---- Conv -----------------------------------------------------------------

Nodes Conv::kids(const El& el, size_t story, size_t depth) {
  Nodes out;
  for (const Node& c : el.children) {
    if (const xml::Text* t = c.text()) {
      out.emplace_back(*t);
      continue;
    }
    Nodes n = node(*c.el(), story, depth + 1);
    for (Node& x : n) out.push_back(std::move(x));
  }
  return out;
}

Nodes Conv::node(const El& el, size_t story, size_t depth) {
  if (depth > xml::kMaxDepth) return {};
  const std::string& n = el.name;
  if (n == "w:nfc") return {val_el("w:numFmt", nfc_format(el.attr("w:val")))};
  if (n == "wx:sect" || n == "wx:sub-section" || n == "wx:pBdrGroup") return kids(el, story, depth);
  if (n == "w:fonts" || n == "w:docPr" || n == "w:lists" || n == "w:styles" || n == "w:binData" ||
      n == "w:latentStyles" || n == "w:versionOfBuiltInStyleNames")
    return {};
  if (n == "w:hlink") return hyperlink(el, story, depth);
  if (n == "w:listPr") return {list_pr(el)};
  if (n == "w:sectPr") return section(el, story, depth);
  if (n == "w:footnote" || n == "w:endnote") return note(el, story, depth);
  if (n == "aml:annotation") return annotation(el, story, depth);
  if (!keep(n)) return {};
  El out(rename(n), attrs(el));
  out.children = kids(el, story, depth);
  if (out.name == "v:imagedata") {
    auto src = out.attr("src");
    if (src && story < rels.size())
      if (auto m = media.find(std::string(*src)); m != media.end()) {
        std::string id = rels[story].add(rel_type("image"), m->second, false);
        std::erase_if(out.attrs, [](const xml::Attr& a) { return a.first == "r:id"; });
        out.attrs.emplace_back("r:id", id);
      }
  }
  if (out.name == "w:style")
    for (auto& [an, av] : out.attrs)
      if (an == "w:default" && av == "on") av = "1";
  return {std::move(out)};
}

Nodes Conv::note(const El& el, size_t, size_t depth) {
  if (el.attr("w:type") || stories >= kMaxStories) return {};
  ++stories;
  std::string id = std::to_string(next_note_id);
  if (next_note_id < INT64_MAX) ++next_note_id;
  bool foot = el.name == "w:footnote";
  El out(el.name, {{"w:id", id}});
  out.children = kids(el, foot ? 1 : 2, depth);
  (foot ? footnotes : endnotes).push_back(std::move(out));
  return {El(foot ? "w:footnoteReference" : "w:endnoteReference", {{"w:id", id}})};
}

Nodes Conv::annotation(const El& el, size_t story, size_t depth) {
  auto raw_id = el.attr("aml:id");
  std::string id = raw_id && is_i64(*raw_id) ? std::string(*raw_id) : "0";
  const El* content = el.child("aml:content");
  auto content_of = [&](size_t s) { return content ? kids(*content, s, depth + 1) : Nodes{}; };
  xml::Attrs rev{{"w:id", id}};
  if (auto a = el.attr("aml:author")) rev.emplace_back("w:author", *a);
  if (auto d = el.attr("aml:createdate")) rev.emplace_back("w:date", *d);
  std::string_view type = el.attr("w:type").value_or("");
  if (type == "Word.Comment") {
    if (stories >= kMaxStories) return {};
    ++stories;
    El c("w:comment", rev);
    if (auto i = el.attr("w:initials")) c.attrs.emplace_back("w:initials", *i);
    c.children = content_of(3);
    comments.push_back(std::move(c));
    return {El("w:commentReference", {{"w:id", id}})};
  }
  if (type == "Word.Comment.Start") return {El("w:commentRangeStart", {{"w:id", id}})};
  if (type == "Word.Comment.End") return {El("w:commentRangeEnd", {{"w:id", id}})};
  if (type == "Word.Bookmark.Start")
    return {El("w:bookmarkStart", {{"w:id", id}, {"w:name", std::string(el.attr("w:name").value_or(""))}})};
  if (type == "Word.Bookmark.End") return {El("w:bookmarkEnd", {{"w:id", id}})};
  if (type == "Word.Insertion" || type == "Word.Deletion") {
    El r(type == "Word.Insertion" ? "w:ins" : "w:del", rev);
    r.children = content_of(story);
    return {std::move(r)};
  }
  return {};
}

Nodes Conv::hyperlink(const El& el, size_t story, size_t depth) {
  El out("w:hyperlink");
  if (auto dest = el.attr("w:dest"); dest && !dest->empty() && story < rels.size())
    out.attrs.emplace_back("r:id", rels[story].add(rel_type("hyperlink"), *dest, true));
  if (auto v = el.attr("w:bookmark")) out.attrs.emplace_back("w:anchor", *v);
  if (auto v = el.attr("w:screenTip")) out.attrs.emplace_back("w:tooltip", *v);
  if (auto v = el.attr("w:target")) out.attrs.emplace_back("w:tgtFrame", *v);
  out.children = kids(el, story, depth);
  return {std::move(out)};
}

Nodes Conv::section(const El& el, size_t story, size_t depth) {
  Nodes refs, others;
  for (const El* c : el.els()) {
    bool hdr = c->name == "w:hdr", ftr = c->name == "w:ftr";
    if (hdr || ftr) {
      if (stories >= kMaxStories) continue;
      ++stories;
      std::string_view t = c->attr("w:type").value_or("");
      std::string type = t == "first" ? "first" : t == "even" ? "even" : "default";
      rels.emplace_back();
      size_t own = rels.size() - 1;
      Nodes content = kids(*c, own, depth + 1);
      std::string file = fmt::format("{}{}.xml", hdr ? "header" : "footer", headers.size() + 1);
      El part(c->name, xml::body_ns());
      part.children = std::move(content);
      headers.emplace_back(file, std::move(part));
      std::string id = story < rels.size() ? rels[story].add(rel_type(hdr ? "header" : "footer"), file, false) : "";
      refs.emplace_back(El(hdr ? "w:headerReference" : "w:footerReference", {{"w:type", type}, {"r:id", id}}));
      continue;
    }
    for (Node& x : node(*c, story, depth + 1)) others.push_back(std::move(x));
  }
  El out("w:sectPr", attrs(el));
  append_nodes(out, std::move(refs));
  append_nodes(out, std::move(others));
  return {std::move(out)};
}

std::expected<void, DocxError> Conv::collect_media(const El& el, size_t depth, uint64_t& total) {
  if (el.name == "w:binData") {
    auto name = el.attr("w:name");
    if (!name || media.contains(std::string(*name)) || media.size() >= kMaxPictures) return {};
    std::string text;
    for (const Node& c : el.children)
      if (const xml::Text* t = c.text())
        for (char ch : t->text)
          if (!base64::is_ascii_space(ch)) text += ch;
    if (text.size() > kMaxPictureBase64)
      return std::unexpected(DocxError::limit(fmt::format("picture {} is larger than the size limit", *name)));
    std::string_view b = text;
    while (b.ends_with('=')) b.remove_suffix(1);
    auto bytes = base64::decode_unpadded(b);
    if (!bytes) {
      log::warn(kLog, fmt::format("wordml2003: skipping picture {}: invalid base64", *name));
      return {};
    }
    total = std::min<uint64_t>(total + bytes->size(), kMaxPictureBytes + 1);
    if (total > kMaxPictureBytes) return std::unexpected(DocxError::limit("pictures larger than the size limit"));
    std::string target = fmt::format("media/image{}.{}", media.size() + 1, picture_ext(*bytes, *name));
    parts["word/" + target] = std::move(*bytes);
    media.emplace(std::string(*name), std::move(target));
    return {};
  }
  if (depth > xml::kMaxDepth) return {};
  for (const El* c : el.els())
    if (auto r = collect_media(*c, depth + 1, total); !r) return r;
  return {};
}

void Conv::put(const std::string& name, const El& el) { parts[name] = std::string(xml::kDecl) + "\n" + el.to_xml(); }

void Conv::put_rels(const std::string& file_name, size_t story) {
  if (story < rels.size() && !rels[story].empty()) parts["word/_rels/" + file_name + ".rels"] = rels[story].xml();
}

// ---- the document -----------------------------------------------------------

std::expected<package::Package::Map, DocxError> convert(std::string_view bytes) {
  auto parsed = xml::parse_ns(bytes, ns_table());
  if (!parsed) return std::unexpected(parsed.error());
  const El& root = *parsed;
  if (root.name != "w:wordDocument")
    return std::unexpected(DocxError::not_docx(fmt::format("root element is {}", root.name)));
  Conv cv;
  uint64_t total = 0;
  if (auto r = cv.collect_media(root, 0, total); !r) return std::unexpected(r.error());

  // Body, with only its last section properties, at the end.
  Nodes body_nodes;
  if (const El* body = root.child("w:body")) body_nodes = cv.kids(*body, 0, 1);
  std::optional<Node> last_sect;
  for (size_t i = body_nodes.size(); i-- > 0;)
    if (const El* e = body_nodes[i].el(); e && e->name == "w:sectPr") {
      last_sect = body_nodes[i];
      break;
    }
  std::erase_if(body_nodes, [](const Node& n) { return n.el() && n.el()->name == "w:sectPr"; });
  if (last_sect) body_nodes.push_back(std::move(*last_sect));
  El body("w:body");
  append_nodes(body, std::move(body_nodes));
  El document("w:document", xml::body_ns());
  document.push(std::move(body));

  std::vector<std::pair<std::string, std::string>> overrides;  // part name, kind
  // Styles, with the default fonts first.
  El styles("w:styles", xml::body_ns());
  if (const El* f = first_child(root, "w:fonts"))
    if (const El* df = f->child("w:defaultFonts")) {
      El rfonts("w:rFonts", attrs(*df));
      El rpr("w:rPr");
      rpr.push(std::move(rfonts));
      El rdef("w:rPrDefault");
      rdef.push(std::move(rpr));
      El defaults("w:docDefaults");
      defaults.push(std::move(rdef));
      styles.push(std::move(defaults));
    }
  if (const El* s = first_child(root, "w:styles"))
    for (const El* st : s->children_named("w:style")) append_nodes(styles, cv.node(*st, 0, 2));
  cv.put("word/styles.xml", styles);
  cv.rels[0].add(rel_type("styles"), "styles.xml", false);
  overrides.emplace_back("/word/styles.xml", "styles");

  // Lists.
  if (const El* lists = first_child(root, "w:lists")) {
    El numbering("w:numbering", xml::body_ns());
    for (const El* def : lists->children_named("w:listDef")) {
      auto id = def->attr("w:listDefId");
      if (!id) continue;
      El an("w:abstractNum", {{"w:abstractNumId", std::string(*id)}});
      for (const El* c : def->els()) {
        if (c->name == "w:plt") {
          auto v = c->attr("w:val");
          std::string_view t = v == "HybridMultilevel" ? "hybridMultilevel"
                               : v == "SingleLevel"    ? "singleLevel"
                                                       : "multilevel";
          an.push(val_el("w:multiLevelType", t));
        } else if (c->name == "w:lsid") {
          an.push(val_el("w:nsid", c->attr("w:val").value_or("")));
        } else if (c->name == "w:listStyleLink") {
          an.push(val_el("w:numStyleLink", c->attr("w:val").value_or("")));
        } else {
          append_nodes(an, cv.node(*c, 0, 2));
        }
      }
      numbering.push(std::move(an));
    }
    for (const El* list : lists->children_named("w:list")) {
      auto ilfo = list->attr("w:ilfo");
      const El* ilst = list->child("w:ilst");
      auto ilst_val = ilst ? ilst->attr("w:val") : std::nullopt;
      if (!ilfo || !ilst_val) continue;
      El num("w:num", {{"w:numId", std::string(*ilfo)}});
      num.push(val_el("w:abstractNumId", *ilst_val));
      for (const El* o : list->children_named("w:lvlOverride")) append_nodes(num, cv.node(*o, 0, 2));
      numbering.push(std::move(num));
    }
    cv.put("word/numbering.xml", numbering);
    cv.rels[0].add(rel_type("numbering"), "numbering.xml", false);
    overrides.emplace_back("/word/numbering.xml", "numbering");
  }

  // Notes and comments.
  struct Story {
    std::string_view kind, root;
    std::vector<El>* list;
    size_t story;
  };
  for (const Story& s :
       {Story{"footnotes", "w:footnotes", &cv.footnotes, 1}, Story{"endnotes", "w:endnotes", &cv.endnotes, 2},
        Story{"comments", "w:comments", &cv.comments, 3}}) {
    if (s.list->empty()) continue;
    std::string file = fmt::format("{}.xml", s.kind);
    El part(std::string(s.root), xml::body_ns());
    for (El& e : *s.list) part.push(std::move(e));
    cv.put("word/" + file, part);
    cv.put_rels(file, s.story);
    cv.rels[0].add(rel_type(s.kind), file, false);
    overrides.emplace_back("/word/" + file, s.kind);
  }
  for (size_t i = 0; i < cv.headers.size(); ++i) {
    const auto& [file, el] = cv.headers[i];
    cv.put("word/" + file, el);
    cv.put_rels(file, 4 + i);
    overrides.emplace_back("/word/" + file, el.name == "w:ftr" ? "footer" : "header");
  }
  cv.put("word/document.xml", document);
  cv.put_rels("document.xml", 0);

  write::PartRels pkg_rels;
  pkg_rels.add(rel_type("officeDocument"), "word/document.xml", false);
  bool core = false;
  if (const El* props = first_child(root, "o:DocumentProperties")) {
    core = true;
    xml::W w;
    w.raw(xml::kDecl);
    w.raw("\n");
    w.open("cp:coreProperties", {{"xmlns:cp", std::string(xml::ns::kCp)},
                                 {"xmlns:dc", std::string(xml::ns::kDc)},
                                 {"xmlns:dcterms", std::string(xml::ns::kDcTerms)}});
    static constexpr std::pair<std::string_view, std::string_view> kRows[] = {{"o:Title", "dc:title"},
                                                                              {"o:Subject", "dc:subject"},
                                                                              {"o:Author", "dc:creator"},
                                                                              {"o:Keywords", "cp:keywords"},
                                                                              {"o:Description", "dc:description"},
                                                                              {"o:LastAuthor", "cp:lastModifiedBy"},
                                                                              {"o:Revision", "cp:revision"},
                                                                              {"o:Category", "cp:category"},
                                                                              {"o:Created", "dcterms:created"},
                                                                              {"o:LastSaved", "dcterms:modified"}};
    for (const auto& [src, dst] : kRows)
      if (const El* e = props->child(src)) {
        std::string text = e->text();
        std::string_view t = trim(text);
        if (!t.empty()) w.leaf(dst, {}, t);
      }
    w.close("cp:coreProperties");
    cv.parts["docProps/core.xml"] = w.take();
    pkg_rels.add(xml::ns::kCorePropsRelType, "docProps/core.xml", false);
  }
  cv.parts["_rels/.rels"] = pkg_rels.xml();

  xml::W w;
  w.raw(xml::kDecl);
  w.raw("\n");
  w.open("Types", {{"xmlns", std::string(xml::ns::kCt)}});
  w.empty("Default",
          {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
  w.empty("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
  std::set<std::string> exts;
  for (const auto& [name, target] : cv.media) exts.insert(target.substr(target.rfind('.') + 1));
  for (const std::string& e : exts)
    w.empty("Default", {{"Extension", e}, {"ContentType", std::string(picture_type(e))}});
  w.empty("Override", {{"PartName", "/word/document.xml"}, {"ContentType", wml_type("document.main")}});
  for (const auto& [part, kind] : overrides) w.empty("Override", {{"PartName", part}, {"ContentType", wml_type(kind)}});
  if (core) w.empty("Override", {{"PartName", "/docProps/core.xml"}, {"ContentType", std::string(kCorePropsType)}});
  w.close("Types");
  cv.parts["[Content_Types].xml"] = w.take();
  return std::move(cv.parts);
}

}  // namespace folimo::docx::wordml2003
