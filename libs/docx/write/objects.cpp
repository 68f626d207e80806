// Inline objects: bookmarks, comment marks, permissions, note references,
// fields, ruby, equations, kept markup and pictures with their frames.

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "base/text.h"
#include "doc/eq.h"
#include "doc/resolve.h"
#include "docx/write/drawing.h"
#include "docx/write/math.h"
#include "docx/write/props.h"
#include "docx/write/story.h"
#include "docx/write/writer.h"

namespace folimo::docx::write {

using doc::CharProps;
namespace obj = doc::obj;

namespace {

constexpr std::string_view kPicUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";

std::string trimmed_code(std::string_view instr) { return " " + std::string(base::trim_white(instr)) + " "; }

}  // namespace

void Writer::field_start(xml::W& w, std::string_view instr, bool locked, bool dirty, std::string_view data,
                         const CharProps& p) {
  const bool deleted = is_deleted(p);
  w.open("w:r");
  props::rpr(w, p);
  xml::Attrs a{{"w:fldCharType", "begin"}};
  if (locked) a.emplace_back("w:fldLock", "1");
  if (dirty) a.emplace_back("w:dirty", "true");
  if (data.empty()) {
    w.empty("w:fldChar", a);
  } else {
    w.open("w:fldChar", a);
    w.raw(data);
    w.close("w:fldChar");
  }
  w.close("w:r");
  w.open("w:r");
  props::rpr(w, p);
  w.leaf(deleted ? "w:delInstrText" : "w:instrText", {{"xml:space", "preserve"}}, trimmed_code(instr));
  w.close("w:r");
  w.open("w:r");
  props::rpr(w, p);
  w.empty("w:fldChar", {{"w:fldCharType", "separate"}});
  w.close("w:r");
}

void Writer::field_result(xml::W& w, bool deleted, std::string_view text) {
  const std::string_view el = deleted ? "w:delText" : "w:t";
  std::string piece;
  auto flush = [&] {
    if (!piece.empty()) w.leaf(el, {{"xml:space", "preserve"}}, piece);
    piece.clear();
  };
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    size_t len = d ? d->len : 1;
    char32_t c = d ? d->cp : 0xFFFD;
    if (c == 0x09) {
      flush();
      w.empty("w:tab");
    } else if (c == 0x0A || c == 0x0D) {
      flush();
      w.empty("w:br");
    } else if (c >= 0x20 && c != 0xFFFC) {
      piece.append(text.substr(i, len));
    }
    i += len;
  }
  flush();
}

