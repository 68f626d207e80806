#include "docx/flat.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/base64.h"
#include "docx/expat_reader.h"
#include "docx/read.h"
#include "docx/write.h"
#include "docx/xml.h"

namespace folimo::docx::flat {
namespace {

using detail::Expat;

struct Binding {
  std::string prefix;
  std::string uri;
};

// Namespace scoping for the few levels whose names matter.
struct Scopes {
  std::vector<Binding> bindings;
  std::vector<size_t> marks;

  void push(const XML_Char** atts) {
    marks.push_back(bindings.size());
    for (size_t i = 0; atts[i]; i += 2) {
      std::string_view n = atts[i];
      if (n == "xmlns")
        bindings.push_back({"", atts[i + 1]});
      else if (n.starts_with("xmlns:"))
        bindings.push_back({std::string(n.substr(6)), atts[i + 1]});
    }
  }
  void pop() {
    bindings.resize(marks.back());
    marks.pop_back();
  }
  // (namespace URI or empty, local name) of a raw element name.
  std::pair<std::string_view, std::string_view> resolve(std::string_view raw) const {
    size_t c = raw.find(':');
    std::string_view prefix = c == std::string_view::npos ? std::string_view() : raw.substr(0, c);
    std::string_view local = c == std::string_view::npos ? raw : raw.substr(c + 1);
    for (size_t i = bindings.size(); i-- > 0;)
      if (bindings[i].prefix == prefix) return {bindings[i].uri, local};
    return {{}, local};
  }
};

void on_entity_decl_stop(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                         const XML_Char*, const XML_Char*);

// ---- sniffing ---------------------------------------------------------------

struct Sniffer {
  XML_Parser xp = nullptr;
  Scopes scopes;
  std::optional<XmlKind> kind;
  bool decided = false;
  size_t events = 0;

  void count() {
    if (++events >= kSniffEventLimit) {
      decided = true;
      XML_StopParser(xp, XML_FALSE);
    }
  }
  static void on_start(void* ud, const XML_Char* name, const XML_Char** atts) {
    auto* s = static_cast<Sniffer*>(ud);
    if (s->decided) return;
    s->scopes.push(atts);
    auto [uri, local] = s->scopes.resolve(name);
    if (local == "package" && uri == xml::ns::kFlatOpc)
      s->kind = XmlKind::FlatOpc;
    else if (local == "wordDocument" && uri == xml::ns::kWordMl2003)
      s->kind = XmlKind::WordMl2003;
    s->decided = true;
    XML_StopParser(s->xp, XML_FALSE);
  }
  static void on_other(void* ud, const XML_Char*, int) { static_cast<Sniffer*>(ud)->count(); }
  static void on_comment(void* ud, const XML_Char*) { static_cast<Sniffer*>(ud)->count(); }
  static void on_pi(void* ud, const XML_Char*, const XML_Char*) { static_cast<Sniffer*>(ud)->count(); }
  static void on_decl(void* ud, const XML_Char*, const XML_Char*, int) { static_cast<Sniffer*>(ud)->count(); }
  static void on_doctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Sniffer*>(ud)->count();
  }
};

// ---- reading ----------------------------------------------------------------

struct Part {
  std::string name;
  std::string content_type;
  enum class Body { None, Inline, Base64 } body = Body::None;
  size_t inline_start = 0;
  std::string base64;
};

struct Reader {
  XML_Parser xp = nullptr;
  std::string_view input;
  Scopes scopes;
  size_t depth = 0;
  size_t parts_seen = 0;
  size_t elements = 0;
  uint64_t stored = 0;
  std::optional<Part> current;
  std::vector<std::vector<std::pair<std::string, std::string>>> decls;  // levels 1 to 3
  package::Package::Map map;
  std::vector<std::pair<std::string, std::string>> overrides;
  std::optional<DocxError> error;
  bool done = false;

  void fail(DocxError e) {
    if (!error) error = std::move(e);
    XML_StopParser(xp, XML_FALSE);
  }

  uint64_t room() const {
    uint64_t left = stored >= package::kMaxPackageBytes ? 0 : package::kMaxPackageBytes - stored;
    return std::min(package::kMaxPartBytes, left);
  }

  bool is_empty_tag() const {
    long idx = XML_GetCurrentByteIndex(xp);
    int n = XML_GetCurrentByteCount(xp);
    if (idx < 0 || n < 2) return false;
    size_t end = static_cast<size_t>(idx) + static_cast<size_t>(n);
    return end <= input.size() && input[end - 2] == '/' && input[end - 1] == '>';
  }

