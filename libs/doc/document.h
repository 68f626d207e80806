#pragma once
// The whole document in memory: the body story, the final section, the
// numbered parts, styles, numbering, comments, revisions, settings,
// metadata and kept package data; with addresses (paths and positions),
// navigation, and the primitive edits (defined in edit.cpp).

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/shared.h"
#include "base/small_vec.h"
#include "doc/error.h"
#include "doc/math.h"
#include "doc/numbering.h"
#include "doc/para.h"
#include "doc/section.h"
#include "doc/story.h"
#include "doc/styles.h"
#include "doc/table.h"

namespace folimo::doc {

FOLIMO_ENUM(PartKind, header, footer, footnote, endnote, comment, textBox);

struct TextBody {
  TextVert vert = TextVert::horz;
  VAlign anchor = VAlign::top;
  std::optional<uint32_t> next;
  std::optional<std::array<uint32_t, 4>> inset;  // EMU: left, top, right, bottom
  bool autoFit = false;
  bool operator==(const TextBody&) const = default;
};

// A non-body story.
struct Part {
  PartKind kind = PartKind::header;
  Blocks blocks;
  TextBody body;
  bool operator==(const Part&) const = default;
};

struct PagePicture {
  std::string media;
  std::string fill_type;
  std::string title;
  bool operator==(const PagePicture&) const = default;
};

struct Watermark {
  std::string text;
  std::string font;
  Rgb color;
  bool diagonal = false;
  bool semitransparent = false;
  bool operator==(const Watermark&) const = default;
};

FOLIMO_ENUM(ZoomFit, onePage, pageWidth, textWidth);
struct Zoom {
  uint32_t percent = 100;
  std::optional<ZoomFit> fit;
  bool operator==(const Zoom&) const = default;
};

struct Settings {
  bool trackChanges = false;
  float defaultTab = 36;
  bool evenOddHeaders = false;
  bool mirrorMargins = false;
  bool autoHyphenation = false;
  float hyphenationZone = 18;
  bool hyphenateCaps = true;
  uint32_t consecutiveHyphenLimit = 0;
  std::optional<Rgb> pageColor;
  std::optional<PagePicture> pagePicture;
  std::optional<Watermark> watermark;
  std::string majorFont = "Aptos Display";
  std::string minorFont = "Aptos";
  std::vector<Rgb> themeColors = default_palette();
  std::string themeName = "Nuvex Viduv";
  NumFormat footnoteFormat = NumFormat::decimal;
  NumFormat endnoteFormat = NumFormat::lowerRoman;
  NoteProps footnotePr;
  NoteProps endnotePr;
  std::optional<std::string> protection;
  bool protectFormatting = false;
  std::vector<std::pair<std::string, std::string>> protectHash;
  uint32_t compatMode = 15;
  std::vector<std::string> romanFonts;
  bool sumParagraphSpacing = false;
  bool allowSpaceOfSameStyleInTable = false;
  float gridH = 9;
  float gridV = 9;
  std::optional<math::MathProps> math;
  std::optional<std::string> bibStyle;
  std::optional<std::string> attachedTemplate;
  bool linkStyles = false;
  std::optional<Zoom> zoom;
  bool removePersonalInfo = false;
  bool removeDateTime = false;
  bool operator==(const Settings&) const = default;
};

struct CoreProps {
  std::string title, subject, creator, keywords, description, category, lastModifiedBy, created, modified;
  uint32_t revision = 0;
  bool operator==(const CoreProps&) const = default;
};

struct Comment {
  std::string author;
  std::string initials;
  std::string date;
  std::optional<uint32_t> parent;
  bool resolved = false;
  uint32_t part = 0;
  std::optional<std::string> durableId;
  std::optional<std::string> dateUtc;
  bool operator==(const Comment&) const = default;
};

enum class RevisionKind : uint8_t { insert, delete_, format };
FOLIMO_ENUM_TEXT(RevisionKind, {insert, "insert"}, {delete_, "delete"}, {format, "format"});

struct Revision {
  RevisionKind kind = RevisionKind::insert;
  std::string author;
  std::string date;
  std::optional<std::string> move_name;
  bool operator==(const Revision&) const = default;
};

struct Source {
  std::string tag, kind, author, title, year, publisher, city, journal, volume, pages, url, editor, edition, issue,
      month, day, accessed, doi;
  bool operator==(const Source&) const = default;
};

struct CustomProp {
  std::string name, kind, value;
  bool operator==(const CustomProp&) const = default;
};

struct NoteSeparators {
  std::optional<Blocks> separator;
  std::optional<Blocks> continuationSeparator;
  std::optional<Blocks> continuationNotice;
  bool operator==(const NoteSeparators&) const = default;
};

using Bytes = std::vector<uint8_t>;

// ---- Addresses ----

// Indices to a block of a story: [i] or [i, row, cell, j, ...].
struct Path {
  // Most addresses are a block or a paragraph of a cell: kept in place.
  base::SmallVec<uint32_t, 4> ix;

