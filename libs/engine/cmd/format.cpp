#include "engine/cmd/format.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/json/props_json.h"
#include "engine/cmd/mod.h"
#include "engine/p.h"
#include "engine/session.h"
#include "fonts/fontdb.h"
#include "fonts/word.h"
#include "json/value.h"

namespace folimo::engine::cmd::format {

using doc::CharProps;
using doc::Pos;
using doc::ResolvedChar;

namespace {

// Collecting the effective formatting stops at a paragraph boundary past this many entries.
constexpr size_t kResolvedLimit = 10'000;
constexpr float kMinSize = 1;
constexpr float kMaxSize = 1638;
constexpr size_t kMaxFontName = 128;
constexpr float kMaxSpacing = 100;
constexpr float kMinScale = 1, kMaxScale = 600;
constexpr float kMaxPosition = 1584;
constexpr float kLadderMargin = 0.01f;
constexpr std::array<float, 17> kLadder = {8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

CmdResult fail(const doc::DocError& e) { return std::unexpected(CmdError(e)); }

std::optional<std::string> para_style(const doc::Paragraph* p) { return p ? p->props.style : std::nullopt; }

ResolvedChar resolve_with(const Session& s, const doc::Paragraph* p, const CharProps& c) {
  return s.doc.styles.resolve_char_in(para_style(p), nullptr, c);
}

// Resolves every run of `p` overlapping [from, to); an empty range inside
// an empty row resolves the mark when `mark_if_empty`.
void resolve_runs(const Session& s, const doc::Paragraph& p, size_t from, size_t to, std::vector<ResolvedChar>& out) {
  for (const doc::RunRange& r : p.run_ranges())
    if (r.end > from && r.start < to) out.push_back(resolve_with(s, &p, *r.props));
}

}  // namespace

bool is_word_char(char32_t c) {
  UChar32 u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) || c == U'\'' || c == U'_';
}

std::optional<std::pair<Pos, Pos>> target(const Session& s) {
  auto [start, end] = s.sel.ordered();
  if (!s.sel.is_collapsed()) return std::pair{start, end};
  const Pos& caret = s.sel.focus;
  const doc::Paragraph* p = s.doc.para(caret.story, caret.path);
  if (!p) return std::nullopt;
  std::string_view text = p->text;
  size_t off = caret.off;
  if (off == 0 || off >= text.size() || !base::utf8::is_char_boundary(text, off)) return std::nullopt;
  auto after = base::utf8::decode(text, off);
  auto before = base::utf8::decode(text, base::utf8::prev_char_start(text, off));
  if (!after || !before || !is_word_char(after->cp) || !is_word_char(before->cp)) return std::nullopt;
  auto [ws, we] = p->word_at(off);
  // Trailing white space is not part of the word.
  while (we > ws) {
    size_t prev = base::utf8::prev_char_start(text, we);
    auto d = base::utf8::decode(text, prev);
    if (!d || !base::is_white_space(d->cp)) break;
    we = prev;
  }
  Pos a = caret, b = caret;
  a.off = ws;
  b.off = we;
  return std::pair{a, b};
}

std::vector<std::pair<Pos, Pos>> column_rows(const Session& s, const std::vector<std::pair<Pos, Pos>>& segments,
                                             bool cell_range) {
  std::vector<std::pair<Pos, Pos>> rows;
  for (const auto& [sa, sb] : segments) {
    Pos a = s.doc.clamp(sa), b = s.doc.clamp(sb);
    if (a.story != b.story || a.path != b.path) continue;
    if (a == b && !cell_range) continue;
    if (b < a) std::swap(a, b);
    rows.emplace_back(a, b);
  }
  return rows;
}

namespace {

std::vector<std::pair<Pos, Pos>> block_rows(const Session& s) {
  const auto* segs = s.column_segments();
  if (!segs) return {};
  return column_rows(s, *segs, s.cell_range() != nullptr);
}

}  // namespace

CmdResult apply(Session& s, const CharEdit& edit) {
  auto rows = block_rows(s);
  if (!rows.empty()) {
    for (const auto& [a, b] : rows) {
      if (auto r = s.doc.format_range(a, b, edit); !r) return fail(r.error());
      if (a == b) {
        auto p = s.doc.para_mut(a.story, a.path);
        if (!p) return fail(p.error());
        // An empty cell's mark: typing there later takes the new formatting.
        edit((*p)->mark);
        (*p)->restamp();
      }
    }
    return sel_result(s);
  }
  auto t = target(s);
  if (!t) {
    CharProps typing = s.typing_props();
    edit(typing);
    s.typing = std::move(typing);
    const Pos& caret = s.sel.focus;
    const doc::Paragraph* p = s.doc.para(caret.story, caret.path);
    if (p && p->text.empty()) {
      if (auto m = s.doc.para_mut(caret.story, caret.path)) {
        edit((*m)->mark);
        (*m)->restamp();
      }
    }
    return sel_result(s);
  }
  if (auto r = s.doc.format_range(t->first, t->second, edit); !r) return fail(r.error());
  return sel_result(s);
}

std::vector<ResolvedChar> resolved(const Session& s) {
  std::vector<ResolvedChar> out;
  auto rows = block_rows(s);
  for (const auto& [a, b] : rows) {
    const doc::Paragraph* p = s.doc.para(a.story, a.path);
    if (!p) continue;
    if (a.off == b.off) out.push_back(resolve_with(s, p, p->mark));
    resolve_runs(s, *p, a.off, b.off, out);
    if (out.size() > kResolvedLimit) break;
  }
  if (!out.empty()) return out;
  auto t = target(s);
  if (!t) {
    const doc::Paragraph* p = s.doc.para(s.sel.focus.story, s.sel.focus.path);
    out.push_back(resolve_with(s, p, s.typing_props()));
    return out;
  }
  const auto& [start, end] = *t;
  auto paths = s.doc.paths_between(start, end);
  for (size_t i = 0; i < paths.size(); ++i) {
    const doc::Paragraph* p = s.doc.para(start.story, paths[i]);
    if (!p) continue;
    size_t from = paths[i] == start.path ? start.off : 0;
    size_t to = paths[i] == end.path ? end.off : p->text.size();
    resolve_runs(s, *p, from, to, out);
    if (out.size() > kResolvedLimit) break;
  }
  if (out.empty()) out.push_back(resolve_with(s, s.doc.para(start.story, start.path), s.typing_props()));
  return out;
}

std::vector<std::pair<size_t, char32_t>> live_chars(const doc::Paragraph& p, size_t from, size_t to) {
  std::vector<std::pair<size_t, char32_t>> out;
  std::string_view text = p.text;
  size_t at = 0;
  for (const doc::Run& run : p.runs) {
    size_t rs = at, re = at + run.len;
    at = re;
    size_t a = std::max(rs, from), b = std::min(re, to);
    if (a >= b || b > text.size() || run.props.del) continue;
    if (!base::utf8::is_char_boundary(text, a) || !base::utf8::is_char_boundary(text, b)) continue;
    for (size_t i = a; i < b;) {
      auto d = base::utf8::decode(text, i);
      if (!d) break;
      out.emplace_back(i, d->cp);
      i += d->len;
    }
  }
  return out;
}

// ---- Formatting state ----

namespace {

Json num_or_null(float v) { return std::isfinite(v) ? Json(double(v)) : Json(nullptr); }

template <class F>
Json common(const std::vector<ResolvedChar>& list, F value) {
  if (list.empty()) return nullptr;
  Json first = value(list.front());
  for (const ResolvedChar& r : list)
    if (value(r) != first) return nullptr;
  return first;
}

template <class F>
bool all(const std::vector<ResolvedChar>& list, F test) {
  for (const ResolvedChar& r : list)
    if (!test(r)) return false;
  return true;
}

}  // namespace

Json state(const Session& s) {
  auto list = resolved(s);
  Json out = Json::object();
  out["font"] = common(list, [](const ResolvedChar& r) { return Json(r.font); });
  out["fontEastAsia"] = common(list, [](const ResolvedChar& r) { return r.fontEa ? Json(*r.fontEa) : Json(nullptr); });
  out["size"] = common(list, [](const ResolvedChar& r) { return num_or_null(r.size); });
  out["bold"] = all(list, [](const ResolvedChar& r) { return r.bold; });
  out["italic"] = all(list, [](const ResolvedChar& r) { return r.italic; });
  out["underline"] = all(list, [](const ResolvedChar& r) { return r.underline != doc::Underline::none; });
  out["strike"] = all(list, [](const ResolvedChar& r) { return r.strike; });
  out["border"] = all(list, [](const ResolvedChar& r) { return r.border.has_value(); });
  out["subscript"] = all(list, [](const ResolvedChar& r) { return r.vertAlign == doc::VertAlign::subscript; });
  out["superscript"] = all(list, [](const ResolvedChar& r) { return r.vertAlign == doc::VertAlign::superscript; });
  out["smallCaps"] = all(list, [](const ResolvedChar& r) { return r.smallCaps; });
  out["caps"] = all(list, [](const ResolvedChar& r) { return r.caps; });
  out["hidden"] = all(list, [](const ResolvedChar& r) { return r.hidden; });
  out["spacing"] = common(list, [](const ResolvedChar& r) { return num_or_null(r.spacing); });
  out["color"] =
      common(list, [](const ResolvedChar& r) { return r.color.is_auto() ? Json("auto") : Json(r.color.rgb->hex()); });
  out["highlight"] =
      common(list, [](const ResolvedChar& r) { return r.highlight ? Json(r.highlight->hex()) : Json(); });
  out["lang"] = common(list, [](const ResolvedChar& r) { return r.lang ? Json(*r.lang) : Json(nullptr); });
  out["noProof"] = all(list, [](const ResolvedChar& r) { return r.noProof; });
  const doc::Paragraph* p = s.doc.para(s.sel.focus.story, s.sel.focus.path);
  std::string style = p && p->props.style ? *p->props.style : std::string("Normal");
  std::string name = style;
  for (const doc::Style& st : s.doc.styles.styles)
    if (st.id == style) {
      name = st.name;
      break;
    }
  out["style"] = style;
  out["styleName"] = name;
  return out;
}

// ---- Handlers ----

namespace {

// The toggle rule: an explicit boolean "value", else on when any entry lacks the attribute.
template <class Has>
bool toggle_value(const Session& s, const Json& params, Has has) {
  if (auto v = p::boolean(params, "value")) return *v;
  for (const ResolvedChar& r : resolved(s))
    if (!has(r)) return true;
  return false;
}

#define FOLIMO_TOGGLE(fn, has_expr, set_stmt)                                         \
  CmdResult fn(Session& s, const Json& params) {                                      \
    bool v = toggle_value(s, params, [](const ResolvedChar& r) { return has_expr; }); \
    return apply(s, [v](CharProps& c) { set_stmt; });                                 \
  }

FOLIMO_TOGGLE(bold_cmd, r.bold, (c.bold = v, c.boldCs = v))
FOLIMO_TOGGLE(italic_cmd, r.italic, (c.italic = v, c.italicCs = v))
FOLIMO_TOGGLE(strike_cmd, r.strike, c.strike = v)
FOLIMO_TOGGLE(double_strike_cmd, r.doubleStrike, c.doubleStrike = v)
FOLIMO_TOGGLE(subscript_cmd, r.vertAlign == doc::VertAlign::subscript,
              c.vertAlign = v ? doc::VertAlign::subscript : doc::VertAlign::baseline)
FOLIMO_TOGGLE(superscript_cmd, r.vertAlign == doc::VertAlign::superscript,
              c.vertAlign = v ? doc::VertAlign::superscript : doc::VertAlign::baseline)
FOLIMO_TOGGLE(caps_cmd, r.caps, c.caps = v)
FOLIMO_TOGGLE(small_caps_cmd, r.smallCaps, c.smallCaps = v)
FOLIMO_TOGGLE(hidden_cmd, r.hidden, c.hidden = v)
FOLIMO_TOGGLE(outline_cmd, r.outline, c.outline = v)
FOLIMO_TOGGLE(shadow_cmd, r.shadow, c.shadow = v)
FOLIMO_TOGGLE(emboss_cmd, r.emboss, c.emboss = v)
FOLIMO_TOGGLE(engrave_cmd, r.engrave, c.engrave = v)

#undef FOLIMO_TOGGLE

CmdResult border_cmd(Session& s, const Json& params) {
  bool v = toggle_value(s, params, [](const ResolvedChar& r) { return r.border.has_value(); });
  return apply(s, [v](CharProps& c) {
    if (v)
      c.border = doc::Border{doc::BorderStyle::single, 0.5f, std::nullopt, 0};
    else
      c.border.reset();
  });
}

CmdResult underline_cmd(Session& s, const Json& params) {
  doc::Underline u;
  if (auto style = p::str(params, "style")) {
    u = doc::underline_from_ooxml(*style);
    if (p::boolean(params, "value") == false) u = doc::Underline::none;
  } else if (auto v = p::boolean(params, "value")) {
    u = *v ? doc::Underline::single : doc::Underline::none;
  } else {
    bool any_none = false;
    for (const ResolvedChar& r : resolved(s)) any_none = any_none || r.underline == doc::Underline::none;
    u = any_none ? doc::Underline::single : doc::Underline::none;
  }
  return apply(s, [u](CharProps& c) { c.underline = u; });
}

CmdResult double_underline_cmd(Session& s, const Json&) { return underline_cmd(s, Json{{"style", "double"}}); }
CmdResult word_underline_cmd(Session& s, const Json&) { return underline_cmd(s, Json{{"style", "words"}}); }

// A trimmed font name of 1 to 128 bytes, or the error naming the key.
std::expected<std::optional<std::string>, CmdError> font_name(const Json& params, std::string_view key) {
  const Json* v = p::get(params, key);
  if (!v) return std::nullopt;
  if (v->is_string()) {
    std::string_view t = base::trim_white(v->get_ref<const std::string&>());
    if (!t.empty() && t.size() <= kMaxFontName) return std::string(t);
  }
  return std::unexpected(CmdError::bad_params(fmt::format("bad font name `{}`", key)));
}

CmdResult font_cmd(Session& s, const Json& params) {
  auto name = font_name(params, "name");
  if (!name) return std::unexpected(name.error());
  auto ea = font_name(params, "eastAsia");
  if (!ea) return std::unexpected(ea.error());
  if (!*name && !*ea) return std::unexpected(CmdError::bad_params("`name` or `eastAsia` (string) is required"));
  std::optional<std::string> east = *ea;
  if (*name && !east) {
    fonts::word::Resolved face = fonts::word::resolve(**name, false, false);
    if (face.face.get() && face.face->is_east_asian()) east = **name;
  }
  return apply(s, [n = *name, east](CharProps& c) {
    if (n) {
      c.font = *n;
      c.fontCs = *n;
    }
    if (east) c.fontEa = *east;
  });
}

CmdResult set_size(Session& s, float size) {
  return apply(s, [size](CharProps& c) {
    c.size = size;
    c.sizeCs = size;
  });
}

CmdResult size_cmd(Session& s, const Json& params) {
  auto v = p::req_f32(params, "size");
  if (!v) return std::unexpected(v.error());
  if (*v < kMinSize || *v > kMaxSize) return std::unexpected(CmdError::bad_params("size must be between 1 and 1638"));
  return set_size(s, std::round(*v * 2) / 2);
}

float current_size(const Session& s) {
  auto list = resolved(s);
  return list.empty() ? 12.f : list.front().size;
}

}  // namespace

CmdResult step_size(Session& s, int32_t direction) {
  float cur = current_size(s);
  float next;
  if (direction >= 1) {
    auto it = std::find_if(kLadder.begin(), kLadder.end(), [&](float l) { return l > cur + kLadderMargin; });
    next = it != kLadder.end() ? *it : (std::floor(cur / 10) + 1) * 10;
  } else {
    auto it = std::find_if(kLadder.rbegin(), kLadder.rend(), [&](float l) { return l < cur - kLadderMargin; });
    next = it != kLadder.rend() ? *it : kMinSize;
  }
  return set_size(s, std::clamp(next, kMinSize, kMaxSize));
}

CmdResult nudge_size(Session& s, float delta) {
  return set_size(s, std::clamp(current_size(s) + delta, kMinSize, kMaxSize));
}

namespace {

CmdResult grow_cmd(Session& s, const Json&) { return step_size(s, 1); }
CmdResult shrink_cmd(Session& s, const Json&) { return step_size(s, -1); }
CmdResult grow1_cmd(Session& s, const Json&) { return nudge_size(s, 1); }
CmdResult shrink1_cmd(Session& s, const Json&) { return nudge_size(s, -1); }

CmdResult color_cmd(Session& s, const Json& params) {
  auto text = p::req_str(params, "color");
  if (!text) return std::unexpected(text.error());
  auto c = doc::TextColor::parse(*text);
  if (!c) return std::unexpected(CmdError::bad_params("color must be RRGGBB or auto"));
  return apply(s, [col = *c](CharProps& cp) { cp.color = col; });
}

struct HighlightName {
  doc::Highlight value;
  std::string_view ooxml;
  std::string_view display;
  std::string_view own;
};
constexpr HighlightName kHighlights[] = {
    {doc::Highlight::none, "none", "No Color", "None"},
    {doc::Highlight::yellow, "yellow", "Yellow", "Yellow"},
    {doc::Highlight::brightGreen, "green", "Bright Green", "BrightGreen"},
    {doc::Highlight::turquoise, "cyan", "Turquoise", "Turquoise"},
    {doc::Highlight::pink, "magenta", "Pink", "Pink"},
    {doc::Highlight::blue, "blue", "Blue", "Blue"},
    {doc::Highlight::red, "red", "Red", "Red"},
    {doc::Highlight::darkBlue, "darkBlue", "Dark Blue", "DarkBlue"},
    {doc::Highlight::teal, "darkCyan", "Teal", "Teal"},
    {doc::Highlight::green, "darkGreen", "Green", "Green"},
    {doc::Highlight::violet, "darkMagenta", "Violet", "Violet"},
    {doc::Highlight::darkRed, "darkRed", "Dark Red", "DarkRed"},
    {doc::Highlight::darkYellow, "darkYellow", "Dark Yellow", "DarkYellow"},
    {doc::Highlight::gray50, "darkGray", "Gray-50%", "Gray50"},
    {doc::Highlight::gray25, "lightGray", "Gray-25%", "Gray25"},
    {doc::Highlight::black, "black", "Black", "Black"},
    {doc::Highlight::white, "white", "White", "White"},
};

bool ascii_ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string squeeze(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '-' && c != ' ' && c != '%') out.push_back(c);
  return out;
}

std::optional<doc::Highlight> highlight_named(std::string_view name) {
  std::string given = squeeze(name);
  for (const HighlightName& h : kHighlights)
    if (ascii_ieq(name, h.ooxml) || ascii_ieq(given, squeeze(h.display)) || ascii_ieq(name, h.own)) return h.value;
  return std::nullopt;
}

CmdResult highlight_cmd(Session& s, const Json& params) {
  std::string name = p::str(params, "color").value_or("yellow");
  auto h = highlight_named(name);
  if (!h) return std::unexpected(CmdError::bad_params(fmt::format("unknown highlight colour `{}`", name)));
  return apply(s, [v = *h](CharProps& c) { c.highlight = v; });
}

CmdResult shading_cmd(Session& s, const Json& params) {
  std::optional<doc::Rgb> c;
  if (auto text = p::str(params, "color")) c = doc::Rgb::parse(*text);
  return apply(s, [c](CharProps& cp) { cp.shading = c; });
}

CmdResult clamped(Session& s, const Json& params, std::string_view key, float lo, float hi,
                  std::optional<float> CharProps::*field) {
  auto v = p::req_f32(params, key);
  if (!v) return std::unexpected(v.error());
  float x = std::clamp(*v, lo, hi);
  return apply(s, [x, field](CharProps& c) { c.*field = x; });
}

CmdResult spacing_cmd(Session& s, const Json& params) {
  return clamped(s, params, "points", -kMaxSpacing, kMaxSpacing, &CharProps::spacing);
}
CmdResult scale_cmd(Session& s, const Json& params) {
  return clamped(s, params, "percent", kMinScale, kMaxScale, &CharProps::scale);
}
CmdResult position_cmd(Session& s, const Json& params) {
  return clamped(s, params, "points", -kMaxPosition, kMaxPosition, &CharProps::position);
}

CmdResult char_style_cmd(Session& s, const Json& params) {
  auto key = p::req_str(params, "style");
  if (!key) return std::unexpected(key.error());
  const doc::Style* st = s.doc.styles.find(*key);
  if (!st) return std::unexpected(CmdError::failed(fmt::format("no style `{}`", *key)));
  return apply(s, [id = st->id](CharProps& c) { c.style = id; });
}

// Revision indices that name no revision of the document.
bool bad_revision(const Session& s, std::optional<uint32_t> rev) { return rev && *rev >= s.doc.revisions.size(); }

CmdResult set_cmd(Session& s, const Json& params) {
  const Json* props = p::get(params, "props");
  auto rec = json::from_value<CharProps>(props ? *props : Json(nullptr));
  if (!rec) return std::unexpected(CmdError::bad_params(rec.error().message()));
  // Tracked-change marks given from outside must name revisions that exist.
  if (bad_revision(s, rec->ins) || bad_revision(s, rec->del) ||
      (rec->fmtChange && bad_revision(s, rec->fmtChange->rev)))
    return std::unexpected(CmdError::bad_params("no such revision"));
  if (!rec->sizeCs) rec->sizeCs = rec->size;
  if (!rec->boldCs) rec->boldCs = rec->bold;
  if (!rec->italicCs) rec->italicCs = rec->italic;
  return apply(s, [r = *rec](CharProps& c) { c.overlay(r); });
}

void format_paras_empty(Session& s, const Pos& a, const Pos& b, std::optional<CmdError>& err) {
  if (auto r = s.doc.format_paragraphs(a, b, [](doc::ParaProps& pp) { pp = doc::ParaProps{}; }); !r)
    err = CmdError(r.error());
}

CmdResult clear_cmd(Session& s, const Json&) {
  auto t = target(s);
  std::optional<CmdError> err;
  if (!t) {
    s.typing = CharProps{};
    format_paras_empty(s, s.sel.focus, s.sel.focus, err);
  } else {
    if (auto r = s.doc.format_range(t->first, t->second, [](CharProps& c) { c = c.cleared(); }); !r)
      return fail(r.error());
    format_paras_empty(s, t->first, t->second, err);
  }
  if (err) return std::unexpected(*err);
  return sel_result(s);
}

CmdResult reset_char_cmd(Session& s, const Json&) {
  auto t = target(s);
  if (!t) {
    s.typing = CharProps{};
    return sel_result(s);
  }
  auto r = s.doc.format_range(t->first, t->second, [](CharProps& c) {
    auto style = c.style;
    c = c.cleared();
    c.style = std::move(style);
  });
  if (!r) return fail(r.error());
  return sel_result(s);
}

CmdResult font_dialog_cmd(Session& s, const Json&) {
  s.ui_requests.push_back(Json{{"open", "font"}});
  return sel_result(s);
}

CmdResult state_cmd(Session& s, const Json&) { return state(s); }

}  // namespace

