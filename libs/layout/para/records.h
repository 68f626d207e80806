#pragma once
// The records of paragraph layout: style records, glyphs and clusters, the
// layout environment page layout fills, the laid-out paragraph with its
// label and lines, and the areas text must avoid.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/math.h"
#include "doc/numbering.h"
#include "doc/para.h"
#include "doc/resolve.h"
#include "doc/section.h"
#include "fonts/fontdb.h"
#include "layout/contour.h"
#include "layout/fields.h"
#include "layout/math/math.h"
#include "layout/options.h"

namespace folimo::layout::table {
struct CellText;
}

namespace folimo::layout::para {

using ByteRange = std::pair<size_t, size_t>;

// One style record: the face and metrics a stretch of glyphs is drawn with.
struct StyleRun {
  fonts::FaceRef face;
  float size = 0;
  bool synth_bold = false;
  bool synth_italic = false;
  std::shared_ptr<const doc::ResolvedChar> rc;
  float ascent = 0;
  float descent = 0;
  float shift = 0;  // baseline shift, positive upwards
};

struct Glyph {
  uint32_t gid = 0;
  float dx = 0;  // from the start of its cluster, points
  float dy = 0;  // positive upwards
  bool operator==(const Glyph&) const = default;
};

enum class ClKindTag : uint8_t { Text, Space, Tab, LineBreak, PageBreak, ColumnBreak, Object, Marker };

// The kind of a cluster; objects carry their index.
struct ClKind {
  ClKindTag tag = ClKindTag::Text;
  uint32_t object = 0;
  static ClKind of(ClKindTag t) { return {t, 0}; }
  static ClKind obj(uint32_t i) { return {ClKindTag::Object, i}; }
  bool is(ClKindTag t) const { return tag == t; }
  bool operator==(const ClKind&) const = default;
};

// An unbreakable unit of text.
struct Cluster {
  size_t start = 0, end = 0;
  float adv = 0;
  ClKind kind;
  uint32_t style = 0;
  uint32_t g0 = 0, g1 = 0;
  bool break_after = false;
  float obj_h = 0, obj_d = 0;
  bool dot = false;
  bool long_break = false;  // a break only for a word longer than its line (after a slash)
};

// A cluster that shows a text other than the paragraph's own.
struct Shown {
  size_t cluster = 0;
  std::string text;
  std::vector<ByteRange> ranges;  // per glyph
};

// The document grid as layout uses it.
struct Grid {
  uint32_t line_grid = 0;
  float line_pitch = 0;
  uint32_t char_grid = 0;
  float char_pitch = 0;
  float base_size = 0;
  bool snap_chars = false;

  static Grid of(const doc::Document& doc, const doc::SectionProps& section);
  bool operator==(const Grid&) const = default;
};

// An area text must avoid.
struct Exclusion {
  float top = 0, bottom = 0, left = 0, right = 0;
  bool top_bottom = false;
  std::shared_ptr<const contour::Contour> contour;
  doc::WrapText side = doc::WrapText::bothSides;
};

// The layout environment of one paragraph, filled by page layout.
struct ParaEnv {
  std::optional<std::pair<std::string, doc::Level>> list_label;
  std::optional<float> line_spacing;
  Grid grid;
  const doc::Document* doc = nullptr;
  const fields::FieldCtx* fields = nullptr;
  std::vector<Exclusion> exclusions;
  const table::CellText* table_style = nullptr;
  std::optional<ProofOptions> proofing;
  float avail_width = 0;
  uint32_t equation_counter = math::kNoCounter;
  bool show_hidden = false;
  bool show_field_codes = false;
  bool hide_deleted = false;
  bool fit_pictures = false;
  uint8_t numerals = 0;
};

struct LabelRun {
  uint32_t style = 0;
  std::pair<uint32_t, uint32_t> glyphs;
  std::string text;
};

// The shaped list label.
struct Label {
  std::string text;
  float ascent = 0;
  uint32_t style = 0;
  std::vector<Glyph> glyphs;
  std::vector<LabelRun> runs;
  float x = 0;
  float width = 0;
};

enum class LineEnd : uint8_t { Wrap = 0, LineBreak = 1, PageBreak = 2, ColumnBreak = 3, Para = 4 };

// The visual placement of one cluster of a reordered line.
struct VisCl {
  float x = 0, w = 0;
  uint8_t level = 0;
  bool operator==(const VisCl&) const = default;
};

struct HyphenMark {
  uint32_t style = 0;
  uint32_t gid = 0;
  float adv = 0;
};

// One laid-out line.
struct Line {
  float top = 0, height = 0, baseline = 0;
  size_t c0 = 0, c1 = 0;
  std::vector<float> xs;
  std::vector<std::pair<size_t, doc::TabLeader>> leaders;
  LineEnd end = LineEnd::Para;
  size_t start = 0, stop = 0;
  float left = 0, right = 0;
  std::optional<HyphenMark> hyphen;
  bool beside = false;
  std::vector<VisCl> vis;
  bool rtl = false;

  // Visual spans (x0, x1) of the clusters [first, end) on this line, merged.
  std::vector<std::pair<float, float>> spans(size_t first, size_t end) const;
};

// One phonetic guide.
struct RubyLayout {
  size_t cluster = 0;
  std::vector<std::pair<uint32_t, Glyph>> glyphs;
  std::string text;
  std::vector<ByteRange> ranges;
  float raise = 0;
};

// The shape drawn around enclosed characters.
struct Enclosed {
  uint8_t kind = 0;
  float x = 0, top = 0, w = 0, h = 0, stroke = 0;
};

struct Issue {
  size_t start = 0, end = 0;
  bool kind = false;
  bool operator==(const Issue&) const = default;
};

// One laid-out paragraph; shared read-only once finished.
struct ParaLayout {
  doc::ResolvedPara rp;
  std::vector<StyleRun> styles;
  std::vector<Glyph> glyphs;
  std::vector<Cluster> clusters;
  std::vector<Line> lines;
  std::optional<Label> label;
  float height = 0;
  size_t text_len = 0;
  bool has_page_fields = false;
  std::vector<std::pair<size_t, uint32_t>> notes;
  std::vector<Issue> issues;
  std::vector<ByteRange> ambiguous;
  // (clusters in it, lines it spans, indent of the lines beside it)
  std::optional<std::tuple<size_t, uint8_t, float>> drop_cap;
  std::vector<uint32_t> hyph_after;
  std::vector<uint8_t> bidi_levels;
  float drop_cap_w = 0;
  std::vector<std::pair<size_t, std::shared_ptr<const math::MathLayout>>> maths;
  std::vector<RubyLayout> rubies;
  std::vector<std::pair<size_t, doc::math::MathJc>> displays;
  std::vector<ByteRange> left_out;
  std::vector<Shown> shown;
  std::vector<std::pair<size_t, Enclosed>> enclosures;

  // Geometry queries; a line index past the last line gives an empty answer.
  // Caret stops of a line.
  std::vector<size_t> line_offsets(size_t line) const;
  // The caret x of an offset on a line.
  std::optional<float> x_of(size_t line, size_t off) const;
  // Spans (x0, x1) covering the byte range [from, to) on a line.
  std::vector<std::pair<float, float>> x_spans(size_t line, size_t from, size_t to) const;
  // The caret stop nearest to x on a line.
  size_t off_at_x(size_t line, float x) const;
};

}  // namespace folimo::layout::para