void Writer::object(xml::W& w, const doc::InlineObject& o, const CharProps& p, PartRels& rels, size_t depth) {
  auto run_open = [&](const CharProps& props) {
    rev_open(w, props);
    w.open("w:r");
    rpr(w, props);
  };
  auto run_close = [&](const CharProps& props) {
    w.close("w:r");
    rev_close(w, props);
  };
  if (const auto* b = o.as<obj::BookmarkStart>()) {
    w.empty("w:bookmarkStart", {{"w:id", bookmark_id(b->name)}, {"w:name", b->name}});
  } else if (const auto* e = o.as<obj::BookmarkEnd>()) {
    w.empty("w:bookmarkEnd", {{"w:id", bookmark_id(e->name)}});
  } else if (const auto* cs = o.as<obj::CommentStart>()) {
    if (doc.comments.contains(cs->id)) w.empty("w:commentRangeStart", {{"w:id", std::to_string(cs->id)}});
  } else if (const auto* ce = o.as<obj::CommentEnd>()) {
    if (!doc.comments.contains(ce->id)) return;
    std::string id = std::to_string(ce->id);
    w.empty("w:commentRangeEnd", {{"w:id", id}});
    w.open("w:r");
    w.open("w:rPr");
    w.val("w:rStyle", story::comment_reference_style(doc.styles.styles));
    w.close("w:rPr");
    w.empty("w:commentReference", {{"w:id", id}});
    w.close("w:r");
  } else if (const auto* ps = o.as<obj::PermStart>()) {
    xml::Attrs a{{"w:id", std::to_string(ps->id)}};
    if (!ps->group.empty()) a.emplace_back("w:edGrp", ps->group);
    // Removing personal information takes the named editor with it.
    if (!ps->editor.empty() && !doc.settings.removePersonalInfo) a.emplace_back("w:ed", ps->editor);
    w.empty("w:permStart", a);
  } else if (const auto* pe = o.as<obj::PermEnd>()) {
    w.empty("w:permEnd", {{"w:id", std::to_string(pe->id)}});
  } else if (const auto* nr = o.as<obj::NoteRef>()) {
    CharProps mp = p;
    if (!mp.style && !mp.vertAlign) mp.vertAlign = doc::VertAlign::superscript;
    const bool foot = nr->kind == doc::NoteKind::footnote;
    if (note_kind != 2 && (note_kind == 1) == foot && note_id == nr->id) {
      if (!note_ref_mark) return;
      std::string mark = std::move(*note_ref_mark);
      note_ref_mark.reset();
      run_open(mp);
      w.empty(mark);
      run_close(mp);
      return;
    }
    auto& refs = foot ? footnote_refs : endnote_refs;
    size_t pos = std::find(refs.begin(), refs.end(), nr->id) - refs.begin();
    if (pos == refs.size()) refs.push_back(nr->id);
    const auto& seps = foot ? doc.footnoteSeparators : doc.endnoteSeparators;
    size_t id = pos + (seps.continuationNotice ? 2 : 1);
    run_open(mp);
    std::string_view el = foot ? "w:footnoteReference" : "w:endnoteReference";
    if (!nr->custom.empty()) {
      w.empty(el, {{"w:customMarkFollows", "1"}, {"w:id", std::to_string(id)}});
      w.leaf("w:t", {{"xml:space", "preserve"}}, nr->custom);
    } else {
      w.empty(el, {{"w:id", std::to_string(id)}});
    }
    run_close(mp);
  } else if (const auto* fs = o.as<obj::FieldStart>()) {
    rev_open(w, p);
    field_start(w, fs->instr, fs->locked, fs->dirty, {}, p);
    rev_close(w, p);
  } else if (o.is<obj::FieldEnd>()) {
    rev_open(w, p);
    w.open("w:r");
    props::rpr(w, p);
    w.empty("w:fldChar", {{"w:fldCharType", "end"}});
    w.close("w:r");
    rev_close(w, p);
  } else if (const auto* f = o.as<obj::Field>()) {
    if (toc_open && story::is_toc(f->instr)) {
      toc_field = TocField{f->instr, f->locked, f->dirty, p};
      toc_open = false;
      return;
    }
    if (auto enc = doc::eq::Enclosure::parse(f->instr)) {
      enclosure(w, *enc, *f, p);
      return;
    }
    rev_open(w, p);
    field_start(w, f->instr, f->locked, f->dirty, f->form, p);
    if (!f->result.empty()) {
      w.open("w:r");
      props::rpr(w, p);
      field_result(w, is_deleted(p), f->result);
      w.close("w:r");
    }
    w.open("w:r");
    props::rpr(w, p);
    w.empty("w:fldChar", {{"w:fldCharType", "end"}});
    w.close("w:r");
    rev_close(w, p);
  } else if (const auto* eq = o.as<obj::Equation>()) {
    std::optional<doc::Rgb> color;
    if (p.color && p.color->rgb) color = p.color->rgb;
    auto numbered = math::resolve_numbers(eq->math, eq->display, equation_no);
    math::write_equation(w, eq->linear, eq->display, numbered ? *numbered : eq->math, color);
  } else if (const auto* r = o.as<obj::Ruby>()) {
    auto half = [](float v, float lo, float hi) { return std::to_string(props::scaled(v, lo, hi, 2)); };
    float size = std::isfinite(r->size) ? r->size : 5;
    float raise = std::isfinite(r->raise) ? r->raise : 0;
    float base_size = std::isfinite(r->base_size) && r->base_size > 0 ? r->base_size : p.size ? *p.size : 10.5f;
    const bool deleted = is_deleted(p);
    const std::string_view el = deleted ? "w:delText" : "w:t";
    rev_open(w, p);
    w.open("w:r");
    props::rpr(w, p);
    w.open("w:ruby");
    w.open("w:rubyPr");
    w.val("w:rubyAlign", doc::enum_text(r->align));
    w.val("w:hps", half(size, 1, 1584));
    w.val("w:hpsRaise", half(raise, 0, 1584));
    w.val("w:hpsBaseText", half(base_size, 1, 1584));
    w.val("w:lid", r->lang.empty() ? "ja-JP" : r->lang);
    w.close("w:rubyPr");
    CharProps rt = CharProps::overlaid(p, r->props);
    rt.size = std::clamp(size, 1.0f, 1584.0f);
    w.open("w:rt");
    w.open("w:r");
    props::rpr(w, rt);
    w.leaf(el, {{"xml:space", "preserve"}}, r->ruby);
    w.close("w:r");
    w.close("w:rt");
    w.open("w:rubyBase");
    w.open("w:r");
    props::rpr(w, p);
    w.leaf(el, {{"xml:space", "preserve"}}, r->base);
    w.close("w:r");
    w.close("w:rubyBase");
    w.close("w:ruby");
    w.close("w:r");
    rev_close(w, p);
  } else if (const auto* op = o.as<obj::Opaque>()) {
    if (op->format == "docx" && math::parses(op->xml)) {
      w.raw(op->xml);
    } else if (!op->text.empty()) {
      run_open(p);
      w.leaf("w:t", {{"xml:space", "preserve"}}, op->text);
      run_close(p);
    }
  } else if (const auto* img = o.as<obj::Image>()) {
    image(w, *img, p, rels);
  } else if (const auto* sh = o.as<obj::Shape>()) {
    rev_open(w, p);
    w.open("w:r");
    rpr(w, p);
    shape(w, *sh, rels, depth);
    w.close("w:r");
    rev_close(w, p);
  } else if (const auto* g = o.as<obj::Group>()) {
    rev_open(w, p);
    w.open("w:r");
    rpr(w, p);
    group(w, *g, rels, depth);
    w.close("w:r");
    rev_close(w, p);
  } else if (const auto* gr = o.as<obj::Graphic>()) {
    graphic(w, *gr, p, rels);
  }
}

