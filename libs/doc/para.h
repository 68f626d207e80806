#pragma once
// Paragraphs and what they anchor: inline objects with their floating
// placement, and the paragraph with its formatting runs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <expected>
#include <functional>

#include "base/opt_box.h"
#include "base/shared.h"
#include "doc/control.h"
#include "doc/effects.h"
#include "doc/error.h"
#include "doc/freeform.h"
#include "doc/graphic.h"
#include "doc/math.h"
#include "doc/props.h"
#include "doc/section.h"
#include "doc/wordart.h"

namespace folimo::doc {

// ---- Floating placement ----

enum class Wrap : uint8_t { inline_, square, tight, through, topAndBottom, behindText, inFrontOfText };
FOLIMO_ENUM_TEXT(Wrap, {inline_, "inline"}, {square, "square"}, {tight, "tight"}, {through, "through"},
                 {topAndBottom, "topAndBottom"}, {behindText, "behindText"}, {inFrontOfText, "inFrontOfText"});
FOLIMO_ENUM(WrapText, bothSides, left, right, largest);

inline constexpr size_t kMaxWrapPoints = 1024;
inline constexpr int32_t kWrapUnit = 21600;
inline constexpr int32_t kWrapLimit = 86400;

// A custom wrapping contour in 1/21600 of the frame.
struct WrapPolygon {
  bool edited = false;
  std::vector<std::array<int32_t, 2>> points;

  static std::optional<WrapPolygon> make(const std::vector<std::array<int64_t, 2>>& pts, bool edited);
  static std::optional<WrapPolygon> from_unit(const std::vector<std::pair<float, float>>& pts);
  std::vector<std::pair<float, float>> unit() const;
  bool operator==(const WrapPolygon&) const = default;
};

struct AltText {
  std::string text;
  std::string title;
  bool decorative = false;
  bool operator==(const AltText&) const = default;
};

struct Float {
  Wrap wrap = Wrap::inline_;
  WrapText wrapText = WrapText::bothSides;
  Anchor hRel = Anchor::column;
  Anchor vRel = Anchor::paragraph;
  float x = 0;
  float y = 0;
  std::optional<FloatAlign> hAlign;
  std::optional<FloatAlign> vAlign;
  float dist = 0;
  float distTop = 0;
  float distBottom = 0;
  std::array<float, 4> effect{};  // left, top, right, bottom
  bool flipH = false;
  bool flipV = false;
  std::optional<base::Shared<WrapPolygon>> wrapPolygon;
  AltText alt;
  float rot = 0;
  bool hidden = false;

