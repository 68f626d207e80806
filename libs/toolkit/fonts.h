#pragma once
// Font definitions (named font data and the families that list them, with
// fallbacks added at run time) and text layout: shaped, ordered and wrapped by
// Qt, cached from frame to frame so that repeated texts cost a hash lookup.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/geom.h"

#include <QGlyphRun>
#include <QList>

class QTextLayout;
class QFont;
class QPainter;

namespace folimo::toolkit {

struct FontFamily {
  enum class Kind { Proportional, Monospace, Name } kind = Kind::Proportional;
  std::string name;
  static FontFamily proportional() { return {Kind::Proportional, {}}; }
  static FontFamily monospace() { return {Kind::Monospace, {}}; }
  static FontFamily named(std::string n) { return {Kind::Name, std::move(n)}; }
  auto operator<=>(const FontFamily&) const = default;
  bool operator==(const FontFamily&) const = default;
};

struct FontId {
  float size = 12.5f;  // points
  FontFamily family;
  bool operator==(const FontId&) const = default;
};

// Small per-font corrections.
struct FontTweak {
  float scale = 1;
  float y_offset_factor = 0;
  bool operator==(const FontTweak&) const = default;
};

// The bytes of one font file and the face within it.
struct FontData {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  uint32_t index = 0;
  FontTweak tweak;
  static FontData from_owned(std::vector<uint8_t> data, uint32_t index = 0) {
    return {std::make_shared<const std::vector<uint8_t>>(std::move(data)), index, {}};
  }
};

struct FontDefinitions {
  // Fonts by name.
  std::map<std::string, FontData> font_data;
  // Each family lists font names, most preferred first; characters a font
  // lacks come from the next one, then from the system's fallback.
  std::map<FontFamily, std::vector<std::string>> families;
  // The toolkit's own definitions: the proportional and monospace families,
  // empty so that the system's faces serve.
  static FontDefinitions defaults();
  // Adds a font under `name` at the end of every listed family (a fallback).
  void add_fallback(const std::string& name, FontData data);
};

// One coloured stretch of a layout job.
struct TextFormat {
  FontId font_id;
  float extra_letter_spacing = 0;
  std::optional<Color32> color;  // none: the colour given when drawing
  bool underline = false;
  bool strikethrough = false;
  bool italics = false;
  std::optional<Color32> background;
  bool operator==(const TextFormat&) const = default;
};

struct LayoutSection {
  size_t byte_start = 0, byte_end = 0;
  TextFormat format;
  bool operator==(const LayoutSection&) const = default;
};

// What to lay out. Text is UTF-8 in logical order and gets Qt's shaping and
// bidirectional ordering. A job marked `display_order` holds text that is
// already in display order: it is set left to right with no second
// reordering; only each run of Arabic-script letters is set right to left by
// itself, so that its letters join and read correctly.
struct LayoutJob {
  std::string text;
  std::vector<LayoutSection> sections;
  float wrap_width = kInfinity;
  std::optional<Align> halign;  // none: each row by its own direction
  bool display_order = false;
  // Base direction; none: from the first strong character.
  std::optional<bool> rtl;
  static LayoutJob simple(std::string text, FontId font, std::optional<Color32> color = std::nullopt,
                          float wrap_width = kInfinity);
  void append(std::string_view text, TextFormat format);
  bool operator==(const LayoutJob&) const = default;
};

// A laid-out text. Positions are relative to the galley's top left corner.
class Galley {
 public:
  ~Galley();
  const LayoutJob& job() const { return job_; }
  Vec2 size() const { return size_; }
  Rect rect() const { return Rect::from_min_size({0, 0}, size_); }
  size_t num_rows() const { return rows_.size(); }
  const std::vector<Rect>& rows() const { return rows_; }
  bool is_empty() const { return job_.text.empty(); }
  // Whether the first row reads right to left.
  bool first_row_rtl() const { return first_rtl_; }

  // The caret rectangle (zero wide) at a byte offset.
  Rect pos_from_byte(size_t byte) const;
  // The byte offset nearest to a point.
  size_t byte_from_pos(Vec2 pos) const;
  // The caret position one step to the left or right on screen, which in
  // right-to-left text is the logical opposite.
  size_t visual_left(size_t byte) const;
  size_t visual_right(size_t byte) const;
  // Next and previous caret positions in logical order (grapheme clusters),
  // and word boundaries.
  size_t next_char(size_t byte) const;
  size_t prev_char(size_t byte) const;
  size_t next_word(size_t byte) const;
  size_t prev_word(size_t byte) const;
  // Start and end of the row holding the byte; row up and down keeping x.
  size_t row_start(size_t byte) const;
  size_t row_end(size_t byte) const;
  size_t row_up(size_t byte, float x) const;
  size_t row_down(size_t byte, float x) const;

  // Qt's view, for the painter.
  const QTextLayout& qt_layout() const { return *layout_; }
  // Draws the galley with its top left corner at `pos` in the painter's pen
  // colour (sections with a colour of their own keep it).
  void draw(QPainter& painter, Pos2 pos) const;
  // The shaped glyphs of a galley in one plain format (one font setting, no
  // colour or decoration of its own), taken from Qt once; null otherwise.
  // Positions are relative to the top left corner.
  const QList<QGlyphRun>* plain_glyph_runs() const;
  int u16_of_byte(size_t byte) const;
  size_t byte_of_u16(int u16) const;

 private:
  friend class Fonts;
  Galley() = default;
  LayoutJob job_;
  std::unique_ptr<QTextLayout> layout_;
  std::vector<int> u16_;  // u16 index of each byte offset (text size + 1 entries)
  std::vector<Rect> rows_;
  Vec2 size_;
  bool first_rtl_ = false;
  bool plain_ = false;  // one section without colour or decoration
  struct Runs;
  mutable std::shared_ptr<Runs> runs_;  // the shaped glyphs, kept after the first draw
};
using GalleyRef = std::shared_ptr<const Galley>;

// Fonts made from definitions, and the layout cache. Used from the frame
// loop's thread.
class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  void set_definitions(FontDefinitions defs);
  const FontDefinitions& definitions() const { return defs_; }
  // Whether `name` is held by the definitions and usable.
  bool has_font(const std::string& name) const;

  GalleyRef layout_job(LayoutJob job);
  GalleyRef layout(std::string text, FontId font, std::optional<Color32> color = std::nullopt,
                   float wrap_width = kInfinity);
  GalleyRef layout_no_wrap(std::string text, FontId font) { return layout(std::move(text), font); }
  // Height of a row in the font.
  float row_height(const FontId& font);
  // Advance of a character.
  float glyph_width(const FontId& font, char32_t c);
  // Whether some font of the family (or the system fallback) has the character.
  bool has_glyph(const FontId& font, char32_t c);

  // Forget layouts that were not used since the last call (once a frame).
  void end_frame();
  size_t cache_size() const;

  QFont qfont(const FontId& id, float extra_letter_spacing = 0, bool italics = false);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  FontDefinitions defs_;
};

// Byte offsets of the grapheme boundaries etc. are UTF-8; Qt counts UTF-16.
// Converts a UTF-8 text to the Qt string.
std::u16string utf16_of(std::string_view text);

}  // namespace folimo::toolkit
