#pragma once
// Text of metafile records: 8-bit strings in the code page of the font's
// character set, and UTF-16 strings, as UTF-8.

#include <cstdint>
#include <span>
#include <string>

namespace folimo::metafile::text {

std::string from_8bit(std::span<const uint8_t> bytes, uint8_t charset);
std::string from_utf16(std::span<const uint8_t> bytes, uint64_t units);

}  // namespace folimo::metafile::text
