#pragma once
// Plain text: decoding bytes of any encoding into UTF-8 (the system's one
// answer to "which characters do these bytes hold"), the judgement whether
// bytes are text at all, and plain-text import and export.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "formats/model/export.h"
#include "formats/model/flow.h"

namespace folimo::formats::txt {

inline constexpr size_t kUtf16Probe = 512;
inline constexpr size_t kTextWindow = 65'536;

// Bytes to text: a byte-order mark, the UTF-16 zero-byte pattern, valid
// UTF-8, else the detected legacy encoding. Never fails.
std::string decode(std::string_view bytes);
// Bytes in the encoding a WHATWG label names (a byte-order mark overrides
// it); nothing when the label names no encoding.
std::optional<std::string> decode_as(std::string_view bytes, std::string_view label);
// Whether the bytes can be opened as plain text.
bool is_text(std::string_view bytes);

// UTF-16 code units in one byte order; unpaired surrogates become U+FFFD.
std::string utf16(std::string_view bytes, bool big_endian);
// The legacy encodings, by detection.
std::string legacy(std::string_view bytes);

// A document of one paragraph per line.
doc::Document import(std::string_view bytes);
// The body as lines joined with "\r\n"; list labels as text.
std::string export_(const doc::Document& d);
// One line per paragraph and per table row, appended to `lines`.
void blocks_text(const std::vector<model::FBlock>& blocks, std::vector<std::string>& lines, model::ListCounter& counter,
                 size_t depth);

}  // namespace folimo::formats::txt
