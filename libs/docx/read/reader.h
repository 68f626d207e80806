#pragma once
// The state of reading one Word package into a document, and the story
// building that every story reader shares: the paragraph builder, the content
// sink that routes text into open fields, and the block and inline readers.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/eq.h"
#include "docx/error.h"
#include "docx/package.h"
#include "docx/read/props.h"
#include "docx/xml.h"

namespace folimo::docx::read {

using package::Package;
using package::Rels;
using xml::El;

inline constexpr std::string_view kLogTarget = "folimo_docx::read";
inline constexpr size_t kMaxParts = 50'000;
inline constexpr size_t kMaxOpenFields = 32;
inline constexpr size_t kMaxFieldItems = 100'000;
inline constexpr size_t kMaxInstrBytes = 2'097'151;
inline constexpr size_t kMaxFieldSizes = 64;
inline constexpr size_t kMaxFormBytes = 65'536;
inline constexpr size_t kMaxDepth = 256;
inline constexpr size_t kMaxTableDepth = 96;
inline constexpr size_t kDrawingBudget = 2'000'000;
// Paragraphs and tables one document may hold, every story and cell counted:
// far above any real document, low enough that a small hostile file cannot
// make a read take minutes and gigabytes.
inline constexpr size_t kMaxBlocks = 1'000'000;
// Distinct empty paragraphs remembered for sharing (see Reader::share_empty).
inline constexpr size_t kSharedEmptyParas = 8;
inline constexpr std::string_view kDrawingsLeftOut =
    "docx: pictures and drawings are left out: the drawing reader is not available yet";

// Paragraph builder: runs tile `text`; the k-th U+FFFC belongs to the k-th object.
struct PB {
  std::string text;
  std::vector<doc::Run> runs;
  std::vector<doc::InlineObject> objects;

  void push_run(size_t len, const doc::CharProps& fmt);
  void push_obj(doc::InlineObject obj, const doc::CharProps& fmt);
};

// One buffered piece of a field result.
struct Item {
  std::variant<std::string, doc::InlineObject> v;
};

struct FieldState {
  std::string instr;
  std::vector<std::pair<Item, doc::CharProps>> items;
  std::vector<std::pair<size_t, std::optional<float>>> sizes;
  std::string form;
  doc::CharProps props;
  bool separated = false;
  bool spilled = false;
  bool locked = false;
  bool dirty = false;
  bool ranged = false;
};

struct StoryCtx {
  std::vector<FieldState> fields;
  std::vector<doc::InlineObject> pending;
  size_t skipped = 0;
  size_t depth = 0;
  bool header_footer = false;
};

struct MoveCtx {
  std::vector<std::pair<std::string, std::string>> from;
  std::vector<std::pair<std::string, std::string>> to;
  std::optional<std::string> from_last;
  std::optional<std::string> to_last;
  std::unordered_map<std::string, uint8_t> names;
};

// The context that inline wrappers hand down to their runs.
struct InlineCtx {
  std::optional<std::string> link;
  std::optional<uint32_t> ins;
  std::optional<uint32_t> del;
};

// A note reference waiting for the end of its run.
struct PendingNote {
  uint32_t part = 0;
  doc::NoteKind kind = doc::NoteKind::footnote;
  std::optional<std::string> custom;
};

enum class NoteSide : uint8_t { footnote, endnote, none };

struct Reader {
  doc::Document doc;
  // Style ids to styles for the paragraph walk, so chains cost no scans of
  // the sheet; rebuilt when the sheet has changed.
  std::unordered_map<std::string_view, const doc::Style*> style_index;
  const doc::Style* style_index_base = nullptr;
  size_t style_index_size = 0;
  doc::StyleLookup style_lookup();
  PropCtx props;
  std::map<std::tuple<doc::RevisionKind, std::string, std::string, std::optional<std::string>>, uint32_t> revision_keys;
  MoveCtx moves;
  std::unordered_map<std::string, std::string> media_by_part;
  std::unordered_map<std::string, uint32_t> hf_parts;
  std::unordered_map<int64_t, uint32_t> footnote_ids;
  std::unordered_map<int64_t, uint32_t> endnote_ids;
  std::unordered_map<std::string, uint32_t> comment_ids;
  std::set<uint32_t> comment_ends;
  std::unordered_map<std::string, std::string> bookmark_names;
  std::unordered_map<std::string, uint32_t> permission_ids;
  std::set<uint32_t> connector_ends;
  std::string part;
  std::optional<package::ContentTypes> content_types;
  std::map<std::string, package::ManifestEntry> embedded;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> text_box_links;
  const Package* pkg = nullptr;
  std::pair<NoteSide, uint32_t> note{NoteSide::none, 0};
  size_t section_depth = 0;
  size_t drawing_budget = kDrawingBudget;
  // Blocks still allowed; the read fails once they run out.
  size_t block_budget = kMaxBlocks;
  bool too_many_blocks = false;
  // Recent empty paragraphs, shared by later equal ones (copy on write).
  std::vector<doc::BlockRef> empty_paras;
  bool in_separator = false;
  bool shape_ids_seen = false;
  // Some drawing was met and left out; the read says so once at its end.
  bool drawings_left_out = false;

