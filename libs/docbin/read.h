#pragma once
// Word 97-2003 binary documents (.doc): the two entry points of the file
// layer. Call `is_encrypted`, then `read_with_password` on the same bytes,
// first without a password; PasswordRequired and WrongPassword ask for one.

#include <expected>
#include <optional>
#include <string_view>

#include "doc/document.h"
#include "docbin/error.h"

namespace folimo::docbin {

// True when the bytes are a compound file whose WordDocument stream has the
// encrypted flag set. Never fails.
bool is_encrypted(std::string_view bytes);

// The document of a .doc file; `password` absent when the user gave none (an
// empty password is still a password).
std::expected<doc::Document, DocbinError> read_with_password(std::string_view bytes,
                                                             std::optional<std::string_view> password);

}  // namespace folimo::docbin
