// Page content: paths, paints, text and images as content-stream operators,
// drawn in a top-left, y-down user space.

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "base/utf8.h"
#include "pdf/writer_impl.h"

namespace folimo::pdf::writer {

void put_num(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;
  if (std::fabs(v) < 0.00005) {
    out += '0';
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  char* end = r.ptr;
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
    out += '0';
    return;
  }
  out.append(buf, end);
}

Transform Transform::then(const Transform& o) const {
  return {a * o.a + b * o.c, a * o.b + b * o.d,       c * o.a + d * o.c,
          c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
}

void PathBuilder::move_to(float x, float y) {
  els_.push_back({El::Kind::Move, {x, y, 0, 0, 0, 0}});
  cur_x_ = x;
  cur_y_ = y;
  open_ = true;
}
void PathBuilder::line_to(float x, float y) {
  if (!open_) move_to(cur_x_, cur_y_);
  els_.push_back({El::Kind::Line, {x, y, 0, 0, 0, 0}});
  cur_x_ = x;
  cur_y_ = y;
  drawable_ = true;
}
void PathBuilder::quad_to(float cx, float cy, float x, float y) {
  if (!open_) move_to(cur_x_, cur_y_);
  float x0 = cur_x_, y0 = cur_y_;
  cubic_to(x0 + 2.0f / 3.0f * (cx - x0), y0 + 2.0f / 3.0f * (cy - y0), x + 2.0f / 3.0f * (cx - x),
           y + 2.0f / 3.0f * (cy - y), x, y);
}
void PathBuilder::cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  if (!open_) move_to(cur_x_, cur_y_);
  els_.push_back({El::Kind::Cubic, {c1x, c1y, c2x, c2y, x, y}});
  cur_x_ = x;
  cur_y_ = y;
  drawable_ = true;
}
void PathBuilder::close() {
  if (!open_) return;
  els_.push_back({El::Kind::Close, {0, 0, 0, 0, 0, 0}});
  open_ = false;
}

Path finish(PathBuilder b) {
  if (b.empty()) return std::nullopt;
  return b;
}

Surface::Surface(DocumentImpl& doc, uint32_t page, float height) : doc_(&doc), page_(page) {
  ctm_ = Transform{1, 0, 0, -1, 0, height};
  out_.reserve(1 << 14);
  out_ += "1 0 0 -1 0 ";
  put_num(out_, height);
  out_ += " cm\n";
}

namespace {

void put_rgb(std::string& out, const Rgb& c, bool stroking) {
  put_num(out, c.r / 255.0);
  out += ' ';
  put_num(out, c.g / 255.0);
  out += ' ';
  put_num(out, c.b / 255.0);
  out += stroking ? " RG\n" : " rg\n";
}

float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// The one opacity shared by every stop of a gradient, or none when they differ.
std::optional<float> uniform_opacity(const LinearGradient& g) {
  if (g.stops.empty()) return 1.0f;
  float first = clamp01(g.stops.front().opacity);
  for (const auto& s : g.stops)
    if (std::fabs(clamp01(s.opacity) - first) > 0.001f) return std::nullopt;
  return first;
}

float paint_opacity(const Paint& p) {
  if (const auto* g = std::get_if<LinearGradient>(&p)) return uniform_opacity(*g).value_or(1.0f);
  return 1.0f;
}

void put_hex_utf16(std::string& out, std::u16string_view s) {
  static const char* hex = "0123456789ABCDEF";
  out += "<FEFF";
  for (char16_t u : s) {
    out += hex[(u >> 12) & 15];
    out += hex[(u >> 8) & 15];
    out += hex[(u >> 4) & 15];
    out += hex[u & 15];
  }
  out += '>';
}

// Text of more than one character, one of them right to left.
bool several_right_to_left(std::string_view s) {
  size_t n = 0;
  bool rtl = false;
  for (size_t i = 0; i < s.size(); ++n) {
    auto d = base::utf8::decode(s, i);
    if (!d) return false;
    i += d->len;
    auto dir = u_charDirection(static_cast<UChar32>(d->cp));
    rtl = rtl || dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC;
  }
  return n > 1 && rtl;
}

// The characters of a text in reverse order.
std::string reversed(std::string_view s) {
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < s.size();) {
    size_t n = std::max<size_t>(base::utf8::next_char_start(s, i) - i, 1);
    chars.push_back(s.substr(i, n));
    i += n;
  }
  std::string out;
  out.reserve(s.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
  return out;
}

std::u16string to_utf16(std::string_view s) {
  std::u16string r;
  size_t i = 0;
  while (i < s.size()) {
    auto d = base::utf8::decode(s, i);
    if (!d) break;
    i += d->len;
    char32_t cp = d->cp;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r += static_cast<char16_t>(0xD800 + (cp >> 10));
      r += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      r += static_cast<char16_t>(cp);
    }
  }
  return r;
}

}  // namespace

