#pragma once
// The one error type of the package layer and of the Word reader and writer,
// and the flavour of a Word package chosen from a file extension.

#include <optional>
#include <string>
#include <string_view>

namespace folimo::docx {

struct DocxError {
  enum class Kind {
    InvalidZip,
    MissingPart,
    MalformedXml,
    LimitExceeded,
    NotDocx,
    NotWordXml,
    PasswordRequired,
    WrongPassword,
    Encrypted,
  };
  Kind kind;
  std::string msg;  // empty for the three kinds that carry none

  static DocxError invalid_zip(std::string m) { return {Kind::InvalidZip, std::move(m)}; }
  static DocxError missing_part(std::string m) { return {Kind::MissingPart, std::move(m)}; }
  static DocxError malformed(std::string m) { return {Kind::MalformedXml, std::move(m)}; }
  static DocxError limit(std::string m) { return {Kind::LimitExceeded, std::move(m)}; }
  static DocxError not_docx(std::string m) { return {Kind::NotDocx, std::move(m)}; }
  static DocxError not_word_xml() { return {Kind::NotWordXml, {}}; }
  static DocxError password_required() { return {Kind::PasswordRequired, {}}; }
  static DocxError wrong_password() { return {Kind::WrongPassword, {}}; }
  static DocxError encrypted(std::string m) { return {Kind::Encrypted, std::move(m)}; }

  // The displayed text: "not a valid zip package: {}" and the others.
  std::string message() const;
  bool operator==(const DocxError&) const = default;
};

enum class Flavor { Document, MacroDocument, Template, MacroTemplate };

namespace flavor {
// "docx", "docm", "dotx" or "dotm" (any ASCII case); none otherwise.
std::optional<Flavor> from_ext(std::string_view ext);
// The extension without the dot.
std::string_view ext(Flavor f);
// The name shown in diagnostics ("Document", "MacroDocument", ...).
std::string_view name(Flavor f);
}  // namespace flavor

}  // namespace folimo::docx
