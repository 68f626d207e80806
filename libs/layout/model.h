#pragma once
// The layout model: the options a layout is made under, the cache kept
// between layouts of one document, the context of one layout pass and the
// snapshot the pass can lay content out again from. The finished layout's
// types are in placed.h; the cache key and fingerprints in key.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/numbering.h"
#include "doc/resolve.h"
#include "layout/builder.h"
#include "layout/contour.h"
#include "layout/display/proof_refresh.h"
#include "layout/fields.h"
#include "layout/key.h"
#include "layout/options.h"
#include "layout/outline_view.h"
#include "layout/para/records.h"
#include "layout/placed.h"
#include "layout/styleref.h"
#include "layout/table/cell.h"
#include "layout/textbox.h"

namespace folimo::layout {

using fields::FieldCtx;
using fields::NoteNum;
using styleref::StyleIndex;

// The options a layout is made under.
struct LayoutOptions {
  std::optional<uint32_t> read_param;
  std::optional<OutlineView> outline;
  ProofOptions proof;
  float view_width = 0;
  float plain_margin = 0;
  float read_height = 0;
  bool plain = false;
  bool show_hidden = false;
  bool remove_deletions = false;
  bool remove_body_deletions = false;
  bool spell_check = false;
  bool balloons = false;
  bool field_codes = false;
  NumeralMode numerals = NumeralMode::arabic;
  ViewMode view = ViewMode::print;
};

namespace table {
struct TableLayout;
}
struct BoxLayout;
struct FloatFrame;

// What a piece of layout read from the pass context besides its own content.
enum Reads : uint32_t {
  kReadsPage = 1,        // page-dependent fields
  kReadsNotes = 2,       // note reference numbers
  kReadsDocFields = 4,   // title, author, file name
  kReadsStyleref = 8,    // style references
  kReadsEquations = 16,  // equation numbers
  kReadsLabels = 32,     // list counters
  kReadsObjects = 64,    // drawn objects and frames
};

// What a kept layout (a body table, a header) reads from the pass whatever
// its content; `where` tells the block or part.
struct MemoBase {
  uint64_t where = 0;
  uint64_t format = 0;
  uint64_t swaps = 0;
  uint64_t generation = 0;
  std::array<uint32_t, 6> grid{};
  std::optional<uint32_t> read;
  std::optional<float> base_width;
  float width = 0;
  float hf_width = 0;
  uint32_t compat = 0;
  bool hf_shift = false;
  bool leave_out = false;
  bool env = false;
  bool plain_view = false;
  bool same_style_space = false;
  bool sum_spacing = false;

  bool operator==(const MemoBase&) const = default;
  // A hash for the memo maps.
  uint64_t hash() const;
};

// A body table's layout kept across passes: its content is the block held
// here, `base` is what it read whatever its content and `deps` fingerprints
// what its content made it read (Reads).
struct TableMemo {
  doc::BlockRef block;
  MemoBase base;
  uint32_t reads = 0;
  uint64_t deps = 0;
  bool counts_seen = false;
  std::shared_ptr<const table::TableLayout> layout;
  // The paragraph and measure keys the layout used, kept alive with it.
  std::vector<Key> keys;
  uint64_t pass = 0;
};

// The layouts of one header or footer part at one width, by what they read
// from the context (the page number, say); the part's blocks are held here.
struct BoxMemo {
  struct Made {
    std::shared_ptr<const BoxLayout> layout;
    std::vector<Key> keys;
    uint64_t pass = 0;
  };
  MemoBase base;
  doc::Blocks blocks;
  uint32_t reads = 0;
  std::unordered_map<uint64_t, Made> made;
};

// Kept by the owner of a document between layouts.
struct LayoutCache {
  proof_refresh::State proof;
  // (body blocks, format fingerprint, index) the style index was built from.
  std::optional<std::tuple<doc::Blocks, uint64_t, std::shared_ptr<const StyleIndex>>> styles;
  ParaMap paras;
  // (narrowest, widest) measured widths, and the pass that last used them.
  std::unordered_map<Key, std::pair<std::pair<float, float>, uint64_t>, KeyHash> sizes;
  contour::OutlineCache contours;
  // The current pass, and how many entries it has used so far: entries
  // carry the pass that last used them, so eviction needs no key set.
  uint64_t pass = 0;
  size_t used = 0;
  std::unordered_map<const doc::Block*, TableMemo> tables;
  // Header and footer layouts by (part, width, context).
  std::unordered_map<uint64_t, BoxMemo> boxes;
  // Body paragraphs' resolved formatting by revision stamp, and the pass
  // that last used it.
  std::unordered_map<uint64_t, std::pair<doc::ResolvedPara, uint64_t>> resolved;
  uint64_t format = 0;
  uint64_t hits = 0;
  uint64_t misses = 0;

