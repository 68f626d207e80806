#include "dialogs/bidi.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "toolkit/script.h"

namespace nuvex::dialogs::bidi {

using namespace folimo::toolkit;
namespace utf8 = folimo::base::utf8;

namespace {

std::vector<char32_t> decode_all(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto d = utf8::decode(s, i);
    if (!d) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(d->cp);
    i += d->len;
  }
  return out;
}

bool is_digit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

bool has_arabic(std::string_view s) {
  for (char32_t c : decode_all(s))
    if (in_arabic_script_ranges(c)) return true;
  return false;
}

std::string encode(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t c : cps) utf8::append(out, c);
  return out;
}

}  // namespace

Class class_of(char32_t c) {
  if (is_digit(c)) return Class::Ltr;
  if (in_arabic_script_ranges(c) && c != 0x066B && c != 0x066C) return Class::Rtl;
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return Class::Ltr;
  return Class::Neutral;
}

char32_t mirror(char32_t c) {
  switch (c) {
    case U'(':
      return U')';
    case U')':
      return U'(';
    case U'<':
      return U'>';
    case U'>':
      return U'<';
    case U'[':
      return U']';
    case U']':
      return U'[';
    case U'{':
      return U'}';
    case U'}':
      return U'{';
    case U'\u00AB':
      return U'\u00BB';
    case U'\u00BB':
      return U'\u00AB';
    default:
      return c;
  }
}

std::vector<Piece> pieces(std::string_view text, bool rtl) {
  std::vector<char32_t> cps = decode_all(text);
  size_t n = cps.size();
  std::vector<Class> cls(n);
  for (size_t i = 0; i < n; ++i) cls[i] = class_of(cps[i]);
  Class base = rtl ? Class::Rtl : Class::Ltr;
  // Neutral runs take their neighbours' class when both agree, else the base.
  for (size_t i = 0; i < n;) {
    if (cls[i] != Class::Neutral) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && cls[j] == Class::Neutral) ++j;
    Class before = i == 0 ? base : cls[i - 1];
    Class after = j == n ? base : cls[j];
    Class r = before == after ? before : base;
    for (size_t k = i; k < j; ++k) cls[k] = r;
    i = j;
  }
  std::vector<Piece> out;
  std::vector<char32_t> cur;
  for (size_t i = 0; i < n; ++i) {
    bool r = cls[i] == Class::Rtl;
    bool space = cps[i] == U' ';
    bool start = out.empty() && cur.empty();
    if (!start) {
      const Piece& p = out.back();
      bool arabic_changed = r && in_arabic_script_ranges(cps[i]) != in_arabic_script_ranges(cps[i - 1]);
      start = r != p.rtl || space || p.space || arabic_changed;
    }
    if (start) {
      if (!out.empty()) out.back().text = encode(cur);
      cur.clear();
      out.push_back(Piece{{}, r, space});
    }
    cur.push_back(cps[i]);
  }
  if (!out.empty()) out.back().text = encode(cur);
  return out;
}

std::vector<size_t> visual_order(const std::vector<Piece>& ps, bool rtl) {
  std::vector<int> level(ps.size());
  for (size_t i = 0; i < ps.size(); ++i) level[i] = ps[i].rtl ? 1 : (rtl ? 2 : 0);
  std::vector<size_t> order(ps.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  int top = 0;
  for (int l : level) top = std::max(top, l);
  for (int l = top; l >= 1; --l) {
    for (size_t i = 0; i < order.size();) {
      if (level[order[i]] < l) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && level[order[j]] >= l) ++j;
      std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
      i = j;
    }
  }
  return order;
}

std::string visual_string(std::string_view text, bool rtl) {
  auto ps = pieces(text, rtl);
  std::string out;
  out.reserve(text.size());
  for (size_t i : visual_order(ps, rtl)) out += ps[i].text;
  return out;
}

