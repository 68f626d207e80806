#pragma once
// Character codes: keypad codes read through Windows and DOS code pages, and
// the toggle between a character and its hexadecimal code.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/registry.h"

namespace folimo::engine::cmd::text {

// The character of a keypad code: a leading zero reads the byte in the ANSI
// page, other codes below 256 in the OEM page, larger ones as scalar values.
std::optional<char32_t> alt_code_char(std::string_view code, uint16_t ansi, uint16_t oem);
// The character spelled by 1 to 6 hexadecimal digits, when acceptable.
std::optional<char32_t> hex_char(std::string_view text);
// (ANSI page, OEM page) of a locale tag such as "en_GB.UTF-8".
std::pair<uint16_t, uint16_t> windows_code_pages(std::optional<std::string_view> locale);

CmdResult type_code(Session& s, const Json& params);
CmdResult toggle_unicode(Session& s, const Json& params);

}  // namespace folimo::engine::cmd::text