Fill solid_fill(Rgb color, float opacity, FillRule rule) { return Fill{color, opacity, rule}; }
Stroke solid_stroke(Rgb color, float width, LineCap cap, LineJoin join, float opacity) {
  return Stroke{color, width, 10, cap, join, opacity, {}, 0};
}

Fill paint_fill(const Paint& paint, float opacity) { return Fill{paint, opacity, FillRule::NonZero}; }
Stroke paint_stroke(const Paint& paint, float width, LineCap cap, LineJoin join, float opacity) {
  return Stroke{paint, width, 10, cap, join, opacity, {}, 0};
}

void Surface::set_fill(const Fill& fill) { fill_ = fill; }
void Surface::set_fill(std::nullopt_t) { fill_.reset(); }
void Surface::set_stroke(const Stroke& stroke) { stroke_ = stroke; }
void Surface::set_stroke(std::nullopt_t) { stroke_.reset(); }

void Surface::emit_opacity(float fill, float stroke) {
  fill = clamp01(fill);
  stroke = clamp01(stroke);
  if (fill >= 0.9995f && stroke >= 0.9995f) return;
  out_ += doc_->opacity_state(fill, stroke);
  out_ += " gs\n";
}

void Surface::emit_paint(bool stroking, const Paint& p) {
  if (const auto* c = std::get_if<Rgb>(&p)) {
    put_rgb(out_, *c, stroking);
    return;
  }
  const auto& g = std::get<LinearGradient>(p);
  out_ += stroking ? "/Pattern CS " : "/Pattern cs ";
  out_ += doc_->pattern(g, ctm_);
  out_ += stroking ? " SCN\n" : " scn\n";
}

void Surface::emit_stroke_settings(const Stroke& s) {
  put_num(out_, std::isfinite(s.width) ? std::max(s.width, 0.0f) : 1.0f);
  out_ += " w ";
  out_ += static_cast<char>('0' + static_cast<int>(s.cap));
  out_ += " J ";
  out_ += static_cast<char>('0' + static_cast<int>(s.join));
  out_ += " j ";
  put_num(out_, std::isfinite(s.miter_limit) ? std::max(s.miter_limit, 1.0f) : 10.0f);
  out_ += " M\n";
  if (!s.dash.empty()) {
    out_ += '[';
    for (size_t i = 0; i < s.dash.size(); ++i) {
      if (i) out_ += ' ';
      put_num(out_, std::isfinite(s.dash[i]) ? std::max(s.dash[i], 0.0f) : 0.0f);
    }
    out_ += "] ";
    put_num(out_, s.dash_phase);
    out_ += " d\n";
  }
}

void Surface::emit_path(const PathBuilder& path) {
  for (const auto& e : path.elements()) {
    switch (e.kind) {
      case PathBuilder::El::Kind::Move:
        put_num(out_, e.p[0]);
        out_ += ' ';
        put_num(out_, e.p[1]);
        out_ += " m\n";
        break;
      case PathBuilder::El::Kind::Line:
        put_num(out_, e.p[0]);
        out_ += ' ';
        put_num(out_, e.p[1]);
        out_ += " l\n";
        break;
      case PathBuilder::El::Kind::Cubic:
        for (int i = 0; i < 6; ++i) {
          put_num(out_, e.p[i]);
          out_ += ' ';
        }
        out_ += "c\n";
        break;
      case PathBuilder::El::Kind::Close:
        out_ += "h\n";
        break;
    }
  }
}

