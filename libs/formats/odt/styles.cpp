#include "formats/odt/styles.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.h"
#include "base/utf8.h"
#include "formats/model/util.h"
#include "formats/xml_pull.h"

namespace folimo::formats::odt {

namespace {

std::optional<uint64_t> whole(std::string_view s, bool allow_plus) {
  if (allow_plus && !s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

void text_props(const Attrs& a, FmtDelta& f) {
  if (auto w = get(a, "fo:font-weight")) {
    auto n = whole(*w, false);
    f.bold = *w == "bold" || (n && *n >= 600);
  }
  if (auto s = get(a, "fo:font-style")) f.italic = *s == "italic" || *s == "oblique";
  if (auto u = get(a, "style:text-underline-style")) f.underline = *u != "none";
  if (auto s = get(a, "style:text-line-through-style")) f.strike = *s != "none";
  if (auto p = get(a, "style:text-position")) {
    auto words = base::split_white(*p);
    std::string_view w = words.empty() ? std::string_view() : words[0];
    std::string_view numtext = w;
    while (!numtext.empty() && numtext.back() == '%') numtext.remove_suffix(1);
    float n = number(numtext).value_or(0);
    if (std::isnan(n)) n = 0;
    f.superscript = w == "super" || n > 0;
    f.subscript = w == "sub" || n < 0;
  }
  if (auto c = get(a, "fo:color")) {
    if (auto rgb = model::parse_color(*c)) f.color = rgb;
  }
  if (auto c = get(a, "fo:background-color")) {
    if (auto rgb = model::parse_color(*c)) f.background = rgb;
  }
  if (auto s = get(a, "fo:font-size")) {
    auto v = length(*s);
    if (v && *v >= 1 && *v <= 1638) f.size = v;
  }
  auto fam = get(a, "fo:font-family");
  if (!fam) fam = get(a, "style:font-name");
  if (fam) {
    std::string_view name = fam->substr(0, fam->find(','));
    name = base::trim_white(name);
    while (!name.empty() && (name.front() == '\'' || name.front() == '"')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == '\'' || name.back() == '"')) name.remove_suffix(1);
    if (model::is_mono(name) || get(a, "style:font-pitch") == "fixed")
      f.mono = true;
    else if (!name.empty())
      f.font = std::string(name);
  }
}

std::optional<PageNumber> page_number(std::string_view v) {
  v = base::trim_white(v);
  if (auto n = whole(v, false)) return PageNumber{true, static_cast<uint32_t>(std::min<uint64_t>(*n, 32767))};
  return PageNumber{false, 0};
}

void para_props(const Attrs& a, StyleInfo& s) {
  if (auto t = get(a, "fo:text-align")) {
    if (*t == "start" || *t == "left")
      s.align = doc::Align::left;
    else if (*t == "center")
      s.align = doc::Align::center;
    else if (*t == "end" || *t == "right")
      s.align = doc::Align::right;
    else if (*t == "justify")
      s.align = doc::Align::justify;
  }
  if (get(a, "fo:break-before") == "page") s.break_before = true;
  if (auto m = writing_mode(get(a, "style:writing-mode"))) s.rtl = m;
  if (auto p = get(a, "style:page-number")) s.page_number = page_number(*p);
  if (auto b = get(a, "fo:border-bottom"); b && *b != "none") s.border_bottom = true;
}

size_t list_level(const Attrs& a) {
  auto v = get(a, "text:level");
  if (!v) return 1;
  auto n = whole(*v, true);
  if (!n) return 1;
  return std::clamp<uint64_t>(*n, 1, kListLevels);
}

}  // namespace

void event_pass(std::string_view data, const Handler& handler) {
  xml::Reader r(data);
  Attrs attrs;
  std::string name_buf, text_buf;
  auto name_of = [&](std::string_view raw) -> std::string_view {
    if (base::utf8::is_valid(raw)) return raw;
    name_buf = base::utf8::to_valid_lossy(raw);
    return name_buf;
  };
  while (true) {
    xml::Event e = r.next();
    switch (e.kind) {
      case xml::Event::Kind::Start:
      case xml::Event::Kind::Empty: {
        attrs.clear();
        xml::for_attrs(e.raw, kMaxAttrs,
                       [&](std::string_view k, std::string&& v) { attrs.emplace_back(xml::lossy(k), std::move(v)); });
        std::string_view n = name_of(e.name);
        std::string keep(n);
        handler(Ev{Ev::Kind::Start, keep, &attrs, {}});
        if (e.kind == xml::Event::Kind::Empty) handler(Ev{Ev::Kind::End, keep, nullptr, {}});
        break;
      }
      case xml::Event::Kind::End:
        handler(Ev{Ev::Kind::End, name_of(e.name), nullptr, {}});
        break;
      case xml::Event::Kind::Text:
        handler(Ev{Ev::Kind::Text, {}, nullptr, base::utf8::is_valid(e.raw) ? e.raw : std::string_view()});
        break;
      case xml::Event::Kind::CData:
        text_buf = xml::lossy(e.raw);
        handler(Ev{Ev::Kind::Text, {}, nullptr, text_buf});
        break;
      case xml::Event::Kind::Ref:
        text_buf = xml::resolve_ref(e.name).value_or(std::string());
        handler(Ev{Ev::Kind::Text, {}, nullptr, text_buf});
        break;
      case xml::Event::Kind::Eof:
      case xml::Event::Kind::Fault:
        return;
    }
  }
}

std::optional<std::string_view> get(const Attrs& attrs, std::string_view key) {
  for (const auto& [k, v] : attrs)
    if (k == key) return std::string_view(v);
  return std::nullopt;
}

std::string_view local(std::string_view name) {
  size_t c = name.rfind(':');
  return c == std::string_view::npos ? name : name.substr(c + 1);
}

std::optional<float> length(std::string_view text) {
  struct Unit {
    std::string_view name;
    float factor;
  };
  static const Unit kUnits[] = {{"pt", 1.0f},          {"in", 72.0f}, {"cm", 72.0f / 2.54f},
                                {"mm", 72.0f / 25.4f}, {"pc", 12.0f}, {"px", 0.75f}};
  std::string_view t = base::trim_white(text);
  float factor = 1;
  if (t.size() >= 2) {
    for (const Unit& u : kUnits)
      if (t.ends_with(u.name)) {
        t = base::trim_white(t.substr(0, t.size() - 2));
        factor = u.factor;
        break;
      }
  }
  auto v = number(t);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v * factor;
}

std::optional<bool> writing_mode(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string_view v = base::trim_white(*value);
  if (v == "rl-tb" || v == "rl") return true;
  if (v == "lr-tb" || v == "lr") return false;
  return std::nullopt;
}

doc::Columns columns_of(const Attrs& attrs) {
  doc::Columns c;
  c.count = 1;
  if (auto v = get(attrs, "fo:column-count")) {
    auto n = whole(base::trim_white(*v), true);
    if (n && *n >= 1) c.count = static_cast<uint32_t>(std::min<uint64_t>(*n, doc::kMaxColumns));
  }
  c.space = 36;
  if (auto v = get(attrs, "fo:column-gap")) {
    auto g = length(*v);
    if (g && *g >= 0) c.space = std::min(*g, 1584.0f);
  }
  c.separator = false;
  c.widths.clear();
  return c;
}

bool column_sep(const Attrs& attrs) {
  auto v = get(attrs, "style:style");
  return !v || *v != "none";
}

void FmtDelta::apply(model::Fmt& f) const {
  if (bold) f.bold = *bold;
  if (italic) f.italic = *italic;
  if (underline) f.underline = *underline;
  if (strike) f.strike = *strike;
  if (mono) f.mono = *mono;
  if (superscript) f.sup = *superscript;
  if (subscript) f.sub = *subscript;
  if (color) f.color = color;
  if (background) f.background = background;
  if (size) f.size = size;
  if (font) f.font = font;
}

void Styles::read(std::string_view data, bool content) {
  bool in_auto = false;
  std::optional<std::pair<std::string, StyleInfo>> open;
  std::optional<std::pair<std::string, ListFlags>> list;
  event_pass(data, [&](const Ev& e) {
    if (e.kind == Ev::Kind::Text) return;
    std::string_view ln = local(e.name);
    if (e.kind == Ev::Kind::End) {
      if (ln == "style" && e.name.starts_with("style:")) {
        if (open) {
          auto it = styles.find(open->first);
          if (it != styles.end())
            it->second = std::move(open->second);
          else if (styles.size() < kMaxStyles)
            styles.emplace(std::move(open->first), std::move(open->second));
        }
        open.reset();
      } else if (ln == "list-style") {
        if (list) lists[list->first] = list->second;
        list.reset();
      } else if (ln == "automatic-styles") {
        in_auto = false;
      }
      return;
    }
    const Attrs& a = *e.attrs;
    if (ln == "style" && e.name.starts_with("style:")) {
      auto name = get(a, "style:name");
      if (!name) return;
      StyleInfo s;
      if (auto v = get(a, "style:parent-style-name")) s.parent = std::string(*v);
      if (auto v = get(a, "style:display-name")) s.display = std::string(*v);
      if (auto v = get(a, "style:default-outline-level"))
        if (auto n = whole(*v, false); n && *n <= 255) s.outline = static_cast<uint8_t>(*n);
      if (auto v = get(a, "style:master-page-name")) s.master = std::string(*v);
      s.auto_ = in_auto && content;
      open.emplace(std::string(*name), std::move(s));
    } else if (ln == "columns" && e.name.starts_with("style:")) {
      if (open) open->second.columns = columns_of(a);
    } else if (ln == "column-sep") {
      if (open && open->second.columns) open->second.columns->separator = column_sep(a);
    } else if (ln == "list-style") {
      list.reset();
      if (auto name = get(a, "style:name")) list.emplace(std::string(*name), ListFlags{});
    } else if (ln == "list-level-style-number" || ln == "list-level-style-bullet" || ln == "list-level-style-image") {
      if (list) {
        auto fmt = get(a, "style:num-format");
        list->second[list_level(a) - 1] = ln == "list-level-style-number" && fmt && !fmt->empty();
      }
    } else if (ln == "text-properties") {
      if (open) text_props(a, open->second.fmt);
    } else if (ln == "paragraph-properties") {
      if (open) para_props(a, open->second);
    } else if (ln == "table-properties") {
      if (open) {
        if (auto p = get(a, "style:page-number")) open->second.page_number = page_number(*p);
        if (auto m = writing_mode(get(a, "style:writing-mode"))) open->second.rtl = m;
      }
    } else if (ln == "table-cell-properties") {
      if (open)
        if (auto c = get(a, "fo:background-color"))
          if (auto rgb = model::parse_color(*c)) open->second.cell_bg = rgb;
    } else if (ln == "automatic-styles") {
      in_auto = true;
    }
  });
}

std::vector<std::pair<std::string_view, const StyleInfo*>> Styles::chain(std::string_view name) const {
  std::vector<std::pair<std::string_view, const StyleInfo*>> out;
  std::string key(name);
  while (true) {
    auto it = styles.find(key);
    if (it == styles.end()) break;
    if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == it->first; })) break;
    out.emplace_back(it->first, &it->second);
    if (!it->second.parent || out.size() >= kMaxChain) break;
    key = *it->second.parent;
  }
  return out;
}

model::Fmt Styles::text_fmt(std::string_view name, model::Fmt base) const {
  auto c = chain(name);
  for (auto it = c.rbegin(); it != c.rend(); ++it) it->second->fmt.apply(base);
  return base;
}

std::optional<bool> Styles::bidi(std::string_view name) const {
  for (const auto& [n, s] : chain(name))
    if (s->rtl) return s->rtl;
  return std::nullopt;
}

std::optional<doc::Columns> Styles::columns(std::string_view name) const {
  for (const auto& [n, s] : chain(name))
    if (s->columns) return s->columns;
  return std::nullopt;
}

std::optional<doc::Rgb> Styles::cell_background(std::string_view name) const {
  for (const auto& [n, s] : chain(name))
    if (s->cell_bg) return s->cell_bg;
  return std::nullopt;
}

}  // namespace folimo::formats::odt
