#include "docx/entry.h"

#include <fmt/core.h>

#include "docx/crypt.h"
#include "docx/flat.h"
#include "docx/wordml2003.h"

namespace folimo::docx {

std::expected<package::Package, DocxError> open_with_password(std::string_view bytes,
                                                              std::optional<std::string_view> password) {
  if (!crypt::is_encrypted(bytes)) return package::Package::open(bytes);
  auto plain = crypt::decrypt(bytes, password);
  if (!plain) return std::unexpected(plain.error());
  return package::Package::open(plain->view());  // `plain` wipes itself on every path
}

std::expected<package::Package, DocxError> open_xml(std::string_view bytes) {
  if (bytes.size() > kMaxXmlFileBytes)
    return std::unexpected(DocxError::limit(fmt::format("XML file of {} bytes", bytes.size())));
  auto kind = flat::sniff_xml(bytes);
  if (kind == flat::XmlKind::FlatOpc) return flat::read_parts(bytes);
  if (kind == flat::XmlKind::WordMl2003) {
    auto parts = wordml2003::convert(bytes);
    if (!parts) return std::unexpected(parts.error());
    return package::Package(std::move(*parts));
  }
  return std::unexpected(DocxError::not_word_xml());
}

}  // namespace folimo::docx
