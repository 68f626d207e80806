#pragma once
// LaTeX documents. Reading and writing come with the LaTeX format and answer
// with an error until then.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"

namespace folimo::formats::latex {

inline constexpr std::string_view kNotYet = "LaTeX documents are not supported yet";

std::expected<doc::Document, std::string> import(std::string_view bytes);
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d);

}  // namespace folimo::formats::latex
