// The reader entry: the main part, the parts in their fixed order, the body,
// the repairs that need the whole document, and the document's properties
// and kept parts.

#include <fmt/core.h>

#include <algorithm>

#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "docx/crypt.h"
#include "docx/custom.h"
#include "docx/entry.h"
#include "docx/read.h"
#include "docx/read/reader.h"
#include "docx/units.h"
#include "docx/write/shared.h"

namespace folimo::docx {
namespace read {

namespace {
// The character style of hyperlinks, by id and by name.
constexpr std::string_view kLinkStyle = "Hyperlink";

El* first_child(El& el, std::string_view name) {
  for (auto& n : el.children)
    if (El* c = n.el(); c && c->name == name) return c;
  return nullptr;
}

constexpr std::string_view kKnownKinds[] = {"officeDocument",
                                            "core-properties",
                                            "extended-properties",
                                            "custom-properties",
                                            "styles",
                                            "numbering",
                                            "settings",
                                            "theme",
                                            "fontTable",
                                            "footnotes",
                                            "endnotes",
                                            "comments",
                                            "commentsExtended",
                                            "commentsIds",
                                            "commentsExtensible",
                                            "customXml",
                                            "vbaProject",
                                            "header",
                                            "footer",
                                            "image",
                                            "hyperlink",
                                            "oleObject",
                                            "package",
                                            "chart",
                                            "chartEx",
                                            "diagramData",
                                            "diagramDrawing",
                                            "diagramLayout",
                                            "diagramQuickStyle",
                                            "diagramColors",
                                            "video",
                                            "audio",
                                            "media",
                                            "control",
                                            "subDocument",
                                            "ink"};

std::string_view kind_of(std::string_view type) {
  auto p = type.rfind('/');
  return p == std::string_view::npos ? type : type.substr(p + 1);
}

bool has_control(std::string_view s) { return s.find_first_of("\n\r\t") != std::string_view::npos; }

std::shared_ptr<const doc::Bytes> bytes_of(std::string_view s) {
  return std::make_shared<const doc::Bytes>(s.begin(), s.end());
}

void warn_unreadable(std::string_view label, const DocxError& e) {
  base::log::warn(kLogTarget, fmt::format("docx: ignoring unreadable {}: {}", label, e.message()));
}

std::string first_chars(std::string_view s, size_t n) {
  size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    i = base::utf8::next_char_start(s, i);
    ++k;
  }
  return std::string(s.substr(0, i));
}

std::string_view local_of(std::string_view name) {
  auto p = name.rfind(':');
  return p == std::string_view::npos ? name : name.substr(p + 1);
}

const El* child_local(const El& el, std::string_view local) {
  for (const El* c : el.els())
    if (local_of(c->name) == local) return c;
  return nullptr;
}

std::string text_local(const El& el, std::string_view local) {
  const El* c = child_local(el, local);
  return c ? c->text() : std::string();
}

// ---- Bibliography ----

std::string person_list(const El& el) {
  std::vector<const El*> people;
  for (const El* nl : el.els())
    if (local_of(nl->name) == "NameList")
      for (const El* p : nl->els())
        if (local_of(p->name) == "Person") people.push_back(p);
  if (people.empty())
    for (const El* p : el.els())
      if (local_of(p->name) == "Person") people.push_back(p);
  std::string out;
  for (const El* p : people) {
    std::string last = text_local(*p, "Last"), first = text_local(*p, "First"), middle = text_local(*p, "Middle");
    std::string entry = !first.empty() ? (!middle.empty() ? fmt::format("{}, {} {}", last, first, middle)
                                                          : fmt::format("{}, {}", last, first))
                                       : last;
    if (entry.empty()) continue;
    if (!out.empty()) out += "; ";
    out += entry;
  }
  return out;
}

void read_bibliography(Reader& r, const Rels& main_rels) {
  std::vector<std::string> names;
  auto add_rels = [&](const Rels& rels) {
    for (const auto& rel : rels.list) {
      if (names.size() >= 64) return;
      if (rel.external || kind_of(rel.rel_type) != "customXml") continue;
      if (std::find(names.begin(), names.end(), rel.target) == names.end()) names.push_back(rel.target);
    }
  };
  add_rels(r.pkg->rels(""));
  add_rels(main_rels);
  for (int i = 1; i <= 16; ++i) {
    std::string n = fmt::format("customXml/item{}.xml", i);
    if (r.pkg->get(n) && std::find(names.begin(), names.end(), n) == names.end() && names.size() <= 63)
      names.push_back(n);
  }
  std::set<std::string> tags;
  std::set<std::pair<std::string, std::string>> titles;
  for (const auto& name : names) {
    if (r.doc.sources.size() > 9'999) break;
    auto parsed = r.pkg->xml(name);
    if (!parsed) continue;
    if (!*parsed) {
      warn_unreadable("customXml bibliography", parsed->error());
      continue;
    }
    const El& root = **parsed;
    if (local_of(root.name) != "Sources") continue;
    if (!r.doc.settings.bibStyle)
      for (const auto& [k, v] : root.attrs)
        if (local_of(k) == "StyleName") {
          std::string_view t = base::trim_white(v);
          if (!t.empty()) r.doc.settings.bibStyle = first_chars(t, 64);
          break;
        }
    for (const El* s : root.els()) {
      if (local_of(s->name) != "Source") continue;
      if (r.doc.sources.size() >= 10'000) {
        base::log::warn(kLogTarget,
                        fmt::format("docx: more than {} bibliography sources; the rest are dropped", 10000));
        break;
      }
      doc::Source src;
      src.tag = text_local(*s, "Tag");
      src.title = text_local(*s, "Title");
      src.year = text_local(*s, "Year");
      src.month = text_local(*s, "Month");
      src.day = text_local(*s, "Day");
      src.city = text_local(*s, "City");
      src.publisher = text_local(*s, "Publisher");
      src.journal = text_local(*s, "JournalName");
      src.edition = text_local(*s, "Edition");
      src.volume = text_local(*s, "Volume");
      src.issue = text_local(*s, "Issue");
      src.pages = text_local(*s, "Pages");
      src.url = text_local(*s, "URL");
      src.kind = write::from_source_type(text_local(*s, "SourceType"));
      if (const El* a = child_local(*s, "Author")) {
        if (const El* au = child_local(*a, "Author")) src.author = person_list(*au);
        if (src.author.empty()) src.author = person_list(*a);
        if (const El* ed = child_local(*a, "Editor")) src.editor = person_list(*ed);
      }
      if (src.editor.empty())
        if (const El* ed = child_local(*s, "Editor")) src.editor = person_list(*ed);
      std::string acc = text_local(*s, "Accessed");
      if (acc.empty()) {
        std::string y = text_local(*s, "YearAccessed"), m = text_local(*s, "MonthAccessed"),
                    d = text_local(*s, "DayAccessed");
        if (!y.empty() && !m.empty())
          acc = d.empty() ? fmt::format("{}-{}", y, m) : fmt::format("{}-{}-{}", y, m, d);
        else
          acc = y;
      }
      src.accessed = acc;
      src.doi = text_local(*s, "DOI");
      if (src.doi.empty()) src.doi = text_local(*s, "StandardNumber");
      if (!src.tag.empty()) {
        if (!tags.insert(src.tag).second) continue;
      } else if (!src.title.empty() || !src.author.empty() || !src.editor.empty()) {
        if (!titles.emplace(src.title, src.author.empty() ? src.editor : src.author).second) continue;
      }
      r.doc.sources.push_back(std::move(src));
    }
  }
}

// ---- Document properties ----

void read_doc_props(Reader& r) {
  Rels pkg_rels = r.pkg->rels("");
  auto first_of = [&](std::string_view kind) -> std::optional<std::string> {
    for (const auto& rel : pkg_rels.list)
      if (kind_of(rel.rel_type) == kind) return rel.target;
    return std::nullopt;
  };
  std::string core = first_of("core-properties").value_or("docProps/core.xml");
  if (auto parsed = r.pkg->xml(core); parsed && *parsed) {
    auto& c = r.doc.core;
    for (const El* e : (*parsed)->els()) {
      std::string t(base::trim_white(e->text()));
      const std::string& n = e->name;
      if (n == "dc:title") c.title = t;
      if (n == "dc:subject") c.subject = t;
      if (n == "dc:creator") c.creator = t;
      if (n == "cp:keywords") c.keywords = t;
      if (n == "dc:description") c.description = t;
      if (n == "cp:category") c.category = t;
      if (n == "cp:lastModifiedBy") c.lastModifiedBy = t;
      if (n == "dcterms:created") c.created = t;
      if (n == "dcterms:modified") c.modified = t;
      if (n == "cp:revision") {
        auto v = units::int_(t);
        c.revision = v ? static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 4294967295)) : 0;
      }
    }
  }
  if (auto app = first_of("extended-properties"))
    if (auto parsed = r.pkg->xml(*app); parsed && *parsed) {
      std::string lines;
      static constexpr std::string_view kKept[] = {"Manager",   "Company",       "Template",      "ScaleCrop",
                                                   "SharedDoc", "HyperlinkBase", "LinksUpToDate", "HyperlinksChanged"};
      for (const El* e : (*parsed)->els()) {
        std::string_view l = e->local();
        if (std::find(std::begin(kKept), std::end(kKept), l) == std::end(kKept)) continue;
        std::string t = e->text();
        if (t.size() > 2048 || t.find_first_of("\t\n") != std::string::npos) continue;
        lines += fmt::format("{}\t{}\n", l, t);
      }
      if (!lines.empty()) r.doc.passthrough["folimo:app.kept"] = bytes_of(lines);
    }
  if (auto cust = first_of("custom-properties"))
    if (auto parsed = r.pkg->xml(*cust); parsed && *parsed) {
      r.doc.customProps.clear();
      for (auto& p : custom::read(**parsed)) r.doc.customProps.push_back(doc::CustomProp{p.name, p.kind, p.value});
    }
}

// ---- Background, macro project, unmodelled parts ----

void read_background(Reader& r, const El& root, const Rels& rels) {
  const El* bg = root.child("w:background");
  if (!bg) return;
  if (auto c = bg->attr("w:color"))
    if (auto rgb = doc::Rgb::parse(*c)) r.doc.settings.pageColor = rgb;
  const El* vbg = bg->child("v:background");
  const El* fill = vbg ? vbg->child("v:fill") : nullptr;
  if (!fill) return;
  auto id = fill->attr("r:id");
  if (!id) id = fill->attr("r:embed");
  if (!id) id = fill->attr("o:relid");
  if (!id) return;
  if (auto media = r.media_for(rels, *id))
    r.doc.settings.pagePicture = doc::PagePicture{*media, first_chars(fill->attr("type").value_or(""), 32),
                                                  first_chars(fill->attr("o:title").value_or(""), 255)};
}

void read_macros(Reader& r, const Rels& main_rels) {
  auto vba = r.part_of(main_rels, "vbaProject");
  if (!vba) return;
  const std::string* data = r.pkg->get(*vba);
  if (!data || data->empty()) return;
  r.doc.passthrough["word/vbaProject.bin"] = bytes_of(*data);
  if (!r.content_types) r.content_types = package::ContentTypes::read(*r.pkg);
  std::string lines;
  size_t kept = 0;
  for (const auto& rel : r.pkg->rels(*vba).list) {
    if (rel.external) continue;
    std::string name = rel.target;
    if (name.size() >= 5 && base::eq_ignore_ascii_case(name.substr(0, 5), "word/")) name.replace(0, 5, "word/");
    std::string ct = r.content_types->of(name).value_or("application/octet-stream");
    bool bad = name.size() < 6 || !name.starts_with("word/") ||
               (name.size() >= 5 && base::eq_ignore_ascii_case(name.substr(name.size() - 5), ".rels")) ||
               base::eq_ignore_ascii_case(name, *vba) || base::eq_ignore_ascii_case(name, "word/vbaProject.bin") ||
               rel.rel_type.empty() || has_control(rel.rel_type) || has_control(name) || has_control(ct);
    if (bad) {
      base::log::warn(kLogTarget, fmt::format("docx: not carrying VBA-related part \"{}\"", name));
      continue;
    }
    const std::string* part = r.pkg->get(name);
    if (!part) {
      base::log::warn(kLogTarget,
                      fmt::format("docx: VBA-related part {} is missing; keeping the project without it", name));
      continue;
    }
    if (kept >= 64) {
      base::log::warn(kLogTarget, fmt::format("docx: more than {} VBA-related parts; the rest are dropped", 64));
      break;
    }
    lines += fmt::format("{}\t{}\t{}\n", rel.rel_type, name, ct);
    r.doc.passthrough.try_emplace(name, bytes_of(*part));
    ++kept;
  }
  if (!lines.empty()) r.doc.passthrough["folimo:vbaProject.related"] = bytes_of(lines);
}

void keep_unmodelled(Reader& r, const Rels& main_rels) {
  Rels pkg_rels = r.pkg->rels("");
  std::string custom_lines, other_lines;
  const std::string* main = r.pkg->get(r.part);
  for (auto [letter, rels] :
       {std::pair<const char*, const Rels*>{"P", &pkg_rels}, std::pair<const char*, const Rels*>{"D", &main_rels}}) {
    size_t seen = 0;
    for (const auto& rel : rels->list) {
      if (kind_of(rel.rel_type) != "customXml") continue;
      if (seen++ >= 1024) break;
      if (rel.external || has_control(rel.rel_type) || has_control(rel.target)) continue;
      if (!r.doc.sources.empty())
        if (auto x = r.pkg->xml(rel.target); x && *x && local_of((*x)->name) == "Sources") continue;
      if (r.keep_part_tree(rel.target)) custom_lines += fmt::format("{}\t{}\t{}\n", letter, rel.rel_type, rel.target);
    }
  }
  for (auto [letter, rels] :
       {std::pair<const char*, const Rels*>{"P", &pkg_rels}, std::pair<const char*, const Rels*>{"D", &main_rels}}) {
    size_t seen = 0;
    for (const auto& rel : rels->list) {
      if (seen++ >= 1024) break;
      if (rel.external) continue;
      auto kind = kind_of(rel.rel_type);
      if (std::find(std::begin(kKnownKinds), std::end(kKnownKinds), kind) != std::end(kKnownKinds)) continue;
      if (*letter == 'D' && main && main->find("\"" + rel.id + "\"") != std::string::npos) continue;
      if (has_control(rel.rel_type) || has_control(rel.target)) continue;
      if (r.keep_part_tree(rel.target)) other_lines += fmt::format("{}\t{}\t{}\n", letter, rel.rel_type, rel.target);
    }
  }
  if (!custom_lines.empty()) r.doc.passthrough["folimo:customXml.roots"] = bytes_of(custom_lines);
  if (!other_lines.empty()) r.doc.passthrough["folimo:unmodelled.roots"] = bytes_of(other_lines);
  if (!r.embedded.empty()) {
    package::EmbeddedManifest m;
    m.parts = r.embedded;
    r.doc.passthrough[std::string(package::kManifestName)] = bytes_of(m.to_bytes());
  }
}

bool toc_instr(std::string_view instr) { return story::is_toc(instr); }

bool toc_entry(const doc::Paragraph& p) {
  if (p.section || !p.props.style) return false;
  const std::string& s = *p.props.style;
  return s.starts_with("TOC") && s != "TOCHeading";
}

}  // namespace

