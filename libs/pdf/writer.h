#pragma once
// The PDF writer: pages drawn with the origin at the top-left corner (y down),
// fills and strokes with solid or linear-gradient paints, transforms, clips and
// opacity groups, images, embedded font subsets (CID fonts, Identity-H) with
// their text, link annotations, a bookmark outline, a tag tree with marked
// content, metadata; qpdf serves as the object and file layer.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "doc/props_color.h"

namespace folimo::pdf::writer {

using doc::Rgb;

struct Settings {
  bool compress = true;  // deflate page content streams
  bool tagged = false;   // structure tree, marked content, artifacts
};

// A calendar time in UTC.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

struct Metadata {
  std::optional<std::string> title, subject, language;
  std::vector<std::string> authors, keywords;
  std::string creator, producer;
  std::optional<DateTime> created;
};

// ---- Drawing ----

enum class FillRule : uint8_t { NonZero, EvenOdd };
enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };

struct GradientStop {
  float offset = 0;
  Rgb color;
  float opacity = 1;
};
// A linear gradient in user space, padded at both ends.
struct LinearGradient {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<GradientStop> stops;
};
using Paint = std::variant<Rgb, LinearGradient>;

struct Fill {
  Paint paint;
  float opacity = 1;
  FillRule rule = FillRule::NonZero;
};

struct Stroke {
  Paint paint;
  float width = 1;
  float miter_limit = 10;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  float opacity = 1;
  std::vector<float> dash;  // on, off, ...; empty for a solid line
  float dash_phase = 0;
};

// A solid fill, and a solid stroke with a miter limit of 10 and no dashes.
Fill solid_fill(Rgb color, float opacity = 1, FillRule rule = FillRule::NonZero);
Stroke solid_stroke(Rgb color, float width, LineCap cap, LineJoin join, float opacity = 1);
Fill paint_fill(const Paint& paint, float opacity);
Stroke paint_stroke(const Paint& paint, float width, LineCap cap, LineJoin join, float opacity);

// (a, b, c, d, e, f): (u, v) -> (a·u + c·v + e, b·u + d·v + f).
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Transform then(const Transform& outer) const;  // this first, then outer
  bool operator==(const Transform&) const = default;
};

// A path in single precision, built segment by segment.
class PathBuilder {
 public:
  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void close();
  bool empty() const { return !drawable_; }

  struct El {
    enum class Kind : uint8_t { Move, Line, Cubic, Close };
    Kind kind;
    float p[6];
  };
  const std::vector<El>& elements() const { return els_; }

 private:
  std::vector<El> els_;
  float cur_x_ = 0, cur_y_ = 0;
  bool open_ = false, drawable_ = false;
};

// A finished path: absent when the builder held no drawable segment.
using Path = std::optional<PathBuilder>;
Path finish(PathBuilder b);

// Handles of the document's resources.
struct FontId {
  uint32_t index = 0;
  bool operator==(const FontId&) const = default;
};
struct ImageId {
  uint32_t index = 0;
  bool operator==(const ImageId&) const = default;
};

// One glyph as drawn: advances and offsets in em units (of the font size),
// and the byte range of the run's text it stands for.
struct Glyph {
  uint32_t id = 0;
  float x_advance = 0, y_advance = 0;
  float x_offset = 0, y_offset = 0;  // y_offset positive upwards
  size_t text_start = 0, text_end = 0;
};

enum class ArtifactKind : uint8_t { Untyped, Watermark };

class DocumentImpl;

// The drawing surface of the current page.
class Surface {
 public:
  // The paint of the next drawing operations; nullopt unsets it.
  void set_fill(const Fill& fill);
  void set_fill(std::nullopt_t);
  void set_stroke(const Stroke& stroke);
  void set_stroke(std::nullopt_t);
  // Fills and/or strokes the path with the current paint (nothing when neither is set).
  void draw_path(const PathBuilder& path);
  // Glyphs of one font, the first drawn at (x, y) on the baseline, filled (and
  // stroked) with the current paint. `text` is what the glyph ranges point into.
  void draw_glyphs(float x, float y, FontId font, std::span<const Glyph> glyphs, std::string_view text, float size);
  // The image drawn into the rectangle (0, 0, width, height) of user space.
  void draw_image(ImageId image, float width, float height);