  // Inline XML parts keep the declarations their ancestors made.
  static std::vector<std::pair<std::string, std::string>> ns_decls(const XML_Char** atts) {
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; atts[i] && out.size() < kMaxDeclsPerElement; i += 2) {
      std::string_view n = atts[i];
      std::string_view v = atts[i + 1];
      if (n != "xmlns" && !n.starts_with("xmlns:")) continue;
      if (v.find('"') != std::string_view::npos) continue;
      out.emplace_back(n, v);
    }
    return out;
  }

  void store(std::string name, std::string content_type, std::string data) {
    std::string_view n = name;
    while (n.starts_with('/')) n.remove_prefix(1);
    if (data.size() > package::kMaxPartBytes)
      return fail(DocxError::limit(fmt::format("part {} is larger than the size limit", n)));
    stored = std::min<uint64_t>(stored + data.size(), package::kMaxPackageBytes + 1);
    if (stored > package::kMaxPackageBytes) return fail(DocxError::limit("the package is larger than the size limit"));
    if (n.empty() || map.contains(n)) return;
    if (!content_type.empty() && content_type.find_first_of("\r\n") == std::string::npos)
      overrides.emplace_back(n, content_type);
    map.emplace(std::string(n), std::move(data));
  }

  void finish_part() {
    if (!current) return;
    Part p = std::move(*current);
    current.reset();
    if (p.body != Part::Body::Base64) return;
    std::string_view b = p.base64;
    while (b.ends_with('=')) b.remove_suffix(1);
    auto data = base64::decode_unpadded(b);
    if (!data) return fail(DocxError::malformed(fmt::format("part {} has invalid base64 data", p.name)));
    store(std::move(p.name), std::move(p.content_type), std::move(*data));
  }

  void add_base64(std::string_view text) {
    if (!base::utf8::is_valid(text)) return fail(DocxError::malformed("invalid utf-8 sequence in base64 text"));
    size_t count = 0;
    for (char c : text)
      if (!base64::is_ascii_space(c)) ++count;
    uint64_t m = room();
    uint64_t bound = 4 * (m / 3) + 4;
    if (current->base64.size() + count > bound)
      return fail(DocxError::limit("a binary part is larger than the size limit"));
    for (char c : text)
      if (!base64::is_ascii_space(c)) current->base64 += c;
  }

  // The inline part's text with the namespace declarations of its ancestors
  // copied onto its root element.
  std::string inline_data(std::string_view slice) const {
    size_t i = 0;
    while (i < slice.size()) {
      char c = slice[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++i;
      } else if (slice.substr(i).starts_with("<!--")) {
        size_t e = slice.find("-->", i + 4);
        if (e == std::string_view::npos) return std::string(slice);
        i = e + 3;
      } else if (slice.substr(i).starts_with("<?")) {
        size_t e = slice.find("?>", i + 2);
        if (e == std::string_view::npos) return std::string(slice);
        i = e + 2;
      } else {
        break;
      }
    }
    std::string_view rest = slice.substr(i);
    if (rest.empty() || rest.front() != '<') return std::string(slice);
    std::vector<const std::pair<std::string, std::string>*> all;
    for (const auto& level : decls)
      for (const auto& d : level)
        if (d.first != "xmlns:pkg") all.push_back(&d);
    if (all.empty()) return std::string(rest);
    size_t name_end = rest.find_first_of(" \t\n\r/>", 1);
    if (name_end == std::string_view::npos) name_end = rest.size();
    std::string_view tag = rest.substr(0, rest.find('>'));
    auto declared = [&](std::string_view n) {
      for (size_t p = tag.find(n); p != std::string_view::npos; p = tag.find(n, p + 1)) {
        size_t after = p + n.size();
        if (after < tag.size() && (tag[after] == ' ' || tag[after] == '=')) return true;
      }
      return false;
    };
    std::string out;
    out.reserve(slice.size() + 256);
    out.append(rest.substr(0, name_end));
    std::vector<std::string_view> written;
    for (size_t k = all.size(); k-- > 0;) {
      const auto& [n, v] = *all[k];
      if (declared(n) || std::find(written.begin(), written.end(), n) != written.end()) continue;
      written.push_back(n);
      out += ' ';
      out += n;
      out += "=\"";
      xml::esc_into(out, v);
      out += '"';
    }
    out.append(rest.substr(name_end));
    return out;
  }