  // ---- Story building ----
  void emit_text(std::vector<FieldState>& fields, PB& pb, std::string_view text, const doc::CharProps& fmt);
  void emit_obj(std::vector<FieldState>& fields, PB& pb, doc::InlineObject obj, const doc::CharProps& fmt);
  void flush_pending(StoryCtx& ctx, doc::Blocks& out);
  void read_blocks(StoryCtx& ctx, const El& el, const Rels& rels, doc::Blocks& out, size_t depth);
  // Takes one block off the budget; false (and the read marked as too large)
  // once it is spent.
  bool take_block();
  // Points a finished empty paragraph at an equal one read before, so the
  // blank lines of a document (or millions of them in a hostile one) cost a
  // reference each. Only blocks the reader will not change again are shared.
  void share_empty(doc::BlockRef& slot);
  doc::Paragraph read_para(StoryCtx& ctx, const El& p, const Rels& rels, size_t depth);
  // Reads a whole story element (a header, note, comment) into blocks.
  doc::Blocks read_story(const El& el, const Rels& rels, bool header_footer);
  // Reads the document body as `read_story` does, releasing the markup of
  // each block once it is read; the section properties stay.
  doc::Blocks read_body(El& body, const Rels& rels);

  // ---- Inline content ----
  void read_inline(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const InlineCtx& ic, size_t depth);
  void read_inline_children(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const InlineCtx& ic, size_t depth);
  doc::CharProps run_props(const El* rpr, const InlineCtx& ic);
  doc::CharProps run_props_none(const InlineCtx& ic) const;
  void read_run_child(StoryCtx& ctx, PB& pb, const El& el, const doc::CharProps& fmt, const Rels& rels,
                      std::optional<PendingNote>& note, size_t depth);

  void read_ruby(StoryCtx& ctx, PB& pb, const El& el, const doc::CharProps& fmt);

  // ---- Fields ----
  void field_begin(StoryCtx& ctx, FieldState f);
  void field_separate(StoryCtx& ctx, PB& pb);
  void field_end(StoryCtx& ctx, PB& pb);
  void field_instr(StoryCtx& ctx, std::string_view text, const doc::CharProps& fmt);
  void fields_at_para_end(StoryCtx& ctx, PB& pb);
  void read_simple_field(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const InlineCtx& ic, size_t depth);

  // ---- Revisions, moves, markers ----
  uint32_t revision_named(doc::RevisionKind kind, const El& el, std::optional<std::string> move_name = {});
  uint32_t move_revision(bool from_side, const El& el, bool fallback);
  void move_range(const El& el);
  doc::FmtChange<doc::CharProps> rpr_change(const El& rpr);
  std::optional<doc::InlineObject> marker(const El& el);
  void finish_moves();

  // ---- Tables, sections, controls ----
  std::optional<doc::Table> read_table(StoryCtx& ctx, const El& tbl, const Rels& rels, size_t depth);
  doc::SectionProps read_section(const El& sect, const Rels& rels);
  void read_block_sdt(StoryCtx& ctx, const El& sdt, const Rels& rels, doc::Blocks& out, size_t depth);

