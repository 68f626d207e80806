#pragma once
// Field results at layout time: the facts page-dependent fields read
// (FieldCtx), which fields get a layout-time result and what it is, the
// general-format switch, the text of field codes and of note marks.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/numfmt.h"
#include "doc/para.h"
#include "layout/styleref.h"

namespace folimo::layout::fields {

// The number of one note reference.
struct NoteNum {
  size_t section = 0;
  uint32_t number = 0;
  uint32_t sequence = 0;
  doc::NumFormat format = doc::NumFormat::decimal;
  bool operator==(const NoteNum&) const = default;
};

using NoteNums = std::unordered_map<uint32_t, NoteNum>;
using BookmarkPages = std::unordered_map<std::string, std::pair<uint32_t, doc::NumFormat>>;

struct FieldCtx {
  std::shared_ptr<const NoteNums> notes;
  std::shared_ptr<const std::string> title;
  std::shared_ptr<const std::string> author;
  std::shared_ptr<const std::string> file_name;
  std::optional<std::pair<std::shared_ptr<const styleref::StyleIndex>, styleref::RefPlace>> styleref;
  std::shared_ptr<const BookmarkPages> bookmarks;
  // (byte offset, page number) of the paragraph being laid out, ascending.
  std::vector<std::pair<size_t, uint32_t>> page_starts;
  uint64_t bookmarks_print = 0;
  uint32_t page = 1;
  uint32_t num_pages = 1;
  uint32_t section_pages = 1;
  uint32_t section = 1;
  doc::NumFormat page_format = doc::NumFormat::decimal;
  // The time DATE and TIME fields show; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;

  // The current local time by `clock`.
  std::tm now() const;
  // The mark of a note: its number in its format, else 1 in `format`.
  std::string note_mark(uint32_t note, doc::NumFormat format) const;
  // The page number in force at a byte offset.
  uint32_t page_at(size_t offset) const;
  // Fingerprint of the STYLEREF results of a paragraph; 0 without an index.
  uint64_t styleref_key(const doc::Paragraph& p) const;
};

// A date-time picture ("dddd, MMMM d, yyyy", "h:mm am/pm") applied to a time.
std::string format_date_time(std::string_view picture, const std::tm& t);

// The first word of an instruction without leading "=", in ASCII upper case.
std::string field_name(std::string_view instr);
// The number format a general-format switch asks for.
std::optional<doc::NumFormat> format_switch(std::string_view instr);
// The text a field shows, and whether it depends on the page.
std::pair<std::string, bool> field_text_on(std::string_view instr, std::string_view result, const FieldCtx& ctx,
                                           uint32_t page);
// "{ " + the instruction without surrounding white space + " }".
std::string field_code_text(std::string_view instr);

}  // namespace folimo::layout::fields
