// Pictures in PDF pages: JPEG passed through as stored, other formats as
// RGBA pixels with a soft mask, large pictures resampled and re-encoded with
// the compact option; a picture that does not decode is a light-grey box.

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include <fmt/format.h>
#include <jpeglib.h>

#include "base/log.h"
#include "image/image.h"
#include "metafile/metafile.h"
#include "pdf/exporter.h"

namespace folimo::pdf {

namespace {

constexpr uint32_t kMaxPictureSide = 30000;
constexpr doc::Rgb kMissingGrey{208, 208, 208};
constexpr int kCompactQuality = 60;

image::Limits picture_limits() { return image::Limits{image::kMaxSide, image::kMaxSide, image::kMaxDecodedBytes}; }

uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

float crop_value(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 0.95f) : 0.0f; }

// Catmull-Rom weight.
double cubic(double x) {
  x = std::fabs(x);
  if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
  if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
  return 0;
}

// One pass of a separable Catmull-Rom resampling along rows (horizontal) or columns.
std::vector<uint8_t> resample_pass(const std::vector<uint8_t>& src, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh,
                                   bool horizontal) {
  uint32_t n_src = horizontal ? sw : sh, n_dst = horizontal ? dw : dh;
  uint32_t lines = horizontal ? sh : sw;
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4);
  double scale = static_cast<double>(n_src) / n_dst;
  double support = 2 * std::max(scale, 1.0);
  for (uint32_t o = 0; o < n_dst; ++o) {
    double center = (o + 0.5) * scale - 0.5;
    int lo = static_cast<int>(std::floor(center - support)), hi = static_cast<int>(std::ceil(center + support));
    std::vector<std::pair<uint32_t, double>> taps;
    double total = 0;
    for (int i = lo; i <= hi; ++i) {
      double w = cubic((i - center) / std::max(scale, 1.0));
      if (w == 0) continue;
      taps.push_back({static_cast<uint32_t>(std::clamp(i, 0, static_cast<int>(n_src) - 1)), w});
      total += w;
    }
    if (total == 0) continue;
    for (uint32_t l = 0; l < lines; ++l) {
      double acc[4] = {0, 0, 0, 0};
      for (auto [i, w] : taps) {
        size_t at = horizontal ? (static_cast<size_t>(l) * sw + i) * 4 : (static_cast<size_t>(i) * sw + l) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += src[at + c] * w;
      }
      size_t to = horizontal ? (static_cast<size_t>(l) * dw + o) * 4 : (static_cast<size_t>(o) * dw + l) * 4;
      for (int c = 0; c < 4; ++c) out[to + c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c] / total), 0L, 255L));
    }
  }
  return out;
}

std::vector<uint8_t> resample(const image::Image& img, uint32_t w, uint32_t h) {
  auto a = resample_pass(img.rgba, img.width, img.height, w, img.height, true);
  return resample_pass(a, w, img.height, w, h, false);
}

