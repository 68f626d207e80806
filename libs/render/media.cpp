#include "render/media.h"

#include <cmath>

#include "base/log.h"
#include "image/image.h"

namespace folimo::render {

MediaCache<Pixmap>& images() {
  static auto* cache = new MediaCache<Pixmap>();
  return *cache;
}

MediaCache<Vector>& vectors() {
  static auto* cache = new MediaCache<Vector>();
  return *cache;
}

std::optional<Pixmap> decode_pixmap(std::span<const uint8_t> bytes) {
  image::Limits limits;
  limits.max_bytes = kDecodeLimitBytes;
  auto img = image::decode(bytes, limits);
  if (!img) return std::nullopt;
  return Pixmap::from_straight_rgba(img->width, img->height, img->rgba);
}

std::optional<Pixmap> premul_pixmap(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  return Pixmap::from_straight_rgba(width, height, rgba);
}

SharedPixmap pixmap_for(const MediaMap& media, const std::string& name) {
  auto it = media.find(name);
  if (it == media.end() || !it->second) return nullptr;
  const MediaBytes& bytes = it->second;
  if (auto hit = images().get(name, bytes)) return *hit;
  auto decoded = decode_pixmap(*bytes);
  SharedPixmap value = decoded ? std::make_shared<const Pixmap>(std::move(*decoded)) : nullptr;
  uint64_t cost = (value ? uint64_t(value->width()) * value->height() * 4 : 0) + bytes->size();
  images().insert(name, bytes, value, cost);
  return value;
}

namespace {
uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
bool is_emf(std::span<const uint8_t> b) {
  return b.size() >= 44 && le32(b, 0) == 1 && b[40] == 0x20 && b[41] == 0x45 && b[42] == 0x4D && b[43] == 0x46;
}
bool usable_frame(const metafile::Picture& p) {
  return std::isfinite(p.width) && std::isfinite(p.height) && p.width > 0 && p.height > 0;
}
}  // namespace

bool is_metafile(std::span<const uint8_t> b) {
  if (b.size() < 4) return false;
  if (is_emf(b)) return true;
  if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A) return true;
  uint32_t v = le32(b, 0);
  uint32_t lo = v & 0xFFFF, hi = v >> 16;
  if ((lo == 1 || lo == 2) && hi == 9 && b.size() >= 6) {
    uint32_t version = uint32_t(b[4]) | uint32_t(b[5]) << 8;
    return version == 0x0100 || version == 0x0300;
  }
  return false;
}

std::optional<MetafileSize> metafile_size(std::span<const uint8_t> bytes) {
  if (!is_metafile(bytes)) return std::nullopt;
  auto pic = metafile::parse(bytes);
  if (!pic || !usable_frame(*pic)) return std::nullopt;
  float w = pic->width, h = pic->height;
  float scale = std::min(1584.0f / std::max(w, h), 1.0f);
  bool emf = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
  return MetafileSize{w * scale, h * scale, emf ? "emf" : "wmf"};
}

std::shared_ptr<const Vector> vector_for(const std::string& name, const MediaBytes& bytes) {
  if (!bytes) return nullptr;
  if (auto hit = vectors().get(name, bytes)) return *hit;
  std::shared_ptr<const Vector> value;
  uint64_t cost = 0;
  auto pic = metafile::parse(*bytes);
  if (pic && usable_frame(*pic)) {
    auto v = std::make_shared<Vector>();
    for (const auto& item : pic->items) {
      SharedPixmap pm;
      if (const auto* bm = std::get_if<metafile::BitmapItem>(&item)) {
        if (auto p = premul_pixmap(bm->width, bm->height, bm->rgba)) {
          cost += uint64_t(p->width()) * p->height() * 4;
          pm = std::make_shared<const Pixmap>(std::move(*p));
        }
      } else if (const auto* path = std::get_if<metafile::PathItem>(&item)) {
        cost += 28 * path->path.size();
      }
      v->pixmaps.push_back(std::move(pm));
    }
    v->picture = std::move(*pic);
    value = std::move(v);
  } else {
    base::log::warn(kLogTarget, "picture `{}` is a metafile that could not be read", name);
  }
  cost += bytes->size();
  vectors().insert(name, bytes, value, cost);
  return value;
}

}  // namespace folimo::render
