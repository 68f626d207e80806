#pragma once
// Pictures of a document as pixmaps: decoding, the process-wide caches of
// decoded pictures and interpreted metafiles, keyed by media part name and
// valid while the document holds the very same byte buffer.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "metafile/metafile.h"
#include "render/raster.h"

namespace folimo::render {

using MediaBytes = std::shared_ptr<const std::vector<uint8_t>>;
using MediaMap = std::map<std::string, MediaBytes>;

// An interpreted metafile: the picture and, per item, its bitmap as a pixmap.
struct Vector {
  metafile::Picture picture;
  std::vector<SharedPixmap> pixmaps;  // null for path items
};

inline constexpr size_t kMediaCacheEntries = 256;
inline constexpr uint64_t kMediaCacheBytes = 134217728;   // 128 MiB
inline constexpr uint64_t kDecodeLimitBytes = 536870912;  // 512 MiB

// A cache of values made from media parts; all-or-nothing eviction.
template <class V>
class MediaCache {
 public:
  using Value = std::shared_ptr<const V>;  // null: the part gave no value

  // The cached value when the entry was made from `source` itself.
  std::optional<Value> get(const std::string& name, const MediaBytes& source) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(name);
    if (it == map_.end() || it->second.source != source) return std::nullopt;
    return it->second.value;
  }

  void insert(const std::string& name, MediaBytes source, Value value, uint64_t cost) {
    if (cost > kMediaCacheBytes) return;
    std::lock_guard lock(mutex_);
    if (auto it = map_.find(name); it != map_.end()) {
      bytes_ -= std::min(bytes_, it->second.cost);
      map_.erase(it);
    }
    uint64_t total = bytes_ + cost < bytes_ ? UINT64_MAX : bytes_ + cost;
    if (map_.size() >= kMediaCacheEntries || total > kMediaCacheBytes) {
      map_.clear();
      bytes_ = 0;
    }
    map_.emplace(name, Entry{std::move(source), std::move(value), cost});
    bytes_ = bytes_ + cost < bytes_ ? UINT64_MAX : bytes_ + cost;
  }

  size_t size() {
    std::lock_guard lock(mutex_);
    return map_.size();
  }
  uint64_t bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    map_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    MediaBytes source;
    Value value;
    uint64_t cost = 0;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> map_;
  uint64_t bytes_ = 0;
};

// The process-wide caches of decoded pictures and interpreted metafiles.
MediaCache<Pixmap>& images();
MediaCache<Vector>& vectors();

// The decoded picture of a media part, through the picture cache; null when
// the part is missing or cannot be decoded.
SharedPixmap pixmap_for(const MediaMap& media, const std::string& name);
// Decodes PNG, JPEG, GIF, BMP, TIFF or WebP bytes into a premultiplied pixmap.
std::optional<Pixmap> decode_pixmap(std::span<const uint8_t> bytes);
// Straight RGBA8 pixels as a premultiplied pixmap; none for a bad size.
std::optional<Pixmap> premul_pixmap(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// True when the bytes carry an EMF or WMF header.
bool is_metafile(std::span<const uint8_t> bytes);

struct MetafileSize {
  float width = 0, height = 0;  // points, the longer side at most 1584
  std::string extension;        // "emf" or "wmf"
};
// The size to insert a metafile picture at; none when it is no readable metafile.
std::optional<MetafileSize> metafile_size(std::span<const uint8_t> bytes);

// The interpreted metafile of a media part through the drawing cache (null
// when it cannot be read; logged once per byte buffer).
std::shared_ptr<const Vector> vector_for(const std::string& name, const MediaBytes& bytes);

}  // namespace folimo::render