  void push_transform(const Transform& t);
  void push_clip_path(const PathBuilder& path, FillRule rule);
  void push_opacity(float opacity);
  // Pops the last push.
  void pop();
  size_t depth() const { return stack_.size(); }

  // Marked content (only with tagging on; otherwise these do nothing and
  // return 0). Span and figure content return their marked-content id.
  uint32_t begin_span();
  uint32_t begin_figure();
  void begin_artifact(ArtifactKind kind);
  void end_marked();
  // Replacement text for everything drawn until the matching end_marked.
  void begin_actual_text(std::string_view text);

 private:
  friend class DocumentImpl;
  friend class Document;
  Surface(DocumentImpl& doc, uint32_t page, float height);
  struct Frame {
    enum class Kind : uint8_t { State, Group } kind;
    Transform saved_ctm;
    float opacity = 1;
    std::string saved_out;
  };
  void emit_paint(bool stroking, const Paint& p);
  void emit_opacity(float fill, float stroke);
  void emit_path(const PathBuilder& path);
  void emit_stroke_settings(const Stroke& s);
  std::string& out() { return out_; }

  DocumentImpl* doc_;
  uint32_t page_;
  std::string out_;
  std::vector<Frame> stack_;
  Transform ctm_;  // relative to the current content stream's space
  std::optional<Fill> fill_;
  std::optional<Stroke> stroke_;
  uint32_t next_mcid_ = 0;
  int marked_depth_ = 0;
  std::vector<bool> marked_ignored_;  // per open sequence: written or not
};

// ---- Document structure ----

// A point on an output page, in the page's top-left coordinates.
struct Destination {
  uint32_t page = 0;
  float x = 0, y = 0;
};
struct Uri {
  std::string uri;
};
struct Link {
  float left = 0, top = 0, right = 0, bottom = 0;  // top-left page coordinates
  std::variant<Destination, Uri> target;
  std::string alt;
};

struct OutlineNode {
  std::string title;
  Destination dest;
  std::vector<OutlineNode> children;
};

// A structure element: its kids are nested elements or marked content on a page.
struct TagNode {
  std::string type;  // "P", "H1" ... "H6", "Div", "Figure", ...
  std::optional<std::string> title, alt;
  struct Content {
    uint32_t page = 0, mcid = 0;
  };
  std::optional<Content> content;  // set for a marked-content leaf (type unused)
  std::vector<TagNode> kids;
};
struct TagTree {
  std::vector<TagNode> roots;
  std::optional<std::string> language;
};

struct WriteError {
  std::optional<FontId> font;  // set when a font could not be embedded
  std::string message;
};

class Document {
 public:
  explicit Document(Settings settings);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  void set_metadata(Metadata meta);
  // A font from font bytes, a face index and variation settings (axis tag,
  // user value); none when the bytes hold no usable face.
  std::optional<FontId> add_font(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t index,
                                 std::span<const std::pair<uint32_t, float>> variations);
  // An image from JPEG bytes, stored as they are; none when the header does not read.
  std::optional<ImageId> add_jpeg(std::shared_ptr<const std::vector<uint8_t>> bytes);
  // An image from straight 8-bit RGBA pixels (alpha becomes a soft mask).
  std::optional<ImageId> add_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

  // Starts a page of the given size in points; the surface lives until finish_page.
  Surface& start_page(float width, float height);
  void finish_page(std::vector<Link> links);
  size_t page_count() const;

  void set_outline(std::vector<OutlineNode> nodes);
  void set_tag_tree(TagTree tree);
  // The file's bytes; or an error, naming the font when a font could not be embedded.
  std::expected<std::vector<uint8_t>, WriteError> finish();

 private:
  std::unique_ptr<DocumentImpl> impl_;
};

// The JPEG's (width, height, components), from its frame header.
std::optional<std::tuple<uint32_t, uint32_t, uint8_t>> jpeg_info(std::span<const uint8_t> bytes);

}  // namespace folimo::pdf::writer