void Writer::enclosure(xml::W& w, const doc::eq::Enclosure& enc, const obj::Field& f, const CharProps& p) {
  float s = p.size ? *p.size : doc.styles.resolve_char_in(std::nullopt, nullptr, p).size;
  s = std::isfinite(s) ? std::clamp(s, 1.0f, 1638.0f) : 1.0f;
  auto half = [](double v) { return static_cast<float>(std::round(v) / 2); };
  CharProps a = p, b = p;
  if (enc.enlarge) {
    a.size = half(3.0 * s);
    a.position = -half(0.4 * s);
  } else {
    b.size = std::max(half(1.4 * s), 1.0f);
    b.position = half(0.2 * s);
  }
  const std::string instr = enc.word_instr();
  size_t open = instr.find('(');
  if (open == std::string::npos) return;
  size_t sym_end = base::utf8::next_char_start(instr, open + 1);
  const std::string head = instr.substr(0, sym_end);
  std::string middle = instr.substr(sym_end);
  if (middle.size() >= 2) middle = middle.substr(1, middle.size() - 2);
  const bool deleted = is_deleted(p);
  auto run = [&](const CharProps& props, auto&& content) {
    w.open("w:r");
    props::rpr(w, props);
    content();
    w.close("w:r");
  };
  auto text = [&](const CharProps& props, std::string_view t) {
    run(props, [&] { w.leaf(deleted ? "w:delText" : "w:t", {{"xml:space", "preserve"}}, t); });
  };
  rev_open(w, p);
  xml::Attrs begin{{"w:fldCharType", "begin"}};
  if (f.locked) begin.emplace_back("w:fldLock", "1");
  run(p, [&] { w.empty("w:fldChar", begin); });
  run(a, [&] { w.leaf(deleted ? "w:delInstrText" : "w:instrText", {{"xml:space", "preserve"}}, " " + head); });
  text(p, ",");
  text(b, middle);
  text(p, ")");
  run(p, [&] { w.empty("w:fldChar", {{"w:fldCharType", "end"}}); });
  rev_close(w, p);
}

// ---- Drawing frames ----

