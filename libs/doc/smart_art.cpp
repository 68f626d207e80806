#include "doc/smart_art.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf8.h"

namespace folimo::doc {

std::optional<SmartArtLayout> smart_art_layout_from_id(std::string_view id) {
  if (id_equals(id, "list")) return SmartArtLayout::basicList;
  return enum_from_id<SmartArtLayout>(id);
}

std::optional<SmartArtColors> smart_art_colors_from_id(std::string_view id) { return enum_from_id<SmartArtColors>(id); }

namespace smart_art {

std::string clean_text(std::string_view s) {
  std::u32string cs;
  size_t i = 0;
  while (i < s.size() && cs.size() < 1020) {
    auto d = base::utf8::decode(s, i);
    char32_t c = d ? d->cp : U'\uFFFD';
    i += d ? d->len : 1;
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) c = U' ';
    cs.push_back(c);
  }
  auto ws = [](char32_t c) { return u_isUWhiteSpace(UChar32(c)) != 0; };
  size_t b = 0, e = cs.size();
  while (b < e && ws(cs[b])) ++b;
  while (e > b && ws(cs[e - 1])) --e;
  e = std::min(e, b + 255);
  while (e > b && ws(cs[e - 1])) --e;
  std::string out;
  for (size_t k = b; k < e; ++k) base::utf8::append(out, cs[k]);
  return out;
}

}  // namespace smart_art

SmartArtSpec SmartArtSpec::sample(SmartArtLayout layout) {
  using enum SmartArtLayout;
  SmartArtSpec s;
  s.layout = layout;
  auto flat = [&](std::initializer_list<const char*> t) {
    for (auto* x : t) s.items.push_back({x, 0});
  };
  switch (layout) {
    case basicList:
      flat({"Ideas", "Notes", "Drafts", "Edits", "Final"});
      break;
    case process:
    case cycle:
      flat({"Plan", "Build", "Test", "Ship"});
      break;
    case hierarchy:
      s.items = {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}};
      break;
    case pyramid:
    case venn:
      flat({"People", "Process", "Tools"});
      break;
    case radial:
      s.items = {{"Goal", 0}, {"Plan", 1}, {"Build", 1}, {"Test", 1}, {"Ship", 1}};
      break;
    case matrix:
      flat({"Strengths", "Weaknesses", "Chances", "Risks"});
      break;
  }
  return s;
}

void SmartArtSpec::sanitize() {
  if (items.size() > kMaxSmartArtItems) items.resize(kMaxSmartArtItems);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].text = smart_art::clean_text(items[i].text);
    if (i == 0)
      items[i].level = 0;
    else
      items[i].level = std::min<uint8_t>({items[i].level, uint8_t(items[i - 1].level + 1), kMaxSmartArtLevel});
  }
}

SmartArtSpec SmartArtSpec::sanitized() && {
  sanitize();
  return std::move(*this);
}

std::vector<std::optional<size_t>> SmartArtSpec::parents() const {
  std::vector<std::optional<size_t>> out;
  std::vector<size_t> stack;
  for (size_t j = 0; j < items.size(); ++j) {
    size_t n = items[j].level;
    if (stack.size() > n) stack.resize(n);
    out.push_back(n > 0 && !stack.empty() ? std::optional<size_t>(stack.back()) : std::nullopt);
    stack.push_back(j);
  }
  return out;
}

}  // namespace folimo::doc
