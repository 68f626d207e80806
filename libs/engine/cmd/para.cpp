#include "engine/cmd/para.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>

#include "base/text.h"
#include "doc/json/props_json.h"
#include "engine/cmd/format.h"
#include "engine/cmd/mod.h"
#include "engine/cmd/nu_table_direction.h"
#include "engine/p.h"
#include "engine/session.h"
#include "json/value.h"

namespace folimo::engine::cmd::para {

using doc::Align;
using doc::ParaProps;
using doc::Path;
using doc::Pos;

namespace {

constexpr float kMaxIndent = 1584;
constexpr float kHangingStep = 36;
constexpr float kMinExactly = 0.7f;
constexpr float kMinMultiple = 0.06f, kMaxMultiple = 132;
constexpr float kSpaceBeforeStep = 12, kSpaceAfterStep = 8;
constexpr uint8_t kMaxListLevel = 8, kMaxOutlineLevel = 9;

CmdResult bad(std::string text) { return std::unexpected(CmdError::bad_params(std::move(text))); }

}  // namespace

std::vector<Path> selected_paths(const Session& s) {
  if (const auto* segs = s.column_segments()) {
    std::vector<Path> out;
    for (const auto& [a, b] : *segs) {
      if (a.story != s.sel.focus.story) continue;
      if (std::find(out.begin(), out.end(), a.path) == out.end()) out.push_back(a.path);
    }
    if (!out.empty()) return out;
  }
  auto [start, end] = s.sel.ordered();
  return s.doc.para_paths_in(start, end);
}

CmdResult fmt(Session& s, const ParaEdit& edit) {
  doc::StoryRef story = s.sel.focus.story;
  for (const Path& path : selected_paths(s)) {
    auto p = s.doc.para_mut(story, path);
    if (!p) return std::unexpected(CmdError(p.error()));
    edit((*p)->props);
    (*p)->restamp();
  }
  return sel_result(s);
}

doc::ResolvedPara cur(const Session& s) {
  auto [start, end] = s.sel.ordered();
  auto paths = s.doc.para_paths_in(start, end);
  Pos caret = s.sel.focus;
  // A forward drag that ends at a paragraph's very start takes the last paragraph it covers.
  if (!paths.empty() && paths.back() != caret.path && caret == end) caret = Pos{caret.story, paths.back(), 0};
  const doc::Paragraph* p = s.doc.para(caret.story, caret.path);
  ParaProps own = p ? p->props : ParaProps{};
  return s.doc.styles.resolve_para_in(own, nullptr);
}

namespace {

// ---- Alignment ----

enum class Press : uint8_t { left, center, right, justify, distribute, start };

// `align` for a request, given the paragraph's direction as it is on the page.
Align page_align(Press req, bool rtl) {
  switch (req) {
    case Press::start:
      return Align::left;
    case Press::left:
      return rtl ? Align::right : Align::left;
    case Press::right:
      return rtl ? Align::left : Align::right;
    case Press::center:
      return Align::center;
    case Press::justify:
      return Align::justify;
    case Press::distribute:
      return Align::distribute;
  }
  return Align::left;
}

// Each paragraph's own direction decides; the caret's stands in when unset.
CmdResult align_all(Session& s, Press req, bool caret_rtl) {
  return fmt(s, [req, caret_rtl](ParaProps& pp) { pp.align = page_align(req, pp.bidi.value_or(caret_rtl)); });
}

CmdResult align_button(Session& s, Press pressed) {
  doc::ResolvedPara c = cur(s);
  bool shown = false;
  switch (pressed) {
    case Press::center:
      shown = c.align == Align::center;
      break;
    case Press::justify:
      shown = c.align == Align::justify;
      break;
    case Press::distribute:
      shown = c.align == Align::distribute;
      break;
    case Press::left:
      shown = c.align == Align::right && c.bidi;
      break;
    case Press::right:
      shown = c.align == Align::right && !c.bidi;
      break;
    case Press::start:
      break;
  }
  return align_all(s, shown ? Press::start : pressed, c.bidi);
}

CmdResult align_left(Session& s, const Json&) { return align_button(s, Press::left); }
CmdResult align_center(Session& s, const Json&) { return align_button(s, Press::center); }
CmdResult align_right(Session& s, const Json&) { return align_button(s, Press::right); }
CmdResult justify(Session& s, const Json&) { return align_button(s, Press::justify); }
CmdResult distribute(Session& s, const Json&) { return align_button(s, Press::distribute); }

// Alignment names as seen on the page; "both" is justify.
std::optional<Press> page_press(std::string_view v) {
  if (v == "left") return Press::left;
  if (v == "center") return Press::center;
  if (v == "right") return Press::right;
  if (v == "justify" || v == "both") return Press::justify;
  if (v == "distribute") return Press::distribute;
  return std::nullopt;
}

CmdResult set_align(Session& s, const Json& params) {
  auto v = p::req_str(params, "value");
  if (!v) return std::unexpected(v.error());
  if (*v == "start" || *v == "end") {
    Align a = *v == "start" ? Align::left : Align::right;
    return fmt(s, [a](ParaProps& pp) { pp.align = a; });
  }
  auto press = page_press(*v);
  if (!press) return bad(fmt::format("unknown alignment `{}`", *v));
  return align_all(s, *press, cur(s).bidi);
}

CmdResult rtl_cmd(Session& s, const Json& params) { return direction(s, params, true); }
CmdResult ltr_cmd(Session& s, const Json& params) { return direction(s, params, false); }

// ---- Indents and spacing ----

// A finite number under the key, else not given.
std::optional<float> num(const Json& params, std::string_view key) { return p::f32(params, key); }

CmdResult hanging(Session& s, const Json&) {
  return fmt(s, [](ParaProps& pp) {
    pp.indentLeft = pp.indentLeft.value_or(0) + kHangingStep;
    pp.indentFirst = -kHangingStep;
    pp.indentLeftChars = 0;
    pp.indentFirstChars = 0;
  });
}

CmdResult remove_hanging(Session& s, const Json&) {
  return fmt(s, [](ParaProps& pp) {
    pp.indentLeft = std::max(0.f, pp.indentLeft.value_or(0) - kHangingStep);
    pp.indentFirst = 0;
    pp.indentLeftChars = 0;
    pp.indentFirstChars = 0;
  });
}

std::optional<float> clamp_opt(std::optional<float> v, float lo, float hi) {
  if (v) return std::clamp(*v, lo, hi);
  return std::nullopt;
}

CmdResult indents(Session& s, const Json& params) {
  auto l = clamp_opt(num(params, "left"), -kMaxIndent, kMaxIndent);
  auto r = clamp_opt(num(params, "right"), -kMaxIndent, kMaxIndent);
  auto f = clamp_opt(num(params, "firstLine"), -kMaxIndent, kMaxIndent);
  return fmt(s, [l, r, f](ParaProps& pp) {
    if (l) pp.indentLeft = *l, pp.indentLeftChars = 0;
    if (r) pp.indentRight = *r, pp.indentRightChars = 0;
    if (f) pp.indentFirst = *f, pp.indentFirstChars = 0;
  });
}

CmdResult ls(Session& s, doc::LineRule rule, float value) {
  return fmt(s, [ls = doc::LineSpacing{rule, value}](ParaProps& pp) { pp.lineSpacing = ls; });
}

CmdResult single(Session& s, const Json&) { return ls(s, doc::LineRule::multiple, 1.0f); }
CmdResult double_(Session& s, const Json&) { return ls(s, doc::LineRule::multiple, 2.0f); }
CmdResult one_and_half(Session& s, const Json&) { return ls(s, doc::LineRule::multiple, 1.5f); }

CmdResult spacing(Session& s, const Json& params) {
  auto before = clamp_opt(num(params, "before"), 0, kMaxIndent);
  auto after = clamp_opt(num(params, "after"), 0, kMaxIndent);
  auto before_auto = p::boolean(params, "beforeAuto");
  auto after_auto = p::boolean(params, "afterAuto");
  doc::ResolvedPara c = cur(s);
  // An explicit amount switches automatic spacing off.
  if (before && !before_auto && c.beforeAuto) before_auto = false;
  if (after && !after_auto && c.afterAuto) after_auto = false;
  return fmt(s, [=](ParaProps& pp) {
    if (before) pp.spaceBefore = *before;
    if (after) pp.spaceAfter = *after;
    if (before_auto) pp.spaceBeforeAuto = *before_auto;
    if (after_auto) pp.spaceAfterAuto = *after_auto;
  });
}

CmdResult add_space_before(Session& s, const Json&) {
  doc::ResolvedPara c = cur(s);
  float v = c.spaceBefore > 0 ? 0 : kSpaceBeforeStep;
  bool off_auto = c.beforeAuto;
  return fmt(s, [v, off_auto](ParaProps& pp) {
    pp.spaceBefore = v;
    if (off_auto) pp.spaceBeforeAuto = false;
  });
}

CmdResult remove_space_after(Session& s, const Json&) {
  doc::ResolvedPara c = cur(s);
  float v = c.spaceAfter > 0 ? 0 : kSpaceAfterStep;
  bool off_auto = c.afterAuto;
  return fmt(s, [v, off_auto](ParaProps& pp) {
    pp.spaceAfter = v;
    if (off_auto) pp.spaceAfterAuto = false;
  });
}

CmdResult reset(Session& s, const Json&) {
  return fmt(s, [](ParaProps& pp) {
    ParaProps kept;
    kept.style = std::move(pp.style);
    kept.numbering = pp.numbering;
    kept.dropCap = pp.dropCap;
    pp = std::move(kept);
  });
}

// A whole number from a JSON number, its fraction dropped; nothing for other kinds.
std::optional<double> whole_number(const Json& params, std::string_view key) {
  const Json* v = p::get(params, key);
  if (!v || !v->is_number()) return std::nullopt;
  double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return std::trunc(d);
}

CmdResult list_level(Session& s, const Json& params) {
  double lv = std::clamp(whole_number(params, "level").value_or(0), 0.0, double(kMaxListLevel));
  auto level = static_cast<uint8_t>(lv);
  return fmt(s, [level](ParaProps& pp) {
    if (pp.numbering) pp.numbering->level = level;
  });
}

CmdResult outline_level(Session& s, const Json& params) {
  auto lv = whole_number(params, "level");
  std::optional<uint8_t> level;
  if (lv && *lv >= 0) level = static_cast<uint8_t>(std::min(*lv, double(kMaxOutlineLevel)));
  return fmt(s, [level](ParaProps& pp) { pp.outlineLevel = level; });
}

// ---- Flags ----

template <std::optional<bool> ParaProps::*Field>
CmdResult tog(Session& s, const Json& params) {
  std::optional<bool> v = p::boolean(params, "value");
  if (!v) {
    const doc::Paragraph* p = s.doc.para(s.sel.focus.story, s.sel.focus.path);
    v = !(p && (p->props.*Field).value_or(false));
  }
  return fmt(s, [on = *v](ParaProps& pp) { pp.*Field = on; });
}

// ---- Indent and outdent ----

// One step: the default tab stop, at least a point.
constexpr float kMinIndentStep = 1;

CmdResult step_indent(Session& s, bool deeper) {
  auto [start, end] = s.sel.ordered();
  doc::StoryRef story = start.story;
  float step = std::max(s.doc.settings.defaultTab, kMinIndentStep);
  for (const Path& path : selected_paths(s)) {
    const doc::Paragraph* p = s.doc.para(story, path);
    if (!p) continue;
    // Only an own reference to a real list counts; list 0 is no list.
    std::optional<doc::NumRef> list = p->props.numbering;
    if (list && list->num == 0) list.reset();
    float l = s.doc.styles.resolve_para_in(p->props, nullptr).indentLeft;
    auto m = s.doc.para_mut(story, path);
    if (!m) return std::unexpected(CmdError(m.error()));
    ParaProps& pp = (*m)->props;
    if (list) {
      int level = int(list->level) + (deeper ? 1 : -1);
      pp.numbering = doc::NumRef{list->num, uint8_t(std::clamp(level, 0, int(kMaxListLevel)))};
    } else {
      pp.indentLeft = deeper ? (std::floor(l / step) + 1) * step : std::max(0.f, (std::ceil(l / step) - 1) * step);
      pp.indentLeftChars = 0;
    }
    (*m)->restamp();
  }
  return sel_result(s);
}

CmdResult indent_cmd(Session& s, const Json&) { return step_indent(s, true); }
CmdResult outdent_cmd(Session& s, const Json&) { return step_indent(s, false); }

// ---- Borders and shading ----

constexpr float kBorderWidth = 0.5f, kMinBorderWidth = 0.25f, kMaxBorderWidth = 6;
constexpr float kSideSpace = 4, kOtherSpace = 1;
constexpr float kHorizontalLineWidth = 1.5f;

// A border line from "style", "width" and "color" of an object.
doc::Border border_of(const Json& o, float space) {
  doc::Border b;
  b.style = doc::border_style_from_ooxml(p::str(o, "style").value_or("single"));
  b.width = std::clamp(p::f32(o, "width").value_or(kBorderWidth), kMinBorderWidth, kMaxBorderWidth);
  if (auto c = p::str(o, "color")) b.color = doc::Rgb::parse(*c);
  b.space = space;
  return b;
}

bool visible(const std::optional<doc::Border>& b) { return b && b->visible(); }

doc::Borders all_off() {
  doc::Borders none;
  return none;
}

CmdResult borders_cmd(Session& s, const Json& params) {
  if (params.is_object() && params.contains("sides")) {
    auto set = border_sides(params["sides"], kOtherSpace, kSideSpace);
    if (!set) return std::unexpected(set.error());
    return fmt(s, [b = *set](ParaProps& pp) { pp.borders = b; });
  }
  std::string kind = p::str(params, "kind").value_or("bottom");
  doc::Border b = border_of(params, kind == "left" || kind == "right" ? kSideSpace : kOtherSpace);
  if (kind == "horizontalLine") {
    b.width = kHorizontalLineWidth;
    b.space = kOtherSpace;
    return fmt(s, [b](ParaProps& pp) {
      doc::Borders set = all_off();
      set.bottom = b;
      pp.borders = set;
    });
  }
  return fmt(s, [b, kind](ParaProps& pp) {
    doc::Borders set = pp.borders.value_or(all_off());
    auto flip = [&](std::optional<doc::Border>& side) {
      if (visible(side))
        side.reset();
      else
        side = b;
    };
    if (kind == "top")
      flip(set.top);
    else if (kind == "left")
      flip(set.left);
    else if (kind == "bottom")
      flip(set.bottom);
    else if (kind == "right")
      flip(set.right);
    else if (kind == "outside")
      set.top = set.left = set.bottom = set.right = b;
    else if (kind == "inside")
      set.between = b;
    else if (kind == "all")
      set.top = set.left = set.bottom = set.right = set.between = set.inside_v = b;
    else if (kind == "none")
      set = all_off();
    if (!set.any_visible()) set = all_off();
    pp.borders = set;
  });
}

CmdResult shading_cmd(Session& s, const Json& params) {
  std::optional<doc::Rgb> c;
  if (auto text = p::str(params, "color")) c = doc::Rgb::parse(*text);
  return fmt(s, [c](ParaProps& pp) { pp.shading = c; });
}

// ---- Asian typography ----

struct AsianFlag {
  std::string_view name;
  std::optional<bool> ParaProps::*field;
  bool doc::ResolvedPara::*resolved;
};
constexpr AsianFlag kAsianFlags[] = {
    {"kinsoku", &ParaProps::kinsoku, &doc::ResolvedPara::kinsoku},
    {"wordWrap", &ParaProps::wordWrap, &doc::ResolvedPara::wordWrap},
    {"overflowPunct", &ParaProps::overflowPunct, &doc::ResolvedPara::overflowPunct},
    {"topLinePunct", &ParaProps::topLinePunct, &doc::ResolvedPara::topLinePunct},
    {"autoSpaceDE", &ParaProps::autoSpaceDE, &doc::ResolvedPara::autoSpaceDe},
    {"autoSpaceDN", &ParaProps::autoSpaceDN, &doc::ResolvedPara::autoSpaceDn},
};

CmdResult asian_typography(Session& s, const Json& params) {
  std::vector<std::pair<std::optional<bool> ParaProps::*, bool>> given;
  for (const AsianFlag& f : kAsianFlags)
    if (auto v = p::boolean(params, f.name)) given.emplace_back(f.field, *v);
  if (!given.empty()) {
    auto r = fmt(s, [&given](ParaProps& pp) {
      for (const auto& [field, v] : given) pp.*field = v;
    });
    if (!r) return r;
  }
  Json out = sel_result(s);
  doc::ResolvedPara c = cur(s);
  Json flags = Json::object();
  for (const AsianFlag& f : kAsianFlags) flags[std::string(f.name)] = c.*(f.resolved);
  out["asianTypography"] = std::move(flags);
  return out;
}

// ---- Applying styles ----

// Styles that end a list when applied.
bool ends_list(std::string_view id) { return id.starts_with("Heading") || id == "Normal" || id == "Title"; }

// Fonts, sizes and colour go when one paragraph takes a style; other direct formatting stays.
void drop_fonts(doc::CharProps& c) {
  c.font.reset();
  c.fontCs.reset();
  c.fontEa.reset();
  c.size.reset();
  c.sizeCs.reset();
  c.color.reset();
}

CmdResult fixed_style(Session& s, std::string_view id) { return apply_style(s, Json{{"style", id}}); }
CmdResult normal_cmd(Session& s, const Json&) { return fixed_style(s, "Normal"); }
CmdResult heading1_cmd(Session& s, const Json&) { return fixed_style(s, "Heading1"); }
CmdResult heading2_cmd(Session& s, const Json&) { return fixed_style(s, "Heading2"); }
CmdResult heading3_cmd(Session& s, const Json&) { return fixed_style(s, "Heading3"); }

CmdResult apply_styles(Session& s, const Json& params) {
  if (params.is_object() && params.contains("style")) {
    const Json& v = params["style"];
    if (!v.is_string()) return bad("`style` must be a string (name or id)");
    if (base::trim_white(v.get_ref<const std::string&>()).empty()) return bad("`style` must not be empty");
    return s.run("para.style", Json{{"style", v}});
  }
  s.view.stylesPane = true;
  return Json{{"pane", true}};
}

// ---- Creating, modifying and deleting styles ----

constexpr uint32_t kNewStylePriority = 50;

// Gives every paragraph that uses the style, directly or through a style
// based on it, a fresh stamp, so no layout made with the old style stays.
void restamp_users(Session& s, std::string_view id) {
  std::vector<std::string> ids;
  for (const doc::Style& st : s.doc.styles.styles)
    for (const doc::Style* link : s.doc.styles.chain(st.id))
      if (link->id == id) {
        ids.push_back(st.id);
        break;
      }
  auto visit = [&](doc::Blocks& list) {
    for (auto& b : list) {
      bool used =
          std::any_of(ids.begin(), ids.end(), [&](const std::string& x) { return doc::edit::uses_style(*b, x); });
      if (used) doc::edit::each_para_mut(doc::block_mut(b), [](doc::Paragraph& p) { p.restamp(); });
    }
  };
  visit(s.doc.body);
  for (auto& [k, part] : s.doc.parts) visit(part.blocks);
}

// The character formatting at an offset: the character before the caret wins at a run boundary.
doc::CharProps chr_at(const doc::Paragraph& p, size_t off) {
  if (p.runs.empty()) return p.mark;
  if (off == 0) return p.runs.front().props;
  size_t end = 0;
  for (const doc::Run& r : p.runs) {
    end += r.len;
    if (end > off || (r.len > 0 && end == off)) return r.props;
  }
  return p.mark;
}

CmdResult create_style(Session& s, const Json& params) {
  auto given = p::req_str(params, "name");
  if (!given) return std::unexpected(given.error());
  std::string name(base::trim_white(*given));
  if (name.empty()) return bad("name is empty");
  if (s.doc.styles.find(name))
    return std::unexpected(CmdError::failed(fmt::format("a style named `{}` already exists", name)));
  doc::Style st;
  st.kind = doc::StyleKind::paragraph;
  st.id = s.doc.styles.new_id(name);
  st.name = name;
  st.basedOn = "Normal";
  if (auto b = p::str(params, "basedOn"))
    if (const doc::Style* base = s.doc.styles.find(*b)) st.basedOn = base->id;
  st.next = st.id;
  st.priority = kNewStylePriority;
  st.quick = true;
  const Json* from = p::get(params, "fromSelection");
  bool take = !(from && from->is_boolean() && !from->get<bool>());
  if (take)
    if (const doc::Paragraph* p = s.doc.para(s.sel.focus.story, s.sel.focus.path)) {
      ParaProps pp = p->props;
      pp.style.reset();
      pp.numbering.reset();
      st.para = pp.formatting();
      doc::CharProps c = chr_at(*p, s.sel.focus.off);
      c.style.reset();
      c.link.reset();
      c.ins.reset();
      c.del.reset();
      c.fmtChange.reset();
      st.chr = std::move(c);
    }
  std::string id = st.id;
  s.doc.styles.upsert(std::move(st));
  if (auto r = apply_style(s, Json{{"style", id}}); !r) return r;
  return Json{{"id", id}};
}

CmdResult modify_style(Session& s, const Json& params) {
  auto key = p::req_str(params, "style");
  if (!key) return std::unexpected(key.error());
  const doc::Style* found = s.doc.styles.find(*key);
  if (!found) return bad(fmt::format("no style `{}`", *key));
  std::optional<doc::CharProps> chr;
  std::optional<ParaProps> para;
  if (params.contains("chr")) {
    auto r = json::from_value<doc::CharProps>(params["chr"]);
    if (!r) return bad(r.error().message());
    chr = std::move(*r);
  }
  if (params.contains("para")) {
    auto r = json::from_value<ParaProps>(params["para"]);
    if (!r) return bad(r.error().message());
    para = std::move(*r);
  }
  auto next = p::str(params, "next");
  auto name = p::str(params, "name");
  std::string id = found->id;
  doc::Style* st = s.doc.styles.get_mut(id);
  if (chr) st->chr.overlay(*chr);
  if (para) st->para.overlay(*para);
  if (next) st->next = *next;
  if (name && !base::trim_white(*name).empty()) st->name = *name;
  restamp_users(s, id);
  s.touch();
  return sel_result(s);
}

CmdResult delete_style(Session& s, const Json& params) {
  auto key = p::req_str(params, "style");
  if (!key) return std::unexpected(key.error());
  const doc::Style* found = s.doc.styles.find(*key);
  if (!found) return bad(fmt::format("no style `{}`", *key));
  if (found->kind == doc::StyleKind::table)
    return std::unexpected(CmdError::not_available("deleting table styles is not available yet"));
  if (found->builtin)
    return std::unexpected(CmdError::failed(fmt::format("`{}` is a built-in style and can't be deleted", found->name)));
  std::vector<std::string> doomed{found->id};
  if (found->linked)
    if (const doc::Style* partner = s.doc.styles.get(*found->linked))
      if (!partner->builtin && partner->linked == found->id) doomed.push_back(partner->id);
  uint64_t restyled = 0;
  Json deleted = Json::array();
  for (const std::string& id : doomed) {
    auto removed = s.doc.styles.remove(id);
    if (!removed) continue;
    std::optional<std::string> replacement;
    if (removed->basedOn)
      if (const doc::Style* base = s.doc.styles.get(*removed->basedOn); base && base->kind == removed->kind)
        replacement = base->id;
    restyled += s.doc.restyle(id, replacement);
    deleted.push_back(id);
  }
  s.touch();
  return Json{{"deleted", std::move(deleted)}, {"restyled", restyled}};
}

// ---- Tab stops ----

constexpr size_t kMaxTabs = 64;
constexpr float kMaxTabPos = 1584, kMinDefaultTab = 1;

// "tabs" or "set": none when absent or null.
std::expected<std::optional<std::vector<doc::TabStop>>, CmdError> tab_list(const Json& params, std::string_view key) {
  const Json* v = p::get(params, key);
  if (!v || v->is_null()) return std::nullopt;
  auto list = json::from_value<std::vector<doc::TabStop>>(*v);
  if (!list) return std::unexpected(CmdError::bad_params(fmt::format("`{}`: {}", key, list.error().message())));
  if (list->size() > kMaxTabs)
    return std::unexpected(CmdError::bad_params(fmt::format("at most {} tab stops", kMaxTabs)));
  for (const doc::TabStop& t : *list)
    if (!std::isfinite(t.pos) || std::abs(t.pos) > kMaxTabPos)
      return std::unexpected(CmdError::bad_params("tab positions are points within ±1584"));
  return std::optional(std::move(*list));
}

// Removes stops within the merge distance of `pos`; an inherited stop there is cancelled.
void clear_tab(std::vector<doc::TabStop>& work, const std::vector<doc::TabStop>& inherited, float pos) {
  auto near = [pos](const doc::TabStop& t) { return std::abs(t.pos - pos) < doc::kTabMergeDistance; };
  std::erase_if(work, near);
  if (std::any_of(inherited.begin(), inherited.end(), near))
    work.push_back(doc::TabStop{pos, doc::TabAlign::clear, doc::TabLeader::none});
}

CmdResult tabs_cmd(Session& s, const Json& params) {
  auto tabs = tab_list(params, "tabs");
  if (!tabs) return std::unexpected(tabs.error());
  auto set = tab_list(params, "set");
  if (!set) return std::unexpected(set.error());
  std::vector<float> clear;
  if (const Json* c = p::get(params, "clear"); c && !c->is_null()) {
    auto list = json::from_value<std::vector<double>>(*c);
    if (!list) return bad(fmt::format("`clear`: {}", list.error().message()));
    bool ok = list->size() <= kMaxTabs;
    for (double d : *list) ok = ok && std::isfinite(float(d));
    if (!ok) return bad(fmt::format("`clear` is at most {} positions in points", kMaxTabs));
    for (double d : *list) clear.push_back(float(d));
  }
  bool clear_all = p::is_true(params, "clearAll");
  if (auto d = p::f32(params, "default")) s.doc.settings.defaultTab = std::clamp(*d, kMinDefaultTab, kMaxTabPos);
  bool edit = *tabs || (*set && !(*set)->empty()) || !clear.empty() || clear_all;
  if (!edit) return sel_result(s);
  doc::StyleSheet sheet = s.doc.styles;
  return fmt(s, [&](ParaProps& pp) {
    ParaProps without = pp;
    without.tabs.reset();
    std::vector<doc::TabStop> inherited = sheet.resolve_para_in(without, nullptr).tabs;
    std::vector<doc::TabStop> work = *tabs ? **tabs : pp.tabs.value_or(std::vector<doc::TabStop>{});
    if (clear_all) {
      work.clear();
      for (const doc::TabStop& t : inherited) clear_tab(work, inherited, t.pos);
    }
    for (float c : clear) clear_tab(work, inherited, c);
    if (*set)
      for (const doc::TabStop& t : **set) {
        std::erase_if(work, [&](const doc::TabStop& w) { return std::abs(w.pos - t.pos) < doc::kTabMergeDistance; });
        work.push_back(t);
      }
    std::stable_sort(work.begin(), work.end(),
                     [](const doc::TabStop& a, const doc::TabStop& b) { return std::strong_order(a.pos, b.pos) < 0; });
    if (work.size() > kMaxTabs) work.resize(kMaxTabs);
    pp.tabs = std::move(work);
  });
}

// ---- Dialog and styles ----

CmdResult dialog(Session& s, const Json&) {
  s.ui_requests.push_back(Json{{"open", "paragraph"}});
  return sel_result(s);
}

CmdResult styles_list(Session& s, const Json&) {
  Json out = Json::array();
  for (const doc::Style& st : s.doc.styles.styles)
    out.push_back(Json{{"id", st.id},
                       {"name", st.name},
                       {"kind", std::string(doc::enum_text(st.kind))},
                       {"quick", st.quick},
                       {"basedOn", st.basedOn ? Json(*st.basedOn) : Json(nullptr)}});
  return out;
}

CmdResult styles_pane(Session& s, const Json&) {
  s.view.stylesPane = !s.view.stylesPane;
  return sel_result(s);
}

CmdResult add_to_gallery(Session& s, const Json& params) {
  auto key = p::req_str(params, "style");
  if (!key) return std::unexpected(key.error());
  const doc::Style* st = s.doc.styles.find(*key);
  if (!st) return bad(fmt::format("no style `{}`", *key));
  bool on = p::boolean(params, "value").value_or(true);
  s.doc.styles.get_mut(st->id)->quick = on;
  return sel_result(s);
}

}  // namespace

CmdResult direction(Session& s, const Json& params, bool rtl) {
  auto given = p::boolean(params, "value");
  if (given == false) rtl = !rtl;
  auto r = fmt(s, [rtl](ParaProps& pp) { pp.bidi = rtl; });
  if (!r) return r;
  // Set by hand: automatic direction leaves these paragraphs alone.
  for (const Path& path : selected_paths(s))
    if (auto p = s.doc.para_mut(s.sel.focus.story, path)) (*p)->auto_dir.reset();
  bool has_value = params.is_object() && params.contains("value");
  if (!has_value)
    if (auto t = nu_table_direction::sync(s, rtl); !t) return std::unexpected(t.error());
  return r;
}

CmdResult line_spacing(Session& s, const Json& params) {
  if (auto v = p::f32(params, "atLeast")) return ls(s, doc::LineRule::atLeast, std::clamp(*v, 0.f, kMaxIndent));
  if (auto v = p::f32(params, "exactly")) return ls(s, doc::LineRule::exactly, std::clamp(*v, kMinExactly, kMaxIndent));
  auto v = p::req_f32(params, "value");
  if (!v) return std::unexpected(v.error());
  return ls(s, doc::LineRule::multiple, std::clamp(*v, kMinMultiple, kMaxMultiple));
}

std::expected<doc::Borders, CmdError> border_sides(const Json& sides, float space, float side_space) {
  if (!sides.is_object()) return std::unexpected(CmdError::bad_params("`sides` is an object"));
  doc::Borders set;
  auto side = [&](std::string_view key, float sp) -> std::optional<doc::Border> {
    auto it = sides.find(key);
    if (it == sides.end() || !it->is_object()) return std::nullopt;
    return border_of(*it, sp);
  };
  set.top = side("top", space);
  set.left = side("left", side_space);
  set.bottom = side("bottom", space);
  set.right = side("right", side_space);
  set.between = side("between", space);
  return set;
}

CmdResult apply_style(Session& s, const Json& params) {
  auto key = p::req_str(params, "style");
  if (!key) return std::unexpected(key.error());
  const doc::Style* st = s.doc.styles.find(*key);
  if (!st) return bad(fmt::format("no style `{}`", *key));
  std::string id = st->id;
  if (st->kind == doc::StyleKind::character) return format::apply(s, [id](doc::CharProps& c) { c.style = id; });
  bool drop_list = ends_list(id);
  auto r = fmt(s, [&id, drop_list](ParaProps& pp) {
    pp.style = id;
    if (drop_list && pp.numbering && pp.numbering->num != 0) pp.numbering.reset();
  });
  if (!r) return r;
  auto [start, end] = s.sel.ordered();
  if (start.story == end.story && start.path == end.path) {
    auto m = s.doc.para_mut(start.story, start.path);
    if (!m) return std::unexpected(CmdError(m.error()));
    doc::Paragraph& p = **m;
    if (auto f = p.format(0, p.text.size(), drop_fonts); !f) return std::unexpected(CmdError(f.error()));
    drop_fonts(p.mark);
    p.restamp();
  }
  s.typing.reset();
  return sel_result(s);
}

std::string ensure_heading_style(Session& s, uint8_t level) {
  std::string id = fmt::format("Heading{}", level);
  if (s.doc.styles.get(id)) return id;
  doc::StyleSheet builtin = doc::StyleSheet::builtin();
  for (const std::string& want : {id, fmt::format("{}Char", id)})
    if (!s.doc.styles.get(want))
      if (const doc::Style* b = builtin.get(want)) s.doc.styles.upsert(*b);
  s.touch();
  return id;
}

std::expected<void, CmdError> set_heading(Session& s, doc::StoryRef story, const Path& path, bool heading,
                                          uint8_t level) {
  std::optional<std::string> id;
  if (heading) id = ensure_heading_style(s, std::clamp<uint8_t>(level, 1, 9));
  auto m = s.doc.para_mut(story, path);
  if (!m) return std::unexpected(CmdError(m.error()));
  (*m)->props.style = id;
  (*m)->props.outlineLevel.reset();
  (*m)->restamp();
  return {};
}

CmdResult set_props(Session& s, const Json& params) {
  const Json* given = p::get(params, "props");
  auto props = json::from_value<ParaProps>(given ? *given : Json(nullptr));
  if (!props) return bad(props.error().message());
  std::optional<Press> on_align;
  std::optional<float> on_left, on_right;
  if (const Json* on = p::get(params, "onPage"); on && on->is_object()) {
    if (auto a = p::str(*on, "align")) {
      on_align = page_press(*a);
      if (!on_align) return bad(fmt::format("unknown alignment `{}`", *a));
    }
    on_left = clamp_opt(p::f32(*on, "left"), -kMaxIndent, kMaxIndent);
    on_right = clamp_opt(p::f32(*on, "right"), -kMaxIndent, kMaxIndent);
  }
  doc::StoryRef story = s.sel.focus.story;
  for (const Path& path : selected_paths(s)) {
    const doc::Paragraph* before = s.doc.para(story, path);
    if (!before) continue;
    ParaProps after = before->props;
    after.overlay(*props);
    bool rtl = s.doc.styles.resolve_para_in(after, nullptr).bidi;
    auto p = s.doc.para_mut(story, path);
    if (!p) return std::unexpected(CmdError(p.error()));
    ParaProps& pp = (*p)->props;
    pp.overlay(*props);
    if (props->bidi) (*p)->auto_dir.reset();
    if (on_align) pp.align = page_align(*on_align, rtl);
    // The start edge of a right-to-left paragraph is on the right of the page.
    if (on_left) (rtl ? pp.indentRight : pp.indentLeft) = *on_left;
    if (on_right) (rtl ? pp.indentLeft : pp.indentRight) = *on_right;
    (*p)->restamp();
  }
  return sel_result(s);
}

std::vector<CommandSpec> specs() {
  constexpr std::string_view par = "Home › Paragraph";
  constexpr std::string_view par_par = "Home › Paragraph › Paragraph";
  constexpr std::string_view spacing_loc = "Home › Paragraph › Line Spacing";
  constexpr std::string_view breaks = "Home › Paragraph › Line and Page Breaks";
  constexpr std::string_view styles = "Home › Styles";
  constexpr std::string_view none = "{}";
  constexpr std::string_view onoff = R"({"value"?: bool})";
  // Records whose handlers come with the style, list, outline, border,
  // tab and sorting commands; until then they refuse as not available.
  auto later = [](std::string_view name, std::string_view title, std::string_view loc, std::string_view key,
                  std::string_view params, bool changes) {
    return CommandSpec{name, title, loc, key, params, &not_built, &refuse_not_built, changes};
  };
  return {
      {"para.alignLeft", "Align Left", par, "Mod+L", none, always, align_left, true},
      {"para.alignCenter", "Center", par, "Mod+E", none, always, align_center, true},
      {"para.alignRight", "Align Right", par, "Mod+R", none, always, align_right, true},
      {"para.justify", "Justify", par, "Mod+J", none, always, justify, true},
      {"para.distribute", "Distributed", par, "Mod+Shift+J", none, always, distribute, true},
      {"para.align", "Alignment", par, "",
       R"~({"value": "left|center|right|justify|distribute (as seen on the page) | start|end (reading direction)"})~",
       always, set_align, true},
      {"para.rtl", "Right-to-Left Text Direction", par, "", R"({"value"?: bool (false = left to right)})", always,
       rtl_cmd, true},
      {"para.ltr", "Left-to-Right Text Direction", par, "", R"({"value"?: bool (false = right to left)})", always,
       ltr_cmd, true},
      {"para.indent", "Increase Indent", par, "Mod+M", none, always, indent_cmd, true},
      {"para.outdent", "Decrease Indent", par, "Mod+Shift+M", none, always, outdent_cmd, true},
      {"para.hangingIndent", "Hanging Indent", par_par, "Mod+T", none, always, hanging, true},
      {"para.removeHanging", "Reduce Hanging Indent", par_par, "Mod+Shift+T", none, always, remove_hanging, true},
      {"para.indents", "Indents", "Layout › Paragraph", "",
       R"({"left"?: pt, "right"?: pt, "firstLine"?: pt (negative = hanging)})", always, indents, true},
      {"para.lineSpacing", "Line and Paragraph Spacing", par, "",
       R"({"value": number (multiple) } | {"atLeast": pt} | {"exactly": pt})", always, line_spacing, true},
      {"para.single", "Single Spacing", spacing_loc, "Mod+1", none, always, single, true},
      {"para.double", "Double Spacing", spacing_loc, "Mod+2", none, always, double_, true},
      {"para.oneAndHalf", "1.5 Line Spacing", spacing_loc, "Mod+5", none, always, one_and_half, true},
      {"para.spacing", "Paragraph Spacing", "Layout › Paragraph", "",
       R"({"before"?: pt, "after"?: pt, "beforeAuto"?: bool, "afterAuto"?: bool (automatic, HTML-style spacing: 14 pt)})",
       always, spacing, true},
      {"para.addSpaceBefore", "Add Space Before Paragraph", spacing_loc, "Mod+0", none, always, add_space_before, true},
      {"para.removeSpaceAfter", "Remove Space After Paragraph", spacing_loc, "", none, always, remove_space_after,
       true},
      {"para.reset", "Reset Paragraph Formatting", par, "Ctrl+Q", none, always, reset, true},
      {"para.style", "Apply Style", styles, "", R"({"style": string (name or id)})", always, apply_style, true},
      {"para.normal", "Normal Style", styles, "Mod+Shift+N", none, always, normal_cmd, true},
      {"para.heading1", "Heading 1", styles, "Mod+Alt+1", none, always, heading1_cmd, true},
      {"para.heading2", "Heading 2", styles, "Mod+Alt+2", none, always, heading2_cmd, true},
      {"para.heading3", "Heading 3", styles, "Mod+Alt+3", none, always, heading3_cmd, true},
      later("para.bullets", "Bullets", par, "Mod+Shift+L", R"({"kind"?: "bullet" | single char, "off"?: bool})", true),
      later("para.numbering", "Numbering", par, "",
            R"({"kind"?: "numbered|numberedParen|upperLetter|lowerLetter|lowerRoman|outline", "off"?: bool})", true),
      later("para.multilevel", "Multilevel List", par, "", R"({"kind"?: "legal|outline"})", true),
      {"para.listLevel", "Change List Level", "Home › Paragraph › Bullets", "", R"({"level": 0-8})", always, list_level,
       true},
      later("para.restartNumbering", "Restart at 1", "Home › Paragraph › Numbering", "", none, true),
      later("para.moveUp", "Move Paragraph Up", par, "Ctrl+Shift+Up", none, true),
      later("para.moveDown", "Move Paragraph Down", par, "Ctrl+Shift+Down", none, true),
      later("para.promote", "Promote", par, "Ctrl+Shift+Left", none, true),
      later("para.demote", "Demote", par, "Ctrl+Shift+Right", none, true),
      {"para.shading", "Shading", par, "", R"({"color": "RRGGBB" | null})", always, shading_cmd, true},
      {"para.borders", "Borders", par, "",
       R"({"kind": "bottom|top|left|right|none|all|outside|inside|horizontalLine", "width"?: pt, "color"?: "RRGGBB", "style"?: "single|double|dotted|dashed|thick|triple|dotDash|wave", "sides"?: Sides} where Sides = {"top"|"left"|"bottom"|"right"|"between": {"style"?, "width"?: pt, "color"?: "RRGGBB"} | null}: exactly these sides (others off), instead of `kind`)",
       always, borders_cmd, true},
      later("para.sort", "Sort", par, "", R"({"descending"?: bool})", true),
      {"para.keepNext", "Keep with Next", breaks, "", onoff, always, tog<&ParaProps::keepNext>, true},
      {"para.keepLines", "Keep Lines Together", breaks, "", onoff, always, tog<&ParaProps::keepLines>, true},
      {"para.pageBreakBefore", "Page Break Before", breaks, "", onoff, always, tog<&ParaProps::pageBreakBefore>, true},
      {"para.widowControl", "Widow/Orphan Control", breaks, "", onoff, always, tog<&ParaProps::widowControl>, true},
      {"para.asianTypography", "Asian Typography", "Home › Paragraph › Asian Typography", "",
       R"({"kinsoku"?: bool (East Asian line-breaking rules), "wordWrap"?: bool (false: Latin words may break at any character), "overflowPunct"?: bool (hanging punctuation), "topLinePunct"?: bool (compress punctuation at the start of a line), "autoSpaceDE"?: bool (space between Asian and Latin text), "autoSpaceDN"?: bool (space between Asian text and numbers)} — flags left out stay as they are; returns the flags at the caret)",
       always, asian_typography, true},
      {"para.tabs", "Tabs", par_par, "",
       R"({"tabs"?: [TabStop] (replace the direct stops), "set"?: [TabStop], "clear"?: [pt], "clearAll"?: bool, "default"?: pt} where TabStop = {"pos": pt, "align"?: "left|center|right|decimal|bar", "leader"?: "none|dot|hyphen|underscore|middleDot"})",
       always, tabs_cmd, true},
      {"para.outlineLevel", "Outline Level", par_par, "", none, always, outline_level, true},
      {"para.set", "Set Paragraph Formatting", par_par, "",
       R"({"props": ParaProps, "onPage"?: {"align"?: "left|center|right|justify|distribute", "left"?: pt, "right"?: pt} (alignment and indents as seen on the page: each paragraph's own direction, after `props`, says which edge is its start)})",
       always, set_props, true},
      {"para.dialog", "Paragraph Settings", par, "", none, always, dialog, false},
      {"styles.create", "Create a Style", styles, "", R"({"name": string, "basedOn"?: string, "fromSelection"?: bool})",
       always, create_style, true},
      {"styles.modify", "Modify Style", styles, "",
       R"({"style": string, "chr"?: CharProps, "para"?: ParaProps, "name"?: string, "next"?: string})", always,
       modify_style, true},
      later("styles.updateToMatch", "Update Style to Match Selection", styles, "", R"({"style"?: string})", true),
      {"styles.delete", "Delete Style", styles, "", R"({"style": string (name or id; custom styles only)})", always,
       delete_style, true},
      later(
          "styles.manage", "Manage Styles", styles, "",
          R"({"sort"?: "recommended|alphabetical"} → [{id, name, type: "paragraph|character|linked|table", builtIn, inGallery, hidden, basedOn, priority, format}])",
          false),
      later(
          "styles.setVisibility", "Show or Hide Style", styles, "",
          R"({"style": string, "gallery"?: bool (Styles gallery, w:qFormat), "hidden"?: bool (hidden from style lists, w:semiHidden)})",
          true),
      {"styles.list", "Styles", styles, "", none, always, styles_list, false},
      {"styles.pane", "Styles Pane", styles, "Mod+Alt+Shift+S", none, always, styles_pane, false},
      {"styles.apply", "Apply Styles", styles, "", R"({"style"?: string (name or id)})", always, apply_styles, false},
      {"styles.addToGallery", "Add to Style Gallery", styles, "", none, always, add_to_gallery, true},
  };
}

}  // namespace folimo::engine::cmd::para
