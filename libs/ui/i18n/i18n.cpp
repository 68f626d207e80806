#include "ui/i18n/i18n.h"

#include <fmt/format.h>
#include <unicode/ustring.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "base/utf8.h"

namespace folimo::ui::i18n {

namespace {

thread_local const LangInfo* tl_current = nullptr;

constexpr std::string_view kLocationSeparator = " \u203A ";

// The Arabic catalogue read a second time, in logical order.
const Catalog& logical_arabic() {
  static std::once_flag once;
  static Catalog* cat = nullptr;
  std::call_once(once, [] {
    auto ar = Lang::from_code("ar");
    cat = new Catalog(Catalog::parse(ar->info().catalogue_text()).catalog);
  });
  return *cat;
}

bool is_ascii_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Lang current() { return tl_current ? Lang::of(*tl_current) : Lang::english(); }
void set_current(Lang lang) { tl_current = &lang.info(); }
bool is_rtl() { return current().is_rtl(); }
void apply_direction(toolkit::Context& ctx) {
  // Arabic translations are stored in display order, so the toolkit draws
  // widget texts without reordering them while the interface is Arabic.
  ctx.set_right_to_left(is_rtl());
  ctx.set_text_display_order(is_rtl());
}

std::string_view tr(Lang lang, std::string_view english) {
  const std::string* s = lang.catalog().find(english);
  return s ? std::string_view(*s) : english;
}

std::string_view t(std::string_view english) {
  if (!tl_current) return english;
  const std::string* s = tl_current->catalog().find(english);
  return s ? std::string_view(*s) : english;
}

bool has(Lang lang, std::string_view english) { return lang.catalog().find(english) != nullptr; }

std::string_view trc(Lang lang, std::string_view context, std::string_view english) {
  const Catalog& c = lang.catalog();
  if (const std::string* s = c.find_context(context, english)) return *s;
  if (const std::string* s = c.find(english)) return *s;
  return english;
}

std::string_view logical(std::string_view english) {
  if (!current().is_rtl()) return t(english);
  const std::string* s = logical_arabic().find(english);
  return s ? std::string_view(*s) : english;
}

std::string fmt(std::string_view templ, const Values& values) {
  std::string out;
  out.reserve(templ.size());
  size_t pos = 0;
  while (true) {
    size_t open = templ.find('{', pos);
    if (open == std::string_view::npos) {
      out.append(templ.substr(pos));
      break;
    }
    out.append(templ.substr(pos, open - pos));
    size_t close = templ.find('}', open + 1);
    if (close == std::string_view::npos) {
      out.append(templ.substr(open));
      break;
    }
    std::string_view name = templ.substr(open + 1, close - open - 1);
    auto it = std::find_if(values.begin(), values.end(), [&](const auto& kv) { return kv.first == name; });
    if (it != values.end())
      out.append(it->second);
    else
      out.append(templ.substr(open, close - open + 1));
    pos = close + 1;
  }
  return out;
}

std::string location(std::string_view loc) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t sep = loc.find(kLocationSeparator, pos);
    out.append(t(loc.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos)));
    if (sep == std::string_view::npos) break;
    out.append(kLocationSeparator);
    pos = sep + kLocationSeparator.size();
  }
  return out;
}

std::string prefixed(std::string_view prefix, std::string_view action) {
  if (action.empty()) return std::string(t(prefix));
  std::string key = std::string(prefix) + " {action}";
  return fmt(t(key), {{"action", t(action)}});
}

std::string builtin_style_name(std::string_view name) {
  std::string_view tr_name = t(name);
  if (tr_name != name) return std::string(tr_name);
  for (std::string_view stem : {"Heading", "TOC", "Index"}) {
    if (name.size() > stem.size() + 1 && name.substr(0, stem.size()) == stem && name[stem.size()] == ' ') {
      std::string_view digits = name.substr(stem.size() + 1);
      if (is_ascii_digits(digits)) return fmt(t(std::string(stem) + " {n}"), {{"n", digits}});
    }
  }
  return std::string(name);
}

std::string lowercase(std::string_view text) {
  std::u16string in;
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    char32_t c = d ? d->cp : 0xFFFD;
    i += d ? d->len : 1;
    if (c >= 0x10000) {
      in.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      in.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      in.push_back(static_cast<char16_t>(c));
    }
  }
  const char* locale = current().code() == "tr" ? "tr" : "";
  UErrorCode err = U_ZERO_ERROR;
  int32_t need = u_strToLower(nullptr, 0, in.data(), static_cast<int32_t>(in.size()), locale, &err);
  std::u16string low(static_cast<size_t>(std::max(need, 0)), u'\0');
  err = U_ZERO_ERROR;
  u_strToLower(low.data(), need, in.data(), static_cast<int32_t>(in.size()), locale, &err);
  if (U_FAILURE(err)) return std::string(text);
  std::string out;
  for (size_t i = 0; i < low.size(); ++i) {
    char32_t c = low[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < low.size()) c = 0x10000 + ((c - 0xD800) << 10) + (low[++i] - 0xDC00);
    base::utf8::append(out, c);
  }
  return out;
}

}  // namespace folimo::ui::i18n

namespace folimo::ui::nu_menu_labels {

namespace {
std::string menu_label_text() {
  std::string dir = catalogue_dir();
  if (dir.empty()) return {};
  std::ifstream f(dir + "/menu-labels-ar.tsv", std::ios::binary);
  if (!f) return {};
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

const Catalog& display() {
  static std::once_flag once;
  static Catalog* cat = nullptr;
  std::call_once(once, [] { cat = new Catalog(display_catalog(menu_label_text())); });
  return *cat;
}
}  // namespace

Catalog display_catalog(std::string_view text) {
  std::string lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size() ||
        line.find('\t', tab + 1) != std::string_view::npos)
      continue;
    lines += '\t';
    lines.append(line);
    lines += '\n';
  }
  auto parsed = Catalog::parse(lines);
  if (!parsed.problems.empty()) return {};
  parsed.catalog.arabic_display_order();
  return std::move(parsed.catalog);
}

std::string menu_label(std::string_view label) {
  Lang lang = i18n::current();
  if (const std::string* s = lang.catalog().find(label)) return *s;
  if (lang.is_rtl())
    if (const std::string* s = display().find(label)) return *s;
  return std::string(label);
}

}  // namespace folimo::ui::nu_menu_labels
