// Media names, custom properties, shape identifiers and free ids.
#include "doc/media.h"

#include <cstring>

#include <fmt/format.h>

#include "base/text.h"
#include "doc/document.h"

namespace folimo::doc {

namespace {

constexpr std::string_view kTextPropKind = "lpwstr";
// Bytes compared at the end of equally long media before the whole: pictures
// that share a long header usually differ there.
constexpr size_t kTailProbe = 4096;

bool same_bytes(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  size_t tail = std::min(kTailProbe, a.size());
  if (std::memcmp(a.data() + a.size() - tail, b.data() + b.size() - tail, tail) != 0) return false;
  return std::memcmp(a.data(), b.data(), a.size() - tail) == 0;
}

void shape_ids(const InlineObject& o, uint32_t& largest) {
  auto take = [&](const obj::Shape& s) { largest = std::max(largest, s.extra.id); };
  if (auto* s = o.as<obj::Shape>()) {
    take(*s);
  } else if (auto* g = o.as<obj::Group>()) {
    for (const auto& c : g->children)
      if (auto* cs = c.obj.as<obj::Shape>()) take(*cs);
  }
}

}  // namespace

bool safe_media_extension(std::string_view ext) {
  if (ext.empty() || ext.size() > kMaxMediaExtension) return false;
  return std::all_of(ext.begin(), ext.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

std::optional<uint32_t> smallest_free(const std::vector<uint32_t>& sorted_used, uint32_t floor) {
  uint64_t want = floor;
  for (uint32_t id : sorted_used) {
    if (id < want) continue;
    if (id > want) break;
    ++want;
  }
  if (want > kMaxId) return std::nullopt;
  return uint32_t(want);
}

std::string Document::add_media(Bytes bytes, std::string_view ext) {
  for (const auto& [name, stored] : media)
    if (stored && same_bytes(*stored, bytes)) return name;
  // Stored names are package paths: nothing but letters and digits may follow the dot.
  if (!safe_media_extension(ext)) ext = kFallbackMediaExtension;
  uint64_t n = media.size() + 1;
  std::string name = fmt::format("image{}.{}", n, ext);
  while (media.count(name)) name = fmt::format("image{}.{}", ++n, ext);
  media.emplace(name, std::make_shared<const Bytes>(std::move(bytes)));
  return name;
}

void Document::set_custom_prop(std::string_view name, std::string_view value) {
  for (auto& p : customProps)
    if (base::eq_ignore_ascii_case(p.name, name)) {
      p.kind = kTextPropKind;
      p.value = value;
      return;
    }
  customProps.push_back(CustomProp{std::string(name), std::string(kTextPropKind), std::string(value)});
}

uint32_t Document::next_shape_id() const {
  uint32_t largest = 0;
  auto scan = [&](const Blocks& list) {
    for (const auto& b : list)
      edit::each_para(*b, [&](const Paragraph& p) {
        for (const auto& o : p.objects) shape_ids(o, largest);
      });
  };
  scan(body);
  for (const auto& [n, part] : parts) scan(part.blocks);
  return largest == kMaxId ? kMaxId : largest + 1;
}

}  // namespace folimo::doc
