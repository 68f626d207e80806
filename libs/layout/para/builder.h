#pragma once
// Run styling and shaping: runs of a paragraph with their resolved formatting
// become style records, glyphs and clusters in points.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/resolve.h"
#include "fonts/fontdb.h"
#include "fonts/word.h"
#include "layout/para/records.h"

namespace folimo::layout::para {

inline constexpr float kScriptFactor = 0.65f;
inline constexpr float kSmallCapsFactor = 0.8f;
inline constexpr float kSuperRaise = 0.33f;
inline constexpr float kSubShift = -0.14f;
inline constexpr float kSynthBoldBelow = 600;
inline constexpr size_t kMaxStyleCandidates = 64;
inline constexpr std::string_view kRomanReplacement = "Cambria";

// The family to resolve for a document family, given the document's list of
// roman (serif) families.
std::string lookup_family(std::span<const std::string> roman_fonts, std::string_view family);

// Characters shaped with the complex-script formatting.
bool is_complex_char(char32_t c);
// East Asian characters for face choice; Hangul counts when asked.
bool is_east_asian_char(char32_t c, bool hangul);

struct SegKey {
  std::optional<fonts::FaceRef> face;  // a fallback face; none: the style's own
  bool small_caps = false;
  bool complex = false;
  uint8_t rtl = 0;
  bool operator==(const SegKey& o) const {
    bool same_face = face.has_value() == o.face.has_value() && (!face || (*face)->id == (*o.face)->id);
    return same_face && small_caps == o.small_caps && complex == o.complex && rtl == o.rtl;
  }
};

class Builder {
 public:
  explicit Builder(const ParaEnv& ctx) : ctx(&ctx) {}

  std::vector<StyleRun> styles;
  std::vector<Glyph> glyphs;
  std::vector<Cluster> clusters;
  std::vector<uint8_t> levels;
  std::vector<Shown> shown;
  const ParaEnv* ctx;

  // The index of the style record for the formatting, face and small-capitals flag.
  uint32_t style(const std::shared_ptr<const doc::ResolvedChar>& r, std::optional<fonts::FaceRef> face,
                 bool small_caps);
  // Shapes a text at a base offset of the paragraph (or of another text when
  // `para_text` is clear) and appends its clusters.
  void shape_with(std::string_view t, size_t b, const std::shared_ptr<const doc::ResolvedChar>& r, bool para_text);
  // Lays a text out as one unbreakable cluster standing for paragraph bytes [start, end).
  void shape_atomic(std::string_view t, size_t start, size_t end, const std::shared_ptr<const doc::ResolvedChar>& r);
  // Lays texts out drawn over one another as one cluster; returns its index.
  size_t shape_overstruck(const std::vector<std::string>& texts, size_t start, size_t end,
                          const std::shared_ptr<const doc::ResolvedChar>& r, float min_width, float shift,
                          uint8_t align);

 private:
  std::unordered_map<uint64_t, std::vector<std::pair<uint32_t, bool>>> style_index_;
  fonts::word::Resolved resolve(const doc::ResolvedChar& r, bool bold, bool italic, std::string_view family);
};

}  // namespace folimo::layout::para
