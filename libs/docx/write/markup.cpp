#include "docx/write/markup.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/write/props.h"

namespace folimo::docx::write::embed {

namespace {

constexpr size_t kMaxDepth = 256;

bool is_rel_attr(std::string_view name) { return name.starts_with("r:") || name == "o:relid"; }

void collect(const xml::El& el, size_t depth, std::vector<std::string>& out) {
  if (depth > kMaxDepth) return;
  for (const auto& [n, v] : el.attrs)
    if (is_rel_attr(n) && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  for (const auto& c : el.children)
    if (const xml::El* e = c.el()) collect(*e, depth + 1, out);
}

void rename(xml::El& el, const IdMap& ids, size_t depth) {
  if (depth > kMaxDepth) return;
  for (auto& [n, v] : el.attrs)
    if (is_rel_attr(n))
      if (auto it = ids.find(v); it != ids.end()) v = it->second;
  for (auto& c : el.children)
    if (xml::El* e = c.el()) rename(*e, ids, depth + 1);
}

}  // namespace

std::vector<std::string> rel_attr_values(const xml::El& el) {
  std::vector<std::string> out;
  collect(el, 0, out);
  return out;
}

void set_rel_ids(xml::El& el, const IdMap& ids) { rename(el, ids, 0); }

std::string patch_rel_ids(std::string_view text, const IdMap& ids) {
  constexpr std::string_view kKey = "relId=\"";
  std::string out;
  size_t i = 0;
  for (;;) {
    size_t at = text.find(kKey, i);
    if (at == std::string_view::npos) break;
    size_t start = at + kKey.size();
    size_t end = text.find('"', start);
    if (end == std::string_view::npos) end = text.size();
    out.append(text.substr(i, start - i));
    std::string_view value = text.substr(start, end - start);
    auto it = base::utf8::is_valid(value) ? ids.find(std::string(value)) : ids.end();
    out.append(it != ids.end() ? std::string_view(it->second) : value);
    i = end;
  }
  out.append(text.substr(i));
  return out;
}

void set_size_attrs(xml::El& el, float w, float h) {
  auto emu = [](float v) { return std::to_string(props::scaled(std::isnan(v) ? 0 : v, 0, 14400, 12700)); };
  for (auto& [n, v] : el.attrs) {
    if (n == "cx") v = emu(w);
    if (n == "cy") v = emu(h);
  }
}

void set_attr(xml::El& el, std::string_view name, std::string_view value) {
  for (auto& [n, v] : el.attrs)
    if (n == name) {
      v = std::string(value);
      return;
    }
  if (!value.empty()) el.attrs.emplace_back(std::string(name), std::string(value));
}

std::string pt(float v) {
  double d = std::isfinite(v) ? std::clamp(static_cast<double>(v), -14400.0, 14400.0) : 0;
  std::string s = fmt::format("{:.2f}", d);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string vml_style_with(std::string_view style, const doc::Float& f, float w, float h) {
  std::vector<std::string_view> decls;
  for (size_t i = 0;;) {
    size_t e = style.find(';', i);
    decls.push_back(style.substr(i, e == std::string_view::npos ? e : e - i));
    if (e == std::string_view::npos) break;
    i = e + 1;
  }
  auto prop_of = [](std::string_view d) {
    size_t c = d.find(':');
    return c == std::string_view::npos ? std::string() : base::ascii_lower(base::trim_white(d.substr(0, c)));
  };
  bool absolute = std::any_of(decls.begin(), decls.end(), [&](std::string_view d) {
    size_t c = d.find(':');
    return c != std::string_view::npos && prop_of(d) == "position" &&
           base::ascii_lower(base::trim_white(d.substr(c + 1))) == "absolute";
  });
  std::vector<std::string> out;
  for (auto d : decls) {
    std::string_view t = base::trim_white(d);
    if (t.empty()) continue;
    std::string p = prop_of(t);
    if (p == "flip" || p == "width" || p == "height" || p == "rotation") continue;
    if (absolute && (p == "top" || p == "left" || p == "margin-top" || p == "margin-left")) continue;
    out.emplace_back(t);
  }
  if (absolute) {
    out.push_back("margin-left:" + pt(f.x) + "pt");
    out.push_back("margin-top:" + pt(f.y) + "pt");
  }
  auto size = [](float v) { return std::isnan(v) || v < 0 ? 0.0f : v; };
  out.push_back("width:" + pt(size(w)) + "pt");
  out.push_back("height:" + pt(size(h)) + "pt");
  if (std::isfinite(f.rot)) {
    double r = std::fmod(static_cast<double>(f.rot), 360.0);
    if (r < 0) r += 360;
    if (!(r >= 0 && r < 360)) r = 0;
    if (r != 0) out.push_back("rotation:" + pt(static_cast<float>(r)));
  }
  if (f.flipH || f.flipV) out.push_back(std::string("flip:") + (f.flipH && f.flipV ? "x y" : f.flipH ? "x" : "y"));
  std::string joined;
  for (size_t i = 0; i < out.size(); ++i) joined += (i ? ";" : "") + out[i];
  return joined;
}

}  // namespace folimo::docx::write::embed
