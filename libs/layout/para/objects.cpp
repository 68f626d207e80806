#include "layout/para/objects.h"

#include <algorithm>
#include <cmath>

#include "layout/fields.h"
#include "layout/math/eq.h"

namespace folimo::layout::para {

namespace {

Cluster object_cluster(const Builder& b, uint32_t k, size_t at, uint32_t style) {
  Cluster c;
  c.start = at;
  c.end = at + doc::kAnchorLen;
  c.kind = ClKind::obj(k);
  c.style = style;
  c.g0 = c.g1 = uint32_t(b.glyphs.size());
  return c;
}

float clamp_obj(float v) { return std::isfinite(v) ? std::clamp(v, kMinObject, kMaxObject) : kMinObject; }

}  // namespace

void layout_object(Builder& b, const doc::Paragraph& p, const ParaEnv& env, const doc::ResolvedPara& rp,
                   const doc::InlineObject& obj, uint32_t k, size_t at,
                   const std::shared_ptr<const doc::ResolvedChar>& rc, ObjectLists& lists) {
  uint32_t st = b.style(rc, std::nullopt, false);
  const StyleRun style = b.styles[st];
  float W0 = env.avail_width;
  float inner = W0 - std::max(rp.indentLeft, 0.0f) - std::max(rp.indentRight, 0.0f);
  size_t end = at + doc::kAnchorLen;

  if (const doc::Float* f = obj.float_of()) {
    Cluster c = object_cluster(b, k, at, st);
    if (f->wrap == doc::Wrap::inline_ && !f->hidden) {
      float w = 0, h = 0;
      std::visit(
          [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Image> || std::is_same_v<T, doc::obj::Graphic> ||
                          std::is_same_v<T, doc::obj::Shape> || std::is_same_v<T, doc::obj::Group>) {
              w = o.w;
              h = o.h;
            }
          },
          obj.v);
      w = clamp_obj(w);
      h = clamp_obj(h);
      float A = std::max(inner, 18.0f);
      float scale = env.fit_pictures && A < w ? A / w : 1.0f;
      auto [l, t, r, bt] = f->effect_extent();
      auto [px, py] = f->spin_pad(w * scale, h * scale);
      c.adv = w * scale + l + r + 2 * px;
      c.obj_h = h * scale + t + bt + 2 * py;
    }
    b.clusters.push_back(c);
    return;
  }
  if (const auto* n = obj.as<doc::obj::NoteRef>()) {
    std::string mark = n->custom;
    if (mark.empty()) {
      doc::NumFormat fmt = doc::NumFormat::decimal;
      if (env.doc)
        fmt = n->kind == doc::NoteKind::footnote ? env.doc->settings.footnoteFormat : env.doc->settings.endnoteFormat;
      fields::FieldCtx none;
      mark = (env.fields ? *env.fields : none).note_mark(n->id, fmt);
    }
    auto sup = std::make_shared<doc::ResolvedChar>(*rc);
    sup->vertAlign = doc::VertAlign::superscript;
    b.shape_atomic(mark, at, end, sup);
    lists.notes.emplace_back(b.clusters.size() - 1, n->id);
    return;
  }
  if (const auto* f = obj.as<doc::obj::Field>()) {
    if (env.show_field_codes != f->code) {
      auto code = std::make_shared<doc::ResolvedChar>(*rc);
      if (!code->highlight && !code->shading) code->shading = kFieldCodeShade;
      b.shape_atomic(fields::field_code_text(f->instr), at, end, code);
      return;
    }
    if (auto ov = math::eq::parse_overstrike(f->instr); ov && ov->shapes.empty()) {
      b.shape_overstruck(ov->pieces, at, end, rc, 0, 0, ov->align);
      return;
    }
    fields::FieldCtx none;
    const fields::FieldCtx& ctx = env.fields ? *env.fields : none;
    auto [text, paged] = fields::field_text_on(f->instr, f->result, ctx, ctx.page_at(at));
    b.shape_atomic(text, at, end, rc);
    if (paged) lists.has_page_fields = true;
    return;
  }
  if (const auto* e = obj.as<doc::obj::Equation>()) {
    float A = std::max(inner, 12.0f);
    std::optional<doc::math::MathProps> props;
    if (env.doc) props = env.doc->settings.math;
    if (!props) {
      props = doc::math::MathProps{};
      props->wrapIndent = 72.0f;
    }
    auto laid = math::layout_equation(A, e->math, e->linear, *rc, e->display, props, lists.equation_counter);
    if (!laid) {
      // Without the equation engine the equation shows its linear text.
      b.shape_atomic(e->linear, at, end, rc);
      return;
    }
    Cluster c = object_cluster(b, k, at, st);
    c.adv = (*laid)->width;
    c.obj_h = std::max({(*laid)->ascent, style.ascent, 0.01f});
    c.obj_d = std::max((*laid)->descent, style.descent);
    lists.maths.emplace_back(k, *laid);
    if (e->display) lists.displays.emplace_back(b.clusters.size(), e->math.jc);
    b.clusters.push_back(c);
    return;
  }
  if (const auto* o = obj.as<doc::obj::Opaque>()) {
    if (o->format == "docx" && o->xml == "<w:r><w:separator/></w:r>") {
      Cluster c = object_cluster(b, k, at, st);
      c.adv = std::clamp(inner, 1.0f, kMaxSeparator);
      b.clusters.push_back(c);
    } else if (o->format == "docx" && o->xml == "<w:r><w:continuationSeparator/></w:r>") {
      Cluster c = object_cluster(b, k, at, st);
      c.adv = std::max(inner, 1.0f);
      b.clusters.push_back(c);
    } else {
      b.shape_atomic(o->text, at, end, rc);
    }
    return;
  }
  if (const auto* r = obj.as<doc::obj::Ruby>()) {
    doc::CharProps direct = p.props_at(at);
    doc::CharProps over = doc::CharProps::overlaid(direct, r->props);
    doc::ResolvedChar g =
        env.doc ? env.doc->styles.resolve_char_in(p.props.style, nullptr, over) : doc::ResolvedChar::from(over);
    float gs = std::isfinite(r->size) && r->size > 0 ? std::clamp(r->size, 1.0f, 1584.0f) : rc->size / 2;
    float R = std::isfinite(r->raise) && r->raise > 0 ? std::clamp(r->raise, 0.0f, 1584.0f) : rc->size;
    g.size = gs;
    g.sizeCs = gs;
    g.position = 0;
    g.vertAlign = doc::VertAlign::baseline;
    b.shape_atomic(r->ruby, at, end, std::make_shared<const doc::ResolvedChar>(g));
    size_t ci = b.clusters.size() - 1;
    float Rw = b.clusters[ci].adv;
    size_t c0 = b.clusters.size();
    size_t g0 = b.glyphs.size();
    b.shape_with(r->base, 0, rc, false);
    std::vector<Cluster> base(b.clusters.begin() + long(c0), b.clusters.end());
    std::vector<Glyph> base_glyphs(b.glyphs.begin() + long(g0), b.glyphs.end());
    b.clusters.resize(c0);
    b.glyphs.resize(g0);
    float B = 0, asc = 0;
    for (const auto& c : base) {
      B += c.adv;
      if (c.style < b.styles.size()) asc = std::max(asc, b.styles[c.style].ascent);
    }
    float n = float(base.size());
    float Wt = std::max(Rw, B);
    float gap = 0, o = (Wt - B) / 2;
    uint8_t align = uint8_t(r->align);
    if (align == 1) {
      if (base.size() >= 2) {
        gap = (Wt - B) / (n - 1);
        o = 0;
      }
    } else if (align == 2) {
      gap = base.empty() ? 0 : (Wt - B) / n;
      o = gap / 2;
    } else if (align == 3) {
      o = 0;
    } else if (align == 4 || align == 5) {
      o = Wt - B;
    }
    RubyLayout rl;
    rl.cluster = ci;
    rl.text = r->base;
    rl.raise = R;
    float x = o;
    for (const auto& c : base) {
      for (uint32_t gi = c.g0; gi < c.g1; ++gi) {
        Glyph gl = base_glyphs[gi - g0];
        gl.dx += x;
        rl.glyphs.emplace_back(c.style, gl);
        rl.ranges.emplace_back(c.start, c.end);
      }
      x += c.adv + gap;
    }
    float move = (Wt - Rw) * (align == 3 ? 0.0f : (align == 4 || align == 5) ? 1.0f : 0.5f);
    Cluster& c = b.clusters[ci];
    for (uint32_t gi = c.g0; gi < c.g1; ++gi) b.glyphs[gi].dx += move;
    c.adv = Wt;
    c.obj_h = asc + R;
    lists.rubies.push_back(std::move(rl));
    return;
  }
  // Marks: bookmarks, comments, permissions, field and control marks.
  Cluster m;
  m.start = at;
  m.end = end;
  m.kind = ClKind::of(ClKindTag::Marker);
  m.style = st;
  m.g0 = m.g1 = uint32_t(b.glyphs.size());
  b.clusters.push_back(m);
}

}  // namespace folimo::layout::para