  // Marks every proofing entry stale and queues the shown paragraphs.
  void invalidate_proof_policy();
  // Stamps an entry as used by the current pass.
  void use(uint64_t& stamp) {
    if (stamp != pass) ++used;
    stamp = pass;
  }
};

// The context of one layout pass.
// What keep-with-next asks of one body paragraph at a width: its height
// with its spacing, what its first lines ask, and whether it keeps with its
// next.
struct KeepHeight {
  float whole = 0;
  float first = 0;
  bool keep = false;
};

struct Ctx {
  FieldCtx fields;
  // Keep-with-next heights by block and width, measured once a pass.
  std::unordered_map<uint64_t, KeepHeight> keep_heights;
  doc::BoxBudget boxes;
  Chains chains;
  std::unordered_map<size_t, std::vector<std::vector<Placed>>> chain_items;
  std::vector<size_t> skip;
  std::vector<std::pair<table::CellText, uint64_t>> cells;
  para::Grid grid;
  // (set, text width of the defining section) around a header or footer.
  std::pair<bool, float> hf_shift{false, 0};
  const doc::Document* doc = nullptr;
  LayoutCache* cache = nullptr;
  const LayoutOptions* options = nullptr;
  doc::Counters counters;
  std::unordered_map<uint32_t, std::shared_ptr<const para::ParaLayout>> line_labels;
  uint64_t notes_print = 0;
  uint32_t equations = 0;
  bool mirror = false;
  bool leave_out = false;
  bool counts_seen = false;
  bool counts_watch = false;
  // Resolves styles through an index during a pass; none: the sheet itself.
  const doc::StyleResolver* resolver = nullptr;
  std::pair<const doc::Paragraph*, doc::ResolvedPara> last_resolved{nullptr, {}};
  // The last one kept in the cache, for the same reason.
  std::pair<const doc::Paragraph*, const doc::ResolvedPara*> last_kept{nullptr, nullptr};
  // Table layout: plain view, and the base of percentage widths.
  bool plain_view = false;
  std::optional<float> base_width;
  // What layout has read from this context (Reads), and the keys it used
  // when a table memo is being recorded.
  uint32_t reads = 0;
  std::vector<Key>* recording = nullptr;

  // The options, or the defaults when none are given.
  const LayoutOptions& opts() const;
  // A paragraph's resolved formatting, with a cell's formatting under it.
  doc::ResolvedPara resolve_para(const doc::ParaProps& props, const doc::ParaProps* table) const;
  // A body paragraph's resolved formatting; the flow asks for each one twice
  // in a row (as the next paragraph, then as its own), so the last is kept.
  const doc::ResolvedPara& resolve_body_para(const doc::Paragraph& p);

  // The cache key of a paragraph and its first equation number.
  std::pair<Key, uint32_t> para_key(const doc::Paragraph& para, const table::CellText* cell,
                                    const std::vector<para::Exclusion>& exclusions, float width,
                                    const std::pair<std::string, doc::Level>* label);
  // The laid-out paragraph, through the cache.
  std::shared_ptr<const para::ParaLayout> para_labelled(const doc::Paragraph& para, const table::CellText* cell,
                                                        std::vector<para::Exclusion> exclusions,
                                                        std::optional<std::pair<std::string, doc::Level>> label,
                                                        float width);
  // A paragraph laid out at `width` without label, exclusions or cache.
  para::ParaLayout para_direct(const doc::Paragraph& para, float width);
  // (narrowest, widest) width of a paragraph, through the cache.
  std::pair<float, float> para_measured(const doc::Paragraph& para, const table::CellText* cell,
                                        std::optional<std::pair<std::string, doc::Level>> label, float width);
  // The layout of top-level body table `block` at `width`, kept across
  // passes while nothing it depends on changes.
  std::shared_ptr<const table::TableLayout> body_table(const doc::Table& t, size_t block, float width);
  // The layout of header or footer part `part` at `width`, kept across pages
  // and passes while nothing it depends on changes. The frame only counts
  // for floating content, which is never kept.
  std::shared_ptr<const BoxLayout> part_box(uint32_t part, const doc::Blocks& blocks, float width,
                                            const FloatFrame& frame);
};

// A snapshot of the body flow to lay the same content out again from.
struct Snap {
  PageBuilder builder;  // without its pages and front counts
  doc::Counters counters;
  size_t pages = 0;
  size_t items = 0;
  size_t last_front = 0;
  uint32_t equations = 0;
  uint32_t page_number = 0;

  static Snap take(PageBuilder& b, const Ctx& ctx);
};

// A paragraph's proofing marks: (issues, ambiguous ranges).
std::pair<std::vector<para::Issue>, std::vector<para::ByteRange>> proof_overlay(
    const doc::Document& doc, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark,
    const LayoutOptions& options);

}  // namespace folimo::layout
