#pragma once
// The Word document reader: a .docx, .docm, .dotx or .dotm package into a
// document, with the parts the model does not hold kept for the writer.

#include <expected>
#include <string_view>

#include "doc/document.h"
#include "docx/error.h"
#include "docx/entry.h"
#include "docx/package.h"

namespace folimo::docx::read {

// The bytes of a file; an encrypted package asks for its password.
std::expected<doc::Document, DocxError> read(std::string_view bytes);
// A package already opened (decrypted, or converted from single-file XML).
std::expected<doc::Document, DocxError> read_opened(const package::Package& pkg);

}  // namespace folimo::docx::read

