#pragma once
// The readers and writers of other libraries that the file road reaches,
// behind one narrow interface: the Word writer, the format hub and the
// Word 97-2003 reader.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/document.h"
#include "docx/error.h"

namespace folimo::engine::io_seams {

// ---- Word writer ----
// A document as a Word package of the flavour.
// Once wired, the package error's text on failure.
std::expected<std::string, std::string> write_word(const doc::Document& doc, docx::Flavor flavor);

// ---- Format hub ----
// Document, error text, or none for an extension the hub does not know.
using Imported = std::optional<std::expected<doc::Document, std::string>>;
using Exported = std::optional<std::expected<std::string, std::string>>;
// The extensions the hub reads and writes.
bool hub_knows(std::string_view ext);
Imported import_on(std::string_view ext, std::string_view bytes, const doc::SectionProps& section);
Exported export_with(std::string_view ext, const doc::Document& doc, bool comments);
// Plain text: import (cannot fail once wired), export, and the text test.
std::expected<doc::Document, std::string> txt_import(std::string_view bytes);
std::expected<std::string, std::string> txt_export(const doc::Document& doc);
std::expected<bool, std::string> txt_is_text(std::string_view bytes);
// The text with the document's comments appended after it, in the format.
std::expected<std::string, std::string> comments_append(std::string_view format, const doc::Document& doc,
                                                        std::string text);
// HTML: decoded and imported with a picture resolver.
using PictureResolver = std::function<std::shared_ptr<const std::string>(std::string_view src)>;
std::expected<doc::Document, std::string> html_import(std::string_view bytes, const PictureResolver& resolver,
                                                      const doc::SectionProps& section);
std::expected<doc::Document, std::string> rtf_import(std::string_view bytes);

// ---- Legacy Word 97-2003 reader ----
struct DocbinError {
  enum class Kind { PasswordRequired, WrongPassword, Other } kind = Kind::Other;
  std::string text;
};
// The document and whether the file was encrypted.
std::expected<std::pair<doc::Document, bool>, DocbinError> read_binary_doc(std::string_view bytes,
                                                                           std::optional<std::string_view> password);

}  // namespace folimo::engine::io_seams
