// JPEG through libjpeg-turbo. Its errors longjmp back here; every C++ object
// lives in the caller's frame so that the jump skips no destructor.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "image/codecs.h"

namespace folimo::image::detail {

namespace {
struct ErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
  auto* mgr = reinterpret_cast<ErrorMgr*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, mgr->text);
  std::longjmp(mgr->jump, 1);
}
void on_message(j_common_ptr, int) {}  // warnings stay quiet

struct State {
  jpeg_decompress_struct cinfo;
  ErrorMgr err;
  bool cmyk = false;
};

// Each step returns false after a libjpeg error (its text in s.err.text);
// they hold no C++ object that the jump could skip.
bool read_header(std::span<const uint8_t> bytes, uint64_t max_bytes, State& s) {
  if (setjmp(s.err.jump)) return false;
  jpeg_create_decompress(&s.cinfo);
  // Progressive pictures keep every coefficient in memory; without a backing
  // store, going past this fails instead of allocating more.
  s.cinfo.mem->max_memory_to_use = long(std::min<uint64_t>(max_bytes, LONG_MAX));
  jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&s.cinfo, TRUE);
  s.cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
  s.cinfo.out_color_space = s.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  return true;
}

bool start(State& s) {
  if (setjmp(s.err.jump)) return false;
  jpeg_start_decompress(&s.cinfo);
  return true;
}

bool read_pixels(State& s, uint8_t* pixels, uint32_t width) {
  if (setjmp(s.err.jump)) return false;
  bool inverted = s.cmyk && s.cinfo.saw_Adobe_marker;
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    uint8_t* dst = pixels + size_t(s.cinfo.output_scanline) * width * 4;
    JSAMPROW rowp = dst;
    jpeg_read_scanlines(&s.cinfo, &rowp, 1);
    if (!s.cmyk) continue;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = dst + x * 4;
      unsigned c = p[0], m = p[1], y = p[2], k = p[3];
      if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      p[0] = uint8_t(c * k / 255);
      p[1] = uint8_t(m * k / 255);
      p[2] = uint8_t(y * k / 255);
      p[3] = 255;
    }
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

std::optional<Error> run(std::span<const uint8_t> bytes, const Limits& limits, Image& out, State& s) {
  if (!read_header(bytes, limits.max_bytes, s)) return corrupt(s.err.text);
  if (auto e = allocate(out, s.cinfo.image_width, s.cinfo.image_height, limits)) return e;
  if (!start(s)) return corrupt(s.err.text);
  if (s.cinfo.output_width != out.width || s.cinfo.output_height != out.height || s.cinfo.output_components != 4)
    return corrupt("unexpected output size");
  if (!read_pixels(s, out.rgba.data(), out.width)) return corrupt(s.err.text);
  return std::nullopt;
}
}  // namespace

std::optional<Error> decode_jpeg(std::span<const uint8_t> bytes, const Limits& limits, Image& out) {
  State s{};
  s.cinfo.err = jpeg_std_error(&s.err.pub);
  s.err.pub.error_exit = on_error;
  s.err.pub.emit_message = on_message;
  s.err.text[0] = 0;
  auto result = run(bytes, limits, out, s);
  jpeg_destroy_decompress(&s.cinfo);
  out.alpha = false;
  return result;
}

}  // namespace folimo::image::detail