struct JpegErr {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// RGB JPEG of RGBA pixels (alpha ignored); none on failure.
std::optional<std::vector<uint8_t>> encode_jpeg(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, int quality) {
  jpeg_compress_struct c{};
  JpegErr err{};
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr ci) { std::longjmp(reinterpret_cast<JpegErr*>(ci->err)->jump, 1); };
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(buf);
    return std::nullopt;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < h) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(c.next_scanline) * w * 4;
    for (uint32_t x = 0; x < w; ++x) {
      row[3 * x] = src[4 * x];
      row[3 * x + 1] = src[4 * x + 1];
      row[3 * x + 2] = src[4 * x + 2];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(buf, buf + size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

}  // namespace

bool is_metafile(std::span<const uint8_t> b) {
  if (b.size() >= 44 && le32(b, 0) == 1 && b[40] == ' ' && b[41] == 'E' && b[42] == 'M' && b[43] == 'F') return true;
  if (b.size() >= 4 && b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A) return true;
  if (b.size() >= 6) {
    uint16_t kind = le16(b, 0), header = le16(b, 2), version = le16(b, 4);
    if ((kind == 1 || kind == 2) && header == 9 && (version == 0x0100 || version == 0x0300)) return true;
  }
  return false;
}

std::optional<writer::ImageId> Exporter::load_image(std::span<const uint8_t> bytes,
                                                    std::shared_ptr<const std::vector<uint8_t>> shared) {
  auto format = image::guess_format(bytes);
  if (!format) return std::nullopt;
  auto img = image::decode(bytes, picture_limits());
  if (!img || img->width < 1 || img->height < 1 || img->width > kMaxPictureSide || img->height > kMaxPictureSide)
    return std::nullopt;
  if (*format == image::Format::jpeg) {
    auto info = writer::jpeg_info(bytes);
    if (info && (std::get<2>(*info) == 1 || std::get<2>(*info) == 3)) {
      if (!shared) shared = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
      return writer.add_jpeg(std::move(shared));
    }
  }
  return writer.add_rgba(img->width, img->height, img->rgba);
}

std::optional<writer::ImageId> Exporter::compact_image(std::shared_ptr<const std::vector<uint8_t>> bytes, float w,
                                                       float h, std::array<float, 4> crop) {
  auto img = image::decode(*bytes, picture_limits());
  if (!img || img->width < 1 || img->height < 1 || img->width > kMaxPictureSide || img->height > kMaxPictureSide)
    return load_image(*bytes, bytes);
  float l = crop_value(crop[0]), t = crop_value(crop[1]), r = crop_value(crop[2]), b = crop_value(crop[3]);
  float fx = std::max(1 - l - r, 0.05f), fy = std::max(1 - t - b, 0.05f);
  double dw = w / fx, dh = h / fy;
  if (!(std::isfinite(dw) && std::isfinite(dh) && dw > 0 && dh > 0)) return load_image(*bytes, bytes);
  double res = std::min(img->width * 72.0 / dw, img->height * 72.0 / dh);
  uint32_t pw = img->width, ph = img->height;
  std::vector<uint8_t> px;
  if (res > 225) {
    pw = static_cast<uint32_t>(std::max(1.0, std::round(img->width * 150.0 / res)));
    ph = static_cast<uint32_t>(std::max(1.0, std::round(img->height * 150.0 / res)));
    px = resample(*img, pw, ph);
  } else {
    px = std::move(img->rgba);
  }
  bool opaque = true;
  for (size_t i = 3; i < px.size(); i += 4)
    if (px[i] != 255) {
      opaque = false;
      break;
    }
  if (!opaque) return writer.add_rgba(pw, ph, px);
  auto jpeg = encode_jpeg(px, pw, ph, kCompactQuality);
  if (!jpeg) return load_image(*bytes, bytes);
  if (image::guess_format(*bytes) == image::Format::jpeg && bytes->size() <= jpeg->size())
    return load_image(*bytes, bytes);
  auto id = writer.add_jpeg(std::make_shared<const std::vector<uint8_t>>(std::move(*jpeg)));
  return id ? id : load_image(*bytes, bytes);
}

void Exporter::picture(writer::Surface& s, float x, float y, float w, float h, std::string_view key,
                       std::array<float, 4> crop, float opacity) {
  auto rect = rect_path(x, y, w, h);
  if (!rect) return;
  auto media = document.media.find(std::string(key));
  std::shared_ptr<const std::vector<uint8_t>> bytes = media == document.media.end() ? nullptr : media->second;
  if (bytes && is_metafile(*bytes)) {
    auto [vit, fresh] = vectors_.try_emplace(std::string(key), std::nullopt);
    if (fresh) {
      auto pic = metafile::parse(*bytes);
      if (!pic || !(std::isfinite(pic->width) && pic->width > 0 && std::isfinite(pic->height) && pic->height > 0)) {
        base::log::warn(kLogTarget, "PDF: metafile `{}` could not be read", key);
      } else {
        auto v = std::make_shared<Vector>();
        for (const auto& item : pic->items) {
          std::optional<writer::ImageId> img;
          if (const auto* bm = std::get_if<metafile::BitmapItem>(&item))
            if (bm->width >= 1 && bm->width <= kMaxPictureSide && bm->height >= 1 && bm->height <= kMaxPictureSide &&
                bm->rgba.size() == static_cast<uint64_t>(bm->width) * bm->height * 4)
              img = writer.add_rgba(bm->width, bm->height, bm->rgba);
          v->images.push_back(img);
        }
        v->picture = std::move(*pic);
        vit->second = std::move(v);
      }
    }
    if (vit->second) {
      draw_vector(s, **vit->second, *rect, x, y, w, h, crop, opacity);
      return;
    }
  }
  std::string cache_key = options.compact ? fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", key, w, h, crop[0],
                                                        crop[1], crop[2], crop[3])
                                          : std::string(key);
  auto it = images_.find(cache_key);
  if (it == images_.end()) {
    std::optional<writer::ImageId> img;
    if (bytes && !is_metafile(*bytes))
      img = options.compact ? compact_image(bytes, w, h, crop) : load_image(*bytes, bytes);
    if (!img) base::log::warn(kLogTarget, "PDF: picture `{}` could not be decoded", key);
    it = images_.emplace(cache_key, img).first;
  }
  if (!it->second) {
    s.set_stroke(std::nullopt);
    s.set_fill(writer::solid_fill(kMissingGrey));
    s.draw_path(*rect);
    s.set_fill(std::nullopt);
    return;
  }
  float l = crop_value(crop[0]), t = crop_value(crop[1]), r = crop_value(crop[2]), b = crop_value(crop[3]);
  float fx = std::max(1 - l - r, 0.05f), fy = std::max(1 - t - b, 0.05f);
  float fw = std::max(w / fx, 0.01f), fh = std::max(h / fy, 0.01f);
  if (!std::isnormal(fw) || !std::isnormal(fh) || fw < 0 || fh < 0) return;
  float op = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
  bool group = op < 0.999f;
  if (group) s.push_opacity(op);
  s.push_clip_path(*rect, writer::FillRule::NonZero);
  s.push_transform({1, 0, 0, 1, x - l * fw, y - t * fh});
  s.draw_image(*it->second, fw, fh);
  s.pop();
  s.pop();
  if (group) s.pop();
}

