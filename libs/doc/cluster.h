#pragma once
// Caret stops and Myanmar line-break points. Extended grapheme clusters
// (UAX #29) with our own rules on top: no stop after a stacking sign (Myanmar
// virama, Khmer coeng, Tai Tham sakot) or before a dependent sign, so a whole
// syllable of these scripts is one caret step. Offsets are byte offsets.

#include <cstddef>
#include <string_view>
#include <vector>

namespace folimo::doc::cluster {

// Whether the caret may stop at `offset` (0 and offsets at or past the end are stops).
bool is_cluster_boundary(std::string_view text, size_t offset);

// The start of every cluster, in order (the end of the text is not listed).
std::vector<size_t> cluster_starts(std::string_view text);

// The offsets inside Myanmar text at which a line may be broken.
std::vector<size_t> myanmar_breaks(std::string_view text);

// The next caret stop after `offset` (the end of the text when none), and the
// previous one before it (0 when none). `offset` is clamped to the text and
// moved back to a character boundary first.
size_t next_boundary(std::string_view text, size_t offset);
size_t prev_boundary(std::string_view text, size_t offset);

}  // namespace folimo::doc::cluster