// ---- Repairs ----

void toc_headings(doc::Document& d) {
  for (size_t i = 1; i < d.body.size(); ++i) {
    const doc::Paragraph* h = d.body[i - 1]->para();
    if (!h || h->props.style != std::optional<std::string>("TOCHeading")) continue;
    if (std::any_of(h->objects.begin(), h->objects.end(), [](const doc::InlineObject& o) {
          auto* f = o.as<doc::obj::Field>();
          return f && toc_instr(f->instr);
        }))
      continue;
    const doc::Paragraph* n = d.body[i]->para();
    if (!n || n->text.size() < 3 || !n->text.starts_with(doc::kAnchor) || n->objects.empty()) continue;
    const doc::InlineObject& first = n->objects.front();
    std::optional<doc::InlineObject> moved;
    std::optional<size_t> end_para;
    if (auto* f = first.as<doc::obj::Field>(); f && toc_instr(f->instr) && f->result.empty()) {
      moved = first;
    } else if (auto* fs = first.as<doc::obj::FieldStart>(); fs && toc_instr(fs->instr)) {
      int depth = 0;
      bool stop = false;
      for (size_t j = i; j < d.body.size() && !end_para && !stop; ++j) {
        const doc::Paragraph* p = d.body[j]->para();
        if (!p || !toc_entry(*p)) {
          stop = true;
          break;
        }
        size_t obj = 0;
        for (size_t off = 0; off < p->text.size(); off = base::utf8::next_char_start(p->text, off)) {
          if (p->text.compare(off, 3, doc::kAnchor) != 0) continue;
          const doc::InlineObject& o = p->objects[obj++];
          if (o.is<doc::obj::FieldStart>()) ++depth;
          if (o.is<doc::obj::FieldEnd>()) {
            if (depth == 0) {
              stop = true;
              break;
            }
            if (--depth == 0) {
              if (off + 3 != p->text.size()) {
                stop = true;
                break;
              }
              end_para = j;
              break;
            }
          }
        }
      }
      if (!end_para) continue;
      if (*end_para + 1 < d.body.size())
        if (const doc::Paragraph* after = d.body[*end_para + 1]->para(); after && toc_entry(*after)) continue;
      moved = doc::InlineObject{doc::obj::Field{fs->instr, "", fs->locked, fs->dirty, false, ""}};
    } else {
      continue;
    }
    if (end_para) {
      doc::Paragraph& e = *doc::block_mut(d.body[*end_para]).para();
      (void)e.delete_(e.text.size() - 3, e.text.size());
    }
    doc::Paragraph& np = *doc::block_mut(d.body[i]).para();
    doc::CharProps fmt = np.mark;
    for (const auto& run : np.runs)
      if (run.len > 0) {
        fmt = run.props;
        break;
      }
    (void)np.delete_(0, 3);
    doc::Paragraph& hp = *doc::block_mut(d.body[i - 1]).para();
    (void)hp.insert_object(hp.text.size(), std::move(*moved), fmt);
  }
}