uint32_t Writer::next_docpr(uint32_t model_id) {
  if (model_id != 0 && used_shape_ids.insert(model_id).second) return model_id;
  if (last_docpr < UINT32_MAX) ++last_docpr;
  return last_docpr;
}

namespace {

using story::emu_in;

std::string_view h_relative(doc::Anchor a) {
  using enum doc::Anchor;
  switch (a) {
    case margin:
      return "margin";
    case page:
      return "page";
    case leftMargin:
      return "leftMargin";
    case rightMargin:
      return "rightMargin";
    case insideMargin:
      return "insideMargin";
    case outsideMargin:
      return "outsideMargin";
    case character:
      return "character";
    default:
      return "column";
  }
}

std::string_view v_relative(doc::Anchor a) {
  using enum doc::Anchor;
  switch (a) {
    case margin:
      return "margin";
    case page:
      return "page";
    case topMargin:
      return "topMargin";
    case bottomMargin:
      return "bottomMargin";
    case insideMargin:
      return "insideMargin";
    case outsideMargin:
      return "outsideMargin";
    case line:
      return "line";
    default:
      return "paragraph";
  }
}

std::string_view align_text(doc::FloatAlign a, bool horizontal) {
  switch (a) {
    case doc::FloatAlign::start:
      return horizontal ? "left" : "top";
    case doc::FloatAlign::center:
      return "center";
    case doc::FloatAlign::end:
      return horizontal ? "right" : "bottom";
    case doc::FloatAlign::inside:
      return "inside";
    case doc::FloatAlign::outside:
      return "outside";
  }
  return "center";
}

}  // namespace