  // `effect` clamped to 0..1584, non-finite giving 0.
  std::array<float, 4> effect_extent() const;
  // Extra room (horizontal, vertical) a w x h frame rotated by `rot` needs.
  std::pair<float, float> spin_pad(float w, float h) const;
  bool operator==(const Float&) const = default;
};

// ---- Inline objects ----

FOLIMO_ENUM(NoteKind, footnote, endnote);
FOLIMO_ENUM(RubyAlign, center, distributeLetter, distributeSpace, left, right, rightVertical);
std::optional<RubyAlign> ruby_align_from_ooxml(std::string_view token);

struct ConnEnd {
  uint32_t id = 0;
  uint32_t site = 0;
  bool operator==(const ConnEnd&) const = default;
};

struct ShapeExtra {
  uint32_t id = 0;
  std::optional<TextWarp> warp;
  std::optional<ConnEnd> start;
  std::optional<ConnEnd> end;
  bool arrowStart = false;
  bool arrowEnd = false;
  std::optional<uint32_t> corner;
  bool is_empty() const;
  bool operator==(const ShapeExtra&) const = default;
};

struct CanvasStyle {
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  float strokeWidth = 0;
  bool operator==(const CanvasStyle&) const = default;
};

struct GroupChild;

namespace obj {
struct Image {
  std::string media;
  float w = 0, h = 0;
  std::string alt;
  Float float_;  // JSON key "float"
  std::array<float, 4> crop{};
  std::optional<base::Shared<Embedded>> ole;
  bool operator==(const Image&) const = default;
};
struct Graphic {
  float w = 0, h = 0;
  std::string alt;
  Float float_;
  base::Shared<doc::Graphic> graphic;
  bool operator==(const Graphic&) const = default;
};
struct Shape {
  ShapeKind kind = ShapeKind::rectangle;
  float w = 0, h = 0;
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  Float float_;
  std::optional<uint32_t> story;
  std::optional<base::Shared<Freeform>> freeform;
  ShapeEffects effects;
  ShapeExtra extra;
  bool operator==(const Shape&) const = default;
};
struct Group {
  float w = 0, h = 0;
  Float float_;
  float ch_w = 0, ch_h = 0;
  std::vector<GroupChild> children;
  std::optional<CanvasStyle> canvas;
  bool operator==(const Group&) const;
};
struct Field {
  std::string instr;
  std::string result;
  bool locked = false;
  bool dirty = false;
  bool code = false;
  std::string form;
  bool operator==(const Field&) const = default;
};
struct FieldStart {
  std::string instr;
  bool locked = false;
  bool dirty = false;
  bool operator==(const FieldStart&) const = default;
};
struct FieldEnd {
  bool operator==(const FieldEnd&) const = default;
};
struct ControlStart {
  ContentControl control;
  bool operator==(const ControlStart&) const = default;
};
struct ControlEnd {
  bool operator==(const ControlEnd&) const = default;
};
struct NoteRef {
  NoteKind kind = NoteKind::footnote;
  uint32_t id = 0;
  std::string custom;
  bool operator==(const NoteRef&) const = default;
};
struct BookmarkStart {
  std::string name;
  bool operator==(const BookmarkStart&) const = default;
};
struct BookmarkEnd {
  std::string name;
  bool operator==(const BookmarkEnd&) const = default;
};
struct CommentStart {
  uint32_t id = 0;
  bool operator==(const CommentStart&) const = default;
};
struct CommentEnd {
  uint32_t id = 0;
  bool operator==(const CommentEnd&) const = default;
};
struct PermStart {
  uint32_t id = 0;
  std::string group;
  std::string editor;
  bool operator==(const PermStart&) const = default;
};
struct PermEnd {
  uint32_t id = 0;
  bool operator==(const PermEnd&) const = default;
};
struct Equation {
  std::string linear;
  bool display = false;
  math::Math math;
  bool operator==(const Equation&) const = default;
};
struct Ruby {
  std::string base;
  std::string ruby;
  RubyAlign align = RubyAlign::center;
  float size = 0;
  float raise = 0;
  float base_size = 0;
  std::string lang;
  CharProps props;
  bool operator==(const Ruby&) const = default;
};
struct Opaque {
  std::string format;
  std::string xml;
  std::string text;
  bool operator==(const Opaque&) const = default;
};
}  // namespace obj

inline constexpr size_t kMaxAltTextChars = 10000;
inline constexpr size_t kMaxGroupMembers = 1000;
inline constexpr float kMaxMemberExtent = 4000;

// Everything a paragraph carries besides plain characters; anchored by one
// U+FFFC each. JSON tag "type" as in kObjectTypeTags.
struct InlineObject {
  std::variant<obj::Image, obj::Graphic, obj::Shape, obj::Group, obj::Field, obj::FieldStart, obj::FieldEnd,
               obj::ControlStart, obj::ControlEnd, obj::NoteRef, obj::BookmarkStart, obj::BookmarkEnd,
               obj::CommentStart, obj::CommentEnd, obj::PermStart, obj::PermEnd, obj::Equation, obj::Ruby, obj::Opaque>
      v;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&v);
  }
  std::string_view type() const;

  // The text the object stands for in plain text.
  std::string_view plain_text() const;
  // Stores up to 10,000 characters of alternative text; false for objects without it.
  bool set_alt_text(std::string_view text);
  // The object a note-separator paragraph holds.
  static InlineObject note_separator(bool continuation);
  // Where the members of a group are drawn (images, graphics, shapes; with
  // `groups`, nested groups too).
  std::vector<std::pair<std::array<float, 4>, const InlineObject*>> group_rects(float x, float y, float w, float h,
                                                                                bool groups = false) const;
  // The text-box part numbers the object holds: a shape's story, or those of a group's shape members.
  std::vector<uint32_t> text_boxes() const;
  // The Float of a drawn object, none for the others.
  const Float* float_of() const;
  bool operator==(const InlineObject&) const = default;
};

