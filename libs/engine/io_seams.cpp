#include "engine/io_seams.h"

#include <fmt/format.h>

#include "docbin/read.h"
#include "docx/write.h"
#include "formats/comments.h"
#include "formats/formats.h"
#include "formats/html.h"
#include "formats/rtf.h"
#include "formats/txt.h"

namespace folimo::engine::io_seams {

namespace {

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace


std::expected<std::string, std::string> write_word(const doc::Document& doc, docx::Flavor flavor) {
  auto r = docx::write::write_as(doc, flavor);
  if (!r) return std::unexpected(r.error().message());
  return std::move(*r);
}

bool hub_knows(std::string_view ext) {
  static constexpr std::string_view kHub[] = {"md",    "markdown", "txt", "text", "htm", "html",
                                              "xhtml", "rtf",      "odt", "tex",  "ltx", "latex"};
  for (auto e : kHub)
    if (e == ext) return true;
  return false;
}

Imported import_on(std::string_view ext, std::string_view bytes, const doc::SectionProps& section) {
  return formats::import_on(ext, bytes, section);
}

Exported export_with(std::string_view ext, const doc::Document& doc, bool comments) {
  formats::ExportResult r = formats::export_with(ext, doc, formats::ExportOptions{comments});
  if (!r) return std::nullopt;
  if (!*r) return std::unexpected(r->error());
  return text_of(**r);
}

std::expected<doc::Document, std::string> txt_import(std::string_view bytes) { return formats::txt::import(bytes); }

std::expected<std::string, std::string> txt_export(const doc::Document& doc) { return formats::txt::export_(doc); }

std::expected<bool, std::string> txt_is_text(std::string_view bytes) { return formats::txt::is_text(bytes); }

std::expected<std::string, std::string> comments_append(std::string_view format, const doc::Document& doc,
                                                        std::string text) {
  return text_of(formats::comments::append(std::vector<uint8_t>(text.begin(), text.end()), format, doc));
}

std::expected<doc::Document, std::string> html_import(std::string_view bytes, const PictureResolver& resolver,
                                                      const doc::SectionProps& section) {
  formats::html::PictureLoader load = [&](std::string_view src) -> std::optional<std::vector<uint8_t>> {
    auto got = resolver(src);
    if (!got) return std::nullopt;
    return std::vector<uint8_t>(got->begin(), got->end());
  };
  return formats::html::import_on(formats::html::decode(bytes), load, section);
}

std::expected<doc::Document, std::string> rtf_import(std::string_view bytes) { return formats::rtf::import(bytes); }

std::expected<std::pair<doc::Document, bool>, DocbinError> read_binary_doc(std::string_view bytes,
                                                                           std::optional<std::string_view> password) {
  bool encrypted = docbin::is_encrypted(bytes);
  auto r = docbin::read_with_password(bytes, password);
  if (!r) {
    switch (r.error().kind) {
      case docbin::DocbinError::Kind::PasswordRequired:
        return std::unexpected(DocbinError{DocbinError::Kind::PasswordRequired, r.error().message()});
      case docbin::DocbinError::Kind::WrongPassword:
        return std::unexpected(DocbinError{DocbinError::Kind::WrongPassword, r.error().message()});
      default:
        return std::unexpected(DocbinError{DocbinError::Kind::Other, r.error().message()});
    }
  }
  return std::pair{std::move(*r), encrypted};
}

}  // namespace folimo::engine::io_seams