std::vector<CommandSpec> specs() {
  constexpr std::string_view font = "Home › Font";
  constexpr std::string_view font_font = "Home › Font › Font";
  constexpr std::string_view underline = "Home › Font › Underline";
  constexpr std::string_view effects = "Home › Font › Text Effects";
  constexpr std::string_view advanced = "Home › Font › Font › Advanced";
  constexpr std::string_view onoff = R"({"value"?: bool})";
  constexpr std::string_view none = "{}";
  return {
      {"format.bold", "Bold", font, "Mod+B", onoff, always, bold_cmd, true},
      {"format.italic", "Italic", font, "Mod+I", onoff, always, italic_cmd, true},
      {"format.underline", "Underline", font, "Mod+U",
       R"({"value"?: bool, "style"?: "single|double|thick|dotted|dash|dotDash|dotDotDash|wave|words"})", always,
       underline_cmd, true},
      {"format.doubleUnderline", "Double Underline", underline, "Mod+Shift+D", none, always, double_underline_cmd,
       true},
      {"format.wordUnderline", "Underline Words Only", underline, "Mod+Shift+W", none, always, word_underline_cmd,
       true},
      {"format.strikethrough", "Strikethrough", font, "Mod+Shift+X", onoff, always, strike_cmd, true},
      {"format.border", "Character Border", font, "", onoff, always, border_cmd, true},
      {"format.doubleStrikethrough", "Double Strikethrough", font_font, "", none, always, double_strike_cmd, true},
      {"format.subscript", "Subscript", font, "Mod+=", none, always, subscript_cmd, true},
      {"format.superscript", "Superscript", font, "Mod+Shift+=", none, always, superscript_cmd, true},
      {"format.allCaps", "All Caps", font_font, "Mod+Shift+A", none, always, caps_cmd, true},
      {"format.smallCaps", "Small Caps", font_font, "Mod+Shift+K", none, always, small_caps_cmd, true},
      {"format.hidden", "Hidden", font_font, "Mod+Shift+H", none, always, hidden_cmd, true},
      {"format.outline", "Outline", effects, "", none, always, outline_cmd, true},
      {"format.shadow", "Shadow", effects, "", none, always, shadow_cmd, true},
      {"format.emboss", "Emboss", font_font, "", none, always, emboss_cmd, true},
      {"format.engrave", "Engrave", font_font, "", none, always, engrave_cmd, true},
      {"format.font", "Font", font, "Mod+Shift+F", R"({"name"?: string, "eastAsia"?: string})", always, font_cmd, true},
      {"format.size", "Font Size", font, "Mod+Shift+P", R"({"size": number})", always, size_cmd, true},
      {"format.growFont", "Increase Font Size", font, "Mod+Shift+. / Mod+Shift+>", none, always, grow_cmd, true},
      {"format.shrinkFont", "Decrease Font Size", font, "Mod+Shift+, / Mod+Shift+<", none, always, shrink_cmd, true},
      {"format.growFont1", "Grow Font 1 Point", font, "Mod+]", none, always, grow1_cmd, true},
      {"format.shrinkFont1", "Shrink Font 1 Point", font, "Mod+[", none, always, shrink1_cmd, true},
      {"format.color", "Font Color", font, "", R"({"color": "RRGGBB" | "auto"})", always, color_cmd, true},
      {"format.highlight", "Text Highlight Color", font, "",
       R"({"color": "yellow|brightGreen|turquoise|pink|blue|red|darkBlue|teal|green|violet|darkRed|darkYellow|gray50|gray25|black|none"})",
       always, highlight_cmd, true},
      {"format.shading", "Character Shading", font, "", R"({"color": "RRGGBB" | null})", always, shading_cmd, true},
      {"format.changeCase", "Change Case", font, "Shift+F3", R"({"mode"?: "sentence|lower|upper|title|toggle"})",
       &not_built, &refuse_not_built, true},
      {"format.clear", "Clear All Formatting", font, "", none, always, clear_cmd, true},
      {"format.resetChar", "Reset Character Formatting", font, "Ctrl+Space", none, always, reset_char_cmd, true},
      {"format.spacing", "Character Spacing", advanced, "", R"({"points": number})", always, spacing_cmd, true},
      {"format.scale", "Character Scale", advanced, "", R"({"percent": number})", always, scale_cmd, true},
      {"format.position", "Character Position", advanced, "", R"({"points": number})", always, position_cmd, true},
      {"format.charStyle", "Apply Character Style", "Home › Styles", "", R"({"style": string})", always, char_style_cmd,
       true},
      {"format.set", "Set Character Formatting", font_font, "", R"({"props": CharProps})", always, set_cmd, true},
      {"format.fontDialog", "Font Dialog", font, "Mod+D", none, always, font_dialog_cmd, false},
      {"format.enclose", "Enclose Characters", font, "",
       R"({"shape": "circle|square|triangle|diamond" | null, "style"?: "shrink|enlarge", "text"?: string})", &not_built,
       &refuse_not_built, true},
      {"format.state", "Formatting at Selection", font, "", none, always, state_cmd, false},
  };
}

}  // namespace folimo::engine::cmd::format
