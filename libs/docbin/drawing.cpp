#include "docbin/drawing.h"

#include <algorithm>
#include <cmath>

#include "docbin/bytes.h"

namespace folimo::docbin::drawing {

namespace {

// Entries of a PLC with `d`-byte data: (CP, data, next CP or none).
std::vector<std::tuple<uint32_t, std::string_view, std::optional<uint32_t>>> plc(std::string_view t, uint32_t fc,
                                                                                 uint32_t lcb, size_t d) {
  std::vector<std::tuple<uint32_t, std::string_view, std::optional<uint32_t>>> out;
  if (lcb < 4 || uint64_t{fc} + lcb > t.size()) return out;
  std::string_view s = t.substr(fc, lcb);
  size_t n = std::min<size_t>((lcb - 4) / (4 + d), kMaxAnchors);
  for (size_t i = 0; i < n; ++i) {
    uint64_t data = 4 * (n + 1) + d * i;
    if (!bytes::fits(s, 4 * i, 4) || !bytes::fits(s, data, d)) continue;
    std::optional<uint32_t> next = bytes::u32(s, 4 * (i + 1));
    out.emplace_back(bytes::d32(s, 4 * i), s.substr(data, d), next);
  }
  return out;
}

double held(double v) { return std::isfinite(v) ? std::clamp(v, -10'000'000.0, 10'000'000.0) : 0.0; }

struct Placement {
  double dx = 0, dy = 0, sx = 1, sy = 1;
};

void members_into(const std::vector<officeart::Node>& members, Placement pl, size_t depth, const DrawingContext& ctx,
                  Pictures& pics, std::vector<doc::GroupChild>& out) {
  for (const officeart::Node& m : members) {
    if (out.size() >= doc::kMaxGroupMembers) return;
    if (!m.props.child_anchor) continue;
    auto [l, t, r, b] = *m.props.child_anchor;
    double w = static_cast<double>(r) - l, h = static_cast<double>(b) - t;
    if (!m.group) {
      float fw = static_cast<float>(std::max(held(pl.sx * w), 0.0));
      float fh = static_cast<float>(std::max(held(pl.sy * h), 0.0));
      doc::Float fl;
      fl.rot = m.props.rotation;
      fl.flipH = (m.props.flags & 0x40) != 0;
      fl.flipV = (m.props.flags & 0x80) != 0;
      if (auto o = leaf(m.props, fl, fw, fh, ctx, pics))
        out.push_back(doc::GroupChild{static_cast<float>(held(pl.sx * l + pl.dx)),
                                      static_cast<float>(held(pl.sy * t + pl.dy)), std::move(*o)});
      continue;
    }
    if (depth > 7) continue;
    double gl = l, gt = t, gw = w, gh = h;
    if (m.props.group_rect) {
      auto [a, bb, c, d] = *m.props.group_rect;
      gl = a;
      gt = bb;
      gw = static_cast<double>(c) - a;
      gh = static_cast<double>(d) - bb;
    }
    double ix = gw > 0 && gh > 0 ? w / gw : 1, iy = gw > 0 && gh > 0 ? h / gh : 1;
    Placement inner{held((l - gl * ix) * pl.sx + pl.dx), held((t - gt * iy) * pl.sy + pl.dy), held(ix * pl.sx),
                    held(iy * pl.sy)};
    members_into(m.members, inner, depth + 1, ctx, pics, out);
  }
}

}  // namespace

std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> textbox_stories(std::string_view t, uint32_t fc, uint32_t lcb) {
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> out;
  uint32_t last_end = 0;
  for (auto& [cp, data, next] : plc(t, fc, lcb, 22)) {
    if (!next) continue;
    uint32_t lid = bytes::d32(data, 14);
    if (cp < *next && lid != 0 && cp >= last_end) {
      out.emplace_back(lid, cp, *next);
      last_end = *next;
    }
  }
  return out;
}

std::optional<doc::InlineObject> leaf(const officeart::Props& p, const doc::Float& fl, float w, float h,
                                      const DrawingContext& ctx, Pictures& pics) {
  if (p.pib) {
    auto name = pics.bse(*p.pib, ctx.blips, ctx.delay);
    if (!name) return std::nullopt;
    doc::obj::Image img;
    img.media = *name;
    img.alt = p.description;
    img.float_ = fl;
    img.crop = p.crop;
    img.w = w;
    img.h = h;
    return doc::InlineObject{std::move(img)};
  }
  std::optional<uint32_t> story;
  if (p.shape_type == 202 || p.has_textbox)
    if (auto it = ctx.textboxes.find(p.spid); it != ctx.textboxes.end()) story = it->second;
  using K = doc::ShapeKind;
  K kind;
  switch (p.shape_type) {
    case 0:
      return std::nullopt;
    case 2:
      kind = K::roundedRectangle;
      break;
    case 3:
      kind = K::ellipse;
      break;
    case 4:
      kind = K::diamond;
      break;
    case 5:
      kind = K::triangle;
      break;
    case 6:
      kind = K::rightTriangle;
      break;
    case 12:
    case 187:
      kind = K::star;
      break;
    case 13:
    case 66:
    case 67:
    case 68:
    case 69:
      kind = K::arrow;
      break;
    case 20:
    case 32:
      kind = K::line;
      break;
    case 74:
      kind = K::heart;
      break;
    case 202:
      kind = K::textBox;
      break;
    default:
      kind = story ? K::textBox : K::rectangle;
      break;
  }
  doc::obj::Shape s;
  s.kind = kind;
  s.w = w;
  s.h = h;
  if (kind != K::line && p.filled.value_or(true)) s.fill = p.fill_color.value_or(doc::Rgb{255, 255, 255});
  if (p.line.value_or(true)) s.stroke = p.line_color.value_or(doc::Rgb{0, 0, 0});
  s.stroke_width = p.line_width ? std::min(*p.line_width / 12700.0f, 100.0f) : 0.75f;
  s.float_ = fl;
  s.story = story;
  return doc::InlineObject{std::move(s)};
}

std::vector<std::pair<uint32_t, doc::InlineObject>> anchors(std::string_view t, uint32_t fc, uint32_t lcb,
                                                            uint32_t cp_base,
                                                            const std::unordered_map<uint32_t, officeart::Node>& shapes,
                                                            const DrawingContext& ctx, Pictures& pics) {
  std::vector<std::pair<uint32_t, doc::InlineObject>> out;
  for (auto& [cp, d, next] : plc(t, fc, lcb, 26)) {
    auto it = shapes.find(bytes::d32(d, 0));
    if (it == shapes.end()) continue;
    const officeart::Node& node = it->second;
    auto lim = [](double v) { return std::clamp(v, -3168.0, 3168.0); };
    int32_t xl = bytes::s32(d, 4), yt = bytes::s32(d, 8), xr = bytes::s32(d, 12), yb = bytes::s32(d, 16);
    float x = static_cast<float>(lim(xl / 20.0)), y = static_cast<float>(lim(yt / 20.0));
    float w = static_cast<float>(std::min(std::max(lim((static_cast<double>(xr) - xl) / 20.0), 0.0), 1584.0));
    float h = static_cast<float>(std::min(std::max(lim((static_cast<double>(yb) - yt) / 20.0), 0.0), 1584.0));
    float rot = std::isfinite(node.props.rotation) ? std::fmod(node.props.rotation, 360.0f) : 0.0f;
    if (rot < 0) rot += 360;
    if (!(rot >= 0 && rot < 360)) rot = 0;
    if ((rot >= 45 && rot < 135) || (rot >= 225 && rot < 315)) {
      x += (w - h) / 2;
      y += (h - w) / 2;
      std::swap(w, h);
    }
    uint16_t flags = bytes::w16(d, 20);
    uint8_t bx = (flags >> 1) & 3, by = (flags >> 3) & 3, wr = (flags >> 5) & 0xF;
    bool below = (flags >> 14) & 1;
    doc::Float fl;
    switch (wr) {
      case 1:
        fl.wrap = doc::Wrap::topAndBottom;
        break;
      case 3:
        fl.wrap = below ? doc::Wrap::behindText : doc::Wrap::inFrontOfText;
        break;
      case 4:
        fl.wrap = doc::Wrap::tight;
        break;
      case 5:
        fl.wrap = doc::Wrap::through;
        break;
      default:
        fl.wrap = doc::Wrap::square;
        break;
    }
    uint32_t hr = node.props.posrelh.value_or(bx), vr = node.props.posrelv.value_or(by);
    fl.hRel = hr == 0   ? doc::Anchor::margin
              : hr == 1 ? doc::Anchor::page
              : hr == 3 ? doc::Anchor::character
                        : doc::Anchor::column;
    fl.vRel = vr == 0   ? doc::Anchor::margin
              : vr == 1 ? doc::Anchor::page
              : vr == 3 ? doc::Anchor::line
                        : doc::Anchor::paragraph;
    auto align = [](std::optional<uint32_t> v) -> std::optional<doc::FloatAlign> {
      if (!v || *v == 0 || *v > 5) return std::nullopt;
      return static_cast<doc::FloatAlign>(*v - 1);
    };
    fl.hAlign = align(node.props.posh);
    fl.vAlign = align(node.props.posv);
    auto dist = [&](size_t i, float def) {
      return node.props.wrap_dist[i] ? std::min(*node.props.wrap_dist[i] / 12700.0f, 1584.0f) : def;
    };
    fl.dist = std::max(dist(0, 9), dist(2, 9));
    fl.distTop = dist(1, 0);
    fl.distBottom = dist(3, 0);
    fl.x = x;
    fl.y = y;
    fl.rot = rot;
    fl.flipH = (node.props.flags & 0x40) != 0;
    fl.flipV = (node.props.flags & 0x80) != 0;
    std::optional<doc::InlineObject> obj;
    if (!node.group) {
      obj = leaf(node.props, fl, w, h, ctx, pics);
    } else {
      doc::obj::Group g;
      g.float_ = fl;
      g.w = w;
      g.h = h;
      Placement pl;
      if (auto gr = node.props.group_rect; gr && (*gr)[2] - (*gr)[0] > 0 && (*gr)[3] - (*gr)[1] > 0) {
        g.ch_w = static_cast<float>((*gr)[2] - (*gr)[0]);
        g.ch_h = static_cast<float>((*gr)[3] - (*gr)[1]);
      } else {
        g.ch_w = std::max(w, 1.0f);
        g.ch_h = std::max(h, 1.0f);
      }
      if (auto gr = node.props.group_rect) {
        pl.dx = -static_cast<double>((*gr)[0]);
        pl.dy = -static_cast<double>((*gr)[1]);
      }
      members_into(node.members, pl, 0, ctx, pics, g.children);
      if (!g.children.empty()) obj = doc::InlineObject{std::move(g)};
    }
    uint32_t at = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{cp} + cp_base, 0xFFFFFFFFu));
    if (!obj) {
      pics.report_drop(at);
      continue;
    }
    out.emplace_back(at, std::move(*obj));
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace folimo::docbin::drawing