  static void on_start(void* ud, const XML_Char* name, const XML_Char** atts) {
    auto* r = static_cast<Reader*>(ud);
    if (r->error || r->done) return;
    bool empty = r->is_empty_tag();
    size_t level = r->depth + 1;
    if (level > kMaxDepth) return r->fail(DocxError::limit("XML nesting too deep"));
    if (level == 2) {
      if (++r->parts_seen > kMaxParts) return r->fail(DocxError::limit(fmt::format("more than {} parts", kMaxParts)));
      r->elements = 1;
    } else if (++r->elements > kMaxElementsPerPart) {
      return r->fail(DocxError::limit("too many XML elements"));
    }
    r->depth = level;
    if (level <= 3) {
      r->scopes.push(atts);
      r->decls.push_back(ns_decls(atts));
      auto [uri, local] = r->scopes.resolve(name);
      bool in_pkg = uri == xml::ns::kFlatOpc;
      auto attr = [&](std::string_view want) -> std::string {
        for (size_t i = 0; atts[i]; i += 2) {
          std::string_view n = atts[i];
          size_t c = n.find(':');
          if ((c == std::string_view::npos ? n : n.substr(c + 1)) == want) return atts[i + 1];
        }
        return {};
      };
      if (level == 1 && !(in_pkg && local == "package"))
        return r->fail(DocxError::not_docx("the root element isn't a Flat OPC pkg:package"));
      if (level == 2) {
        r->current.reset();
        if (in_pkg && local == "part") r->current = Part{attr("name"), attr("contentType"), Part::Body::None, 0, {}};
      }
      if (level == 3 && in_pkg && r->current && r->current->body == Part::Body::None) {
        if (local == "binaryData")
          r->current->body = Part::Body::Base64;
        else if (local == "xmlData" && empty)
          r->current->body = Part::Body::Base64;
        else if (local == "xmlData") {
          r->current->body = Part::Body::Inline;
          r->current->inline_start =
              static_cast<size_t>(XML_GetCurrentByteIndex(r->xp)) + static_cast<size_t>(XML_GetCurrentByteCount(r->xp));
        }
      }
    }
    // Expat reports an empty element as a start and an end; the end handler
    // pops what was pushed here.
  }

  static void on_end(void* ud, const XML_Char*) {
    auto* r = static_cast<Reader*>(ud);
    if (r->error || r->done || r->depth == 0) return;
    size_t level = r->depth;
    if (level == 3 && r->current && r->current->body == Part::Body::Inline) {
      auto end = static_cast<size_t>(XML_GetCurrentByteIndex(r->xp));
      size_t start = std::min(r->current->inline_start, end);
      std::string_view slice = r->input.substr(start, end - start);
      if (slice.size() > r->room())
        return r->fail(DocxError::limit(fmt::format("part {} is larger than the size limit", r->current->name)));
      r->current->body = Part::Body::None;
      std::string data = r->inline_data(slice);
      r->store(r->current->name, r->current->content_type, std::move(data));
      if (r->error) return;
    }
    if (level == 2) {
      r->finish_part();
      if (r->error) return;
    }
    if (level <= 3) {
      r->scopes.pop();
      r->decls.pop_back();
    }
    r->depth = level - 1;
    if (r->depth == 0) {
      r->done = true;
      XML_StopParser(r->xp, XML_FALSE);
    }
  }

  static void on_text(void* ud, const XML_Char* s, int len) {
    auto* r = static_cast<Reader*>(ud);
    if (r->error || r->done || r->depth != 3 || !r->current || r->current->body != Part::Body::Base64) return;
    r->add_base64(std::string_view(s, static_cast<size_t>(len)));
  }
};

void on_entity_decl_stop(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                         const XML_Char*, const XML_Char*) {
  auto* r = static_cast<Reader*>(ud);
  r->fail(DocxError::malformed("entity declarations are not allowed"));
}

void sniff_entity_decl(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                       const XML_Char*, const XML_Char*) {
  auto* s = static_cast<Sniffer*>(ud);
  s->decided = true;
  XML_StopParser(s->xp, XML_FALSE);
}

}  // namespace

std::optional<XmlKind> sniff_xml(std::string_view bytes) {
  std::string owned;
  std::string_view input = xml::decode_input(bytes, owned);
  Sniffer s;
  Expat xp = detail::make_expat(&s, &sniff_entity_decl);
  if (!xp) return std::nullopt;
  s.xp = xp.get();
  XML_SetStartElementHandler(s.xp, &Sniffer::on_start);
  XML_SetCharacterDataHandler(s.xp, &Sniffer::on_other);
  XML_SetDefaultHandler(s.xp, &Sniffer::on_other);
  XML_SetCommentHandler(s.xp, &Sniffer::on_comment);
  XML_SetProcessingInstructionHandler(s.xp, &Sniffer::on_pi);
  XML_SetXmlDeclHandler(s.xp, &Sniffer::on_decl);
  XML_SetStartDoctypeDeclHandler(s.xp, &Sniffer::on_doctype);
  detail::feed(s.xp, input);
  return s.kind;
}

namespace {
std::expected<package::Package, DocxError> read_parts_from(std::string_view input);
}  // namespace

