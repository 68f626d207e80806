#include "docbin/media.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.h"
#include "docbin/bytes.h"
#include "docbin/officeart.h"

namespace folimo::docbin {

namespace media {

std::optional<size_t> sniff(std::string_view b) {
  for (size_t off : {0, 8, 12, 16, 20, 22, 24, 32}) {
    std::string_view s = bytes::slice(b, off, 4);
    if (s.size() >= 4 && s == "\x89PNG") return off;
    if (s.size() >= 3 && s.substr(0, 3) == "\xFF\xD8\xFF") return off;
    if (s.size() >= 4 && s == "GIF8") return off;
    if (s.size() >= 2 && s.substr(0, 2) == "BM") return off;
  }
  return std::nullopt;
}

std::string ext_of(std::string_view b) {
  if (b.size() >= 4) {
    if (b.substr(0, 4) == "\x89PNG") return "png";
    if (b.substr(0, 3) == "\xFF\xD8\xFF") return "jpeg";
    if (b.substr(0, 4) == "GIF8") return "gif";
    return "bmp";
  }
  if (b.size() == 3 && b == "\xFF\xD8\xFF") return "jpeg";
  return "bmp";
}

}  // namespace media

void Pictures::report_drop(uint32_t cp) {
  if (dropped_reports < kMaxReports)
    base::log::warn(kMediaLog,
                    "docbin: picture at CP {} could not be read (or a picture cap was reached) and was dropped", cp);
  if (dropped_reports < 0xFFFFFFFFu) ++dropped_reports;
}

std::optional<std::string> Pictures::insert(Payload p) {
  if (used + p.bytes.size() < used || used + p.bytes.size() > budget) return std::nullopt;
  std::string name = ::fmt::format("image{}.{}", media.size() + 1, p.ext);
  if (p.cannot_draw) {
    if (format_warnings < kMaxReports)
      base::log::warn(kMediaLog,
                      "docbin: picture `{}` is in a format Nuvex Viduv can't draw ({}); it shows as a placeholder",
                      name, p.ext);
    if (format_warnings < 0xFFFFFFFFu) ++format_warnings;
  }
  used += p.bytes.size();
  media.emplace(name, std::make_shared<const doc::Bytes>(p.bytes.begin(), p.bytes.end()));
  return name;
}

std::optional<Inline> Pictures::get(std::string_view data, uint32_t location) {
  if (auto it = by_location.find(location); it != by_location.end()) return it->second;
  if (by_location.size() + by_blip.size() >= kMaxPictures) return std::nullopt;
  auto r = read(data, location);
  by_location.emplace(location, r);
  return r;
}

std::optional<Inline> Pictures::read(std::string_view data, uint32_t location) {
  if (remaining() == 0 || location >= data.size() || data.size() - location < 36) return std::nullopt;
  std::string_view pic = data.substr(location);
  uint64_t end = std::min<uint64_t>(bytes::d32(pic, 0), pic.size());
  uint16_t cb_header = bytes::w16(pic, 4);
  uint64_t pos = cb_header >= 32 && cb_header <= 256 ? cb_header : 68;
  uint16_t mm = bytes::w16(pic, 6);
  float dxa = bytes::s16(pic, 28), dya = bytes::s16(pic, 30);
  auto scale = [](uint16_t m) { return m ? std::min(100.0f, std::max(0.01f, m / 1000.0f)) : 1.0f; };
  float sx = scale(bytes::w16(pic, 32)), sy = scale(bytes::w16(pic, 34));
  auto hold = [](float v) { return std::clamp(v, 1.0f, 1584.0f); };
  if (mm == 0x0064 || mm == 0x0066) {
    if (mm == 0x0066) {
      if (pic.size() <= pos) return std::nullopt;
      pos += 1 + bytes::b8(pic, pos);
    }
    if (pos > end) return std::nullopt;
    std::string_view container = pic.substr(pos, end - pos);
    if (container.size() < 8) return std::nullopt;
    size_t allowance = officeart::kPictureRecords;
    auto recs = officeart::split(container, allowance);
    auto sp = std::find_if(recs.begin(), recs.end(), [](const auto& r) { return r.rec_type == 0xF004; });
    if (sp == recs.end()) return std::nullopt;
    officeart::Props props = officeart::shape(sp->body, allowance);
    std::vector<std::string_view> blips;
    for (const auto& r : recs)
      if (r.rec_type == 0xF007) blips.push_back(r.body);
    if (blips.empty()) return std::nullopt;
    size_t k = props.pib && *props.pib >= 1 && *props.pib <= blips.size() ? *props.pib - 1 : 0;
    auto payload = officeart::fbse_blip(blips[k], data, remaining());
    if (!payload) return std::nullopt;
    auto name = insert(std::move(*payload));
    if (!name) return std::nullopt;
    Inline in;
    in.name = *name;
    in.alt = props.description;
    in.crop = props.crop;
    in.w = hold(dxa / 20 * sx * std::max(0.01f, 1 - in.crop[0] - in.crop[2]));
    in.h = hold(dya / 20 * sy * std::max(0.01f, 1 - in.crop[1] - in.crop[3]));
    return in;
  }
  if (pos > end) return std::nullopt;
  std::string_view raw = pic.substr(pos, end - pos);
  auto off = media::sniff(raw);
  if (!off) return std::nullopt;
  raw.remove_prefix(*off);
  if (raw.size() > remaining()) return std::nullopt;
  auto name = insert(Payload{std::string(raw), media::ext_of(raw), false});
  if (!name) return std::nullopt;
  return Inline{*name, {}, {}, hold(dxa / 20 * sx), hold(dya / 20 * sy)};
}

std::optional<std::string> Pictures::bse(uint32_t index, std::span<const std::string_view> blips,
                                         std::string_view delay) {
  if (auto it = by_blip.find(index); it != by_blip.end()) return it->second;
  if (by_location.size() + by_blip.size() >= kMaxPictures || index == 0 || index > blips.size()) return std::nullopt;
  std::optional<std::string> name;
  if (auto p = officeart::fbse_blip(blips[index - 1], delay, remaining())) name = insert(std::move(*p));
  by_blip.emplace(index, name);
  return name;
}

}  // namespace folimo::docbin
