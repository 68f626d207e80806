// Glyph access: character map, advances, coverage bits and outlines.
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

#include "fonts/fontdb.h"

namespace folimo::fonts {
namespace {

using sfnt::tag;

bool has_cmap(const FontFace& f) {
  hb_blob_t* b = hb_face_reference_table(f.shaper_data(), HB_TAG('c', 'm', 'a', 'p'));
  bool ok = hb_blob_get_length(b) >= 4;
  hb_blob_destroy(b);
  return ok;
}

// Draw callbacks that append to a path, flipping y to point down.
struct Pen {
  OutlinePath path;
};
void move_to(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*) {
  static_cast<Pen*>(p)->path.push_back({PathEl::Kind::MoveTo, {{x, -double(y)}}});
}
void line_to(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float x, float y, void*) {
  static_cast<Pen*>(p)->path.push_back({PathEl::Kind::LineTo, {{x, -double(y)}}});
}
void quad_to(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  static_cast<Pen*>(p)->path.push_back({PathEl::Kind::QuadTo, {{cx, -double(cy)}, {x, -double(y)}}});
}
void cubic_to(hb_draw_funcs_t*, void* p, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x, float y,
              void*) {
  static_cast<Pen*>(p)->path.push_back(
      {PathEl::Kind::CubicTo, {{c1x, -double(c1y)}, {c2x, -double(c2y)}, {x, -double(y)}}});
}
void close_path(hb_draw_funcs_t*, void* p, hb_draw_state_t*, void*) {
  static_cast<Pen*>(p)->path.push_back({PathEl::Kind::Close, {}});
}

hb_draw_funcs_t* pen_funcs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quad_to, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

uint32_t FontFace::glyph_for(char32_t c) const {
  hb_codepoint_t g = 0;
  if (!hb_font_get_nominal_glyph(hb_font_, c, &g)) return 0;
  return g;
}

double FontFace::advance(uint32_t glyph) const {
  if (glyph >= hb_face_get_glyph_count(hb_face_)) return units_per_em * 0.5;
  return double(float(hb_font_get_glyph_h_advance(hb_font_, glyph)));
}

bool FontFace::covers(char32_t c) const {
  if (c >= 0x10000) return glyph_for(c) != 0;
  std::call_once(cov_once_, [this] {
    cov_ = std::make_unique<std::array<uint64_t, 1024>>();
    cov_->fill(0);
    if (!has_cmap(*this)) return;
    for (auto& [cp, g] : chars())
      if (cp < 0x10000) (*cov_)[cp / 64] |= uint64_t(1) << (cp % 64);
  });
  return ((*cov_)[c / 64] >> (c % 64)) & 1;
}

std::vector<std::pair<char32_t, uint32_t>> FontFace::chars() const {
  std::vector<std::pair<char32_t, uint32_t>> out;
  if (!has_cmap(*this)) return out;
  hb_set_t* set = hb_set_create();
  hb_face_collect_unicodes(hb_face_, set);
  hb_codepoint_t cp = HB_SET_VALUE_INVALID;
  while (hb_set_next(set, &cp)) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) continue;
    hb_codepoint_t g = 0;
    if (hb_font_get_nominal_glyph(hb_font_, cp, &g) && g != 0) out.push_back({char32_t(cp), g});
  }
  hb_set_destroy(set);
  return out;  // the set walks in ascending order, one entry per character
}

bool FontFace::is_east_asian() const {
  auto f = font();
  if (!f) return false;
  auto os2 = f->table(tag("OS/2"));
  if (os2 && os2->size() >= 82 && sfnt::u16(*os2, 0) != 0) {
    uint32_t range1 = sfnt::u32(*os2, 78);
    if (range1 != 0) return (range1 & (0x1Fu << 17)) != 0;
  }
  if (!has_cmap(*this)) return false;
  for (char32_t c : {U'\u4E2D', U'\u56FD', U'\u65E5'})
    if (glyph_for(c) == 0) return false;
  return true;
}

bool FontFace::has_layout_tables() const { return has_gsub_; }

OutlinePath FontFace::glyph_outline(uint32_t glyph) const {
  Pen pen;
  if (glyph >= hb_face_get_glyph_count(hb_face_)) return pen.path;
  hb_font_get_glyph_shape(hb_font_, glyph, pen_funcs(), &pen);
  return std::move(pen.path);
}

std::shared_ptr<const OutlinePath> FontDb::outline(const FontFace& face, uint32_t glyph) {
  uint64_t key = uint64_t(face.id) << 32 | glyph;
  {
    std::lock_guard g(outlines_lock_);
    if (auto it = outlines_.find(key); it != outlines_.end()) return it->second;
  }
  auto path = std::make_shared<const OutlinePath>(face.glyph_outline(glyph));
  std::lock_guard g(outlines_lock_);
  if (outlines_.size() >= kMaxOutlines) outlines_.clear();
  outlines_[key] = path;
  return path;
}

}  // namespace folimo::fonts
