#pragma once
// The Word reader's entry points as the package layer uses them; the reader
// itself lives in docx/read/.

#include <expected>
#include <string_view>

#include "doc/document.h"
#include "docx/error.h"
#include "docx/package.h"

namespace folimo::docx::read {

// Reads a package into a document.
std::expected<doc::Document, DocxError> read_opened(package::Package pkg);

// Reads the bytes of a Word file: an encrypted container goes the password
// road without a password; anything else opens as a zip package.
std::expected<doc::Document, DocxError> read(std::string_view bytes);

}  // namespace folimo::docx::read