  Path() = default;
  Path(std::initializer_list<uint32_t> l) : ix(l) {}
  explicit Path(const std::vector<uint32_t>& v) : ix(v) {}
  static Path top(uint32_t i) { return Path{i}; }
  // (table path, row, cell) for paths of four or more elements.
  std::optional<std::tuple<Path, size_t, size_t>> cell() const;
  Path with_last(uint32_t i) const;
  uint32_t last() const { return ix.empty() ? 0 : ix.back(); }
  size_t size() const { return ix.size(); }
  // "3/0/1/2"
  std::string text() const;
  // "Path([3, 0, 1, 2])"
  std::string debug_text() const;
  auto operator<=>(const Path&) const = default;
  bool operator==(const Path&) const = default;
};

struct Pos {
  StoryRef story;
  Path path;
  uint64_t off = 0;

  static Pos body(uint32_t i, uint64_t off) { return Pos{StoryRef::body(), Path::top(i), off}; }
  auto operator<=>(const Pos&) const = default;
  bool operator==(const Pos&) const = default;
};

inline constexpr size_t kMaxNesting = 16;

struct ControlRange;
struct Fragment;
struct PermRange;
namespace fields {
struct FieldRange;
}

enum class TextView : uint8_t { Plain, Shown, NoDeletions };

// Guard of walks that enter text-box stories from other stories.
struct BoxBudget {
  std::vector<uint32_t> stack;
  uint64_t nested = 0;
  static constexpr size_t kMaxStack = 4;
  static constexpr uint64_t kMaxNested = 64;
  // Whether the walk may enter part n; on true n has been pushed.
  bool enter(uint32_t n);
};

// A reference rule: the (part number, accepted kinds) pairs an object refers to.
using RefRule = std::function<std::vector<std::pair<uint32_t, std::vector<PartKind>>>(const InlineObject&)>;
// Called with a paragraph and an object index; answers whether to descend into its text boxes.
using ObjectVisit = std::function<bool(const Paragraph&, size_t)>;
inline constexpr std::string_view kRangeSpansStories = "range spans stories";

class Document {
 public:
  Blocks body;
  SectionProps lastSection;
  std::map<uint32_t, Part> parts;
  StyleSheet styles;
  Numbering numbering;
  std::map<uint32_t, Comment> comments;
  std::vector<Revision> revisions;
  Settings settings;
  CoreProps core;
  std::vector<Source> sources;
  std::vector<CustomProp> customProps;
  NoteSeparators footnoteSeparators;
  NoteSeparators endnoteSeparators;
  std::map<std::string, std::shared_ptr<const Bytes>> media;
  std::map<std::string, std::shared_ptr<const Bytes>> passthrough;

  // A blank document: one empty paragraph, the built-in styles.
  static Document make();
  // One paragraph per line of `text`.
  static Document from_text(std::string_view text);
  // The normal form: the body and every part hold a block, the body and
  // every cell of a top-level table end with a paragraph.
  void ensure_nonempty();

  // ---- Navigation ----
  const Blocks* story(StoryRef s) const;
  const Block* block(StoryRef s, const Path& p) const;
  const Paragraph* para(StoryRef s, const Path& p) const;
  const Table* table(StoryRef s, const Path& p) const;
  const Blocks* container(StoryRef s, const Path& p) const;
  std::expected<Blocks*, DocError> container_mut(StoryRef s, const Path& p);
  std::expected<Paragraph*, DocError> para_mut(StoryRef s, const Path& p);
  std::expected<Table*, DocError> table_mut(StoryRef s, const Path& p);

  Pos clamp(const Pos& p) const;
  Pos start_of(StoryRef s) const;
  Pos end_of(StoryRef s) const;
  std::vector<Path> para_paths(StoryRef s) const;
  std::optional<Path> next_para(StoryRef s, const Path& p) const;
  std::optional<Path> prev_para(StoryRef s, const Path& p) const;
  std::vector<Path> paths_between(const Pos& a, const Pos& b) const;
  std::vector<Path> para_paths_in(const Pos& a, const Pos& b) const;

  std::vector<std::pair<size_t, const SectionProps*>> sections() const;
  size_t section_index_of(size_t block) const;
  SectionProps& section_mut(size_t block);

  // ---- Edits ----
  std::expected<Pos, DocError> insert_text(const Pos& at, std::string_view text, const CharProps& fmt);
  std::expected<Pos, DocError> insert_object(const Pos& at, InlineObject obj, const CharProps& fmt);
  std::expected<Pos, DocError> split_paragraph(const Pos& at);
  std::expected<void, DocError> insert_block(StoryRef s, const Path& p, Block b);
  std::expected<Block, DocError> remove_block(StoryRef s, const Path& p);
  std::expected<Pos, DocError> delete_range(const Pos& a, const Pos& b);
  void normalize_runs();

  // ---- Range formatting ----
  std::expected<void, DocError> format_range(const Pos& a, const Pos& b, const std::function<void(CharProps&)>& change);
  std::expected<void, DocError> format_paragraphs(const Pos& a, const Pos& b,
                                                  const std::function<void(ParaProps&)>& change);
  // Replaces every use of a style (or removes it); returns the paragraphs changed.
  uint64_t restyle(std::string_view id, const std::optional<std::string>& replacement);