struct GroupChild {
  float x = 0;
  float y = 0;
  InlineObject obj;
  bool operator==(const GroupChild&) const = default;
};

// ---- Paragraphs ----

// The anchor character of an inline object, U+FFFC, and its UTF-8 length.
inline constexpr std::string_view kAnchor = "\xEF\xBF\xBC";
inline constexpr size_t kAnchorLen = 3;

// A fresh revision stamp from the one process-wide counter (never 0).
uint64_t take_stamp();

struct Run {
  uint64_t len = 0;
  CharProps props;
  bool operator==(const Run&) const = default;
};

struct RunRange {
  size_t start;
  size_t end;
  const CharProps* props;
};

class Paragraph {
 public:
  std::string text;
  std::vector<Run> runs;
  ParaProps props;
  CharProps mark;
  std::vector<InlineObject> objects;
  base::OptBox<SectionProps> section;
  uint64_t stamp = take_stamp();
  std::optional<bool> auto_dir;

  // An empty paragraph with a fresh stamp.
  Paragraph() = default;
  // The text without U+FFFC, in one run of `fmt`; `mark` is `fmt`.
  static Paragraph with_text(std::string_view text, const CharProps& fmt);
  Paragraph styled(std::string id) &&;
  void restamp() { stamp = take_stamp(); }

  // The formatting typing at `off` continues.
  const CharProps& props_at(size_t off) const;
  std::vector<RunRange> run_ranges() const;
  std::vector<std::pair<size_t, size_t>> deleted_ranges() const;
  const InlineObject* object_at(size_t off) const;
  // For writing; the paragraph takes a fresh stamp when an object is found.
  InlineObject* object_at_mut(size_t off);
  // Number of anchors before `off`.
  size_t anchors_before(size_t off) const;
  size_t anchor_count() const { return anchors_before(text.size()); }

  std::string plain_text() const;
  std::string shown_text() const;
  std::string text_without(std::vector<std::pair<size_t, size_t>> ranges) const;

  // Gives bytes already inserted into `text` their own run; normalises.
  void insert_run(size_t at, size_t len, const CharProps& fmt);
  // Restores the run invariants; a paragraph whose runs this changes gets a
  // fresh stamp, so no layout cached under the old one outlives the change.
  void normalize();
  // The same without restamping, for edits that restamp themselves; true
  // when the runs changed.
  bool normalize_runs_only();

  std::expected<size_t, DocError> insert_text(size_t at, std::string_view s, const CharProps& fmt);
  std::expected<void, DocError> insert_object(size_t at, InlineObject obj, const CharProps& fmt);
  // Deletes the bytes between two offsets (either order) and the objects anchored there.
  std::expected<void, DocError> delete_(size_t a, size_t b);
  // As delete_, keeping the anchors at the listed offsets.
  std::expected<void, DocError> delete_except(size_t a, size_t b, const std::vector<size_t>& keep);
  std::expected<Paragraph, DocError> split_off(size_t at);
  void append(Paragraph other);
  std::expected<void, DocError> format(size_t a, size_t b, const std::function<void(CharProps&)>& change);

  // Caret stops, Backspace, words and sentences at a byte offset (clamped to
  // the text and moved back to a character boundary); doc/words.h.
  size_t next_boundary(size_t off) const;
  size_t prev_boundary(size_t off) const;
  size_t backspace_from(size_t off) const;
  size_t word_start(size_t off) const;
  size_t word_end(size_t off) const;
  std::pair<size_t, size_t> word_at(size_t off) const;
  std::pair<size_t, size_t> sentence_at(size_t off) const;

  // Equality ignores stamp and auto_dir.
  bool operator==(const Paragraph& o) const {
    return text == o.text && runs == o.runs && props == o.props && mark == o.mark && objects == o.objects &&
           section == o.section;
  }

 private:
  std::expected<void, DocError> check(size_t off) const;
};

}  // namespace folimo::doc
