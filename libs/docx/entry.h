#pragma once
// The two reading roads for Word files that are not plain zip packages: a
// package that may be encrypted, and a single-file XML document. Both give
// the package that the Word reader turns into a document.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "docx/error.h"
#include "docx/package.h"

namespace folimo::docx {

inline constexpr uint64_t kMaxXmlFileBytes = 1'073'741'824;  // 1 GiB

// Decrypts an encrypted package with the password (the decrypted bytes are
// wiped once the package is read), or opens an ordinary one, ignoring it.
std::expected<package::Package, DocxError> open_with_password(std::string_view bytes,
                                                              std::optional<std::string_view> password);

// The package of a Flat OPC file or of a Word 2003 XML document.
std::expected<package::Package, DocxError> open_xml(std::string_view bytes);

}  // namespace folimo::docx