  // ---- Parts ----
  std::expected<void, DocxError> read_styles(std::string_view part);
  std::expected<void, DocxError> read_numbering(std::string_view part);
  std::expected<void, DocxError> read_settings(std::string_view part);
  std::expected<void, DocxError> read_notes(std::string_view part, bool footnotes);
  std::expected<void, DocxError> read_comments(std::string_view part, const Rels& main_rels);
  void read_theme(std::string_view part);
  void read_font_table(std::string_view part);
  void read_color_map(std::string_view settings_part);
  doc::Level level(const El& lvl);

  // ---- Drawings (drawing.cpp) ----
  // The drawing reader of drawings, legacy shapes, ink and extended charts is
  // not in this build yet: each of these finds no object, so the markup is
  // skipped without an anchor.
  std::optional<doc::InlineObject> read_drawing(size_t depth, const El& drawing, const Rels& rels);
  std::optional<doc::InlineObject> read_vml(size_t depth, bool header_footer, const El& el, const Rels& rels);
  // An ink object when the alternate-content block holds ink.
  std::optional<doc::InlineObject> read_ink_alternate(size_t depth, bool header_footer, const El& alt,
                                                      const Rels& rels);
  // An extended-chart object when the alternate-content block holds one.
  std::optional<doc::InlineObject> read_chartex_alternate(size_t depth, const El& alt, const Rels& rels);
  std::optional<doc::InlineObject> read_ink_content_part(const El& el, const Rels& rels);
  // An embedded object (w:object): its legacy shape or drawing, a picture
  // carrying the object's kept markup.
  std::optional<doc::InlineObject> read_object(size_t depth, bool header_footer, const El& el, const Rels& rels);
  // Ink or an extended chart from an alternate-content block, else none.
  std::optional<doc::InlineObject> read_alternate_object(const StoryCtx& ctx, const El& alt, const Rels& rels);

  // ---- Kept parts and media ----
  bool keep_part(std::string_view name);
  bool keep_part_tree(std::string_view name);
  std::optional<base::Shared<doc::Embedded>> keep_embedded(const El& el, const Rels& rels,
                                                           const std::vector<std::string>& more);
  std::optional<std::string> media_for(const Rels& rels, std::string_view id);

  // The first relationship of the main part of that type, none when external.
  std::optional<std::string> part_of(const Rels& rels, std::string_view type) const;
};

namespace story {
doc::Paragraph* last_para_mut(doc::Blocks& blocks, size_t depth);
const El* children_of_choice(const El& el);
bool on_off_attr(const El& el, std::string_view name);
std::string clean_text(std::string_view text);
// First 1024 characters, controls turned into spaces, trimmed.
std::string placeholder_of(std::string_view text);
bool is_range_instr(std::string_view instr);
// Whether an instruction holds the switch \* MERGEFORMAT (any case).
bool merges_format(std::string_view instr);
bool is_toc(std::string_view instr);
// The enclosure of an enclosed-characters field, its style taken from the
// sizes of the symbol and the text.
std::optional<doc::eq::Enclosure> enclosure(const FieldState& f);
// Whether the symbol at `symbol_pos` of the instruction is drawn larger than
// the text at `text_pos`.
bool enlarged(const FieldState& f, size_t symbol_pos, size_t text_pos);
using Collected = std::vector<std::tuple<const El*, std::vector<doc::ContentControl>, uint32_t>>;
void collect(const El& el, std::string_view name, Collected& out, std::vector<doc::ContentControl>& stack,
             size_t depth);
}  // namespace story

namespace sdt {
doc::ContentControl sdt_pr(const El* pr, bool block);
bool on(const El& el);
std::string sdt_end_pr(const El* el);
}  // namespace sdt

// Repairs after the body is read.
void unstyle_toc_links(doc::Document& d);
void toc_headings(doc::Document& d);
void link_text_boxes(Reader& r);
// Shape ids survive only where a connector is glued to them.
void keep_glued_ids(doc::Document& d, const std::set<uint32_t>& connector_ends);

}  // namespace folimo::docx::read
