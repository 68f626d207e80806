#include "formats/formats.h"

#include "base/text.h"
#include "formats/comments.h"
#include "formats/html.h"
#include "formats/latex.h"
#include "formats/markdown.h"
#include "formats/nu_direction.h"
#include "formats/odt.h"
#include "formats/rtf.h"
#include "formats/txt.h"

namespace folimo::formats {

namespace {

enum class Kind { none, markdown, text, html, rtf, odt, latex };

Kind kind_of(std::string_view e) {
  if (e == "md" || e == "markdown") return Kind::markdown;
  if (e == "txt" || e == "text") return Kind::text;
  if (e == "htm" || e == "html" || e == "xhtml") return Kind::html;
  if (e == "rtf") return Kind::rtf;
  if (e == "odt") return Kind::odt;
  if (e == "tex" || e == "ltx" || e == "latex") return Kind::latex;
  return Kind::none;
}

std::vector<uint8_t> to_bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The steps after every importer: never an empty body; plain text gets its
// directions from the majority of its letters.
ImportResult finish(std::expected<doc::Document, std::string> r, Kind k) {
  if (!r) return r;
  r->ensure_nonempty();
  if (k == Kind::text) {
    uint64_t rtl = 0, letters = 0;
    nu_direction::count(r->body, rtl, letters);
    if (rtl > 0) nu_direction::walk(r->body, letters > 0 && letters < 2 * rtl);
  }
  return r;
}

ImportResult run_import(std::string_view ext, std::string_view bytes, const doc::SectionProps* page) {
  std::string e = normalize_ext(ext);
  Kind k = kind_of(e);
  switch (k) {
    case Kind::none:
      return std::nullopt;
    case Kind::markdown: {
      std::string text = txt::decode(bytes);
      return finish(page ? markdown::import_on(text, *page) : markdown::import(text), k);
    }
    case Kind::text: {
      doc::Document d = txt::import(bytes);
      if (page) d.lastSection = *page;
      return finish(std::move(d), k);
    }
    case Kind::html: {
      std::string text = html::decode(bytes);
      if (!page) return finish(html::import(text), k);
      html::PictureLoader none = [](std::string_view) { return std::optional<std::vector<uint8_t>>(); };
      return finish(html::import_on(text, none, *page), k);
    }
    case Kind::rtf:
      return finish(rtf::import(bytes), k);
    case Kind::odt:
      return finish(odt::import(bytes), k);
    case Kind::latex:
      return finish(latex::import(bytes), k);
  }
  return std::nullopt;
}

std::string_view as_chars(std::span<const uint8_t> b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace

std::string normalize_ext(std::string_view ext) {
  while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  return base::ascii_lower(ext);
}

ImportResult import(std::string_view ext, std::string_view bytes) { return run_import(ext, bytes, nullptr); }

ImportResult import_on(std::string_view ext, std::string_view bytes, const doc::SectionProps& page) {
  return run_import(ext, bytes, &page);
}

ImportResult import(std::string_view ext, std::span<const uint8_t> bytes) { return import(ext, as_chars(bytes)); }

ImportResult import_on(std::string_view ext, std::span<const uint8_t> bytes, const doc::SectionProps& page) {
  return import_on(ext, as_chars(bytes), page);
}

ExportResult export_(std::string_view ext, const doc::Document& d) {
  switch (kind_of(normalize_ext(ext))) {
    case Kind::none:
      return std::nullopt;
    case Kind::markdown:
      return markdown::export_(d);
    case Kind::text:
      return to_bytes(txt::export_(d));
    case Kind::html:
      return html::export_(d);
    case Kind::rtf:
      return rtf::export_(d);
    case Kind::odt:
      return odt::export_(d);
    case Kind::latex:
      return latex::export_(d);
  }
  return std::nullopt;
}

ExportResult export_with(std::string_view ext, const doc::Document& d, const ExportOptions& options) {
  ExportResult r = export_(ext, d);
  if (!r || !options.comments || !*r) return r;
  return comments::append(std::move(**r), normalize_ext(ext), d);
}

}  // namespace folimo::formats
