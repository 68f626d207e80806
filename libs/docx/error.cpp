#include "docx/error.h"

#include <array>

#include "base/text.h"

namespace folimo::docx {

std::string DocxError::message() const {
  switch (kind) {
    case Kind::InvalidZip:
      return "not a valid zip package: " + msg;
    case Kind::MissingPart:
      return "missing part: " + msg;
    case Kind::MalformedXml:
      return "malformed XML: " + msg;
    case Kind::LimitExceeded:
      return "limit exceeded: " + msg;
    case Kind::NotDocx:
      return "not a Word document: " + msg;
    case Kind::NotWordXml:
      return "not a Word XML document";
    case Kind::PasswordRequired:
      return "this document is protected with a password";
    case Kind::WrongPassword:
      return "the password is incorrect";
    case Kind::Encrypted:
      return "encrypted document: " + msg;
  }
  return msg;
}

namespace flavor {
namespace {
struct Row {
  Flavor f;
  std::string_view ext;
  std::string_view name;
};
constexpr std::array<Row, 4> kRows{{
    {Flavor::Document, "docx", "Document"},
    {Flavor::MacroDocument, "docm", "MacroDocument"},
    {Flavor::Template, "dotx", "Template"},
    {Flavor::MacroTemplate, "dotm", "MacroTemplate"},
}};
}  // namespace

std::optional<Flavor> from_ext(std::string_view ext) {
  std::string lower = base::ascii_lower(ext);
  for (const Row& r : kRows)
    if (r.ext == lower) return r.f;
  return std::nullopt;
}

std::string_view ext(Flavor f) { return kRows[static_cast<size_t>(f)].ext; }
std::string_view name(Flavor f) { return kRows[static_cast<size_t>(f)].name; }
}  // namespace flavor

}  // namespace folimo::docx
