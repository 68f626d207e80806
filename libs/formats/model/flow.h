#pragma once
// The flow model: the one intermediate form every non-Word text format
// passes through. Importers read their input into a Flow and hand it to
// model::to_doc_in (model/build.h); exporters ask model::flow_of
// (model/export.h) for the Flow of a document and write it out.
//
// Plain data: deep copies, field-by-field equality; picture bytes are shared.
// Every length is in points.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/opt_box.h"
#include "doc/props.h"
#include "doc/section.h"

namespace folimo::formats::model {

// Shared, read-only picture bytes (the document's media use the same type).
using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Author and date of a tracked change. `id` keeps apart changes that the
// source numbered differently although author and date agree.
struct RevMark {
  std::string author;
  std::string date;  // as the source wrote it, possibly empty
  std::optional<uint32_t> id;
  bool operator==(const RevMark&) const = default;
};

// The character format of a text piece. A size that is not a number never
// equals anything, itself included.
struct Fmt {
  std::optional<std::string> link;  // hyperlink target
  std::optional<std::string> font;  // family name
  std::optional<RevMark> ins;       // tracked insertion
  std::optional<RevMark> del;       // tracked deletion
  std::optional<float> size;        // points
  std::optional<doc::Rgb> color;
  std::optional<doc::Rgb> background;  // shading or highlight
  bool bold = false;
  bool italic = false;
  bool underline = false;  // single underline
  bool strike = false;
  bool mono = false;  // code text in a monospaced font
  bool sup = false;
  bool sub = false;
  bool operator==(const Fmt&) const = default;
};

// A picture: its format's short name ("png", "jpeg", "gif", "webp", "bmp",
// or a media name's extension), alternative text, shared bytes, shown size.
struct Img {
  std::string format;
  std::string alt;
  SharedBytes data;
  float width = 0;
  float height = 0;
  // Bytes compare by content.
  bool operator==(const Img& o) const;
};

enum class ParaKind : uint8_t { Normal, Heading, Title, Quote, Code, Rule };

// One piece of paragraph content.
struct Inline {
  struct Text {
    std::string text;
    Fmt fmt;
    bool operator==(const Text&) const = default;
  };
  using Image = Img;
  // A bookmark at this point; it covers no text.
  struct Bookmark {
    std::string name;
    bool operator==(const Bookmark&) const = default;
  };
  // A graphic that is not a picture, kept as its alternative text.
  struct Placeholder {
    std::string text;
    bool operator==(const Placeholder&) const = default;
  };
  struct Equation {
    std::string linear;
    bool display = false;  // on a line of its own
    bool operator==(const Equation&) const = default;
  };

  std::variant<Text, Image, Bookmark, Placeholder, Equation> v;

  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&v);
  }
  bool operator==(const Inline&) const = default;
};

// Characters for Para::trim_with.
using CharSet = std::u32string_view;

// One paragraph.
struct Para {
  std::vector<Inline> inlines;
  std::optional<float> space_before;
  std::optional<float> space_after;
  std::optional<float> indent_left;
  std::optional<float> indent_right;
  std::optional<float> indent_first;  // negative: hanging
  std::optional<doc::LineSpacing> line_spacing;
  std::optional<doc::Borders> borders;
  base::OptBox<doc::SectionProps> section;  // a section ends with this paragraph
  std::optional<RevMark> inserted;          // the paragraph mark is a tracked insertion
  std::optional<RevMark> deleted;           // the paragraph mark is a tracked deletion
  std::optional<bool> list;                 // unset: no list item; false: bullet; true: numbered
  uint8_t level = 0;                        // list level; above 8 reads as 8
  ParaKind kind = ParaKind::Normal;
  uint8_t heading = 0;  // heading level for ParaKind::Heading
  bool page_break = false;
  std::optional<bool> rtl;  // unset: inherit
  std::optional<doc::Align> align;

  // Appends text in a format, merging into the last piece when its format is equal.
  void push_text(std::string_view text, const Fmt& fmt);
  // Text pieces and equations' linear text, concatenated.
  std::string text() const;
  // As text(), with pieces in symbol fonts mapped to the characters shown.
  std::string shown_text() const;
  // Removes characters of `front` from the start and of `back` from the end;
  // stops at any piece that is not text.
  void trim_with(CharSet front, CharSet back);
  bool operator==(const Para&) const = default;
};

struct FBlock;

// A table cell. Spans: 0 reads as 1; colspan at most 63, rowspan at most 1000.
struct Cell {
  std::vector<FBlock> blocks;
  std::optional<doc::Borders> borders;
  std::optional<doc::Rgb> shading;
  uint32_t colspan = 1;
  uint32_t rowspan = 1;
  bool covered = false;  // continues a cell above that spans into this row
  bool header = false;

  // The blocks' text joined with "\n"; a nested table's cells joined with " ".
  std::string text() const;
  bool operator==(const Cell&) const;
};

inline constexpr uint32_t kMaxColSpan = 63;
inline constexpr uint32_t kMaxRowSpan = 1000;
inline constexpr size_t kMaxCellsForCovered = 64;
inline constexpr uint64_t kMaxCoveredSteps = 131'072;

uint32_t effective_colspan(const Cell& c);
uint32_t effective_rowspan(const Cell& c);

struct FTable {
  std::vector<std::vector<Cell>> rows;
  std::vector<float> widths;  // points; used only with one entry per column
  bool plain = false;         // no table style and no visible border
  bool rtl = false;           // columns run right to left

  // Adds covered placeholders under cells that span rows, for sources that
  // leave them out.
  void insert_covered();
  bool operator==(const FTable&) const;
};

struct FBlock {
  std::variant<Para, FTable> v;

  const Para* para() const { return std::get_if<Para>(&v); }
  Para* para() { return std::get_if<Para>(&v); }
  const FTable* table() const { return std::get_if<FTable>(&v); }
  FTable* table() { return std::get_if<FTable>(&v); }
  bool operator==(const FBlock&) const;
};

// Metadata strings, each empty when not given.
struct Meta {
  std::string title, author, subject, keywords, description;
  std::string created;  // as the source wrote it
  bool operator==(const Meta&) const = default;
};

struct Flow {
  std::vector<FBlock> blocks;
  Meta meta;
  bool operator==(const Flow&) const = default;
};

}  // namespace folimo::formats::model
