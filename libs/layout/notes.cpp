#include "layout/notes.h"

#include "layout/builder.h"
#include "layout/model.h"

namespace folimo::layout {

// Note boxes are not cut yet: a note moves whole.
std::vector<float> NoteBox::cuts() const { return {}; }

std::pair<NoteBox, NoteBox> NoteBox::split(float at) && {
  NoteBox rest{{}, part, 0, true};
  NoteBox first = std::move(*this);
  first.height = at;
  return {std::move(first), std::move(rest)};
}

// Endnotes are not laid out yet.
void place_endnotes(Ctx&, PageBuilder&, const std::vector<uint32_t>&, size_t) {}

// Footnotes of table rows are not collected yet.
void table_notes(Ctx&, PageBuilder&, std::span<const Placed>) {}

// The note area is not drawn yet: the page's notes are dropped when it closes.
void PageBuilder::flush_notes() { page_notes.clear(); }

NoteNumbering::NoteNumbering(const doc::Document& doc,
                             std::vector<std::pair<size_t, const doc::SectionProps*>> sections,
                             const std::unordered_map<uint32_t, size_t>* note_pages, bool remove_deletions)
    : doc_(doc), sections_(std::move(sections)), note_pages_(note_pages), remove_deletions_(remove_deletions) {}

// Notes are not numbered yet: every mark shows 1.
bool NoteNumbering::visit(size_t, const doc::Paragraph&, size_t) { return true; }

}  // namespace folimo::layout