std::expected<package::Package, DocxError> read_parts(std::string_view bytes) {
  std::string owned;
  std::string_view input = xml::decode_input(bytes, owned);
  auto strict = read_parts_from(input);
  if (strict || strict.error().kind != DocxError::Kind::MalformedXml) return strict;
  // Read what real files hold as Word reads it (entities, repeated attributes, DOCTYPE).
  std::string mended = xml::lenient(input);
  if (mended == input) return strict;
  auto again = read_parts_from(mended);
  return again ? std::move(again) : std::move(strict);
}

namespace {
std::expected<package::Package, DocxError> read_parts_from(std::string_view input) {
  Reader r;
  Expat xp = detail::make_expat(&r, &on_entity_decl_stop);
  if (!xp) return std::unexpected(DocxError::malformed("out of memory"));
  r.xp = xp.get();
  r.input = input;
  XML_SetElementHandler(r.xp, &Reader::on_start, &Reader::on_end);
  XML_SetCharacterDataHandler(r.xp, &Reader::on_text);
  XML_Status st = detail::feed(r.xp, input);
  if (r.error) return std::unexpected(std::move(*r.error));
  if (st == XML_STATUS_ERROR && !r.done) return std::unexpected(DocxError::malformed(detail::expat_error(r.xp)));
  if (r.map.empty()) return std::unexpected(DocxError::not_docx("the Flat OPC package has no parts"));
  if (!r.map.contains("[Content_Types].xml")) {
    xml::W w;
    w.raw(xml::kDecl);
    w.raw("\n");
    w.open("Types", {{"xmlns", std::string(xml::ns::kCt)}});
    for (const auto& [name, type] : r.overrides) w.empty("Override", {{"PartName", "/" + name}, {"ContentType", type}});
    w.close("Types");
    r.map.emplace("[Content_Types].xml", w.take());
  }
  return package::Package(std::move(r.map));
}
}  // namespace

namespace {
std::string_view trim_start_unicode(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto d = base::utf8::decode(s, i);
    if (!d || !base::is_white_space(d->cp)) break;
    i += d->len;
  }
  return s.substr(i);
}

// The part's text without its declaration, when it can stand inline.
std::optional<std::string_view> inline_text(std::string_view type, std::string_view bytes) {
  std::string t = base::ascii_lower(type);
  if (!t.ends_with("+xml") && !t.ends_with("/xml")) return std::nullopt;
  if (!base::utf8::is_valid(bytes)) return std::nullopt;
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = trim_start_unicode(text);
  if (text.empty()) return std::nullopt;
  if (text.size() > 4 && text.starts_with("<?xml")) {
    size_t e = text.find("?>");
    if (e == std::string_view::npos) return std::nullopt;
    text = trim_start_unicode(text.substr(e + 2));
    if (text.empty()) return std::nullopt;
  }
  if (!text.starts_with('<') || text.find("<!DOCTYPE") != std::string_view::npos) return std::nullopt;
  return text;
}
}  // namespace

std::string write_parts(const std::vector<std::pair<std::string, std::string>>& parts) {
  package::ContentTypes types;
  for (const auto& [name, bytes] : parts)
    if (name == "[Content_Types].xml") {
      package::Package p(package::Package::Map{{name, bytes}});
      types = package::ContentTypes::read(p);
    }
  std::string out(xml::kDecl);
  out += "\n<?mso-application progid=\"Word.Document\"?>\n";
  out += fmt::format("<pkg:package xmlns:pkg=\"{}\">", xml::ns::kFlatOpc);
  for (const auto& [name, bytes] : parts) {
    if (name == "[Content_Types].xml") continue;
    std::string type = types.of(name).value_or("application/octet-stream");
    out += "<pkg:part pkg:name=\"/";
    xml::esc_into(out, name);
    out += "\" pkg:contentType=\"";
    xml::esc_into(out, type);
    out += '"';
    if (auto text = inline_text(type, bytes)) {
      out += "><pkg:xmlData>";
      out += *text;
      out += "</pkg:xmlData></pkg:part>";
      continue;
    }
    out += " pkg:compression=\"store\"><pkg:binaryData>";
    std::string b64 = base64::encode(bytes);
    for (size_t i = 0; i < b64.size(); i += kBase64LineLength) {
      if (i) out += '\n';
      out.append(b64, i, kBase64LineLength);
    }
    out += "</pkg:binaryData></pkg:part>";
  }
  out += "</pkg:package>";
  return out;
}

std::expected<doc::Document, DocxError> read(std::string_view bytes) {
  auto pkg = read_parts(bytes);
  if (!pkg) return std::unexpected(pkg.error());
  return read::read_opened(std::move(*pkg));
}

std::expected<std::string, DocxError> write(const doc::Document& doc) {
  auto parts = write::write_parts(doc, Flavor::Document);
  if (!parts) return std::unexpected(parts.error());
  return write_parts(*parts);
}

}  // namespace folimo::docx::flat