void unstyle_toc_links(doc::Document& d) {
  // The link style by its id or, in documents of other languages whose ids
  // differ, by its name.
  auto link_style = [&](const std::optional<std::string>& id) {
    if (!id) return false;
    if (*id == kLinkStyle) return true;
    const doc::Style* s = d.styles.get(*id);
    return s && base::eq_ignore_ascii_case(s->name, kLinkStyle);
  };
  // Depth of open TOC field ranges, carried across paragraphs.
  std::vector<bool> open;
  for (auto& slot : d.body) {
    const doc::Paragraph* p = slot->para();
    if (!p) continue;
    bool any = !open.empty() || std::any_of(p->objects.begin(), p->objects.end(),
                                            [](const doc::InlineObject& o) { return o.is<doc::obj::FieldStart>(); });
    if (!any) continue;
    doc::Paragraph& mp = *doc::block_mut(slot).para();
    size_t obj = 0, off = 0;
    bool changed = false;
    for (auto& run : mp.runs) {
      size_t end = off + run.len;
      bool in_toc = std::find(open.begin(), open.end(), true) != open.end();
      if (run.len == 3 && mp.text.compare(off, 3, doc::kAnchor) == 0) {
        const doc::InlineObject& o = mp.objects[obj++];
        if (auto* fs = o.as<doc::obj::FieldStart>()) open.push_back(toc_instr(fs->instr));
        if (o.is<doc::obj::FieldEnd>() && !open.empty()) open.pop_back();
      } else {
        for (size_t k = off; k < end; k = base::utf8::next_char_start(mp.text, k))
          if (mp.text.compare(k, 3, doc::kAnchor) == 0) ++obj;
      }
      if (in_toc && run.props.link && link_style(run.props.style)) {
        run.props.style.reset();
        changed = true;
      }
      off = end;
    }
    if (changed) mp.normalize();
  }
}

