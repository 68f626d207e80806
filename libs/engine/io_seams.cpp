#include "engine/io_seams.h"

#include <array>

#include <fmt/format.h>

namespace folimo::engine::io_seams {

namespace {
constexpr std::array<std::string_view, 12> kHubExtensions = {"md",    "markdown", "txt", "text", "htm", "html",
                                                             "xhtml", "rtf",      "odt", "tex",  "ltx", "latex"};
}  // namespace

std::string unavailable(std::string_view what) { return fmt::format("{} is not available yet", what); }

std::expected<std::string, std::string> write_word(const doc::Document&, docx::Flavor) {
  return std::unexpected(unavailable("writing Word documents"));
}

bool hub_knows(std::string_view ext) {
  for (auto e : kHubExtensions)
    if (e == ext) return true;
  return false;
}

Imported import_on(std::string_view ext, std::string_view, const doc::SectionProps&) {
  if (!hub_knows(ext)) return std::nullopt;
  return std::unexpected(unavailable(fmt::format("reading .{} files", ext)));
}

Exported export_with(std::string_view ext, const doc::Document&, bool) {
  if (!hub_knows(ext)) return std::nullopt;
  return std::unexpected(unavailable(fmt::format("writing .{} files", ext)));
}

std::expected<doc::Document, std::string> txt_import(std::string_view) {
  return std::unexpected(unavailable("reading plain text"));
}

std::expected<std::string, std::string> txt_export(const doc::Document&) {
  return std::unexpected(unavailable("writing plain text"));
}

std::expected<bool, std::string> txt_is_text(std::string_view) {
  return std::unexpected(unavailable("telling text files apart"));
}

std::expected<std::string, std::string> comments_append(std::string_view, const doc::Document&, std::string) {
  return std::unexpected(unavailable("appending comments to text"));
}

std::expected<doc::Document, std::string> html_import(std::string_view, const PictureResolver&,
                                                      const doc::SectionProps&) {
  return std::unexpected(unavailable("reading HTML"));
}

std::expected<doc::Document, std::string> rtf_import(std::string_view) {
  return std::unexpected(unavailable("reading RTF"));
}

std::expected<std::pair<doc::Document, bool>, DocbinError> read_binary_doc(std::string_view,
                                                                           std::optional<std::string_view>) {
  return std::unexpected(DocbinError{DocbinError::Kind::Other, unavailable("reading Word 97-2003 documents")});
}

}  // namespace folimo::engine::io_seams