void Writer::drawing_open(xml::W& w, const doc::Float& f, float width, float height, std::string_view id,
                          std::string_view name, std::string_view descr) {
  const bool inl = f.wrap == doc::Wrap::inline_;
  if (inl) {
    w.open("wp:inline", {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
  } else {
    ++z_order;
    w.open("wp:anchor", {{"distT", emu_in(f.distTop, 0, 1584)},
                         {"distB", emu_in(f.distBottom, 0, 1584)},
                         {"distL", emu_in(f.dist, 0, 1584)},
                         {"distR", emu_in(f.dist, 0, 1584)},
                         {"simplePos", "0"},
                         {"relativeHeight", std::to_string(z_order)},
                         {"behindDoc", f.wrap == doc::Wrap::behindText ? "1" : "0"},
                         {"locked", "0"},
                         {"layoutInCell", "1"},
                         {"allowOverlap", "1"}});
    w.empty("wp:simplePos", {{"x", "0"}, {"y", "0"}});
    w.open("wp:positionH", {{"relativeFrom", std::string(h_relative(f.hRel))}});
    if (f.hAlign)
      w.leaf("wp:align", {}, align_text(*f.hAlign, true));
    else
      w.leaf("wp:posOffset", {}, emu_in(f.x, -14400, 14400));
    w.close("wp:positionH");
    w.open("wp:positionV", {{"relativeFrom", std::string(v_relative(f.vRel))}});
    if (f.vAlign)
      w.leaf("wp:align", {}, align_text(*f.vAlign, false));
    else
      w.leaf("wp:posOffset", {}, emu_in(f.y, -14400, 14400));
    w.close("wp:positionV");
  }
  w.empty("wp:extent", {{"cx", emu_in(width, 0, 14400)}, {"cy", emu_in(height, 0, 14400)}});
  w.empty("wp:effectExtent", story::effect_extent(f, width, height));
  if (!inl) {
    std::string wrap_text(doc::enum_text(f.wrapText));
    switch (f.wrap) {
      case doc::Wrap::square:
        w.empty("wp:wrapSquare", {{"wrapText", wrap_text}});
        break;
      case doc::Wrap::tight:
      case doc::Wrap::through: {
        std::string_view el = f.wrap == doc::Wrap::tight ? "wp:wrapTight" : "wp:wrapThrough";
        w.open(el, {{"wrapText", wrap_text}});
        std::vector<std::array<int32_t, 2>> pts{{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}};
        bool edited = false;
        if (f.wrapPolygon && (*f.wrapPolygon)->points.size() > 2) {
          pts = (*f.wrapPolygon)->points;
          edited = (*f.wrapPolygon)->edited;
        }
        w.open("wp:wrapPolygon", {{"edited", edited ? "1" : "0"}});
        for (size_t i = 0; i <= pts.size(); ++i) {
          const auto& pt = pts[i % pts.size()];
          w.empty(i == 0 ? "wp:start" : "wp:lineTo", {{"x", std::to_string(pt[0])}, {"y", std::to_string(pt[1])}});
        }
        w.close("wp:wrapPolygon");
        w.close(el);
        break;
      }
      case doc::Wrap::topAndBottom:
        w.empty("wp:wrapTopAndBottom");
        break;
      default:
        w.empty("wp:wrapNone");
        break;
    }
  }
  story::nv_props(w, "wp:docPr", id, name, descr, f.alt, f.hidden);
}

void Writer::graphic_frame(xml::W& w, const doc::Float& f, float width, float height, std::string_view id,
                           std::string_view name, std::string_view descr, const xml::El& graphic) {
  w.open("w:drawing");
  drawing_open(w, f, width, height, id, name, descr);
  w.empty("wp:cNvGraphicFramePr");
  w.raw(graphic.to_xml());
  drawing_close(w, f);
}

void Writer::drawing_close(xml::W& w, const doc::Float& f) {
  w.close(f.wrap == doc::Wrap::inline_ ? "wp:inline" : "wp:anchor");
  w.close("w:drawing");
}

void Writer::image(xml::W& w, const obj::Image& img, const CharProps& p, PartRels& rels) {
  if (img.ole) {
    if (auto tree = embedded_tree(**img.ole, rels, Resize{&img.float_, img.w, img.h, img.alt})) {
      rev_open(w, p);
      w.open("w:r");
      rpr(w, p);
      w.raw(tree->to_xml());
      w.close("w:r");
      rev_close(w, p);
      return;
    }
  }
  auto file = media_names.find(img.media);
  if (file == media_names.end() || !doc.media.contains(img.media)) return;
  rev_open(w, p);
  w.open("w:r");
  rpr(w, p);
  w.open("w:drawing");
  std::string id = std::to_string(next_docpr(0));
  drawing_open(w, img.float_, img.w, img.h, id, "Picture " + id, img.alt);
  w.empty("wp:cNvGraphicFramePr");
  w.open("a:graphic");
  w.open("a:graphicData", {{"uri", std::string(kPicUri)}});
  pic(w, img, file->second, rels, 0, 0);
  w.close("a:graphicData");
  w.close("a:graphic");
  drawing_close(w, img.float_);
  w.close("w:r");
  rev_close(w, p);
}

void Writer::pic(xml::W& w, const obj::Image& img, const std::string& file, PartRels& rels, float x, float y) {
  std::string rid = rels.add(rel_type("image"), "media/" + file, false);
  used_media.insert(img.media);
  w.open("pic:pic");
  w.open("pic:nvPicPr");
  story::nv_props(w, "pic:cNvPr", "0", file, img.alt, img.float_.alt, img.float_.hidden);
  w.open("pic:cNvPicPr");
  w.empty("a:picLocks", {{"noChangeAspect", "1"}, {"noChangeArrowheads", "1"}});
  w.close("pic:cNvPicPr");
  w.close("pic:nvPicPr");
  w.open("pic:blipFill");
  w.empty("a:blip", {{"r:embed", rid}});
  if (std::any_of(img.crop.begin(), img.crop.end(), [](float c) { return c > 0; })) {
    auto crop = [](float c) {
      float v = std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
      return std::to_string(static_cast<int64_t>(std::round(v * 100000.0f)));
    };
    w.empty("a:srcRect",
            {{"l", crop(img.crop[0])}, {"t", crop(img.crop[1])}, {"r", crop(img.crop[2])}, {"b", crop(img.crop[3])}});
  }
  w.raw("<a:stretch><a:fillRect/></a:stretch>");
  w.close("pic:blipFill");
  w.open("pic:spPr", {{"bwMode", "auto"}});
  story::xfrm(w, story::spin_of(img.float_), x, y, img.w, img.h);
  w.raw("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>");
  w.close("pic:spPr");
  w.close("pic:pic");
}

}  // namespace folimo::docx::write
