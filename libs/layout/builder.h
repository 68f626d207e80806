#pragma once
// The page builder: the state of the body flow during a layout pass, the
// start of a page, vertical alignment of a finished page, and the space
// headers, footers and note separators take.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "layout/notes.h"
#include "layout/placed.h"
#include "layout/wrap.h"

namespace folimo::layout {

struct Ctx;

inline constexpr float kNoFooter = std::numeric_limits<float>::max();
// Page height and column bottom of the endless views.
inline constexpr float kEndlessPageH = 8.5070587e37f;
inline constexpr float kEndlessBottom = 4.2535293e37f;
inline constexpr float kMinBodyHeight = 36;

// What paragraph spacing remembers of the previous paragraph.
struct PrevPara {
  std::string style;
  float after = 0;
  bool contextual = false;
  bool after_auto = false;
  bool labelled = false;
  // Its borders, indents and where its box ended, for sharing one border box.
  std::shared_ptr<const para::ParaLayout> layout{};
  size_t page = 0, column = 0;
  float box_bottom = 0;
};

struct PageBuilder {
  std::vector<Page> pages;
  std::vector<std::pair<float, float>> columns;
  std::vector<NoteBox> page_notes;
  std::vector<NoteBox> carried_notes;
  std::optional<PrevPara> prev_para;
  std::vector<PageExclusion> exclusions;
  std::vector<Rect> float_tables;
  std::vector<size_t> para_starts;
  NoteSeps note_seps;
  std::vector<size_t> front_counts;
  std::optional<std::pair<size_t, float>> balance_target;
  std::optional<size_t> column_break_page;
  const doc::SectionProps* section = nullptr;
  size_t section_index = 0;
  size_t column = 0;
  size_t body_start = 0;
  float y = 0;
  float top = 0;
  float bottom = 0;
  float body_bottom = 0;
  uint32_t page_number = 0;
  bool restart_pending = false;
  uint32_t restart_number = 0;
  uint32_t line_number = 0;
  float columns_bottom = 0;
  float max_y = 0;
  float foot_top = kNoFooter;
  bool section_started = false;
  bool endless = false;
  bool after_page_break = false;
  bool next_breaks_page = false;
  bool notes_beneath = false;
  bool page_notes_beneath = false;
  doc::PageVAlign valign = doc::PageVAlign::top;

  // Finishes the current page and starts the next for `section`.
  void new_page(size_t block, float body_top);
  // Applies `valign` to the last page.
  void apply_valign();
  // Shares the free space of the last page between its paragraphs.
  void justify_page(float free);
  // Places the pending notes on the last page.
  void flush_notes();

  // The text width of the section, at least 18.
  float text_width() const;
  // Width and left edge (on the page) of the current column.
  float column_width() const;
  float column_left() const;
  // Separator height plus the heights of the page's notes; 0 without notes.
  float notes_allowance() const;
  // Moves to the next column, or to a new page past the last one.
  void advance(size_t block, float body_top);
};

// The body top under the header part `header` (none: the top margin).
float body_top_for(Ctx& ctx, const doc::SectionProps& s, std::optional<uint32_t> header);
// The footer top for the footer part `footer` (none: the f32 maximum).
float foot_top_for(Ctx& ctx, const doc::SectionProps& s, std::optional<uint32_t> footer);
// A note separator story laid out at `width`, with its separator marks drawn.
SepBox sep_box(Ctx& ctx, const doc::Blocks& blocks, float width);

}  // namespace folimo::layout