void Surface::draw_path(const PathBuilder& path) {
  if ((!fill_ && !stroke_) || path.empty()) return;
  // A gradient fill whose stops vary in opacity goes through a soft mask, drawn
  // on its own so the mask does not reach the stroke.
  if (fill_ && stroke_) {
    const auto* g = std::get_if<LinearGradient>(&fill_->paint);
    if (g && !uniform_opacity(*g)) {
      std::optional<Stroke> stroke;
      stroke.swap(stroke_);
      draw_path(path);
      std::optional<Fill> fill;
      fill.swap(fill_);
      stroke.swap(stroke_);
      draw_path(path);
      fill.swap(fill_);
      return;
    }
  }
  out_ += "q\n";
  float fa = fill_ ? fill_->opacity * paint_opacity(fill_->paint) : 1.0f;
  float sa = stroke_ ? stroke_->opacity * paint_opacity(stroke_->paint) : 1.0f;
  emit_opacity(fa, sa);
  if (fill_) {
    if (const auto* g = std::get_if<LinearGradient>(&fill_->paint); g && !uniform_opacity(*g)) {
      out_ += doc_->gradient_mask(*g);
      out_ += " gs\n";
    }
    emit_paint(false, fill_->paint);
  }
  if (stroke_) {
    emit_paint(true, stroke_->paint);
    emit_stroke_settings(*stroke_);
  }
  emit_path(path);
  bool eo = fill_ && fill_->rule == FillRule::EvenOdd;
  if (fill_ && stroke_)
    out_ += eo ? "B*\n" : "B\n";
  else if (fill_)
    out_ += eo ? "f*\n" : "f\n";
  else
    out_ += "S\n";
  out_ += "Q\n";
}

void Surface::draw_image(ImageId image, float width, float height) {
  if (!(std::isfinite(width) && std::isfinite(height))) return;
  out_ += "q ";
  put_num(out_, width);
  out_ += " 0 0 ";
  put_num(out_, -height);
  out_ += " 0 ";
  put_num(out_, height);
  out_ += fmt::format(" cm /I{} Do Q\n", image.index);
}

void Surface::draw_glyphs(float x, float y, FontId font, std::span<const Glyph> glyphs, std::string_view text,
                          float size) {
  if ((!fill_ && !stroke_) || glyphs.empty() || font.index >= doc_->fonts.size()) return;
  if (!(std::isfinite(size) && size > 0 && std::isfinite(x) && std::isfinite(y))) return;
  FontEntry& f = *doc_->fonts[font.index];
  out_ += "q\n";
  emit_opacity(fill_ ? fill_->opacity * paint_opacity(fill_->paint) : 1.0f,
               stroke_ ? stroke_->opacity * paint_opacity(stroke_->paint) : 1.0f);
  if (fill_) emit_paint(false, fill_->paint);
  if (stroke_) {
    emit_paint(true, stroke_->paint);
    emit_stroke_settings(*stroke_);
  }
  out_ += fmt::format("BT /F{} ", font.index);
  put_num(out_, size);
  out_ += fill_ && stroke_ ? " Tf 2 Tr\n" : (stroke_ ? " Tf 1 Tr\n" : " Tf\n");

  static const char* hex = "0123456789ABCDEF";
  double pen_x = x, pen_y = y;
  bool in_tj = false;
  double line_y = 0, next_x = 0;  // where the viewer puts the next glyph
  auto close_tj = [&] {
    if (in_tj) out_ += "] TJ\n";
    in_tj = false;
  };
  auto glyph_text = [&](const Glyph& g) -> std::string_view {
    if (g.text_start >= g.text_end || g.text_end > text.size()) return {};
    auto t = text.substr(g.text_start, g.text_end - g.text_start);
    return base::utf8::is_valid(t) ? t : std::string_view{};
  };

  size_t i = 0;
  while (i < glyphs.size()) {
    // A cluster: consecutive glyphs sharing one text range.
    size_t j = i + 1;
    while (j < glyphs.size() && glyphs[j].text_start == glyphs[i].text_start &&
           glyphs[j].text_end == glyphs[i].text_end)
      ++j;
    auto t = glyph_text(glyphs[i]);
    bool actual = false;
    std::u16string u = to_utf16(t);
    // Text is read back in drawing order and right-to-left stretches are
    // then reversed character by character, so one glyph standing for
    // several right-to-left characters (lam-alef) carries them in drawing
    // order too.
    if (j - i == 1 && several_right_to_left(t)) u = to_utf16(reversed(t));
    if (j - i > 1) {
      actual = !t.empty();
    } else if (!u.empty()) {
      auto [it, inserted] = f.unicode.try_emplace(glyphs[i].id, u);
      actual = !inserted && it->second != u;
    }
    if (actual) {
      close_tj();
      out_ += "/Span <</ActualText ";
      put_hex_utf16(out_, u);
      out_ += ">> BDC\n";
    }
    for (size_t k = i; k < j; ++k) {
      const Glyph& g = glyphs[k];
      double gx = pen_x + g.x_offset * size, gy = pen_y - g.y_offset * size;
      if (!in_tj || std::fabs(gy - line_y) > 0.0001) {
        close_tj();
        out_ += "1 0 0 -1 ";
        put_num(out_, gx);
        out_ += ' ';
        put_num(out_, gy);
        out_ += " Tm [";
        in_tj = true;
        line_y = gy;
      } else {
        double adj = (next_x - gx) * 1000.0 / size;
        if (std::fabs(adj) >= 0.05) {
          out_ += ' ';
          put_num(out_, adj);
          out_ += ' ';
        }
      }
      uint32_t id = g.id <= 0xFFFF ? g.id : 0;
      out_ += '<';
      out_ += hex[(id >> 12) & 15];
      out_ += hex[(id >> 8) & 15];
      out_ += hex[(id >> 4) & 15];
      out_ += hex[id & 15];
      out_ += '>';
      next_x = gx + f.width(id) / 1000.0 * size;
      pen_x += g.x_advance * size;
      pen_y -= g.y_advance * size;
    }
    if (actual) {
      close_tj();
      out_ += "EMC\n";
    }
    i = j;
  }
  close_tj();
  out_ += "ET\nQ\n";
}

