#include "docx/write.h"

#include <algorithm>
#include <map>

#include <fmt/core.h>

#include "base/log.h"
#include "base/text.h"
#include "docx/custom.h"
#include "docx/package.h"
#include "docx/write/embed.h"
#include "docx/write/parts.h"
#include "docx/write/writer.h"

namespace folimo::docx::write {

namespace {

constexpr std::string_view kLogTarget = "folimo_docx::write";

std::string_view main_content_type(Flavor f) {
  switch (f) {
    case Flavor::Document:
      return "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    case Flavor::MacroDocument:
      return "application/vnd.ms-word.document.macroEnabled.main+xml";
    case Flavor::Template:
      return "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
    case Flavor::MacroTemplate:
      return "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
  }
  return "";
}

bool holds_macros(Flavor f) { return static_cast<int>(f) % 2 == 1; }

std::string decl() {
  std::string s(xml::kDecl);
  s += '\n';
  return s;
}

std::string_view bytes_of(const std::shared_ptr<const doc::Bytes>& b) {
  return b ? std::string_view(reinterpret_cast<const char*>(b->data()), b->size()) : std::string_view();
}

// The main document: background, body and final section.
std::string main_document(Writer& wr, PartRels& rels) {
  const doc::Document& d = wr.doc;
  xml::W w;
  w.raw(decl());
  w.open("w:document", xml::body_ns());
  const auto& s = d.settings;
  std::optional<std::string> picture;
  if (s.pagePicture)
    if (auto it = wr.media_names.find(s.pagePicture->media); it != wr.media_names.end() && d.media.contains(it->first))
      picture = it->second;
  if (s.pageColor || picture) {
    xml::Attrs a;
    if (s.pageColor) a.emplace_back("w:color", s.pageColor->hex());
    if (picture) {
      w.open("w:background", a);
      std::string rid = rels.add(rel_type("image"), "media/" + *picture, false);
      wr.used_media.insert(s.pagePicture->media);
      w.open("v:background", {{"id", "_x0000_s1025"}, {"o:bwmode", "white"}});
      xml::Attrs f{{"r:id", rid}};
      if (!s.pagePicture->fill_type.empty()) f.emplace_back("type", s.pagePicture->fill_type);
      if (!s.pagePicture->title.empty()) f.emplace_back("o:title", s.pagePicture->title);
      w.empty("v:fill", f);
      w.close("v:background");
      w.close("w:background");
    } else {
      w.empty("w:background", a);
    }
  }
  w.open("w:body");
  wr.blocks(w, d.body, rels, true, 0);
  wr.sectpr(w, d.lastSection, rels);
  w.close("w:body");
  w.close("w:document");
  return w.take();
}

// Safe form: a kept part name must not climb out of the package folder.
bool safe_entry(std::string_view name) {
  return !name.empty() && !package::climbs_out(name) && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string_view content_type_for(std::string_view name) {
  size_t dot = name.rfind('.');
  std::string ext = base::ascii_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},    {"jpe", "image/jpeg"},  {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},   {"bmp", "image/bmp"},     {"tif", "image/tiff"},  {"tiff", "image/tiff"},
      {"webp", "image/webp"}, {"svg", "image/svg+xml"}, {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"},
      {"ico", "image/x-icon"}};
  for (auto [e, t] : kTypes)
    if (ext == e) return t;
  return "application/octet-stream";
}

void push_part(Parts& parts, Overrides& overrides, std::string name, std::string bytes, std::string_view content_type,
               PartRels rels) {
  if (!rels.empty()) {
    size_t slash = name.rfind('/');
    std::string rn = slash == std::string::npos
                         ? "_rels/" + name + ".rels"
                         : fmt::format("{}/_rels/{}.rels", name.substr(0, slash), name.substr(slash + 1));
    parts.emplace_back(std::move(rn), rels.xml());
  }
  overrides.emplace_back("/" + name, std::string(content_type));
  parts.emplace_back(std::move(name), std::move(bytes));
}

std::expected<Parts, DocxError> write_parts(const doc::Document& source, Flavor flavor,
                                            std::vector<std::string>* warnings) {
  // Unbalanced field ranges are written from a balanced copy; the caller's
  // document stays as it is.
  std::optional<doc::Document> balanced;
  if (source.has_unbalanced_field_ranges()) {
    balanced = source;
    balanced->balance_field_ranges();
  }
  const doc::Document& d = balanced ? *balanced : source;

  Writer wr(d);
  wr.watermark_part = UINT32_MAX;
  while (wr.watermark_part > 0 && d.parts.contains(wr.watermark_part)) --wr.watermark_part;
  wr.last_docpr = d.next_shape_id() - 1;
  auto chains = d.text_box_chains();
  for (size_t c = 0; c < chains.size(); ++c)
    for (size_t i = 0; i < chains[c].size(); ++i)
      wr.text_box_chains[chains[c][i]] = {static_cast<uint32_t>(c + 1), static_cast<uint32_t>(i)};
  wr.media_names = media_names(d);
  {
    std::vector<std::string> files;
    for (const auto& [_, f] : wr.media_names) files.push_back(f);
    wr.embed.reserve_media(files);
  }
  PartRels pkg_rels, doc_rels;
  Parts parts;
  Overrides overrides;
  std::map<std::string, std::string> defaults;
  give_comment_para_ids(wr);

  // 1-2: the main document, then its headers and footers.
  std::string main = main_document(wr, doc_rels);
  for (size_t i = 0; i < wr.header_refs.size(); ++i) {
    const HeaderRef ref = wr.header_refs[i];
    PartRels rels;
    xml::W w;
    w.raw(decl());
    const std::string root = ref.footer ? "w:ftr" : "w:hdr";
    w.open(root, xml::body_ns());
    static const doc::Blocks kNone;
    auto it = d.parts.find(ref.part);
    const doc::Blocks& story = it == d.parts.end() ? kNone : it->second.blocks;
    if (!ref.footer && d.settings.watermark)
      wr.pending_markup = watermark::run(*d.settings.watermark, static_cast<uint32_t>(i + 1), d.lastSection);
    wr.blocks(w, story, rels, false, 0);
    wr.pending_markup.reset();
    w.close(root);
    push_part(parts, overrides, "word/" + ref.file, w.take(),
              fmt::format("{}{}+xml", kWordprocessingPrefix, ref.footer ? "footer" : "header"), std::move(rels));
  }
  // 3-4: notes and comments. The comment stories are written first, so that
  // notes referenced only from comments are in the notes part too; the parts
  // and their relationships still go in notes-then-comments order.
  PartRels comment_rels;
  auto comments = comments_parts(wr, comment_rels);
  for (auto& p : notes_parts(wr, doc_rels))
    push_part(parts, overrides, std::move(p.name), std::move(p.bytes), p.content_type, std::move(p.rels));
  for (const auto& r : comment_rels.list()) doc_rels.add(r.rel_type, r.target, r.external);
  for (auto& p : comments)
    push_part(parts, overrides, std::move(p.name), std::move(p.bytes), p.content_type, std::move(p.rels));
  // 5-8: styles, numbering, settings, theme.
  doc_rels.add(rel_type("styles"), "styles.xml", false);
  push_part(parts, overrides, "word/styles.xml", styles_xml(d.styles),
            fmt::format("{}styles+xml", kWordprocessingPrefix), {});
  if (!d.numbering.abstracts.empty() || !d.numbering.nums.empty()) {
    doc_rels.add(rel_type("numbering"), "numbering.xml", false);
    push_part(parts, overrides, "word/numbering.xml", numbering_xml(d.numbering),
              fmt::format("{}numbering+xml", kWordprocessingPrefix), {});
  }
  {
    PartOut s = settings_part(wr);
    doc_rels.add(rel_type("settings"), "settings.xml", false);
    push_part(parts, overrides, std::move(s.name), std::move(s.bytes), s.content_type, std::move(s.rels));
  }
  doc_rels.add(rel_type("theme"), "theme/theme1.xml", false);
  push_part(parts, overrides, "word/theme/theme1.xml", theme_xml(d.settings),
            "application/vnd.openxmlformats-officedocument.theme+xml", {});
  // 9: the kept font table.
  wr.embed.font_table(doc_rels);
  // 10: media, kept relationships and every collected part.
  for (const auto& [media, file] : wr.media_names) {
    auto m = d.media.find(media);
    if (!wr.used_media.contains(media) || m == d.media.end()) continue;
    size_t dot = file.rfind('.');
    defaults[base::ascii_lower(file.substr(dot + 1))] = std::string(content_type_for(file));
    parts.emplace_back("word/media/" + file, std::string(bytes_of(m->second)));
  }
  wr.embed.custom_xml_rels('D', doc_rels);
  wr.embed.custom_xml_rels('P', pkg_rels);
  wr.embed.unmodelled_rels('D', doc_rels);
  wr.embed.unmodelled_rels('P', pkg_rels);
  for (auto& p : wr.embed.parts) {
    if (!safe_entry(p.name)) {
      wr.warnings.push_back(fmt::format("docx: the kept part {} has an unsafe name; it is left out", p.name));
      continue;
    }
    push_part(parts, overrides, std::move(p.name), std::move(p.bytes), p.content_type, std::move(p.rels));
  }
  // 11: the macro project.
  if (auto vba = d.passthrough.find("word/vbaProject.bin");
      vba != d.passthrough.end() && vba->second && !vba->second->empty()) {
    if (!holds_macros(flavor)) {
      std::string msg = fmt::format("docx: {} can't hold macros; the VBA project is left out", flavor::name(flavor));
      base::log::warn(kLogTarget, msg);
      wr.warnings.push_back(std::move(msg));
    } else {
      PartRels project;
      std::vector<std::string> written;
      auto in_parts = [&](const std::string& lower) {
        return std::any_of(parts.begin(), parts.end(),
                           [&](const auto& p) { return base::ascii_lower(p.first) == lower; });
      };
      for (const std::string& line : embed::kept_lines(d, "folimo:vbaProject.related")) {
        std::vector<std::string> f;
        size_t start = 0;
        for (;;) {
          size_t t = line.find('\t', start);
          f.push_back(line.substr(start, t == std::string::npos ? t : t - start));
          if (t == std::string::npos) break;
          start = t + 1;
        }
        if (f.size() != 3) continue;
        const std::string& name = f[1];
        if (name.size() <= 5 || !name.starts_with("word/") || !d.passthrough.contains(name)) continue;
        std::string lower = base::ascii_lower(name);
        bool was = std::find(written.begin(), written.end(), lower) != written.end();
        if (!was && (lower == "word/vbaproject.bin" || lower == "word/document.xml" || lower.ends_with(".rels") ||
                     in_parts(lower)))
          continue;
        if (!safe_entry(name)) continue;
        std::string target = name.substr(5);
        size_t slash = target.find('/');
        if (target.substr(0, slash).find(':') != std::string::npos) target = "./" + target;
        project.add(f[0], target, false);
        if (!was) {
          push_part(parts, overrides, name, std::string(bytes_of(d.passthrough.at(name))), f[2], {});
          written.push_back(lower);
        }
      }
      doc_rels.add("http://schemas.microsoft.com/office/2006/relationships/vbaProject", "vbaProject.bin", false);
      push_part(parts, overrides, "word/vbaProject.bin", std::string(bytes_of(vba->second)),
                "application/vnd.ms-office.vbaProject", std::move(project));
    }
  }
  // 12: the main document and its relationships at the front.
  parts.insert(parts.begin(), {"word/_rels/document.xml.rels", doc_rels.xml()});
  parts.insert(parts.begin(), {"word/document.xml", std::move(main)});
  overrides.insert(overrides.begin(), {"/word/document.xml", std::string(main_content_type(flavor))});
  // 13: package relationships and the property parts.
  pkg_rels.add(rel_type("officeDocument"), "word/document.xml", false);
  pkg_rels.add(xml::ns::kCorePropsRelType, "docProps/core.xml", false);
  pkg_rels.add(rel_type("extended-properties"), "docProps/app.xml", false);
  parts.emplace_back("docProps/core.xml", core_xml(d));
  overrides.emplace_back("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  parts.emplace_back("docProps/app.xml", app_xml(d));
  overrides.emplace_back("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  if (!d.customProps.empty()) {
    pkg_rels.add(rel_type("custom-properties"), "docProps/custom.xml", false);
    parts.emplace_back("docProps/custom.xml", custom::write(d.customProps));
    overrides.emplace_back("/docProps/custom.xml", std::string(custom::kContentType));
  }
  if (!d.sources.empty()) {
    pkg_rels.add(rel_type("customXml"), "customXml/item1.xml", false);
    PartRels item;
    item.add(rel_type("customXmlProps"), "itemProps1.xml", false);
    push_part(parts, overrides, "customXml/item1.xml", sources_xml(d),
              "application/vnd.openxmlformats-officedocument.customXml+xml", std::move(item));
    push_part(parts, overrides, "customXml/itemProps1.xml", item_props_xml(),
              "application/vnd.openxmlformats-officedocument.customXmlProperties+xml", {});
  }
  // 14: package relationships and content types first.
  xml::W ct;
  ct.raw(decl());
  ct.open("Types", {{"xmlns", std::string(xml::ns::kCt)}});
  ct.empty("Default",
           {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
  ct.empty("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
  for (const auto& [ext, type] : defaults)
    if (ext != "xml" && ext != "rels") ct.empty("Default", {{"Extension", ext}, {"ContentType", type}});
  for (const auto& [name, type] : overrides) ct.empty("Override", {{"PartName", name}, {"ContentType", type}});
  ct.close("Types");
  parts.insert(parts.begin(), {"_rels/.rels", pkg_rels.xml()});
  parts.insert(parts.begin(), {"[Content_Types].xml", ct.take()});
  if (warnings) warnings->insert(warnings->end(), wr.warnings.begin(), wr.warnings.end());
  return parts;
}

std::expected<std::string, DocxError> write_as(const doc::Document& doc, Flavor flavor,
                                               std::vector<std::string>* warnings) {
  auto parts = write_parts(doc, flavor, warnings);
  if (!parts) return std::unexpected(parts.error());
  return package::zip_entries(*parts);
}

}  // namespace folimo::docx::write
