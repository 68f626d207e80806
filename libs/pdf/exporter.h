#pragma once
// The state of one writing of a document as PDF: the writer's document, the
// structure elements, the page's link rectangles and the caches of fonts,
// character maps and pictures, all dropped when the writing ends.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "metafile/metafile.h"
#include "pdf/lib.h"

#include "layout/placed.h"

namespace folimo::pdf {

// A structure element under construction (its kids: elements or marked content).
using TagEntry = writer::TagNode;

// A hyperlink rectangle of the current page.
struct LinkEntry {
  float left = 0, top = 0, right = 0, bottom = 0;
  std::string target;
};

using ReverseCmap = std::unordered_map<uint32_t, char32_t>;

class Exporter {
 public:
  Exporter(writer::Document& w, const doc::Document& doc, const layout::DocLayout* laid_out, const PdfOptions& options,
           std::set<uint32_t>& outline_set)
      : writer(w), document(doc), doc_layout(laid_out), options(options), outline_set(outline_set) {}

  writer::Document& writer;
  const doc::Document& document;
  const layout::DocLayout* doc_layout;
  const PdfOptions& options;
  std::vector<TagEntry> tags;
  std::vector<LinkEntry> links;
  std::map<uint32_t, uint32_t> page_map;
  std::set<uint32_t>& outline_set;
  uint32_t page_index = 0;  // the output page being drawn
  // Which structure element a paragraph's text belongs to (across pages).
  std::map<std::pair<doc::StoryRef, doc::Path>, size_t> paragraph_tags;
  // The layout's page display: the display items of a page.
  using PageDisplay = std::function<layout::display::DrawList(const doc::Document&, const layout::Page&,
                                                              const layout::display::DisplayOptions&)>;
  PageDisplay page_display;

  // ---- Pages ----
  // Draws one page: page colour and picture, watermark, header and footer, main items.
  void page(float width, float height, writer::Surface& s, const layout::Page& page);
  // The display items of one placed item of a page.
  layout::display::DrawList draws(const layout::Page& page, const layout::Placed& item);
  // A paragraph's text without the excluded ranges and, unless markup shows, its deletions.
  static std::string title_text(const PdfOptions& options, const doc::Paragraph& para,
                                const std::vector<std::pair<size_t, size_t>>& excluded);

  // ---- Display items ----
  // Draws one display item (and its children) on the page surface.
  void draw(writer::Surface& s, const layout::display::Draw& item);
  // Draws text art as its painted layers.
  void draw_art(writer::Surface& s, const layout::display::Draw::ArtText& art);
  // Draws a line display item: solid, dotted, dashed, double or wavy.
  static void line(writer::Surface& s, float x0, float y0, float x1, float y1, doc::Rgb color, uint8_t style,
                   float width, float opacity);

  // ---- Text and fonts ----
  // Draws one glyph run.
  void glyphs(writer::Surface& s, const fonts::FontFace& face, std::span<const RunGlyph> glyphs, doc::Rgb color,
              float size, float opacity, bool bold, bool italic, std::string_view text,
              std::span<const std::pair<size_t, size_t>> clusters);
  // The embeddable font of a face (made once per writing); none for faces drawn as outlines.
  std::optional<writer::FontId> font(const fonts::FontFace& face);
  // The face's map from glyph id to one character.
  std::shared_ptr<const ReverseCmap> cmap(const fonts::FontFace& face);
  // The face id whose PDF font is `font`, if any.
  std::optional<uint32_t> face_of(writer::FontId font) const;
  const fonts::FontFace* cached_face(uint32_t face_id) const;

  // ---- Pictures ----
  // Draws a picture of the document's media store into a rectangle.
  void picture(writer::Surface& s, float x, float y, float w, float h, std::string_view key, std::array<float, 4> crop,
               float opacity);

  // The position of a bookmark (the first of its name), the map built on first use.
  std::optional<doc::Pos> bookmark(std::string_view name);

  // Records a link rectangle for a glyph run (merged with the last one when it continues it).
  void add_link(float left, float top, float right, float bottom, std::string_view target, float size);

 private:
  struct FontSlot {
    const fonts::FontFace* face = nullptr;
    std::optional<writer::FontId> font;
  };
  std::unordered_map<uint32_t, FontSlot> font_cache_;
  std::unordered_map<uint32_t, std::shared_ptr<const ReverseCmap>> cmaps_;
  std::map<std::string, std::optional<writer::ImageId>, std::less<>> images_;
  std::map<std::pair<uint32_t, uint32_t>, std::optional<writer::ImageId>> color_images_;
  std::unordered_map<uint32_t, bool> has_outlines_;
  std::optional<std::map<std::string, doc::Pos, std::less<>>> bookmarks_;
  void page_picture(writer::Surface& s, float width, float height);
  void watermark(writer::Surface& s, float width, float height);
  size_t paragraph_element(const layout::Lines& lines);
  void figure(writer::Surface& s, std::span<const layout::display::Draw> items, std::string alt);
  // A parsed metafile with the image of each of its bitmap items.
  struct Vector {
    metafile::Picture picture;
    std::vector<std::optional<writer::ImageId>> images;
  };
  std::map<std::string, std::optional<std::shared_ptr<const Vector>>, std::less<>> vectors_;
  void draw_vector(writer::Surface& s, const Vector& v, const writer::PathBuilder& rect, float x, float y, float w,
                   float h, std::array<float, 4> crop, float opacity);

  bool color_bitmaps(writer::Surface& s, const fonts::FontFace& face, std::span<const RunGlyph> glyphs, float size,
                     float opacity, std::string_view text, std::span<const std::pair<size_t, size_t>> clusters,
                     std::vector<RunGlyph>& rest, std::vector<std::pair<size_t, size_t>>& rest_clusters);
  std::optional<writer::ImageId> load_image(std::span<const uint8_t> bytes,
                                            std::shared_ptr<const std::vector<uint8_t>> shared);
  std::optional<writer::ImageId> compact_image(std::shared_ptr<const std::vector<uint8_t>> bytes, float w, float h,
                                               std::array<float, 4> crop);
};

}  // namespace folimo::pdf