  // ---- Content controls ----
  std::vector<StoryRef> control_stories() const;
  std::vector<ControlRange> control_ranges(StoryRef s) const;
  std::optional<ControlRange> control_at(const Pos& pos) const;
  ContentControl* control_mut(const Pos& pos);
  std::string control_text(const ControlRange& r) const;
  Pos typing_pos(const Pos& pos) const;
  uint64_t fillable_controls() const;
  bool story_has_controls(StoryRef s) const;
  uint64_t remove_orphans(StoryRef s, std::vector<std::pair<Path, size_t>> marks,
                          std::vector<std::tuple<Path, size_t, bool>> wraps);

  // ---- Walking and counting ----
  std::string story_text(StoryRef s, TextView view) const;
  uint64_t story_word_count(StoryRef s) const;
  uint64_t word_count_including_notes() const;
  uint64_t paragraph_count() const;
  std::vector<StoryRef> reachable(const std::vector<StoryRef>& roots, const RefRule& rule) const;
  void walk_objects(const Paragraph& p, BoxBudget& budget, const ObjectVisit& visit) const;
  void objects_in_reading_order_by_block(StoryRef s,
                                         const std::function<bool(size_t, const Paragraph&, size_t)>& visit) const;
  void objects_mut(const std::function<bool(const InlineObject&)>& test,
                   const std::function<void(InlineObject&)>& change);

  // ---- Parts and notes (parts.cpp) ----
  std::expected<uint32_t, DocError> try_add_part(PartKind kind, Blocks blocks);
  uint32_t add_part(PartKind kind, Blocks blocks);
  std::expected<void, DocError> set_story(StoryRef s, Blocks blocks);
  NoteOptions note_options(const SectionProps& section, bool endnotes) const;
  uint64_t convert_notes(bool footnotes, bool endnotes);

  // ---- Text boxes (textbox.cpp) ----
  std::map<uint32_t, Part> text_box_parts(const Blocks& blocks) const;
  void adopt_text_boxes(Blocks& blocks, const std::map<uint32_t, Part>& source);
  std::map<uint32_t, std::pair<float, float>> text_box_sizes(const std::set<uint32_t>& wanted) const;
  std::optional<Pos> text_box_anchor(uint32_t n) const;
  std::vector<std::vector<uint32_t>> text_box_chains() const;
  std::optional<std::vector<uint32_t>> text_box_chain(uint32_t n) const;
  uint64_t prune_text_boxes();
  std::vector<uint32_t> notes_in_text_box(uint32_t n, BoxBudget& budget) const;

  // ---- Fragments, fields, permissions, media (fragment.cpp, fields.cpp, permission.cpp, media.cpp) ----
  Fragment copy_range(const Pos& a, const Pos& b) const;
  std::expected<Pos, DocError> insert_fragment(const Pos& at, const Fragment& f);
  std::vector<fields::FieldRange> field_ranges(StoryRef s) const;
  bool has_unbalanced_field_ranges() const;
  uint64_t balance_field_ranges();
  Pos past_field_ends(const Pos& p) const;
  std::vector<std::pair<std::string, Pos>> bookmarks() const;
  std::vector<PermRange> perm_ranges() const;
  std::string add_media(Bytes bytes, std::string_view ext);
  void set_custom_prop(std::string_view name, std::string_view value);
  uint32_t next_shape_id() const;

  bool operator==(const Document&) const;

 private:
  Blocks* story_mut(StoryRef s);
  // The block at a path, made unique (copy on write).
  std::expected<Block*, DocError> block_slot_mut(StoryRef s, const Path& p);
};

// Makes the block in a slot unique (copying it when shared) and returns it.
Block& block_mut(BlockRef& slot);

namespace edit {
// Both positions, the earlier first; equal ones in the given order.
std::pair<Pos, Pos> order(const Pos& a, const Pos& b);
// Every paragraph of a block in document order (explicit stack, any depth).
void each_para(const Block& b, const std::function<void(const Paragraph&)>& f);
// The same, making every cell block reached unique first.
void each_para_mut(Block& b, const std::function<void(Paragraph&)>& f);
bool uses_style(const Block& b, std::string_view id, size_t depth = 0);
uint64_t restyle_block(Block& b, std::string_view id, const std::optional<std::string>& replacement, size_t depth);
}  // namespace edit

// Paths of every paragraph of a block list, below `prefix`.
void walk(const Blocks& blocks, std::vector<uint32_t>& prefix, std::vector<Path>& out, size_t depth);
// Text of a block list in the chosen view: a line per paragraph, a line per table row.
void text_of(const Blocks& blocks, std::string& out, size_t depth, TextView view);
// Words: pieces between white space and U+FFFC holding a letter or number.
uint64_t count_words(std::string_view text);
uint64_t story_word_count_of(const Blocks& blocks, const Numbering& numbering, const StyleSheet& styles,
                             Counters& counters, size_t depth);

}  // namespace folimo::doc
