#pragma once
// Fonts embedded in a Word package: found through the font table among the
// parts the reader kept, de-obfuscated with their keys.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::docx::fonts {

inline constexpr size_t kMaxFonts = 64;

// A kept package part by name, none when it was not kept.
using KeptPart = std::function<std::optional<std::string_view>(std::string_view name)>;

// The plain font files, in font-table order; never fails.
std::vector<std::string> embedded_fonts(const KeptPart& kept);

// The 16-byte key of a "w:fontKey" GUID; none when unreadable.
std::optional<std::array<uint8_t, 16>> font_key(std::string_view text);

// XORs the first 32 bytes with the key.
void deobfuscate(std::string& data, const std::array<uint8_t, 16>& key);

}  // namespace folimo::docx::fonts