void Exporter::draw_vector(writer::Surface& s, const Vector& v, const writer::PathBuilder& rect, float x, float y,
                           float w, float h, std::array<float, 4> crop, float opacity) {
  float op = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
  bool group = opacity < 0.999f;
  if (group) s.push_opacity(op);
  s.push_clip_path(rect, writer::FillRule::NonZero);
  for (const auto& placed : v.picture.place(x, y, static_cast<double>(x) + w, static_cast<double>(y) + h, crop)) {
    if (const auto* bm = std::get_if<metafile::PlacedBitmap>(&placed)) {
      if (bm->index >= v.images.size() || !v.images[bm->index]) continue;
      double bw = bm->x1 - bm->x0, bh = bm->y1 - bm->y0;
      if (!(bw > 0 && bh > 0)) continue;
      s.push_transform({1, 0, 0, 1, bm->x0, bm->y0});
      s.draw_image(*v.images[bm->index], static_cast<float>(bw), static_cast<float>(bh));
      s.pop();
    } else {
      const auto& p = std::get<metafile::PlacedPath>(placed);
      writer::PathBuilder b;
      append_path(b, p.path);
      if (b.empty() || (!p.fill && !p.stroke)) continue;
      if (p.fill)
        s.set_fill(writer::solid_fill(
            {p.fill->color.r, p.fill->color.g, p.fill->color.b}, p.fill->color.a / 255.0f,
            p.fill->rule == metafile::FillRule::EvenOdd ? writer::FillRule::EvenOdd : writer::FillRule::NonZero));
      else
        s.set_fill(std::nullopt);
      if (p.stroke)
        s.set_stroke(writer::solid_stroke({p.stroke->color.r, p.stroke->color.g, p.stroke->color.b},
                                          std::max(p.stroke->width, 0.25f), writer::LineCap::Round,
                                          writer::LineJoin::Round, p.stroke->color.a / 255.0f));
      else
        s.set_stroke(std::nullopt);
      s.draw_path(b);
    }
  }
  s.set_fill(std::nullopt);
  s.set_stroke(std::nullopt);
  s.pop();
  if (group) s.pop();
}

}  // namespace folimo::pdf