void Surface::push_transform(const Transform& t) {
  stack_.push_back({Frame::Kind::State, ctm_, 1, {}});
  ctm_ = t.then(ctm_);
  out_ += "q ";
  for (double v : {t.a, t.b, t.c, t.d, t.e, t.f}) {
    put_num(out_, v);
    out_ += ' ';
  }
  out_ += "cm\n";
}

void Surface::push_clip_path(const PathBuilder& path, FillRule rule) {
  stack_.push_back({Frame::Kind::State, ctm_, 1, {}});
  out_ += "q\n";
  if (path.empty()) {
    out_ += "0 0 m h W n\n";  // clips everything away
    return;
  }
  emit_path(path);
  out_ += rule == FillRule::EvenOdd ? "W* n\n" : "W n\n";
}

void Surface::push_opacity(float opacity) {
  stack_.push_back({Frame::Kind::Group, ctm_, clamp01(opacity), std::move(out_)});
  out_.clear();
  ctm_ = Transform{};
}

void Surface::pop() {
  if (stack_.empty()) return;
  Frame fr = std::move(stack_.back());
  stack_.pop_back();
  ctm_ = fr.saved_ctm;
  if (fr.kind == Frame::Kind::State) {
    out_ += "Q\n";
    return;
  }
  std::string inner = std::move(out_);
  out_ = std::move(fr.saved_out);
  std::string name = doc_->form(std::move(inner), fr.opacity);
  out_ += "q ";
  out_ += doc_->opacity_state(fr.opacity, fr.opacity);
  out_ += " gs ";
  out_ += name;
  out_ += " Do Q\n";
}

uint32_t Surface::begin_span() {
  if (!doc_->settings.tagged) {
    ++marked_depth_;
    marked_ignored_.push_back(true);
    return 0;
  }
  uint32_t id = next_mcid_++;
  out_ += fmt::format("/Span <</MCID {}>> BDC\n", id);
  marked_ignored_.push_back(false);
  ++marked_depth_;
  return id;
}

uint32_t Surface::begin_figure() {
  if (!doc_->settings.tagged) {
    ++marked_depth_;
    marked_ignored_.push_back(true);
    return 0;
  }
  uint32_t id = next_mcid_++;
  out_ += fmt::format("/Figure <</MCID {}>> BDC\n", id);
  marked_ignored_.push_back(false);
  ++marked_depth_;
  return id;
}

void Surface::begin_artifact(ArtifactKind kind) {
  ++marked_depth_;
  if (!doc_->settings.tagged) {
    marked_ignored_.push_back(true);
    return;
  }
  marked_ignored_.push_back(false);
  out_ +=
      kind == ArtifactKind::Watermark ? "/Artifact <</Type /Pagination /Subtype /Watermark>> BDC\n" : "/Artifact BMC\n";
}

void Surface::begin_actual_text(std::string_view text) {
  ++marked_depth_;
  marked_ignored_.push_back(false);
  out_ += "/Span <</ActualText ";
  put_hex_utf16(out_, to_utf16(base::utf8::is_valid(text) ? text : std::string_view{}));
  out_ += ">> BDC\n";
}

void Surface::end_marked() {
  if (marked_ignored_.empty()) return;
  bool ignored = marked_ignored_.back();
  marked_ignored_.pop_back();
  --marked_depth_;
  if (!ignored) out_ += "EMC\n";
}

}  // namespace folimo::pdf::writer