void link_text_boxes(Reader& r) {
  auto links = std::move(r.text_box_links);
  r.text_box_links.clear();
  std::stable_sort(links.begin(), links.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  links.erase(std::unique(links.begin(), links.end(),
                          [](const auto& a, const auto& b) {
                            return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b);
                          }),
              links.end());
  for (size_t i = 0; i < links.size();) {
    size_t j = i;
    while (j < links.size() && std::get<0>(links[j]) == std::get<0>(links[i])) ++j;
    if (std::get<1>(links[i]) == 0)
      for (size_t k = i; k + 1 < j && k + 1 < i + 256; ++k)
        if (auto it = r.doc.parts.find(std::get<2>(links[k])); it != r.doc.parts.end())
          it->second.body.next = std::get<2>(links[k + 1]);
    i = j;
  }
}

// ---- Entry ----

std::expected<doc::Document, DocxError> read_opened(Package pkg) {
  std::string main = "word/document.xml";
  for (const auto& rel : pkg.rels("").list)
    if (package::rel_is(rel.rel_type, "officeDocument")) {
      if (!rel.external) main = rel.target;
      break;
    }
  auto parsed = pkg.xml(main);
  if (!parsed) return std::unexpected(DocxError::missing_part(main));
  if (!*parsed) return std::unexpected(parsed->error());
  El& root = **parsed;
  if (root.name != "w:document")
    return std::unexpected(DocxError::not_docx(fmt::format("root element is {}", root.name)));
  Rels rels = pkg.rels(main);

  Reader r;
  r.doc = doc::Document::make();
  r.doc.body.clear();
  r.props.major_font = r.doc.settings.majorFont;
  r.props.minor_font = r.doc.settings.minorFont;
  r.part = main;
  r.pkg = &pkg;

  if (auto p = r.part_of(rels, "fontTable")) r.read_font_table(*p);
  if (auto p = r.part_of(rels, "theme")) r.read_theme(*p);
  auto settings = r.part_of(rels, "settings");
  if (settings) r.read_color_map(*settings);
  if (auto p = r.part_of(rels, "styles"))
    if (auto res = r.read_styles(*p); !res) warn_unreadable("styles", res.error());
  if (auto p = r.part_of(rels, "numbering"))
    if (auto res = r.read_numbering(*p); !res) warn_unreadable("numbering", res.error());
  r.doc.settings.compatMode = 12;
  if (settings)
    if (auto res = r.read_settings(*settings); !res) warn_unreadable("settings", res.error());
  if (auto p = r.part_of(rels, "footnotes"))
    if (auto res = r.read_notes(*p, true); !res) warn_unreadable("footnotes", res.error());
  if (auto p = r.part_of(rels, "endnotes"))
    if (auto res = r.read_notes(*p, false); !res) warn_unreadable("endnotes", res.error());
  if (auto p = r.part_of(rels, "comments"))
    if (auto res = r.read_comments(*p, rels); !res) warn_unreadable("comments", res.error());
  read_bibliography(r, rels);
  read_background(r, root, rels);

  if (El* body = first_child(root, "w:body")) {
    r.doc.body = r.read_body(*body, rels);
    unstyle_toc_links(r.doc);
    toc_headings(r.doc);
    if (const El* sect = body->child("w:sectPr")) r.doc.lastSection = r.read_section(*sect, rels);
  }
  if (r.too_many_blocks)
    return std::unexpected(DocxError::limit(fmt::format("more than {} paragraphs and tables", kMaxBlocks)));
  read_doc_props(r);
  read_macros(r, rels);
  keep_unmodelled(r, rels);
  r.finish_moves();
  link_text_boxes(r);
  if (r.shape_ids_seen) keep_glued_ids(r.doc, r.connector_ends);
  if (r.drawings_left_out) base::log::warn(kLogTarget, kDrawingsLeftOut);
  r.doc.ensure_nonempty();
  return std::move(r.doc);
}

}  // namespace read
}  // namespace folimo::docx
