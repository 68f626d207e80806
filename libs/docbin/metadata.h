#pragma once
// The summary-information property set: title, author and the other text
// properties of a compound file.

#include <optional>

#include "doc/document.h"
#include "docx/cfb.h"

namespace folimo::docbin::metadata {

inline constexpr uint64_t kMaxSummary = 2'097'152;

std::optional<doc::CoreProps> read(const docx::cfb::Reader& cfb);
// The same over the stream's bytes.
std::optional<doc::CoreProps> parse(std::string_view s);

}  // namespace folimo::docbin::metadata
