#pragma once
// Footnotes and endnotes: laid-out note boxes, their cut positions and
// splitting, the note separators, the footnotes of table rows, endnotes in
// the flow and the numbering of note references.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "layout/fields.h"
#include "layout/placed.h"

namespace folimo::layout {

struct Ctx;
struct PageBuilder;

// One laid-out note, in box coordinates.
struct NoteBox {
  std::vector<Placed> items;
  uint32_t part = 0;
  float height = 0;
  bool continued = false;

  // Offsets from the box top at which it may be split, ascending.
  std::vector<float> cuts() const;
  // The part above `at` and the remainder moved up to its own top.
  std::pair<NoteBox, NoteBox> split(float at) &&;
};

// A laid-out separator story: its items in box coordinates and its height.
struct SepBox {
  std::vector<Placed> items;
  float height = 0;
};

// Height a separator takes when its story is absent.
inline constexpr float kDefaultSepHeight = 12;

// The footnote separators: index 0 above a page's notes, 1 above notes that
// begin with a continuation, 2 below a note split on the page.
struct NoteSeps {
  std::optional<SepBox> separator;
  std::optional<SepBox> continuation_separator;
  std::optional<SepBox> continuation_notice;

  // The separator chosen by the first note's continued flag.
  const std::optional<SepBox>& for_first(bool continued) const {
    return continued ? continuation_separator : separator;
  }
};

// Lays out endnotes with these part numbers at the builder's cursor.
void place_endnotes(Ctx& ctx, PageBuilder& b, const std::vector<uint32_t>& ids, size_t block);
// Adds the footnotes referenced by the body text among `items` to the page.
void table_notes(Ctx& ctx, PageBuilder& b, std::span<const Placed> items);

// A separator rule of the notes: single, half a point, no colour.
Placed note_rule(float x0, float x1, float y);

// The numbering of note references, run over every body paragraph in
// document order before layout.
class NoteNumbering {
 public:
  // `sections` as Document::sections gives them; `note_pages` maps a
  // footnote's part number to the page index of an earlier pass.
  NoteNumbering(const doc::Document& doc, std::vector<std::pair<size_t, const doc::SectionProps*>> sections,
                const std::unordered_map<uint32_t, size_t>* note_pages, bool remove_deletions);
  // One inline object of a paragraph of top-level block `block`; false when
  // the object is left out.
  bool visit(size_t block, const doc::Paragraph& p, size_t object);
  // The numbers found, by part number.
  const fields::NoteNums& numbers() const { return out_; }

 private:
  const doc::Document& doc_;
  std::vector<std::pair<size_t, const doc::SectionProps*>> sections_;
  const std::unordered_map<uint32_t, size_t>* note_pages_;
  bool remove_deletions_;
  fields::NoteNums out_;
  // Per kind (footnote, endnote): the previous note's section, number,
  // page state (2 before the first note, then whether its page was known)
  // and page, and the running count.
  struct KindState {
    size_t section = 0;
    uint32_t number = 0;
    uint8_t page_state = 2;
    size_t page = 0;
    uint32_t sequence = 0;
  };
  KindState kinds_[2];
  size_t cursor_ = 0;
  // The left-out flags of the paragraph last visited.
  const doc::Paragraph* flags_of_ = nullptr;
  std::vector<bool> flags_;
};

}  // namespace folimo::layout
