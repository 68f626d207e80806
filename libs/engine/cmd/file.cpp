#include "engine/cmd/file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/json/document_json.h"
#include "doc/json/resolve_json.h"
#include "docx/base64.h"
#include "docx/crypt.h"
#include "docx/flat.h"
#include "engine/cmd/mod.h"
#include "engine/io_ext.h"
#include "engine/print.h"
#include "engine/sample.h"
#include "engine/session.h"
#include "json/value.h"
#include "layout/caret.h"
#include "layout/snapshot.h"
#include "render/render.h"

namespace folimo::engine::cmd::file {

namespace fs = std::filesystem;

namespace {

const Json* get(const Json& p, const char* key) {
  if (!p.is_object()) return nullptr;
  auto it = p.find(key);
  return it == p.end() ? nullptr : &*it;
}

const std::string* str(const Json& p, const char* key) {
  const Json* v = get(p, key);
  return v && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

std::optional<bool> flag(const Json& p, const char* key) {
  const Json* v = get(p, key);
  return v && v->is_boolean() ? std::optional<bool>(v->get<bool>()) : std::nullopt;
}

CmdError required(const char* key) { return CmdError::bad_params(fmt::format("`{}` (string) is required", key)); }

void wipe(std::optional<std::string>& pw) {
  if (pw) docx::crypt::wipe(*pw);
  pw.reset();
}

// Base64 with blanks, line breaks and padding skipped; none when not Base64.
std::optional<std::string> base64_decode(std::string_view text) {
  std::string compact;
  for (char c : text)
    if (c != '=' && !docx::base64::is_ascii_space(c)) compact.push_back(c);
  return docx::base64::decode_unpadded(compact);
}

// Trimmed, control characters dropped, at most 255 characters; none when nothing is left.
std::optional<std::string> clean_name(std::string_view name) {
  std::string out;
  size_t chars = 0;
  std::string_view t = base::trim_white(name);
  for (size_t i = 0; i < t.size() && chars < kMaxAuthorChars;) {
    base::utf8::Decoded d = base::char_at(t, i);
    size_t len = d.len ? d.len : 1;
    if (!(d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F))) {
      out.append(t.substr(i, len));
      ++chars;
    }
    i += len;
  }
  std::string trimmed(base::trim_white(out));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// The extension of a path's last component; none for "..", ".name" and non-names.
std::string path_ext(std::string_view path) {
  std::string last = fs::path(std::string(path)).filename().string();
  if (last.empty() || last == "." || last == "..") return {};
  size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return {};
  return base::ascii_lower(std::string_view(last).substr(dot + 1));
}

bool ends_pdf(std::string_view p) { return p.size() >= 4 && base::ascii_lower(p.substr(p.size() - 4)) == ".pdf"; }

Json core_json(const doc::Document& d) { return json::to_value(d.core); }

CmdResult print_markup(Session& s, const Json& p) {
  if (auto v = flag(p, "value"))
    s.prefs.printMarkup = *v;
  else
    s.prefs.printMarkup = !s.prefs.printMarkup;
  return Json{{"value", s.prefs.printMarkup}};
}

CmdResult print(Session& s, const Json&) {
  s.ui_requests.push_back(Json{{"open", "print"}});
  return sel_result(s);
}

CmdResult close(Session& s, const Json&) {
  s.ui_requests.push_back(Json{{"close", true}});
  return sel_result(s);
}

CmdResult privacy_options(Session& s, const Json& p) {
  auto info = flag(p, "removePersonalInfo"), date = flag(p, "removeDateTime");
  if (!info && !date)
    return std::unexpected(CmdError::bad_params("give removePersonalInfo or removeDateTime (file.privacy reads them)"));
  if (info) s.doc.settings.removePersonalInfo = *info;
  if (date) s.doc.settings.removeDateTime = *date;
  return privacy(s);
}

CmdResult privacy_cmd(Session& s, const Json&) { return privacy(s); }

CmdResult text(Session& s, const Json& p) {
  return Json{{"text", s.doc.story_text(story_param(s, p), doc::TextView::Plain)}};
}

CmdResult selection(Session& s, const Json&) {
  Json r = sel_result(s);
  if (r.is_object()) r["text"] = s.selected_text();
  return r;
}

CmdResult export_copy(Session&, const Json&) {
  return std::unexpected(CmdError::not_available("file.exportCopy: not built yet"));
}

}  // namespace

io::ExportOptions export_options(const Session& s, const Json& p) {
  io::ExportOptions o;
  o.markup = flag(p, "markup").value_or(s.prefs.printMarkup);
  o.comments = o.markup && s.prefs.markup.comments;
  const std::string* format = str(p, "format");
  o.wordml2003 = format && *format == "wordml2003";
  o.compact_pdf = flag(p, "compactPdf").value_or(false);
  return o;
}

doc::Document normal_document(const Session& s) {
  doc::Document d = doc::Document::make();
  geom::PaperSize paper = s.region_in_force().paper();
  d.lastSection.pageW = paper.w;
  d.lastSection.pageH = paper.h;
  return d;
}

Json privacy(const Session& s) {
  return Json{{"removeDateTime", s.doc.settings.removeDateTime},
              {"removePersonalInfo", s.doc.settings.removePersonalInfo}};
}

CmdResult open(Session& s, const Json& p) {
  const std::string* path = str(p, "path");
  if (!path) {
    s.ui_requests.push_back(Json{{"open", "openFile"}});
    return sel_result(s);
  }
  std::optional<std::string_view> password;
  if (const std::string* pw = str(p, "password")) password = *pw;
  std::expected<io::Opened, std::string> opened;
  if (const std::string* data = str(p, "data")) {
    auto bytes = base64_decode(*data);
    if (!bytes) return std::unexpected(CmdError::bad_params("bad base64"));
    if (bytes->empty())
      opened = io::Opened{normal_document(s), false};
    else
      opened = io::open_bytes_in(*path, *bytes, password, s.region_in_force());
  } else if (io::is_empty_file(*path)) {
    opened = io::Opened{normal_document(s), false};
  } else {
    opened = io::open_path_in(*path, password, s.region_in_force());
  }
  if (!opened) return std::unexpected(CmdError::failed(opened.error()));
  // Taking the document clears the old save password: a plain file never
  // inherits the password of the document it replaces.
  s.set_document(std::move(opened->doc));
  s.direction_chosen = true;
  if (const auto& zoom = s.doc.settings.zoom) {
    s.view.zoom = static_cast<float>(zoom->percent) / 100.0f;
    s.view.fit = zoom->fit ? std::string(doc::enum_text(*zoom->fit)) : std::string();
  }
  s.path = *path;
  if (opened->encrypted) {
    if (password) s.password = std::string(*password);
    s.take_clean_baseline();
  }
  return Json{{"path", *path},
              {"paragraphs", s.doc.paragraph_count()},
              {"words", s.doc.story_word_count(doc::StoryRef::body())},
              {"encrypted", opened->encrypted}};
}

CmdResult new_(Session& s, const Json& p) {
  const std::string* t = str(p, "template");
  std::string_view which = t ? std::string_view(*t) : std::string_view();
  doc::Document d = which == "sample"   ? sample::sample_document()
                    : which == "letter" ? sample::letter()
                    : which == "resume" ? sample::resume()
                    : which == "report" ? sample::report()
                                        : normal_document(s);
  std::string author = clean_name(s.author).value_or(std::string());
  d.core.creator = author;
  d.core.lastModifiedBy = author;
  s.set_document(std::move(d));
  s.blank_author = s.author;
  s.path.reset();
  return sel_result(s);
}

CmdResult save(Session& s, const Json& p) {
  std::string dest;
  if (const std::string* path = str(p, "path"))
    dest = *path;
  else if (s.path)
    dest = *s.path;
  else {
    s.ui_requests.push_back(Json{{"open", "saveAs"}});
    return Json{{"saved", false}};
  }
  std::optional<std::string> new_password;
  if (const Json* pw = get(p, "password"); pw && !pw->is_null()) {
    if (!pw->is_string() || pw->get_ref<const std::string&>().empty())
      return std::unexpected(
          CmdError::bad_params("`password` must be a non-empty string (file.encrypt removes a password)"));
    if (!io::can_encrypt(dest))
      return std::unexpected(
          CmdError::failed("only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password"));
    if (base::utf8::char_count(pw->get_ref<const std::string&>()) > kMaxPasswordChars)
      return std::unexpected(
          CmdError::bad_params(fmt::format("passwords are at most {} characters", kMaxPasswordChars)));
    new_password = pw->get<std::string>();
  }
  io::ExportOptions options = export_options(s, p);
  const std::string ext = path_ext(dest);
  if (const Json* f = get(p, "format"); f && !f->is_null()) {
    bool known = f->is_string() && (*f == "wordml2003" || *f == "flatopc");
    if (!known || ext != "xml")
      return std::unexpected(CmdError::bad_params(
          fmt::format("`format` is \"{}\" or \"{}\", and only for an .xml file", "wordml2003", "flatopc")));
  } else if (ext == "xml") {
    auto head = io::read_file_head(dest, 65536);
    options.wordml2003 = head && docx::flat::sniff_xml(*head) == docx::flat::XmlKind::WordMl2003;
  }
  s.stamp_save();
  const std::optional<std::string>& pw = new_password ? new_password : s.password;
  std::optional<std::string_view> pw_view;
  if (pw) pw_view = *pw;
  auto written = flag(p, "createNew").value_or(false) ? io::save_path_new_with(dest, s.doc, pw_view, options)
                                                      : io::save_path_with(dest, s.doc, pw_view, options);
  if (!written) {
    if (new_password) docx::crypt::wipe(*new_password);
    return std::unexpected(CmdError::failed(written.error()));
  }
  // The new password takes effect once a file carries it: a failed save
  // leaves the old one in place.
  if (new_password) {
    wipe(s.password);
    s.password = std::move(new_password);
  }
  bool encrypted = s.password && io::can_encrypt(dest);
  static constexpr std::string_view kOwned[] = {"odt", "rtf", "xml", "docx", "docm", "dotx", "dotm", "json"};
  if (std::find(std::begin(kOwned), std::end(kOwned), ext) != std::end(kOwned)) {
    s.path = dest;
    s.changed = false;
    s.take_clean_baseline();
  }
  return Json{{"saved", true}, {"path", dest}, {"encrypted", encrypted}};
}

CmdResult save_as(Session& s, const Json& p) {
  if (str(p, "path")) return save(s, p);
  s.ui_requests.push_back(Json{{"open", "saveAs"}});
  return Json{{"saved", false}};
}

CmdResult rename(Session& s, const Json& p) {
  const std::string* raw = str(p, "name");
  if (!raw) return std::unexpected(required("name"));
  std::string name(base::trim_white(*raw));
  bool bad = name.empty() || base::utf8::char_count(name) > kMaxNameChars || name.ends_with(' ') ||
             name.ends_with('.') || name == "." || name == "..";
  for (size_t i = 0; i < name.size() && !bad;) {
    base::utf8::Decoded d = base::char_at(name, i);
    char32_t c = d.cp;
    bad = c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
          std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
    i += d.len ? d.len : 1;
  }
  if (bad)
    return std::unexpected(
        CmdError::bad_params("Enter a valid document name (up to 200 characters, without path separators)."));
  if (!s.path) {
    s.display_name = name;
    return Json{{"name", name}, {"path", nullptr}};
  }
  fs::path old(*s.path);
  std::string old_ext = path_ext(*s.path);
  std::string file =
      old_ext.empty()
          ? name
          : fmt::format("{}.{}", name, old.filename().string().substr(old.filename().string().rfind('.') + 1));
  std::string next = (old.parent_path() / file).string();
  if (next != *s.path) {
    if (auto r = io::rename_file(*s.path, next); !r) return std::unexpected(CmdError::failed(r.error()));
    s.path = next;
  }
  return Json{{"name", name}, {"path", *s.path}};
}

CmdResult encrypt(Session& s, const Json& p) {
  const Json* pw = get(p, "password");
  if (!pw || !(pw->is_string() || pw->is_null()))
    return std::unexpected(CmdError::bad_params("`password` must be a string, or null to remove the password"));
  if (pw->is_null() || pw->get_ref<const std::string&>().empty()) {
    if (s.password) {
      wipe(s.password);
      s.changed = true;
    }
    return Json{{"encrypted", false}};
  }
  std::string next = pw->get<std::string>();
  if (base::utf8::char_count(next) > kMaxPasswordChars) {
    docx::crypt::wipe(next);
    return std::unexpected(CmdError::bad_params(fmt::format("passwords are at most {} characters", kMaxPasswordChars)));
  }
  if (s.password && *s.password == next) {
    docx::crypt::wipe(next);
    return Json{{"encrypted", true}};
  }
  wipe(s.password);
  s.password = std::move(next);
  s.changed = true;
  return Json{{"encrypted", true}};
}

CmdResult export_pdf(Session& s, const Json& p) {
  const std::string* path = str(p, "path");
  if (!path) return std::unexpected(required("path"));
  std::string out = ends_pdf(*path) ? *path : fmt::format("{}.pdf", *path);
  io::ExportOptions o = export_options(s, p);
  if (auto r = io::save_path_with(out, s.doc, std::nullopt, o); !r) return std::unexpected(CmdError::failed(r.error()));
  return Json{{"path", out}, {"markup", o.markup}};
}

CmdResult export_png(Session& s, const Json& p) {
  const std::string* path = str(p, "path");
  if (!path) return std::unexpected(required("path"));
  uint64_t page = 1;
  if (const Json* v = get(p, "page")) {
    if (v->is_number_unsigned())
      page = std::max<uint64_t>(1, v->get<uint64_t>());
    else if (v->is_number_integer())
      page = std::max<int64_t>(1, v->get<int64_t>());
    else if (v->is_number_float()) {
      double d = v->get<double>();
      page = std::isfinite(d) && d >= 1 ? static_cast<uint64_t>(std::min(std::trunc(d), 1e18)) : 1;
    }
  }
  float scale = 2.0f;
  if (const Json* v = get(p, "scale"); v && v->is_number()) {
    float f = static_cast<float>(v->get<double>());
    if (std::isfinite(f)) scale = f;
  }
  scale = std::clamp(scale, 0.1f, 8.0f);
  bool markup = flag(p, "markup").value_or(s.prefs.printMarkup);
  layout::LayoutCache cache;
  auto laid = layout::layout_snapshot(s.doc, cache, io_ext::export_layout_options(markup));
  if (page > laid->pages.size()) return std::unexpected(CmdError::bad_params(fmt::format("no page {}", page)));
  const layout::Page& pg = laid->pages[page - 1];
  render::PageGeometry g = render::page_geometry(pg);
  auto side = [](float v) -> uint32_t {
    float c = std::ceil(v);
    if (!(c > 0)) return 1;
    return c > 16000 ? 16000u : std::max<uint32_t>(1, static_cast<uint32_t>(c));
  };
  uint32_t w = side(g.width * scale), h = side(std::min(g.height, 1'000'000.0f) * scale);
  render::RenderOptions ro;
  ro.display.show_markup = markup;
  render::Rendered img = render::render_region(s.doc, pg, w, h, render::Transform::scale(scale, scale), ro);
  std::vector<uint8_t> png = img.to_png();
  // A refused image writes nothing and leaves any file at the path alone.
  if (png.empty())
    return std::unexpected(CmdError::failed(fmt::format("{}: the page image could not be encoded", *path)));
  if (auto r = io::write_file(*path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())); !r)
    return std::unexpected(CmdError::failed(r.error()));
  return Json{{"path", *path}, {"width", img.width}, {"height", img.height}, {"bytes", png.size()}};
}

CmdResult info(Session& s, const Json&) {
  auto laid = s.layout();
  Json r = Json::object();
  r["path"] = s.path ? Json(*s.path) : Json(nullptr);
  r["dirty"] = s.changed;
  r["pages"] = laid->pages.size();
  r["words"] = s.doc.story_word_count(doc::StoryRef::body());
  r["paragraphs"] = s.doc.paragraph_count();
  r["properties"] = core_json(s.doc);
  r["trackChanges"] = s.doc.settings.trackChanges;
  r["comments"] = s.doc.comments.size();
  r["sections"] = s.doc.sections().size();
  r["encrypted"] = s.password.has_value();
  r["layoutMs"] = std::isfinite(laid->ms) ? Json(laid->ms) : Json(nullptr);
  return r;
}

CmdResult properties(Session& s, const Json& p) {
  std::pair<const char*, std::string doc::CoreProps::*> fields[] = {
      {"title", &doc::CoreProps::title},          {"subject", &doc::CoreProps::subject},
      {"author", &doc::CoreProps::creator},       {"keywords", &doc::CoreProps::keywords},
      {"comments", &doc::CoreProps::description}, {"category", &doc::CoreProps::category},
  };
  for (auto [key, member] : fields)
    if (const std::string* v = str(p, key)) s.doc.core.*member = *v;
  if (const Json* custom = get(p, "custom")) {
    if (!custom->is_object())
      return std::unexpected(CmdError::bad_params("`custom` must be an object of name → string or null"));
    for (auto it = custom->begin(); it != custom->end(); ++it) {
      const std::string& name = it.key();
      if (base::trim_white(name).empty() || base::utf8::char_count(name) > kMaxCustomNameChars)
        return std::unexpected(
            CmdError::bad_params(fmt::format("custom property names are 1–{} characters", kMaxCustomNameChars)));
      if (it->is_null()) {
        std::erase_if(s.doc.customProps, [&](const doc::CustomProp& c) { return c.name == name; });
      } else if (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxCustomValueBytes) {
        s.doc.set_custom_prop(name, it->get<std::string>());
      } else {
        return std::unexpected(CmdError::bad_params(
            fmt::format("custom property `{}` must be a string (≤ {} bytes) or null", name, kMaxCustomValueBytes)));
      }
    }
  }
  Json r = core_json(s.doc);
  r["custom"] = json::to_value(s.doc.customProps);
  return r;
}

CmdResult set_author(Session& s, const Json& p) {
  const std::string* name = str(p, "name");
  if (!name) return std::unexpected(required("name"));
  auto cleaned = clean_name(*name);
  if (!cleaned) return std::unexpected(CmdError::bad_params("`name` must not be blank"));
  s.author = *cleaned;
  Json r = sel_result(s);
  r["name"] = s.author;
  return r;
}

std::vector<CommandSpec> specs() {
  auto rec = [](std::string_view name, std::string_view title, std::string_view location, std::string_view shortcut,
                std::string_view params, Handler run, bool changes = false) {
    return CommandSpec{name, title, location, shortcut, params, &always, run, changes};
  };
  return {
      rec("file.rename", "Rename Document", "File › Info", "",
          R"({"name": string (document name without its extension)})", &rename),
      rec("file.new", "New", "File", "Mod+N", R"({"template"?: "blank|sample|letter|resume|report"})", &new_),
      rec("file.open", "Open", "File", "Mod+O / Mod+F12 / Mod+Alt+F2",
          R"({"path": string, "data"?: base64 (the file's bytes; `path` then only names it), "password"?: string (for a password-protected Word document)})",
          &open),
      rec("file.save", "Save", "File", "Mod+S / Shift+F12 / Alt+Shift+F2",
          R"({"path"?: string, "password"?: string (encrypt this and later saves with it, as file.encrypt does), "markup"?: bool (Print Markup for a PDF, PNG, HTML, Markdown or text copy: comments shown; default file.printMarkup), "format"?: "wordml2003" (an .xml file as a Word 2003 XML Document) | "flatopc" (as a Word XML Document, the default; saving over a Word 2003 XML file keeps that format)})",
          &save),
      rec("file.saveAs", "Save As", "File", "F12 / Mod+Shift+S",
          R"({"path": string, "password"?: string, "markup"?: bool, "format"?: string (as file.save)})", &save_as),
      rec("file.exportCopy", "Export a copy", "File › Export", "",
          R"({"path": string (different from the source), "markup"?: bool, "compactPdf"?: bool, "format"?: "wordml2003" | "flatopc" (XML only)}; preserves document identity, dirty/clean state and Save destination)",
          &export_copy),
      rec("file.encrypt", "Encrypt with Password", "File › Info › Protect Document", "",
          R"({"password": string (Word documents are saved encrypted with it) | null or "" (saved unencrypted)})",
          &encrypt),
      rec("file.exportPdf", "Export PDF", "File › Export", "",
          R"({"path": string, "markup"?: bool (Print Markup: tracked changes marked up and each page scaled down beside the comments in balloons; default file.printMarkup)})",
          &export_pdf),
      rec("file.exportPng", "Export Page as PNG", "File › Export", "",
          R"({"path": string, "page"?: n (1-based), "scale"?: px per pt, "markup"?: bool (the page with its comments in balloons beside it; default file.printMarkup)})",
          &export_png),
      rec("file.printMarkup", "Print Markup", "File › Print", "",
          R"({"value"?: bool (omit to toggle)} — PDFs, prints and copies show comments (balloons beside each page; a list at the end of HTML, Markdown and text) and tracked changes)",
          &print_markup),
      rec("file.printPdf", "Print to PDF", "File › Print", "",
          R"({"path": string, "range"?: "all" | "current" | "selection" (the pages the selection touches) | "custom", "pages"?: "1-3,5" (implies custom), "parity"?: "all" | "odd" | "even", "copies"?: 1-999, "collate"?: bool (default true)})",
          &print::print_pdf_to_file),
      rec("file.print", "Print", "File", "Mod+P / Mod+Shift+F12 / Mod+F2 / Mod+Alt+I", "{}", &print),
      rec("file.close", "Close", "File", "Mod+W / Mod+F4",
          R"({"force"?: bool (desktop app's control channel and MCP bridge only: without it a document with unsaved changes is an error and stays open; with it the changes are discarded. Headless sessions never ask)})",
          &close),
      rec("file.properties", "Properties", "File › Info", "",
          R"({"title"?, "subject"?, "author"?, "keywords"?, "comments"?, "category"?, "custom"?: {name: string | null (removes)}})",
          &properties, true),
      rec("file.info", "Info", "File", "", "{}", &info),
      rec("file.setAuthor", "User Name", "File › Options › General", "",
          R"({"name": string (author of new tracked changes and comments)})", &set_author),
      rec("file.privacyOptions", "Privacy Options", "File › Options › Save", "",
          R"({"removePersonalInfo"?: bool (save comment and revision authors as "Author", no creator or last-modified-by), "removeDateTime"?: bool (save comments and tracked changes without dates)} — at least one; the open document keeps its real names and dates)",
          &privacy_options, true),
      rec("file.privacy", "Privacy Settings", "File › Options › Save", "",
          R"({} → {"removePersonalInfo": bool, "removeDateTime": bool} (file.privacyOptions changes them))",
          &privacy_cmd),
      rec("document.inspect", "Inspect Document", "Agents", "", R"({"text"?: bool})", &inspect),
      rec("document.text", "Document Text", "Agents", "", "{}", &text),
      rec("document.paragraph", "Paragraph Details", "Agents", "", R"({"path": [n], "story"?: Story})", &paragraph),
      rec("document.selection", "Selection", "Agents", "", "{}", &selection),
      rec("document.layout", "Layout Summary", "Agents", "", "{}", &layout_summary),
      rec("document.setText", "Replace Document Text", "Agents", "", R"({"text": string})", &set_text, true),
  };
}

}  // namespace folimo::engine::cmd::file