std::vector<GalleyRef> piece_galleys(Fonts& fonts, const Piece& piece, const FontId& font,
                                     std::optional<Color32> color) {
  auto lay = [&](std::string t) {
    LayoutJob j = LayoutJob::simple(std::move(t), font, color);
    j.display_order = true;
    return fonts.layout_job(std::move(j));
  };
  std::vector<char32_t> cps = decode_all(piece.text);
  bool arabic = has_arabic(piece.text);
  std::vector<GalleyRef> out;
  if (piece.rtl) {
    std::vector<char32_t> m;
    if (arabic) {
      for (char32_t c : cps) m.push_back(mirror(c));
    } else {
      for (auto it = cps.rbegin(); it != cps.rend(); ++it) m.push_back(mirror(*it));
    }
    out.push_back(lay(encode(m)));
  } else if (arabic) {
    for (char32_t c : cps) out.push_back(lay(encode({c})));
  } else {
    out.push_back(lay(piece.text));
  }
  return out;
}

BidiLayout BidiLayout::make(Fonts& fonts, std::string_view text, bool rtl, const FontId& font, float wrap_width) {
  auto width_of = [&](const char* t) { return fonts.layout(t, font)->size().x; };
  float blank_w = width_of("a a") - width_of("aa");
  float blank_h = fonts.layout(" ", font)->size().y;
  BidiLayout out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view seg = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    auto ps = pieces(seg, rtl);
    struct Measured {
      std::vector<GalleyRef> galleys;
      float width = 0;
    };
    std::vector<Measured> m(ps.size());
    for (size_t i = 0; i < ps.size(); ++i) {
      if (ps[i].space) {
        m[i].width = std::max(blank_w, 1.0f);
      } else {
        m[i].galleys = piece_galleys(fonts, ps[i], font);
        for (const auto& g : m[i].galleys) m[i].width += g->size().x;
      }
    }
    // Greedy wrapping at separators: spaces in the base direction.
    auto is_sep = [&](size_t i) { return ps[i].space && ps[i].rtl == rtl; };
    std::vector<std::vector<size_t>> line_pieces(1);
    float running = 0;
    for (size_t i = 0; i < ps.size();) {
      float sep_w = 0;
      size_t seps_begin = i;
      while (i < ps.size() && is_sep(i)) sep_w += m[i++].width;
      size_t word_begin = i;
      float word_w = 0;
      while (i < ps.size() && !is_sep(i)) word_w += m[i++].width;
      auto& cur = line_pieces.back();
      for (size_t k = seps_begin; k < word_begin; ++k) cur.push_back(k);
      running += sep_w;
      if (word_begin == i) continue;
      bool has_content = std::any_of(cur.begin(), cur.end(), [&](size_t k) { return !ps[k].space; });
      if (running + word_w > wrap_width && has_content) {
        line_pieces.emplace_back();
        running = word_w;
      } else {
        running += word_w;
      }
      for (size_t k = word_begin; k < i; ++k) line_pieces.back().push_back(k);
    }
    for (auto& lp : line_pieces) {
      while (!lp.empty() && ps[lp.front()].space) lp.erase(lp.begin());
      while (!lp.empty() && ps[lp.back()].space) lp.pop_back();
      std::vector<Piece> sub;
      for (size_t k : lp) sub.push_back(ps[k]);
      Line line;
      float x = 0, h = blank_h;
      for (size_t vi : visual_order(sub, rtl)) {
        size_t k = lp[vi];
        if (ps[k].space) {
          x += m[k].width;
          continue;
        }
        for (const auto& g : m[k].galleys) {
          line.items.push_back({g, x});
          x += g->size().x;
          h = std::max(h, g->size().y);
        }
      }
      line.width = x;
      line.height = h + 2;
      out.width = std::max(out.width, line.width);
      out.height += line.height;
      out.lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void BidiLayout::paint(const Painter& painter, Rect rect, Align align, Color32 color) const {
  float y = rect.min.y;
  for (const auto& line : lines) {
    float x0 = align == Align::Min      ? rect.min.x
               : align == Align::Center ? rect.center().x - line.width * 0.5f
                                        : rect.max.x - line.width;
    for (const auto& [g, dx] : line.items) {
      if (!g || g->is_empty()) continue;
      float gy = y + ((line.height - 2) - g->size().y) * 0.5f;
      painter.galley({x0 + dx, gy}, g, color);
    }
    y += line.height;
  }
}

void paint_centered(const Painter& painter, std::string_view text, bool rtl, const FontId& font, Color32 color,
                    Pos2 center) {
  BidiLayout l = BidiLayout::make(painter.ctx().fonts(), text, rtl, font, kInfinity);
  l.paint(painter, Rect::from_center_size(center, {l.width, l.height}), Align::Center, color);
}

Response label(Ui& ui, std::string_view text, bool rtl, const FontId& font, Tone tone, Align align) {
  const Visuals& v = ui.visuals();
  Color32 color = tone == Tone::Normal   ? v.text_color()
                  : tone == Tone::Strong ? v.widgets.active.text_color()
                                         : v.weak_text();
  float avail = ui.available_width();
  float wrap = avail <= 10 ? 10 : avail;
  BidiLayout l = BidiLayout::make(ui.ctx().fonts(), text, rtl, font, wrap);
  Vec2 size{align == Align::Center ? wrap : std::min(l.width, wrap), l.height};
  auto [rect, r] = ui.allocate_exact_size(size, Sense::hover());
  if (ui.is_rect_visible(rect)) l.paint(ui.painter(), rect, align, color);
  AccessNode n;
  n.role = Role::Label;
  n.name = std::string(text);
  r.widget_info(std::move(n));
  return r;
}

Response button(Ui& ui, std::string_view text, bool rtl, ButtonKind kind, Vec2 min_size) {
  const Style& st = ui.style();
  BidiLayout l = BidiLayout::make(ui.ctx().fonts(), text, rtl, st.font(TextStyle::Button), kInfinity);
  Vec2 pad = st.spacing.button_padding;
  float min_w = std::isnan(min_size.x) ? 0 : min_size.x;
  float min_h = std::isnan(min_size.y) ? 0 : min_size.y;
  Vec2 size{std::max({l.width + 2 * pad.x, min_w, 0.0f}),
            std::max({l.height + 2 * pad.y, min_h, st.spacing.interact_size.y})};
  auto [rect, r] = ui.allocate_exact_size(size, Sense::click());
  if (ui.is_rect_visible(rect)) {
    const auto& w = st.visuals.widgets;
    const WidgetVisuals& v = (r.is_pointer_button_down_on() || r.has_focus() || r.clicked()) ? w.active
                             : r.hovered()                                                   ? w.hovered
                                                                                             : w.inactive;
    Rect frame = rect.expand(v.expansion);
    Color32 text_color = v.text_color();
    const Painter& p = ui.painter();
    switch (kind.kind) {
      case ButtonKind::Kind::Selectable:
        if (kind.selected) {
          p.rect(frame, v.rounding, st.visuals.selection.bg_fill, v.bg_stroke);
          text_color = st.visuals.selection.stroke.color;
        } else if (r.hovered()) {
          p.rect(frame, v.rounding, v.weak_bg_fill, v.bg_stroke);
        }
        break;
      case ButtonKind::Kind::Standard:
        p.rect(frame, v.rounding, v.weak_bg_fill, v.bg_stroke);
        break;
      case ButtonKind::Kind::Accent: {
        Color32 fill = r.is_pointer_button_down_on() ? Color32::premultiplied(2, 112, 169, 217)
                       : r.hovered()                 ? Color32::premultiplied(14, 154, 223, 255)
                                                     : Color32::premultiplied(2, 132, 199, 255);
        p.rect_filled(frame, v.rounding, fill);
        text_color = Color32::white();
        break;
      }
    }
    l.paint(p, Rect::from_center_size(rect.center(), {l.width, l.height}), Align::Center, text_color);
  }
  AccessNode n;
  n.role = Role::Button;
  n.name = std::string(text);
  if (kind.kind == ButtonKind::Kind::Selectable) n.selected = kind.selected;
  r.widget_info(std::move(n));
  return r;
}

}  // namespace nuvex::dialogs::bidi
