#include "formats/model/util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/text.h"
#include "image/probe.h"

namespace folimo::formats::model {

namespace {

int hex_val(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<float> read_float(std::string_view s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<uint8_t> channel(std::string_view piece) {
  piece = base::trim_white(piece);
  if (!piece.empty() && piece.back() == '%') {
    auto v = read_float(base::trim_white(piece.substr(0, piece.size() - 1)));
    if (!v || std::isnan(*v)) return std::nullopt;
    return static_cast<uint8_t>(std::round(std::clamp(*v, 0.0f, 100.0f) * 2.55f));
  }
  auto v = read_float(piece);
  if (!v || std::isnan(*v)) return std::nullopt;
  return static_cast<uint8_t>(std::round(std::clamp(*v, 0.0f, 255.0f)));
}

struct Named {
  std::string_view name;
  std::string_view hex;
};
constexpr Named kNamed[] = {
    {"black", "000000"},  {"white", "FFFFFF"},  {"red", "FF0000"},    {"lime", "00FF00"},    {"blue", "0000FF"},
    {"yellow", "FFFF00"}, {"cyan", "00FFFF"},   {"aqua", "00FFFF"},   {"magenta", "FF00FF"}, {"fuchsia", "FF00FF"},
    {"gray", "808080"},   {"grey", "808080"},   {"silver", "C0C0C0"}, {"maroon", "800000"},  {"green", "008000"},
    {"navy", "000080"},   {"purple", "800080"}, {"teal", "008080"},   {"olive", "808000"},   {"orange", "FFA500"},
};

}  // namespace

std::optional<doc::Rgb> parse_color(std::string_view text) {
  std::string s = base::ascii_lower(base::trim_white(text));
  if (s.empty()) return std::nullopt;
  std::string_view v = s;
  if (v.starts_with('#')) {
    std::string_view rest = v.substr(1);
    if (rest.size() == 3 && std::all_of(rest.begin(), rest.end(), [](char c) { return (c & 0x80) == 0; })) {
      int d[3];
      for (int i = 0; i < 3; ++i)
        if ((d[i] = hex_val(rest[static_cast<size_t>(i)])) < 0) return std::nullopt;
      return doc::Rgb{static_cast<uint8_t>(d[0] * 17), static_cast<uint8_t>(d[1] * 17),
                      static_cast<uint8_t>(d[2] * 17)};
    }
    return doc::Rgb::parse(rest);
  }
  std::string_view rest;
  if (v.starts_with("rgb("))
    rest = v.substr(4);
  else if (v.starts_with("rgba("))
    rest = v.substr(5);
  if (rest.data()) {
    while (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
    uint8_t ch[3];
    size_t got = 0, start = 0;
    for (size_t piece = 0; piece < 3; ++piece) {
      if (start > rest.size()) break;
      size_t comma = rest.find(',', start);
      std::string_view p = rest.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      if (auto c = channel(p)) ch[got++] = *c;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (got != 3) return std::nullopt;
    return doc::Rgb{ch[0], ch[1], ch[2]};
  }
  for (const Named& n : kNamed)
    if (n.name == v) return doc::rgb(n.hex);
  return std::nullopt;
}

std::optional<std::string_view> sniff_format(std::span<const uint8_t> b) {
  auto starts = [&](std::string_view sig, size_t at = 0) {
    if (b.size() < at + sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<ptrdiff_t>(at),
                      [](char c, uint8_t x) { return static_cast<uint8_t>(c) == x; });
  };
  if (starts("\x89PNG\r\n\x1A\n")) return "png";
  if (starts("\xFF\xD8\xFF")) return "jpeg";
  if (starts("GIF89a") || starts("GIF87a")) return "gif";
  if (starts("RIFF") && starts("WEBP", 8)) return "webp";
  if (starts("BM")) return "bmp";
  return std::nullopt;
}

namespace {
bool usable(std::optional<float> v) { return v && std::isfinite(*v) && *v > 0; }
}  // namespace

std::optional<Img> make_img(SharedBytes bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt) {
  if (!bytes) return std::nullopt;
  std::span<const uint8_t> b(*bytes);
  auto format = sniff_format(b);
  if (!format) return std::nullopt;
  float nw = kUnknownImgSide, nh = kUnknownImgSide;
  if (auto d = image::dimensions(b)) {
    nw = std::max(kMinImgSide, static_cast<float>(d->first) * kPtPerPx);
    nh = std::max(kMinImgSide, static_cast<float>(d->second) * kPtPerPx);
  }
  float w = nw, h = nh;
  bool has_w = usable(width), has_h = usable(height);
  if (has_w && has_h) {
    w = *width;
    h = *height;
  } else if (has_w) {
    w = *width;
    h = nh * w / nw;
  } else if (has_h) {
    h = *height;
    w = nw * h / nh;
  }
  if (w > kMaxImgWidth) h *= kMaxImgWidth / w;
  w = std::clamp(w, kMinImgSide, kMaxImgWidth);
  h = std::clamp(h, kMinImgSide, kMaxImgHeight);
  return Img{std::string(*format), std::string(alt), std::move(bytes), w, h};
}

std::optional<Img> make_img(std::vector<uint8_t> bytes, std::optional<float> width, std::optional<float> height,
                            std::string_view alt) {
  return make_img(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), width, height, alt);
}

std::optional<image::Image> decode_bounded(std::span<const uint8_t> bytes) {
  image::Limits limits;
  limits.max_bytes = kMaxDecodeBytes;
  auto r = image::decode(bytes, limits);
  if (!r) return std::nullopt;
  return std::move(*r);
}

std::string_view mime_of(std::string_view f) {
  if (f == "png") return "image/png";
  if (f == "jpg" || f == "jpeg") return "image/jpeg";
  if (f == "gif") return "image/gif";
  if (f == "webp") return "image/webp";
  if (f == "bmp") return "image/bmp";
  if (f == "svg") return "image/svg+xml";
  if (f == "ico") return "image/x-icon";
  return "application/octet-stream";
}

std::optional<std::vector<uint8_t>> data_uri(std::string_view text) {
  text = base::trim_white(text);
  if (!text.starts_with("data:")) return std::nullopt;
  size_t comma = text.find(',', 5);
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view header = text.substr(5, comma - 5);
  std::string_view payload = text.substr(comma + 1);
  if (header.size() >= 7 && header.ends_with(";base64")) return base64_decode(payload);
  return percent_decode(payload);
}

std::string base64_encode(std::span<const uint8_t> b) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    uint32_t n = uint32_t{b[i]} << 16 | uint32_t{b[i + 1]} << 8 | b[i + 2];
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (size_t rest = b.size() - i) {
    uint32_t n = uint32_t{b[i]} << 16 | (rest == 2 ? uint32_t{b[i + 1]} << 8 : 0);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    else if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r')
      continue;
    else if (c == '=')
      break;
    else
      return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<uint8_t>(bits >> held));
      bits &= (1u << held) - 1;
    }
  }
  return out;
}

std::vector<uint8_t> percent_decode(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_val(text[i + 1]), lo = hex_val(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(static_cast<uint8_t>(text[i]));
  }
  return out;
}

bool is_mono(std::string_view family) {
  std::string n = base::ascii_lower(family);
  for (std::string_view key : {"courier", "mono", "consolas", "menlo", "code"})
    if (n.find(key) != std::string::npos) return true;
  return n == "monaco";
}

}  // namespace folimo::formats::model
