#pragma once
// Inside the PDF writer: the document's objects while it is being built.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/writer.h"

struct hb_face_t;
struct hb_font_t;

namespace folimo::pdf::writer {

// Appends a number as content-stream text (at most four decimals).
void put_num(std::string& out, double v);

// One embedded font: the face, the glyphs used and their text.
struct FontEntry {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  uint32_t index = 0;
  std::vector<std::pair<uint32_t, float>> variations;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  double upem = 1000;
  uint32_t glyph_count = 0;
  std::unordered_map<uint32_t, int> widths;    // glyph -> advance in 1/1000 em
  std::map<uint32_t, std::u16string> unicode;  // glyph -> text (first one given)
  QPDFObjectHandle dict;                       // the Type0 font, filled when the document is finished
  ~FontEntry();
  int width(uint32_t glyph);
};

// Embeds the subset of a font into its dictionary; a message when it cannot.
std::optional<std::string> embed_font(QPDF& q, FontEntry& f, bool compress);
// Opens font bytes; none when they hold no face with glyphs.
std::unique_ptr<FontEntry> open_font(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t index,
                                     std::span<const std::pair<uint32_t, float>> variations);

// Deflates bytes (zlib format).
std::string deflate(std::string_view data, int level);

class DocumentImpl {
 public:
  explicit DocumentImpl(Settings s);

  Settings settings;
  QPDF q;
  QPDFObjectHandle resources, fonts_dict, xobjects, gstates, patterns, shadings;
  std::vector<std::unique_ptr<FontEntry>> fonts;
  uint32_t image_count = 0, form_count = 0, pattern_count = 0;
  std::map<std::pair<int, int>, uint32_t> opacity_states;  // (fill, stroke) in 1/1000 -> index
  uint32_t gstate_count = 0;

  struct PageRec {
    QPDFObjectHandle page;
    float width = 0, height = 0;
    std::vector<Link> links;
    uint32_t mcids = 0;
  };
  std::vector<PageRec> pages;
  std::unique_ptr<Surface> surface;
  std::optional<Metadata> meta;
  std::vector<OutlineNode> outline;
  std::optional<TagTree> tags;

  // Resource names.
  std::string opacity_state(float fill, float stroke);
  std::string pattern(const LinearGradient& g, const Transform& ctm);
  // A soft-mask state for a gradient whose stops vary in opacity; empty when they do not.
  std::string gradient_mask(const LinearGradient& g);
  std::string form(std::string content, float opacity);
  QPDFObjectHandle stream(std::string data, bool compress);
};

}  // namespace folimo::pdf::writer
