// Paragraph operations over its text for caret steps, words and sentences.
#include "doc/cluster.h"
#include "doc/para.h"
#include "doc/words.h"

namespace folimo::doc {

size_t Paragraph::next_boundary(size_t off) const { return cluster::next_boundary(text, off); }
size_t Paragraph::prev_boundary(size_t off) const { return cluster::prev_boundary(text, off); }
size_t Paragraph::backspace_from(size_t off) const { return words::backspace_from(text, off); }
size_t Paragraph::word_start(size_t off) const { return words::word_start(text, off); }
size_t Paragraph::word_end(size_t off) const { return words::word_end(text, off); }
std::pair<size_t, size_t> Paragraph::word_at(size_t off) const { return words::word_at(text, off); }
std::pair<size_t, size_t> Paragraph::sentence_at(size_t off) const { return words::sentence_at(text, off); }

}  // namespace folimo::doc
