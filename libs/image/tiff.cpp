// TIFF through libtiff's RGBA interface, reading from memory, with the
// library's messages caught per handle instead of printed.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "image/codecs.h"

namespace folimo::image::detail {

namespace {
struct Source {
  std::span<const uint8_t> bytes;
  uint64_t pos = 0;
  std::string error;
};

tmsize_t read_fn(thandle_t h, void* buf, tmsize_t size) {
  auto* s = static_cast<Source*>(h);
  if (size <= 0 || s->pos >= s->bytes.size()) return 0;
  uint64_t n = std::min<uint64_t>(uint64_t(size), s->bytes.size() - s->pos);
  std::memcpy(buf, s->bytes.data() + s->pos, n);
  s->pos += n;
  return tmsize_t(n);
}
tmsize_t write_fn(thandle_t, void*, tmsize_t) { return 0; }
toff_t seek_fn(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->bytes.size() : 0;
  if (off > UINT64_MAX - base) return toff_t(-1);
  s->pos = base + off;
  return s->pos;
}
int close_fn(thandle_t) { return 0; }
toff_t size_fn(thandle_t h) { return static_cast<Source*>(h)->bytes.size(); }
int map_fn(thandle_t, void**, toff_t*) { return 0; }
void unmap_fn(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* s = static_cast<Source*>(user);
  if (s->error.empty()) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    s->error = buf;
  }
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Closer {
  TIFF* tif;
  ~Closer() {
    if (tif) TIFFClose(tif);
  }
};
}  // namespace

std::optional<Error> decode_tiff(std::span<const uint8_t> bytes, const Limits& limits, Image& out) {
  Source src{bytes, 0, {}};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return Error{ErrorKind::too_large, "out of memory"};
  TIFFOpenOptionsSetErrorHandlerExtR(opts, on_error, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, on_warning, &src);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(std::min<uint64_t>(limits.max_bytes, INT64_MAX)));
  Closer tif{
      TIFFClientOpenExt("picture", "rm", &src, read_fn, write_fn, seek_fn, close_fn, size_fn, map_fn, unmap_fn, opts)};
  TIFFOpenOptionsFree(opts);
  auto fail = [&] { return corrupt(src.error.empty() ? "unreadable TIFF" : src.error); };
  if (!tif.tif) return fail();
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.tif, TIFFTAG_IMAGELENGTH, &h)) return fail();
  char why[1024] = {0};
  if (!TIFFRGBAImageOK(tif.tif, why)) return unsupported(why);
  uint16_t nextra = 0;
  uint16_t* extra = nullptr;
  bool premultiplied = false;
  if (TIFFGetField(tif.tif, TIFFTAG_EXTRASAMPLES, &nextra, &extra) && nextra > 0 && extra) {
    out.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
    premultiplied = out.alpha;  // the RGBA interface premultiplies either kind
  }
  if (auto e = allocate(out, w, h, limits)) return e;
  auto* raster = reinterpret_cast<uint32_t*>(out.rgba.data());
  if (!TIFFReadRGBAImageOriented(tif.tif, w, h, raster, ORIENTATION_TOPLEFT, 0)) return fail();
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
    uint32_t v = raster[i];
    uint8_t* p = out.rgba.data() + i * 4;
    unsigned r = TIFFGetR(v), g = TIFFGetG(v), b = TIFFGetB(v), a = TIFFGetA(v);
    if (premultiplied && a > 0 && a < 255) {
      r = std::min(255u, (r * 255 + a / 2) / a);
      g = std::min(255u, (g * 255 + a / 2) / a);
      b = std::min(255u, (b * 255 + a / 2) / a);
    }
    p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(a);
  }
  return std::nullopt;
}

}  // namespace folimo::image::detail
