#pragma once
// Words, sentences and Backspace over a paragraph's text. Every function
// first clamps the offset to the text and moves it back to a character
// boundary; results are character boundaries. Caret stops are
// cluster::next_boundary and cluster::prev_boundary.

#include <cstddef>
#include <string_view>
#include <utility>

namespace folimo::doc::words {

// The offset clamped to the text and moved back to a character boundary.
size_t clamp(std::string_view text, size_t offset);

// Where Backspace at `offset` starts deleting: one code point in the Indic and
// Southeast Asian scripts, the whole cluster elsewhere.
size_t backspace_from(std::string_view text, size_t offset);

// The start of the word before the offset (non-word characters skipped first).
size_t word_start(std::string_view text, size_t offset);

// The end of the word (or of the single punctuation mark) at the offset,
// with the spaces after it.
size_t word_end(std::string_view text, size_t offset);

// The word at the offset and the spaces after it (a double click).
std::pair<size_t, size_t> word_at(std::string_view text, size_t offset);

// The sentence at the offset with the spaces after it.
std::pair<size_t, size_t> sentence_at(std::string_view text, size_t offset);

}  // namespace folimo::doc::words
