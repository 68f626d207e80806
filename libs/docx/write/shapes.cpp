// Drawn objects: word-processing shapes and text boxes, groups and drawing
// canvases, charts, diagrams and ink, and kept object markup rebuilt with
// its parts.

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "base/log.h"
#include "doc/wrap.h"
#include "docx/chart_spec.h"
#include "docx/package.h"
#include "docx/smart_art_parts.h"
#include "docx/units.h"
#include "docx/write/drawing.h"
#include "docx/write/markup.h"
#include "docx/write/math.h"
#include "docx/write/props.h"
#include "docx/write/writer.h"

namespace folimo::docx::write {

namespace obj = doc::obj;

namespace {

constexpr std::string_view kEmbedTarget = "folimo_docx::write::embed";
constexpr std::string_view kWpsUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::string_view kWpgUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr std::string_view kWpcUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
constexpr std::string_view kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::string_view kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";

bool is_connector(doc::ShapeKind k) {
  return k == doc::ShapeKind::straightConnector || k == doc::ShapeKind::elbowConnector ||
         k == doc::ShapeKind::curvedConnector;
}

std::string_view preset(doc::ShapeKind k) {
  using enum doc::ShapeKind;
  switch (k) {
    case rectangle:
      return "rect";
    case roundedRectangle:
      return "roundRect";
    case ellipse:
      return "ellipse";
    case flowchartOr:
      return "flowChartOr";
    case triangle:
      return "triangle";
    case rightTriangle:
      return "rtTriangle";
    case diamond:
      return "diamond";
    case line:
      return "line";
    case arrow:
      return "rightArrow";
    case star:
      return "star5";
    case heart:
      return "heart";
    case textBox:
      return "rect";
    case freeform:
      return "rect";
    case straightConnector:
      return "straightConnector1";
    case elbowConnector:
      return "bentConnector3";
    case curvedConnector:
      return "curvedConnector3";
  }
  return "rect";
}

using story::emu_in;
double normalized(float rot) { return story::reduced(rot); }

story::Spin spin(const doc::Float& f) { return {static_cast<float>(normalized(f.rot)), f.flipH, f.flipV}; }

// The first element of that name in the subtree.
const xml::El* find_el(const xml::El& el, std::string_view name, size_t depth = 0) {
  if (el.name == name) return &el;
  if (depth > 256) return nullptr;
  for (const auto& c : el.children)
    if (const xml::El* e = c.el())
      if (const xml::El* f = find_el(*e, name, depth + 1)) return f;
  return nullptr;
}

}  // namespace

// ---- Shapes ----

void Writer::shape(xml::W& w, const obj::Shape& s, PartRels& rels, size_t depth) {
  w.open("w:drawing");
  std::string id = std::to_string(next_docpr(s.extra.id));
  std::string name = story::shape_name(s.kind, s.freeform ? &**s.freeform : nullptr, id);
  doc::Float f = s.float_;
  std::array<float, 4> fx = s.effects.extent();
  for (size_t i = 0; i < 4; ++i) {
    float own = std::isfinite(f.effect[i]) ? f.effect[i] : 0;
    f.effect[i] = std::isfinite(fx[i]) ? std::max(own, fx[i]) : own;
  }
  if ((f.wrap == doc::Wrap::tight || f.wrap == doc::Wrap::through) && !f.wrapPolygon) {
    if (auto outline = doc::wrap::shape_outline(s.kind, s.extra.corner, s.w, s.h)) {
      std::vector<std::array<int32_t, 2>> pts;
      for (const auto& [x, y] : *outline) {
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        if (pts.size() >= doc::kMaxWrapPoints) break;
        auto unit = [](float v) {
          return static_cast<int32_t>(std::clamp<double>(std::round(v * 21600.0), -doc::kWrapLimit, doc::kWrapLimit));
        };
        pts.push_back({unit(x), unit(y)});
      }
      if (pts.size() >= 3) f.wrapPolygon = base::Shared<doc::WrapPolygon>(doc::WrapPolygon{false, std::move(pts)});
    }
  }
  drawing_open(w, f, s.w, s.h, id, name, f.alt.text);
  w.empty("wp:cNvGraphicFramePr");
  w.open("a:graphic");
  w.open("a:graphicData", {{"uri", std::string(kWpsUri)}});
  wsp(w, s, std::nullopt, rels, 0, 0, depth);
  w.close("a:graphicData");
  w.close("a:graphic");
  drawing_close(w, f);
}

void Writer::wsp(xml::W& w, const obj::Shape& s, std::optional<std::string> id, PartRels& rels, float x, float y,
                 size_t depth) {
  w.open("wps:wsp");
  if (id)
    story::nv_props(w, "wps:cNvPr", *id, story::shape_name(s.kind, s.freeform ? &**s.freeform : nullptr, *id),
                    s.float_.alt.text, s.float_.alt, s.float_.hidden);
  const bool connector = is_connector(s.kind);
  if (connector) {
    if (!s.extra.start && !s.extra.end) {
      w.empty("wps:cNvCnPr");
    } else {
      w.open("wps:cNvCnPr");
      if (s.extra.start)
        w.empty("a:stCxn", {{"id", std::to_string(s.extra.start->id)}, {"idx", std::to_string(s.extra.start->site)}});
      if (s.extra.end)
        w.empty("a:endCxn", {{"id", std::to_string(s.extra.end->id)}, {"idx", std::to_string(s.extra.end->site)}});
      w.close("wps:cNvCnPr");
    }
  } else if (s.kind == doc::ShapeKind::textBox) {
    w.empty("wps:cNvSpPr", {{"txBox", "1"}});
  } else {
    w.empty("wps:cNvSpPr");
  }
  w.open("wps:spPr");
  story::xfrm(w, spin(s.float_), x, y, s.w, s.h);
  float opacity = 1;
  bool ink = false;
  if (s.kind == doc::ShapeKind::freeform && s.freeform) {
    story::cust_geom(w, **s.freeform, s.w, s.h);
    opacity = (*s.freeform)->alpha;
    ink = (*s.freeform)->ink.has_value();
  } else {
    w.open("a:prstGeom", {{"prst", std::string(preset(s.kind))}});
    if (s.kind == doc::ShapeKind::roundedRectangle && s.extra.corner) {
      w.open("a:avLst");
      w.empty("a:gd", {{"name", "adj"}, {"fmla", "val " + std::to_string(std::min<uint32_t>(*s.extra.corner, 50000))}});
      w.close("a:avLst");
    } else {
      w.empty("a:avLst");
    }
    w.close("a:prstGeom");
  }
  if (!s.fill || ink || s.kind == doc::ShapeKind::line || connector)
    w.empty("a:noFill");
  else
    story::solid_fill(w, s.fill);
  if (s.stroke) {
    xml::Attrs a{{"w", emu_in(s.stroke_width, 0, 100)}};
    if (ink) a.emplace_back("cap", "rnd");
    w.open("a:ln", a);
    w.open("a:solidFill");
    float op = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    if (op < 1) {
      w.open("a:srgbClr", {{"val", s.stroke->hex()}});
      w.empty("a:alpha", {{"val", std::to_string(props::scaled(op, 0, 1, 100000))}});
      w.close("a:srgbClr");
    } else {
      w.empty("a:srgbClr", {{"val", s.stroke->hex()}});
    }
    w.close("a:solidFill");
    if (ink) w.empty("a:round");
    if (s.extra.arrowStart) w.empty("a:headEnd", {{"type", "triangle"}});
    if (s.extra.arrowEnd) w.empty("a:tailEnd", {{"type", "triangle"}});
    w.close("a:ln");
  } else {
    w.raw("<a:ln><a:noFill/></a:ln>");
  }
  story::effect_list(w, s.effects);
  w.close("wps:spPr");
  const doc::Part* box = nullptr;
  if (s.story)
    if (auto it = doc.parts.find(*s.story); it != doc.parts.end() && it->second.kind == doc::PartKind::textBox)
      box = &it->second;
  if (box) {
    auto chain = text_box_chains.find(*s.story);
    if (chain != text_box_chains.end() && chain->second.second != 0) {
      w.empty("wps:linkedTxbx",
              {{"id", std::to_string(chain->second.first)}, {"seq", std::to_string(chain->second.second)}});
    } else if (box_budget.enter(*s.story)) {
      xml::Attrs a;
      if (chain != text_box_chains.end()) a.emplace_back("id", std::to_string(chain->second.first));
      w.open("wps:txbx", a);
      w.open("w:txbxContent");
      // A text box is a story of its own: its tables count from its own top,
      // as the reader counts them, so a box deep in tables keeps its content.
      (void)depth;
      doc::Blocks blocks = box->blocks;
      ++box_depth;
      blocks_in_box(w, blocks, rels);
      --box_depth;
      w.close("w:txbxContent");
      w.close("wps:txbx");
      if (!box_budget.stack.empty()) box_budget.stack.pop_back();
    }
  }
  xml::Attrs body;
  if (box) {
    const doc::TextBody& b = box->body;
    if (b.vert == doc::TextVert::vert) body.emplace_back("vert", "vert");
    if (b.vert == doc::TextVert::vert270) body.emplace_back("vert", "vert270");
    if (b.vert == doc::TextVert::stacked) body.emplace_back("vert", "wordArtVert");
    if (b.anchor == doc::VAlign::center) body.emplace_back("anchor", "ctr");
    if (b.anchor == doc::VAlign::bottom) body.emplace_back("anchor", "b");
    if (b.inset) {
      static constexpr std::string_view kNames[] = {"lIns", "tIns", "rIns", "bIns"};
      for (size_t i = 0; i < 4; ++i)
        body.emplace_back(kNames[i], std::to_string(std::min<uint32_t>((*b.inset)[i], 20'116'800)));
    }
  }
  std::optional<doc::TextWarp> warp;
  if (s.extra.warp) warp = s.extra.warp->sanitized();
  const bool fit = box && box->body.autoFit;
  if (!warp && !fit) {
    w.empty("wps:bodyPr", body);
  } else {
    w.open("wps:bodyPr", body);
    if (warp) story::text_warp(w, *warp);
    if (fit) w.empty("a:spAutoFit");
    w.close("wps:bodyPr");
  }
  w.close("wps:wsp");
}

void Writer::blocks_in_box(xml::W& w, const doc::Blocks& list, PartRels& rels) {
  // Each enclosing box adds one level, as when the reader reads its story.
  blocks(w, list, rels, false, box_depth);
}

// ---- Groups and canvases ----

void Writer::group(xml::W& w, const obj::Group& g, PartRels& rels, size_t depth) {
  w.open("w:drawing");
  std::string id = std::to_string(next_docpr(0));
  const bool canvas = g.canvas.has_value();
  std::string name = fmt::format("{} {}", canvas ? "Canvas" : "Group", id);
  drawing_open(w, g.float_, g.w, g.h, id, name, g.float_.alt.text);
  w.empty("wp:cNvGraphicFramePr");
  w.open("a:graphic");
  const story::Spin sp = spin(g.float_);
  if (!canvas) {
    w.open("a:graphicData", {{"uri", std::string(kWpgUri)}});
    w.open("wpg:wgp");
    w.empty("wpg:cNvGrpSpPr");
    w.open("wpg:grpSpPr");
    w.open("a:xfrm", story::spin_attrs(sp));
    w.empty("a:off", {{"x", "0"}, {"y", "0"}});
    w.empty("a:ext", {{"cx", emu_in(g.w, 0, 14400)}, {"cy", emu_in(g.h, 0, 14400)}});
    w.empty("a:chOff", {{"x", "0"}, {"y", "0"}});
    w.empty("a:chExt", {{"cx", emu_in(g.ch_w, 0, 14400)}, {"cy", emu_in(g.ch_h, 0, 14400)}});
    w.close("a:xfrm");
    w.close("wpg:grpSpPr");
  } else {
    w.open("a:graphicData", {{"uri", std::string(kWpcUri)}});
    w.open("wpc:wpc");
    w.open("wpc:bg");
    story::solid_fill(w, g.canvas->fill);
    w.close("wpc:bg");
    w.open("wpc:whole");
    xml::Attrs ln;
    if (g.canvas->stroke) ln.emplace_back("w", emu_in(g.canvas->strokeWidth, 0, 100));
    w.open("a:ln", ln);
    story::solid_fill(w, g.canvas->stroke);
    w.close("a:ln");
    w.close("wpc:whole");
  }
  for (size_t i = 0; i < g.children.size() && i < doc::kMaxGroupMembers; ++i) {
    const doc::GroupChild& c = g.children[i];
    if (const auto* img = c.obj.as<obj::Image>()) {
      if (auto f = media_names.find(img->media); f != media_names.end()) pic(w, *img, f->second, rels, c.x, c.y);
    } else if (const auto* s = c.obj.as<obj::Shape>()) {
      wsp(w, *s, std::to_string(next_docpr(s->extra.id)), rels, c.x, c.y, depth);
    }
  }
  if (canvas) {
    if (sp.rot != 0 || sp.flipH || sp.flipV) {
      w.open("wpc:extLst");
      w.open("a:ext", {{"uri", "urn:folimo:canvas-xfrm"}});
      story::xfrm_spin_only(w, sp);
      w.close("a:ext");
      w.close("wpc:extLst");
    }
    w.close("wpc:wpc");
  } else {
    w.close("wpg:wgp");
  }
  w.close("a:graphicData");
  w.close("a:graphic");
  drawing_close(w, g.float_);
}

// ---- Charts, diagrams and ink ----

void Writer::graphic(xml::W& w, const obj::Graphic& g, const doc::CharProps& p, PartRels& rels) {
  const doc::Graphic& gr = *g.graphic;
  std::optional<xml::El> el;
  if (gr.chart) {
    if (auto bytes = chart_spec::chart_xml(**gr.chart)) {
      std::string name = embed.fresh("word/charts/chart", ".xml");
      embed.parts.push_back(
          {name, std::move(*bytes), "application/vnd.openxmlformats-officedocument.drawingml.chart+xml", {}});
      std::string rid = rels.add(rel_type("chart"), package::relative("word/document.xml", name), false);
      auto parsed = xml::parse_ns(
          fmt::format("<a:graphic xmlns:a=\"{}\"><a:graphicData uri=\"{}\"><c:chart xmlns:c=\"{}\" xmlns:r=\"{}\" "
                      "r:id=\"{}\"/></a:graphicData></a:graphic>",
                      kDrawingNs, kChartNs, kChartNs, xml::ns::kR, rid));
      if (parsed) el = std::move(*parsed);
    }
  }
  if (!el && gr.smartArt) {
    std::string markup = smart_art_graphic(**gr.smartArt, rels, g.w, g.h);
    if (!markup.empty())
      if (auto parsed = xml::parse_ns(markup)) el = std::move(*parsed);
  }
  if (!el && gr.source) {
    std::optional<Resize> resize;
    if (gr.kind == doc::GraphicKind::ink) resize = Resize{&g.float_, g.w, g.h, g.alt};
    el = embedded_tree(**gr.source, rels, resize);
  }
  if (!el) {
    if (gr.chart || gr.smartArt)
      warnings.push_back(fmt::format("docx: a {} could not be written; it is left out", doc::enum_text(gr.kind)));
    return;
  }
  const bool ink = gr.kind == doc::GraphicKind::ink;
  if (ink && el->name != "w:contentPart")
    ink_transform(*el, g.float_.flipH, g.float_.flipV, 0, gr.w, gr.h, g.w, g.h, g.float_.rot);
  const xml::El* choice_graphic = &*el;
  const xml::El* fallback = nullptr;
  const xml::El* fallback_graphic = nullptr;
  std::string requires_;
  bool wrapper = false;
  if (el->name == "mc:AlternateContent") {
    const xml::El* choice = el->child("mc:Choice");
    if (!choice || !(choice_graphic = find_el(*choice, "a:graphic"))) return;
    fallback = el->child("mc:Fallback");
    if (fallback) {
      wrapper = true;
      requires_ = ink ? "wpi" : std::string(choice->attr("Requires").value_or(""));
      if (!ink) fallback_graphic = find_el(*fallback, "a:graphic");
    }
  }
  rev_open(w, p);
  w.open("w:r");
  rpr(w, p);
  if (el->name == "w:contentPart") {
    w.raw(el->to_xml());
  } else {
    if (wrapper) {
      w.open("mc:AlternateContent");
      w.open("mc:Choice", {{"Requires", requires_}});
    }
    std::string id = std::to_string(next_docpr(0));
    static constexpr std::string_view kNames[] = {"Chart", "Diagram", "Ink"};
    std::string name = fmt::format("{} {}", kNames[static_cast<size_t>(gr.kind)], id);
    uint32_t z = z_order;
    graphic_frame(w, g.float_, g.w, g.h, id, name, g.alt, *choice_graphic);
    if (wrapper) {
      w.close("mc:Choice");
      if (fallback_graphic) {
        z_order = z;
        w.open("mc:Fallback");
        graphic_frame(w, g.float_, g.w, g.h, id, name, g.alt, *fallback_graphic);
        w.close("mc:Fallback");
      } else {
        w.raw(fallback->to_xml());
      }
      w.close("mc:AlternateContent");
    }
  }
  w.close("w:r");
  rev_close(w, p);
}

std::string Writer::smart_art_graphic(const doc::SmartArtSpec& diagram, PartRels& rels, float w, float h) {
  // The part texts first, so that nothing is reserved or related when the
  // diagram writers cannot make them.
  auto layout = smart_art::layout_xml(diagram.layout);
  auto style = smart_art::quick_style_xml();
  auto colors = smart_art::colors_xml(diagram.colors);
  auto drawing = smart_art::drawing_xml(diagram, w, h);
  if (!layout || !style || !colors || !drawing) return {};
  auto names = embed.fresh_set({"word/diagrams/data", "word/diagrams/layout", "word/diagrams/quickStyle",
                                "word/diagrams/colors", "word/diagrams/drawing"},
                               ".xml");
  if (names.size() != 5) return {};
  auto target = [](const std::string& n) { return package::relative("word/document.xml", n); };
  std::string drawing_id =
      rels.add("http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", target(names[4]), false);
  auto data = smart_art::data_xml(diagram, drawing_id);
  if (!data) return {};
  static constexpr std::string_view kTypes[] = {
      "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
      "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml",
      "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml",
      "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml",
      "application/vnd.ms-office.drawingml.diagramDrawing+xml"};
  static constexpr std::string_view kRels[] = {"diagramData", "diagramLayout", "diagramQuickStyle", "diagramColors"};
  std::string* texts[] = {&*data, &*layout, &*style, &*colors, &*drawing};
  std::string ids[4];
  for (size_t i = 0; i < 5; ++i) {
    embed.parts.push_back({names[i], std::move(*texts[i]), std::string(kTypes[i]), {}});
    if (i < 4) ids[i] = rels.add(rel_type(kRels[i]), target(names[i]), false);
  }
  return fmt::format(
      "<a:graphic xmlns:a=\"{}\"><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
      "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" xmlns:r=\"{}\" "
      "r:dm=\"{}\" r:lo=\"{}\" r:qs=\"{}\" r:cs=\"{}\"/></a:graphicData></a:graphic>",
      kDrawingNs, xml::ns::kR, ids[0], ids[1], ids[2], ids[3]);
}

// ---- Kept markup ----

std::optional<xml::El> Writer::embedded_tree(const doc::Embedded& e, PartRels& rels,
                                             const std::optional<Resize>& resize) {
  auto leave_out = [&](std::string msg) {
    base::log::warn(kEmbedTarget, msg);
    warnings.push_back(std::move(msg));
    return std::nullopt;
  };
  if (e.xml.size() > embed.markup_budget)
    return leave_out("docx: too much embedded-object markup; the rest is left out");
  embed.markup_budget -= e.xml.size();
  auto parsed = xml::parse_ns(math::wrap_ns(e.xml));
  if (!parsed) return std::nullopt;
  const xml::El* root = nullptr;
  for (const auto& c : parsed->children)
    if ((root = c.el())) break;
  if (!root) return std::nullopt;
  xml::El tree = *root;
  auto used = embed::rel_attr_values(tree);
  for (const auto& id : used) {
    auto r = std::find_if(e.refs.begin(), e.refs.end(), [&](const doc::EmbeddedRef& x) { return x.id == id; });
    if (r == e.refs.end() || (!r->external && !embed.available(r->target)))
      return leave_out("docx: an embedded object's parts are missing; it is left out");
  }
  std::vector<std::string> internal;
  for (const auto& r : e.refs)
    if (!r.external) internal.push_back(r.target);
  bool seen_before =
      std::any_of(internal.begin(), internal.end(), [&](const std::string& t) { return embed_copied.contains(t); });
  std::map<std::string, std::string> fresh;
  std::map<std::string, std::string>* copied = &embed_copied;
  if (seen_before) {
    uint64_t cost = embed.tree_cost(internal);
    if (cost <= embed.part_budget) {
      embed.part_budget -= cost;
      copied = &fresh;
    }
  }
  embed::IdMap ids;
  std::vector<size_t> new_parts;
  for (const auto& r : e.refs) {
    if (r.external) {
      ids[r.id] = rels.add(r.kind, r.target, true);
      continue;
    }
    auto name = embed.copy_tree(r.target, *copied, new_parts);
    if (copied == &fresh)
      for (const auto& [k, v] : fresh) embed_copied.try_emplace(k, v);
    if (!name) continue;
    ids[r.id] = rels.add(r.kind, package::relative("word/document.xml", *name), false);
  }
  for (const auto& id : used)
    if (!ids.contains(id)) return leave_out("docx: an embedded object lost a part; it is left out");
  for (size_t i : new_parts) {
    auto& part = embed.parts[i];
    if (part.content_type.find("diagramData") != std::string::npos) part.bytes = embed::patch_rel_ids(part.bytes, ids);
  }
  embed::set_rel_ids(tree, ids);
  if (resize) resize_object(tree, *resize->float_, resize->alt, 0, resize->w, resize->h);
  return tree;
}

void Writer::resize_object(xml::El& el, const doc::Float& f, std::string_view alt, size_t depth, float w, float h) {
  if (depth > 256) return;
  const std::string& n = el.name;
  if (n == "a:xfrm") {
    std::erase_if(el.attrs,
                  [](const xml::Attr& a) { return a.first == "flipH" || a.first == "flipV" || a.first == "rot"; });
    for (auto& a : story::spin_attrs(spin(f))) el.attrs.push_back(std::move(a));
    for (auto& c : el.children)
      if (xml::El* e = c.el(); e && e->name == "a:ext") embed::set_size_attrs(*e, w, h);
    return;
  }
  if (n == "v:shape") {
    for (auto& [k, v] : el.attrs)
      if (k == "style") {
        v = embed::vml_style_with(v, f, w, h);
        break;
      }
    embed::set_attr(el, "alt", alt);
  } else if (n == "wp:docPr") {
    if (last_docpr < UINT32_MAX) ++last_docpr;
    for (auto& [k, v] : el.attrs)
      if (k == "id") v = std::to_string(last_docpr);
    embed::set_attr(el, "descr", alt);
  } else if (n == "wp:extent") {
    embed::set_size_attrs(el, w, h);
  } else if (n == "wp:inline" || n == "wp:anchor") {
    double rot = normalized(f.rot);
    bool has = el.child("wp:effectExtent") != nullptr;
    if (!has && rot > 0 && rot < 360) {
      for (size_t i = 0; i < el.children.size(); ++i)
        if (const xml::El* e = el.children[i].el(); e && e->name == "wp:extent") {
          el.children.insert(el.children.begin() + static_cast<long>(i) + 1, xml::Node(xml::El("wp:effectExtent")));
          break;
        }
    }
  } else if (n == "wp:effectExtent") {
    std::erase_if(el.attrs, [](const xml::Attr& a) {
      return a.first == "l" || a.first == "t" || a.first == "r" || a.first == "b";
    });
    for (auto& a : story::effect_extent(f, w, h)) el.attrs.push_back(std::move(a));
  }
  for (auto& c : el.children)
    if (xml::El* e = c.el()) resize_object(*e, f, alt, depth + 1, w, h);
}

void Writer::ink_transform(xml::El& el, bool flip_h, bool flip_v, size_t depth, float old_w, float old_h, float new_w,
                           float new_h, float rot) {
  if (depth > 256) return;
  if (el.name != "w14:xfrm") {
    for (auto& c : el.children)
      if (xml::El* e = c.el()) ink_transform(*e, flip_h, flip_v, depth + 1, old_w, old_h, new_w, new_h, rot);
    return;
  }
  std::erase_if(el.attrs,
                [](const xml::Attr& a) { return a.first == "flipH" || a.first == "flipV" || a.first == "rot"; });
  for (auto& a : story::spin_attrs({static_cast<float>(normalized(rot)), flip_h, flip_v}))
    el.attrs.push_back(std::move(a));
  auto factor = [](float o, float n) {
    return o > 0 && std::isfinite(o) && std::isfinite(n) ? std::max(n, 0.0f) / static_cast<double>(o) : 1.0;
  };
  double sx = factor(old_w, new_w), sy = factor(old_h, new_h);
  for (auto& c : el.children) {
    xml::El* e = c.el();
    if (!e || (e->name != "a:off" && e->name != "a:ext")) continue;
    const double lo = e->name == "a:ext" ? 0 : -182'880'000.0;
    for (auto& [k, v] : e->attrs) {
      double f = (k == "x" || k == "cx") ? sx : (k == "y" || k == "cy") ? sy : 1;
      if (f == 1) continue;
      auto n = units::int_(v);
      if (!n) continue;
      v = std::to_string(static_cast<int64_t>(std::round(std::clamp(static_cast<double>(*n) * f, lo, 182'880'000.0))));
    }
  }
}

}  // namespace folimo::docx::write
