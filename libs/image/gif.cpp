// The first frame of a GIF through giflib, drawn on a transparent canvas of
// the logical screen's size. giflib reports errors by return codes only.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "fmt/format.h"
#include "image/codecs.h"

namespace folimo::image::detail {

namespace {
struct Reader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

int read_fn(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<Reader*>(gif->UserData);
  size_t n = std::min(size_t(std::max(len, 0)), r->bytes.size() - r->pos);
  std::memcpy(buf, r->bytes.data() + r->pos, n);
  r->pos += n;
  return int(n);
}

struct Closer {
  GifFileType* gif;
  ~Closer() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

Error gif_error(int code) {
  const char* text = GifErrorString(code);
  return corrupt(text ? text : fmt::format("GIF error {}", code));
}

std::optional<Error> draw_frame(GifFileType* gif, int transparent, Image& out) {
  const GifImageDesc& d = gif->Image;
  ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || d.Width <= 0 || d.Height <= 0) return corrupt("frame without colours or pixels");
  std::vector<GifPixelType> line(size_t(d.Width));
  auto put_row = [&](int y) {
    if (y < 0 || uint32_t(y) >= out.height) return;
    for (int x = 0; x < d.Width; ++x) {
      int cx = d.Left + x;
      if (cx < 0 || uint32_t(cx) >= out.width) continue;
      int idx = line[size_t(x)];
      if (idx == transparent || idx >= map->ColorCount) continue;
      uint8_t* p = out.rgba.data() + (size_t(y) * out.width + size_t(cx)) * 4;
      const GifColorType& c = map->Colors[idx];
      p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
    }
  };
  if (d.Interlace) {
    static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < d.Height; y += step[pass]) {
        if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return gif_error(gif->Error);
        put_row(d.Top + y);
      }
  } else {
    for (int y = 0; y < d.Height; ++y) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return gif_error(gif->Error);
      put_row(d.Top + y);
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<Error> decode_gif(std::span<const uint8_t> bytes, const Limits& limits, Image& out) {
  Reader reader{bytes};
  int err = 0;
  Closer gif{DGifOpen(&reader, read_fn, &err)};
  if (!gif.gif) return gif_error(err);
  int transparent = -1;
  bool sized = false;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.gif, &type) == GIF_ERROR) return gif_error(gif.gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return corrupt("no frame");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.gif, &code, &ext) == GIF_ERROR) return gif_error(gif.gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      while (ext) {
        if (DGifGetExtensionNext(gif.gif, &ext) == GIF_ERROR) return gif_error(gif.gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.gif) == GIF_ERROR) return gif_error(gif.gif->Error);
    if (!sized) {
      uint64_t w = gif.gif->SWidth > 0 ? uint64_t(gif.gif->SWidth) : uint64_t(std::max(gif.gif->Image.Width, 0));
      uint64_t h = gif.gif->SHeight > 0 ? uint64_t(gif.gif->SHeight) : uint64_t(std::max(gif.gif->Image.Height, 0));
      if (auto e = allocate(out, w, h, limits)) return e;
      sized = true;
    }
    out.alpha = true;
    return draw_frame(gif.gif, transparent, out);
  }
}

}  // namespace folimo::image::detail
