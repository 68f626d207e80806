#include "docx/custom.h"

#include <algorithm>
#include <array>

namespace folimo::docx::custom {
namespace {
constexpr std::array<std::string_view, 22> kTypes{
    "i1",  "i2",   "i4",   "i8",   "r4",   "r8",    "cy",    "int",   "ui1",    "ui2",     "ui4",
    "ui8", "bstr", "uint", "bool", "date", "lpstr", "error", "clsid", "lpwstr", "decimal", "filetime"};

bool is_type(std::string_view k) { return std::find(kTypes.begin(), kTypes.end(), k) != kTypes.end(); }
}  // namespace

void el_xml(const xml::El& el, std::string& out, size_t depth) {
  if (depth > xml::kMaxDepth) return;
  out += '<';
  out += el.name;
  for (const auto& [n, v] : el.attrs) {
    if (n.starts_with("xmlns")) continue;
    out += ' ';
    out += n;
    out += "=\"";
    xml::esc_into(out, v);
    out += '"';
  }
  if (el.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const xml::Node& c : el.children) {
    if (const xml::Text* t = c.text())
      xml::esc_into(out, t->text);
    else
      el_xml(*c.el(), out, depth + 1);
  }
  out += "</";
  out += el.name;
  out += '>';
}

std::vector<CustomProp> read(const xml::El& root) {
  std::vector<CustomProp> out;
  size_t seen = 0;
  for (const xml::El* p : root.els()) {
    if (p->local() != "property") continue;
    if (++seen > kMaxProperties) break;
    auto name = p->attr("name");
    if (!name || name->empty()) continue;
    auto kids = p->els();
    if (kids.empty()) continue;
    const xml::El* v = kids.front();
    if (is_type(v->local())) {
      out.push_back({std::string(*name), std::string(v->local()), v->text()});
    } else {
      std::string raw;
      el_xml(*v, raw, 0);
      out.push_back({std::string(*name), "raw", std::move(raw)});
    }
  }
  return out;
}

std::string write(const std::vector<CustomProp>& props) {
  xml::W w;
  w.raw(xml::kDecl);
  w.raw("\n");
  w.open("Properties", {{"xmlns", std::string(xml::ns::kCustom)}, {"xmlns:vt", std::string(xml::ns::kVt)}});
  int pid = 2;
  for (const CustomProp& p : props) {
    if (p.name.empty()) continue;
    if (p.kind == "raw") {
      std::string wrapped = "<x xmlns:vt=\"" + std::string(xml::ns::kVt) + "\">" + p.value + "</x>";
      if (!xml::parse_ns(wrapped)) {
        ++pid;
        continue;
      }
    }
    w.open("property", {{"fmtid", std::string(kFmtId)}, {"pid", std::to_string(pid)}, {"name", p.name}});
    if (p.kind == "raw")
      w.raw(p.value);
    else
      w.leaf(is_type(p.kind) ? "vt:" + p.kind : std::string("vt:lpwstr"), {}, p.value);
    w.close("property");
    ++pid;
  }
  w.close("Properties");
  return w.take();
}

}  // namespace folimo::docx::custom
