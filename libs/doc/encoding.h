#pragma once
// Bytes of single-byte code pages as Unicode characters: RTF hexadecimal
// escapes and Alt-key codes typed on the numeric keypad.

#include <cstdint>

namespace folimo::doc::encoding {

// Whether the code page is one of the supported single-byte pages: 437, 737,
// 850, 852, 857, 866, 874, 1250 to 1258 and 10000 (Mac OS Roman).
bool is_byte_code_page(uint16_t code_page);

// A byte of the given code page (RTF); unsupported pages read as Windows-1252.
char32_t code_page_byte(uint16_t code_page, uint8_t byte);

// A byte of an Alt code with a leading zero: Windows pages and 10000 only;
// every other page reads as Windows-1252.
char32_t windows_byte(uint16_t code_page, uint8_t byte);

// A byte of an Alt code without a leading zero: OEM pages, with the glyph
// characters for control bytes; pages other than 737, 850, 852, 857 and 866
// read as 437.
char32_t oem_byte(uint16_t code_page, uint8_t byte);

}  // namespace folimo::doc::encoding
