#include "docx/xml.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <memory>

#include "base/utf8.h"
#include "docx/base64.h"
#include "docx/expat_reader.h"

namespace folimo::docx::xml {
namespace {

struct NsRow {
  std::string_view prefix;
  std::string_view uri;
};

// Transitional and Office extensions; also the declarations of body parts.
constexpr std::array<NsRow, 29> kTableT{{
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"cx", "http://schemas.microsoft.com/office/drawing/2014/chartex"},
    {"cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex"},
    {"cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"},
    {"cx3", "http://schemas.microsoft.com/office/drawing/2016/5/9/chartex"},
    {"cx4", "http://schemas.microsoft.com/office/drawing/2016/5/10/chartex"},
    {"cx5", "http://schemas.microsoft.com/office/drawing/2016/5/11/chartex"},
    {"cx6", "http://schemas.microsoft.com/office/drawing/2016/5/12/chartex"},
    {"cx7", "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex"},
    {"cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex"},
}};

// Package and property namespaces.
constexpr std::array<NsRow, 11> kTableP{{
    {"b", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"ep", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"op", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    {"vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
}};

// ISO/IEC 29500 Strict, mapped onto the Transitional prefixes.
constexpr std::array<NsRow, 6> kTableS{{
    {"w", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
    {"r", "http://purl.oclc.org/ooxml/officeDocument/relationships"},
    {"wp", "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
    {"a", "http://purl.oclc.org/ooxml/drawingml/main"},
    {"pic", "http://purl.oclc.org/ooxml/drawingml/picture"},
    {"m", "http://purl.oclc.org/ooxml/officeDocument/math"},
}};

// Consulted only for markup-compatibility requirements.
constexpr std::array<NsRow, 6> kRequirementExtras{{
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
    {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
}};

constexpr size_t kMaxRequirementTokens = 64;
constexpr size_t kMaxRequirementTokenBytes = 128;

template <size_t N>
std::optional<std::string_view> search(const std::array<NsRow, N>& t, std::string_view uri) {
  for (const NsRow& r : t)
    if (r.uri == uri) return r.prefix;
  return std::nullopt;
}

std::optional<std::string_view> fixed_prefix(std::string_view uri) {
  if (auto p = search(kTableT, uri)) return p;
  if (auto p = search(kTableP, uri)) return p;
  return search(kTableS, uri);
}

std::string_view after_last_colon(std::string_view s) {
  size_t i = s.rfind(':');
  return i == std::string_view::npos ? s : s.substr(i + 1);
}

// ---- parsing --------------------------------------------------------------

struct Binding {
  std::string prefix;  // empty for the default namespace
  std::string uri;     // empty when undeclared (xmlns="")
  std::string canon;   // the canonical prefix of `uri`, worked out once
};

struct Parser {
  XML_Parser xp = nullptr;
  const NsTable* extra = nullptr;
  std::string_view input;  // the UTF-8 buffer being parsed
  std::vector<El> stack;
  std::vector<size_t> scope_marks;  // bindings.size() at each open element
  std::vector<Binding> bindings;
  std::optional<El> root;
  size_t count = 0;
  std::optional<DocxError> error;
  bool done = false;

  void fail(DocxError e) {
    if (!error) error = std::move(e);
    XML_StopParser(xp, XML_FALSE);
  }

  // The URI bound to `prefix` in scope; none when undeclared.
  std::optional<std::string_view> lookup(std::string_view prefix) const {
    if (prefix == "xml") return ns::kXml;
    for (size_t i = bindings.size(); i-- > 0;)
      if (bindings[i].prefix == prefix) {
        if (bindings[i].uri.empty()) return std::nullopt;
        return std::string_view(bindings[i].uri);
      }
    return std::nullopt;
  }

  void bind(std::string prefix, std::string uri) {
    std::string canon(prefix_of(uri, *extra).value_or("?"));
    bindings.push_back({std::move(prefix), std::move(uri), std::move(canon)});
  }

  // The canonical prefix bound to `prefix` in scope; none when undeclared.
  std::optional<std::string_view> canon_of(std::string_view prefix) const {
    if (prefix == "xml") return "xml";
    for (size_t i = bindings.size(); i-- > 0;)
      if (bindings[i].prefix == prefix) {
        if (bindings[i].uri.empty()) return std::nullopt;
        return std::string_view(bindings[i].canon);
      }
    return std::nullopt;
  }

  std::string canonical(std::string_view prefix, std::string_view local, bool use_default) {
    std::optional<std::string_view> canon;
    if (!prefix.empty() || use_default) canon = canon_of(prefix);
    std::string out;
    if (!canon) {
      out = local;
      return out;
    }
    std::string_view p = *canon;
    out.reserve(p.size() + 1 + local.size());
    out += p;
    out += ':';
    out += local;
    return out;
  }

  std::string rewrite_requires(std::string_view value) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && base64::is_ascii_space(value[i])) ++i;
      size_t s = i;
      while (i < value.size() && !base64::is_ascii_space(value[i])) ++i;
      if (i > s) {
        if (tokens.size() == kMaxRequirementTokens) return "?";
        if (i - s > kMaxRequirementTokenBytes) return "?";
        tokens.push_back(value.substr(s, i - s));
      }
    }
    std::string out;
    for (size_t k = 0; k < tokens.size(); ++k) {
      std::string_view t = tokens[k];
      size_t c = t.find(':');
      std::string_view prefix = c == std::string_view::npos ? t : t.substr(0, c);
      std::optional<std::string_view> uri = prefix.empty() ? std::nullopt : lookup(prefix);
      if (k) out += ' ';
      out += uri ? requirement_prefix(*uri) : std::string("?");
    }
    return out;
  }

  El build(const XML_Char* name, const XML_Char** atts) {
    // Namespace declarations of this element come into scope first.
    scope_marks.push_back(bindings.size());
    for (size_t i = 0; atts[i]; i += 2) {
      std::string_view an = atts[i];
      if (an == "xmlns")
        bind("", atts[i + 1]);
      else if (an.starts_with("xmlns:"))
        bind(std::string(an.substr(6)), atts[i + 1]);
    }
    std::string_view raw = name;
    size_t c = raw.find(':');
    El el;
    if (c == std::string_view::npos)
      el.name = canonical("", raw, true);
    else
      el.name = canonical(raw.substr(0, c), raw.substr(c + 1), false);
    for (size_t i = 0; atts[i]; i += 2) {
      std::string_view an = atts[i];
      if (an == "xmlns" || an.starts_with("xmlns:")) continue;
      size_t ac = an.find(':');
      std::string aname =
          ac == std::string_view::npos ? std::string(an) : canonical(an.substr(0, ac), an.substr(ac + 1), false);
      std::string value = atts[i + 1];
      if (an == "Requires" && el.name == "mc:Choice") value = rewrite_requires(value);
      el.attrs.emplace_back(std::move(aname), std::move(value));
    }
    return el;
  }

  // The start tag just reported ends with "/>".
  bool is_empty_tag() const {
    long idx = XML_GetCurrentByteIndex(xp);
    int n = XML_GetCurrentByteCount(xp);
    if (idx < 0 || n < 2) return false;
    size_t end = static_cast<size_t>(idx) + static_cast<size_t>(n);
    return end <= input.size() && input[end - 2] == '/' && input[end - 1] == '>';
  }

  void close_top() {
    El el = std::move(stack.back());
    stack.pop_back();
    bindings.resize(scope_marks.back());
    scope_marks.pop_back();
    if (stack.empty()) {
      if (!root) root = std::move(el);
    } else {
      stack.back().children.emplace_back(std::move(el));
    }
  }

  void stop_if_done() {
    if (root && stack.empty()) {
      done = true;
      XML_StopParser(xp, XML_FALSE);
    }
  }

  static void on_start(void* ud, const XML_Char* name, const XML_Char** atts) {
    auto* p = static_cast<Parser*>(ud);
    if (p->error || p->done) return;
    if (++p->count > kMaxElements) return p->fail(DocxError::limit("too many XML elements"));
    bool empty = p->is_empty_tag();
    if (!empty && p->stack.size() >= kMaxDepth) return p->fail(DocxError::limit("XML nesting too deep"));
    p->stack.push_back(p->build(name, atts));
  }

  static void on_end(void* ud, const XML_Char*) {
    auto* p = static_cast<Parser*>(ud);
    if (p->error || p->done || p->stack.empty()) return;
    p->close_top();
    p->stop_if_done();
  }

  static void on_text(void* ud, const XML_Char* s, int len) {
    auto* p = static_cast<Parser*>(ud);
    if (p->error || p->done || p->stack.empty()) return;
    push_text(p->stack.back(), std::string_view(s, static_cast<size_t>(len)));
  }

  // Entity declarations would let a document expand text at will; Word
  // packages never declare any, so such documents are refused.
  static void on_entity_decl(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                             const XML_Char*, const XML_Char*) {
    auto* p = static_cast<Parser*>(ud);
    p->fail(DocxError::malformed("entity declarations are not allowed"));
  }
};

}  // namespace

// ---- El ------------------------------------------------------------------

std::optional<std::string_view> El::attr(std::string_view n) const {
  for (const Attr& a : attrs)
    if (a.first == n) return std::string_view(a.second);
  size_t c = n.rfind(':');
  if (c == std::string_view::npos) return std::nullopt;
  std::string_view local = n.substr(c + 1);
  for (const Attr& a : attrs)
    if (a.first == local) return std::string_view(a.second);
  return std::nullopt;
}

const El* El::child(std::string_view n) const {
  for (const Node& c : children)
    if (const El* e = c.el(); e && e->name == n) return e;
  return nullptr;
}

std::optional<std::string_view> El::child_val(std::string_view n) const {
  const El* c = child(n);
  return c ? c->attr("w:val") : std::nullopt;
}

std::string_view El::local() const { return after_last_colon(name); }

std::string El::text() const {
  std::string out;
  for (const Node& c : children)
    if (const Text* t = c.text()) out += t->text;
  return out;
}

namespace {
void deep_text_into(const El& e, size_t level, std::string& out) {
  for (const Node& c : e.children) {
    if (const Text* t = c.text())
      out += t->text;
    else if (level < kMaxDepth)
      deep_text_into(*c.el(), level + 1, out);
  }
}

const El* find_in(const El& e, size_t level, std::string_view name) {
  if (level > kMaxDepth) return nullptr;
  for (const Node& c : e.children) {
    const El* ce = c.el();
    if (!ce) continue;
    if (ce->name == name) return ce;
    if (const El* f = find_in(*ce, level + 1, name)) return f;
  }
  return nullptr;
}

void to_xml_into(const El& e, size_t depth, std::string& out) {
  if (depth > kMaxDepth) return;
  if (e.name.size() >= 2 && e.name.starts_with("?:")) return;
  out += '<';
  out += e.name;
  for (const Attr& a : e.attrs) {
    if (a.first.starts_with("?:")) continue;
    out += ' ';
    out += a.first;
    out += "=\"";
    esc_into(out, a.second);
    out += '"';
  }
  if (e.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const Node& c : e.children) {
    if (const Text* t = c.text())
      esc_into(out, t->text);
    else
      to_xml_into(*c.el(), depth + 1, out);
  }
  out += "</";
  out += e.name;
  out += '>';
}
}  // namespace

std::string El::deep_text() const {
  std::string out;
  deep_text_into(*this, 0, out);
  return out;
}

const El* El::find(std::string_view n) const { return find_in(*this, 0, n); }

std::vector<const El*> El::els() const {
  std::vector<const El*> out;
  for (const Node& c : children)
    if (const El* e = c.el()) out.push_back(e);
  return out;
}

std::vector<const El*> El::children_named(std::string_view n) const {
  std::vector<const El*> out;
  for (const Node& c : children)
    if (const El* e = c.el(); e && e->name == n) out.push_back(e);
  return out;
}

std::string El::run_text(std::string_view n) const {
  std::string out;
  for (const El* c : children_named(n))
    if (const El* t = c->child("a:t")) out += t->text();
  return out;
}

std::string El::to_xml() const {
  std::string out;
  to_xml_into(*this, 0, out);
  return out;
}

void El::push(El el) { children.emplace_back(std::move(el)); }
void El::push_text(std::string_view t) { xml::push_text(*this, t); }

bool El::operator==(const El& o) const = default;

void push_text(El& el, std::string_view text) {
  if (!el.children.empty())
    if (auto* t = std::get_if<Text>(&el.children.back().v)) {
      t->text += text;
      return;
    }
  el.children.emplace_back(Text{std::string(text)});
}

// ---- decoding and parsing -------------------------------------------------

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  size_t n = bytes.size() / 2;
  auto unit = [&](size_t i) -> char16_t {
    auto a = static_cast<unsigned char>(bytes[2 * i]);
    auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  for (size_t i = 0; i < n; ++i) {
    char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      char16_t l = unit(i + 1);
      if (l >= 0xDC00 && l <= 0xDFFF) {
        base::utf8::append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF)
      base::utf8::append(out, 0xFFFD);
    else
      base::utf8::append(out, u);
  }
  return out;
}

std::string_view decode_input(std::string_view bytes, std::string& owned) {
  if (bytes.size() >= 2) {
    auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
      owned = utf16_to_utf8(bytes.substr(2), b0 == 0xFE);
      return owned;
    }
  }
  if (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  return bytes;
}

namespace {

constexpr std::array<std::string_view, 5> kPredefined{"lt", "gt", "amp", "quot", "apos"};

bool is_xml_char(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The reference starting at text[i] ('&'): its length through ';' and whether
// the reader resolves it. Length 0 when no ';' closes a plausible name.
std::pair<size_t, bool> reference_at(std::string_view text, size_t i) {
  constexpr size_t kMaxRef = 64;
  size_t semi = text.find(';', i + 1);
  if (semi == std::string_view::npos || semi - i > kMaxRef) return {0, false};
  std::string_view body = text.substr(i + 1, semi - i - 1);
  if (body.empty()) return {0, false};
  for (char c : body)
    if (is_space(c) || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return {0, false};
  size_t len = semi - i + 1;
  if (body[0] != '#') {
    for (std::string_view n : kPredefined)
      if (body == n) return {len, true};
    return {len, false};
  }
  bool hex = body.size() > 1 && body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return {len, false};
  uint32_t v = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9'          ? c - '0'
            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
    if (d < 0) return {len, false};
    v = v * (hex ? 16 : 10) + uint32_t(d);
  }
  return {len, is_xml_char(v)};
}

// Copies text through the end of `close` (or to the end); returns the new position.
size_t copy_through(std::string_view text, size_t i, std::string_view close, std::string& out) {
  size_t e = text.find(close, i);
  e = e == std::string_view::npos ? text.size() : e + close.size();
  out.append(text.substr(i, e - i));
  return e;
}

// Skips a document type declaration with its internal subset.
size_t skip_doctype(std::string_view text, size_t i) {
  int depth = 0;
  char quote = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (text.substr(i).starts_with("<!--")) {
      size_t e = text.find("-->", i + 4);
      if (e == std::string_view::npos) return text.size();
      i = e + 2;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      depth = std::max(0, depth - 1);
    } else if (c == '>' && depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

// An attribute value whose references all resolve is kept; otherwise its raw
// text is escaped so that the reader gives it back unchanged.
void lenient_value(std::string_view v, std::string& out) {
  bool ok = true;
  for (size_t i = v.find('&'); ok && i != std::string_view::npos; i = v.find('&', i + 1)) {
    auto [len, good] = reference_at(v, i);
    ok = len && good;
  }
  if (ok && v.find('<') == std::string_view::npos) {
    out.append(v);
    return;
  }
  for (char c : v) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

// A start tag from text[i] ('<' then a name); returns the position after it.
size_t lenient_tag(std::string_view text, size_t i, std::string& out) {
  size_t n = i + 1;
  while (n < text.size() && !is_space(text[n]) && text[n] != '>' && text[n] != '/') ++n;
  out.append(text.substr(i, n - i));
  std::vector<std::string_view> seen;
  while (n < text.size()) {
    size_t ws = n;
    while (n < text.size() && is_space(text[n])) ++n;
    if (n >= text.size() || text[n] == '>' || text[n] == '/') {
      out.append(text.substr(ws, n - ws));
      break;
    }
    size_t ns = n;
    while (n < text.size() && !is_space(text[n]) && text[n] != '=' && text[n] != '>' && text[n] != '/') ++n;
    std::string_view name = text.substr(ns, n - ns);
    size_t eq = n;
    while (eq < text.size() && is_space(text[eq])) ++eq;
    if (eq >= text.size() || text[eq] != '=') return copy_through(text, ws, ">", out);
    size_t q = eq + 1;
    while (q < text.size() && is_space(text[q])) ++q;
    if (q >= text.size() || (text[q] != '"' && text[q] != '\'')) return copy_through(text, ws, ">", out);
    size_t close = text.find(text[q], q + 1);
    if (close == std::string_view::npos) return copy_through(text, ws, ">", out);
    n = close + 1;
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;  // a repeated attribute goes
    seen.push_back(name);
    out.append(text.substr(ws, q + 1 - ws));
    lenient_value(text.substr(q + 1, close - q - 1), out);
    out += text[q];
  }
  return copy_through(text, n, ">", out);
}

}  // namespace

std::string lenient(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t m = text.find_first_of("<&", i);
    if (m == std::string_view::npos) m = text.size();
    out.append(text.substr(i, m - i));
    i = m;
    if (i >= text.size()) break;
    std::string_view rest = text.substr(i);
    if (rest[0] == '&') {
      auto [len, good] = reference_at(text, i);
      if (len && !good) {
        i += len;  // an undeclared entity or a reference to no character adds nothing
      } else {
        out += '&';
        ++i;
      }
    } else if (rest.starts_with("<!--")) {
      i = copy_through(text, i, "-->", out);
    } else if (rest.starts_with("<![CDATA[")) {
      i = copy_through(text, i, "]]>", out);
    } else if (rest.starts_with("<?")) {
      i = copy_through(text, i, "?>", out);
    } else if (rest.starts_with("<!DOCTYPE")) {
      i = skip_doctype(text, i);
    } else if (rest.starts_with("</") || rest.size() < 2 || is_space(rest[1]) || rest[1] == '!') {
      i = copy_through(text, i, ">", out);
    } else {
      i = lenient_tag(text, i, out);
    }
  }
  return out;
}

namespace {

std::expected<El, DocxError> parse_strict(std::string_view input, const NsTable& extra) {
  Parser p;
  detail::Expat xp = detail::make_expat(&p, &Parser::on_entity_decl);
  if (!xp) return std::unexpected(DocxError::malformed("out of memory"));
  p.xp = xp.get();
  p.extra = &extra;
  p.input = input;
  XML_SetElementHandler(p.xp, &Parser::on_start, &Parser::on_end);
  XML_SetCharacterDataHandler(p.xp, &Parser::on_text);

  XML_Status st = detail::feed(p.xp, input);
  if (p.error) return std::unexpected(std::move(*p.error));
  if (st == XML_STATUS_ERROR && !p.done) return std::unexpected(DocxError::malformed(detail::expat_error(p.xp)));
  while (!p.stack.empty()) p.close_top();
  if (!p.root) return std::unexpected(DocxError::malformed("no root element"));
  return std::move(*p.root);
}

}  // namespace

std::expected<El, DocxError> parse_ns(std::string_view bytes, const NsTable& extra) {
  std::string owned;
  std::string_view input = decode_input(bytes, owned);
  auto strict = parse_strict(input, extra);
  if (strict || strict.error().kind != DocxError::Kind::MalformedXml) return strict;
  // Real files hold what a strict reader refuses (named entities, repeated
  // attributes, document type declarations); they read as Word reads them.
  std::string mended = lenient(input);
  if (mended == input) return strict;
  auto again = parse_strict(mended, extra);
  return again ? std::move(again) : std::move(strict);
}

std::optional<std::string_view> prefix_of(std::string_view uri, const NsTable& extra) {
  for (const auto& [prefix, u] : extra)
    if (u == uri) return std::string_view(prefix);
  return fixed_prefix(uri);
}

std::optional<std::string_view> uri_of(std::string_view prefix) {
  for (const NsRow& r : kTableT)
    if (r.prefix == prefix) return r.uri;
  for (const NsRow& r : kTableP)
    if (r.prefix == prefix) return r.uri;
  return std::nullopt;
}

std::string requirement_prefix(std::string_view uri) {
  if (auto p = fixed_prefix(uri)) return std::string(*p);
  if (auto p = search(kRequirementExtras, uri)) return std::string(*p);
  return "?";
}

// ---- writing --------------------------------------------------------------

void esc_into(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '\t':
          out += "&#9;";
          break;
        case '\n':
          out += "&#10;";
          break;
        case '\r':
          out += "&#13;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '\'':
          out += "&apos;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        default:
          if (c >= 0x20) out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    auto d = base::utf8::decode(text, i);
    if (!d) {  // not UTF-8: nothing XML could carry
      ++i;
      continue;
    }
    char32_t cp = d->cp;
    bool ok = (cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) || cp > 0xFFFF;
    if (ok) out.append(text.substr(i, d->len));
    i += d->len;
  }
}

std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  esc_into(out, text);
  return out;
}

Attrs body_ns() {
  Attrs out;
  out.reserve(kTableT.size() + 1);
  for (const NsRow& r : kTableT) out.emplace_back("xmlns:" + std::string(r.prefix), std::string(r.uri));
  out.emplace_back("mc:Ignorable", "w14 w15 wp14");
  return out;
}

void W::attrs(const Attrs& a) {
  for (const Attr& p : a) {
    buf_ += ' ';
    buf_ += p.first;
    buf_ += "=\"";
    esc_into(buf_, p.second);
    buf_ += '"';
  }
}

void W::open(std::string_view name, const Attrs& a) {
  buf_ += '<';
  buf_ += name;
  attrs(a);
  buf_ += '>';
}

void W::close(std::string_view name) {
  buf_ += "</";
  buf_ += name;
  buf_ += '>';
}

void W::empty(std::string_view name, const Attrs& a) {
  buf_ += '<';
  buf_ += name;
  attrs(a);
  buf_ += "/>";
}

void W::leaf(std::string_view name, const Attrs& a, std::string_view text) {
  open(name, a);
  esc_into(buf_, text);
  close(name);
}

void W::val(std::string_view name, std::string_view value) { empty(name, {{"w:val", std::string(value)}}); }

}  // namespace folimo::docx::xml
