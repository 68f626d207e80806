#pragma once
// PDF export: a document (or an existing page layout) written as one PDF file
// with embedded font subsets, pictures, an outline, links, metadata and, when
// asked, a tagged structure.

#include <cstdint>
#include <ctime>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "doc/document.h"
#include "doc/effects.h"
#include "doc/graphic.h"
#include "fonts/fontdb.h"
#include "fonts/outline.h"
#include "layout/display/draw.h"
#include "pdf/writer.h"

namespace folimo::pdf {

inline constexpr std::string_view kLogTarget = "folimo_pdf";
inline constexpr std::string_view kCreator = "Nuvex Viduv";
// Faces drawn as outlines at most, and the link rectangles kept per page.
inline constexpr size_t kMaxOutlineFaces = 32;
inline constexpr size_t kMaxLinksPerPage = 10000;
// Outline and heading titles, watermark text: characters kept.
inline constexpr size_t kMaxTitleChars = 200;
// A coordinate or size is usable below this magnitude.
inline constexpr float kMaxCoord = 1000000.0f;

struct PdfOptions {
  std::optional<std::vector<uint32_t>> pages;
  std::optional<std::string> title;
  std::optional<std::string> author;
  bool tagged = false;
  bool markup = false;
  uint8_t markup_view = 0;
  bool compress = false;
  bool compact = false;
};

struct PdfError {
  struct NoPages {};
  struct PageOutOfRange {
    uint64_t page = 0;  // 1-based
  };
  struct Viduv {
    std::string message;
  };
  std::variant<NoPages, PageOutOfRange, Viduv> v;
  // "the document has no pages to export", "page {} does not exist", "PDF writing failed: {}".
  std::string message() const;
};

// A face the writer could not embed: the export draws it as outlines next time.
struct FontFailure {
  uint32_t face = 0;
  std::string message;
};

// ---- Document structure pieces (no layout needed) ----

// The creation date read from a W3C date-time text; none when it does not read.
std::optional<writer::DateTime> parse_created(std::string_view text);
// The current time in UTC.
writer::DateTime now_utc();
// The writer's metadata from the document's properties and the options.
writer::Metadata metadata(const doc::Document& doc, const PdfOptions& options);
// The document's default character language ("" when unset).
std::string default_language(const doc::Document& doc);

// How a layout page is scaled into its paper when it carries a markup pane.
struct Fit {
  float scale = 1, offset = 0, paper_width = 0;
  static Fit of(float width, float height, float pane);
  std::pair<float, float> map(float x, float y) const { return {x * scale, y * scale + offset}; }
};

// A heading collected for the bookmark outline.
struct HeadingEntry {
  std::string title;
  uint32_t page = 0;
  float x = 0, y = 0;
  uint8_t level = 0;
};

namespace outline {
// Nodes from heading entries[cursor..] at levels >= min_level; advances cursor.
std::vector<writer::OutlineNode> build(const std::vector<HeadingEntry>& entries, size_t& cursor, uint8_t min_level);
// The whole outline.
std::vector<writer::OutlineNode> build_all(const std::vector<HeadingEntry>& entries);
}  // namespace outline

// The URI of a link target for a URI action: trimmed; only http, https and
// mailto addresses, with bytes outside printable ASCII percent-encoded; none
// for anything else.
std::optional<std::string> link_uri(std::string_view target);

// Text with runs of white space collapsed, trimmed and cut to `max_chars` characters.
std::string clean_title(std::string_view text, size_t max_chars);
// The first `max_chars` characters of a text.
std::string cut_chars(std::string_view text, size_t max_chars);

// ---- Drawing geometry ----

// A usable coordinate or size: finite and below 1,000,000 in magnitude.
inline bool usable(float v) { return v == v && v < kMaxCoord && v > -kMaxCoord; }
inline bool usable(double v) { return v == v && v < kMaxCoord && v > -kMaxCoord; }

// A closed rectangle path; none for unusable numbers or an empty rectangle.
writer::Path rect_path(float x, float y, float w, float h);
// Appends curve-geometry path elements, coordinates narrowed to 32-bit floats.
void append_path(writer::PathBuilder& b, const fonts::OutlinePath& els);

// The outline of a preset shape in a rectangle; none when the rectangle is unusable.
writer::Path shape_path(doc::ShapeKind kind, float x, float y, float w, float h, bool has_adj, uint32_t adj);
// Draws a shape item: effects, then the soft edge or the fill and outline.
void draw_shape(writer::Surface& s, doc::ShapeKind kind, float x, float y, float w, float h, bool has_adj, uint32_t adj,
                bool fill, doc::Rgb fill_color, bool outline, doc::Rgb outline_color, float outline_width,
                const doc::ShapeEffects& effects);
// Draws a shape's shadow bands, then its glow bands.
void shape_effects(writer::Surface& s, doc::ShapeKind kind, bool has_adj, uint32_t adj, float x, float y, float w,
                   float h, const doc::ShapeEffects& fx, float outline_width, bool filled, bool outlined,
                   doc::Rgb fill_color, doc::Rgb outline_color);

// A placed glyph of a run: its id and baseline origin in page points.
using RunGlyph = layout::display::Draw::Glyph;

// The outlines of a run's glyphs, scaled and placed, as one path.
writer::Path glyph_outlines(const fonts::FontFace& face, std::span<const RunGlyph> glyphs, float size);

// The text range of each glyph of a run and the text they point into.
struct GlyphText {
  std::string text;  // the run's text, or one built from the font
  std::vector<std::pair<size_t, size_t>> ranges;
};
// Decides each glyph's text: the shaper's clusters, else character alignment,
// else text from the reverse character map.
GlyphText glyph_text(std::span<const RunGlyph> glyphs, std::string_view text,
                     std::span<const std::pair<size_t, size_t>> clusters,
                     const std::unordered_map<uint32_t, char32_t>& cmap);
// The glyph indexes in drawing order, with each glyph's (possibly split) text range.
std::vector<std::pair<size_t, std::pair<size_t, size_t>>> drawing_order(
    std::span<const RunGlyph> glyphs, const GlyphText& gt, const std::unordered_map<uint32_t, char32_t>& cmap);

// Picture bytes that start like a metafile (EMF, placeable or standard WMF).
bool is_metafile(std::span<const uint8_t> bytes);

}  // namespace folimo::pdf
