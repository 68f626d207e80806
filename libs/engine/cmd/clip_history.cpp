#include "engine/cmd/clip_history.h"

#include "engine/session.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "engine/p.h"

namespace folimo::engine::cmd::edit {

namespace {

constexpr size_t kPreviewChars = 120;
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

uint64_t sat_add(uint64_t a, uint64_t b) { return a > kMax - b ? kMax : a + b; }
uint64_t sat_mul(uint64_t a, uint64_t b) { return b != 0 && a > kMax / b ? kMax : a * b; }

}  // namespace

uint64_t clip_estimate(const doc::Fragment& f, std::string_view text) {
  uint64_t lines = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  uint64_t units = sat_add(sat_add(sat_add(lines, f.blocks.size()), f.parts.size()), 1);
  return sat_add(sat_mul(2, text.size()), sat_mul(256, units));
}

std::string ClipItem::preview() const {
  std::string joined;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!joined.empty()) joined += ' ';
    joined += word;
    word.clear();
  };
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    size_t len = d ? d->len : 1;
    char32_t cp = d ? d->cp : 0xFFFD;
    if (u_isUWhiteSpace(static_cast<UChar32>(cp)) || cp == 0xFFFC)
      flush();
    else
      word.append(text, i, len);
    i += len;
  }
  flush();
  size_t chars = 0, cut = 0;
  for (; cut < joined.size() && chars < kPreviewChars; ++chars) {
    auto d = base::utf8::decode(joined, cut);
    cut += d ? d->len : 1;
  }
  if (cut >= joined.size()) return joined;
  return joined.substr(0, cut) + "\u2026";
}

void ClipHistory::add(const doc::Fragment& f, const std::string& text) {
  uint64_t size = clip_estimate(f, text);
  if (f.blocks.empty() || size > kClipItemLimit) return;
  if (!items.empty()) {
    const ClipItem& newest = items.front();
    if (newest.text == text && newest.fragment.blocks.size() == f.blocks.size() && newest.fragment.blocks == f.blocks &&
        newest.fragment.parts == f.parts)
      return;
  }
  items.insert(items.begin(), ClipItem{f, text, size});
  if (items.size() > kClipItems) items.resize(kClipItems);
  auto total = [&] {
    uint64_t t = 0;
    for (const auto& it : items) t = sat_add(t, it.size);
    return t;
  };
  while (items.size() > 1 && total() > kClipTotalLimit) items.pop_back();
}

Json ClipHistory::describe() const {
  Json out = Json::array();
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& t = items[i].text;
    size_t objects = 0;
    for (size_t at = t.find("\xEF\xBF\xBC"); at != std::string::npos; at = t.find("\xEF\xBF\xBC", at + 3)) ++objects;
    out.push_back(Json{
        {"index", i}, {"preview", items[i].preview()}, {"chars", base::utf8::char_count(t)}, {"objects", objects}});
  }
  return out;
}

std::expected<size_t, CmdError> clip_index(const ClipHistory& h, const Json& params) {
  const Json* v = p::get(params, "index");
  std::optional<uint64_t> n;
  if (v && v->is_number()) {
    if (auto w = p::whole(*v)) {
      n = w;
    } else if (!v->is_number_integer()) {
      double d = v->get<double>();
      if (std::isfinite(d) && d >= 0) n = d >= 18446744073709551615.0 ? kMax : static_cast<uint64_t>(d);
    }
  }
  if (!n) return std::unexpected(CmdError::bad_params("`index` (number, 0 = newest) is required"));
  if (*n >= h.items.size())
    return std::unexpected(
        CmdError::bad_params(fmt::format("no clipboard item {} (there are {})", *n, h.items.size())));
  return static_cast<size_t>(*n);
}

ClipHistory* clip_history(Session& s) { return &s.clip_history; }
const ClipHistory* clip_history(const Session& s) { return &s.clip_history; }

}  // namespace folimo::engine::cmd::edit
