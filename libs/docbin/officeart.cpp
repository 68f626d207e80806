#include "docbin/officeart.h"

#include <algorithm>
#include <cmath>

#include <zlib.h>

#include "docbin/bytes.h"
#include "image/encode.h"
#include "image/image.h"

namespace folimo::docbin::officeart {

std::vector<Rec> split(std::string_view r, size_t& allowance) {
  std::vector<Rec> out;
  size_t pos = 0;
  while (r.size() - pos >= 8 && allowance > 0) {
    uint16_t vi = bytes::w16(r, pos);
    uint16_t type = bytes::w16(r, pos + 2);
    uint64_t len = std::min<uint64_t>(bytes::d32(r, pos + 4), r.size() - pos - 8);
    out.push_back(Rec{r.substr(pos + 8, len), static_cast<uint16_t>(vi >> 4), type});
    --allowance;
    pos += 8 + len;
  }
  return out;
}

static float fixed16(uint32_t v) { return static_cast<int32_t>(v) / 65536.0f; }

void Props::apply(const Rec& fopt) {
  std::string_view b = fopt.body;
  size_t n = std::min<size_t>(fopt.instance, b.size() / 6);
  size_t complex = 6 * n;
  for (size_t i = 0; i < n; ++i) {
    uint16_t id = bytes::w16(b, 6 * i);
    uint32_t v = bytes::d32(b, 6 * i + 2);
    uint16_t num = id & 0x3FFF;
    bool is_complex = (id & 0x8000) != 0;
    size_t data_at = complex;
    if (is_complex) complex += v;
    auto color = [&](std::optional<doc::Rgb>& c) {
      if (v & 0x19000000)
        c.reset();
      else
        c = doc::Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
    };
    switch (num) {
      case 0x0004:
        rotation = fixed16(v);
        break;
      case 0x0100:
        crop[1] = std::clamp(fixed16(v), 0.0f, 0.99f);
        break;
      case 0x0101:
        crop[3] = std::clamp(fixed16(v), 0.0f, 0.99f);
        break;
      case 0x0102:
        crop[0] = std::clamp(fixed16(v), 0.0f, 0.99f);
        break;
      case 0x0103:
        crop[2] = std::clamp(fixed16(v), 0.0f, 0.99f);
        break;
      case 0x0104:
        pib = v;
        break;
      case 0x0181:
        color(fill_color);
        break;
      case 0x01BF:
        if (v & (1u << 20)) filled = (v & (1u << 4)) != 0;
        break;
      case 0x01C0:
        color(line_color);
        break;
      case 0x01CB:
        line_width = v;
        break;
      case 0x01FF:
        if (v & (1u << 19)) line = (v & (1u << 3)) != 0;
        break;
      case 0x0381:
        if (is_complex && data_at < b.size())
          description = bytes::utf16(b.substr(data_at, std::min<size_t>(v, b.size() - data_at)), 0, 4096);
        break;
      case 0x0384:
      case 0x0385:
      case 0x0386:
      case 0x0387:
        wrap_dist[num - 0x0384] = v;
        break;
      case 0x038F:
        posh = v;
        break;
      case 0x0390:
        posrelh = v;
        break;
      case 0x0391:
        posv = v;
        break;
      case 0x0392:
        posrelv = v;
        break;
      default:
        break;
    }
  }
}

static std::optional<std::array<int32_t, 4>> rect(std::string_view b) {
  if (b.size() < 16) return std::nullopt;
  return std::array<int32_t, 4>{bytes::s32(b, 0), bytes::s32(b, 4), bytes::s32(b, 8), bytes::s32(b, 12)};
}

Props shape(std::string_view body, size_t& allowance) {
  Props p;
  for (const Rec& r : split(body, allowance)) {
    switch (r.rec_type) {
      case 0xF009:
        p.group_rect = rect(r.body);
        break;
      case 0xF00A:
        p.shape_type = r.instance;
        p.spid = bytes::d32(r.body, 0);
        p.flags = bytes::d32(r.body, 4);
        break;
      case 0xF00B:
      case 0xF121:
      case 0xF122:
        p.apply(r);
        break;
      case 0xF00D:
        p.has_textbox = true;
        break;
      case 0xF00F:
        p.child_anchor = rect(r.body);
        break;
      default:
        break;
    }
  }
  return p;
}

std::optional<Node> group(std::string_view body, size_t depth, size_t& allowance) {
  auto recs = split(body, allowance);
  auto first = std::find_if(recs.begin(), recs.end(), [](const Rec& r) { return r.rec_type == 0xF004; });
  if (first == recs.end()) return std::nullopt;
  Node g;
  g.group = true;
  g.props = shape(first->body, allowance);
  for (auto it = first + 1; it != recs.end(); ++it) {
    if (it->rec_type == 0xF003 && depth + 1 < kMaxGroupDepth) {
      if (auto n = group(it->body, depth + 1, allowance)) g.members.push_back(std::move(*n));
    } else if (it->rec_type == 0xF004) {
      Node s;
      s.props = shape(it->body, allowance);
      if (!(s.props.flags & 0x08)) g.members.push_back(std::move(s));
    }
  }
  return g;
}

Content content(std::string_view range) {
  Content c;
  size_t allowance = kContentRecords;
  size_t one = 1;
  auto head = split(range, one);
  if (head.empty()) return c;
  --allowance;
  if (head[0].rec_type == 0xF000)
    for (const Rec& r : split(head[0].body, allowance))
      if (r.rec_type == 0xF001) {
        c.blips.clear();
        for (const Rec& e : split(r.body, allowance))
          if (e.rec_type == 0xF007 && c.blips.size() < kMaxBlips) c.blips.push_back(e.body);
      }
  size_t pos = 8 + head[0].body.size();
  for (size_t k = 0; k < 8 && range.size() >= pos + 9; ++k) {
    uint8_t label = bytes::b8(range, pos);
    size_t single = 1;
    auto rec = split(range.substr(pos + 1), single);
    if (rec.empty()) break;
    pos += 1 + 8 + rec[0].body.size();
    if (rec[0].rec_type != 0xF002) continue;
    auto& map = label == 0 ? c.main : c.header;
    for (const Rec& r : split(rec[0].body, allowance)) {
      if (r.rec_type != 0xF003) continue;
      auto patriarch = group(r.body, 0, allowance);
      if (!patriarch) continue;
      for (Node& m : patriarch->members) map.try_emplace(m.props.spid, std::move(m));
    }
  }
  return c;
}

std::optional<Payload> fbse_blip(std::string_view e, std::string_view delay, uint64_t budget) {
  if (e.size() < 34) return std::nullopt;
  size_t name = bytes::b8(e, 33);
  size_t at = 36 + name;
  std::string_view rec;
  if (e.size() >= at + 8) {
    rec = e.substr(at);
  } else {
    uint32_t fo = bytes::d32(e, 28);
    if (fo >= delay.size()) return std::nullopt;
    uint64_t span = std::min<uint64_t>(delay.size(), uint64_t{fo} + std::max<uint32_t>(bytes::d32(e, 20), 8)) - fo;
    if (span < 8) return std::nullopt;
    rec = delay.substr(fo, span);
  }
  size_t one = 1;
  auto r = split(rec, one);
  if (r.empty()) return std::nullopt;
  return blip(r[0], budget);
}

static std::optional<std::string> inflate_limited(std::string_view in, uint64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), 0xFFFFFFFFu));
  char buf[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    size_t got = sizeof buf - z.avail_out;
    if (out.size() + got > limit) {
      inflateEnd(&z);
      return std::nullopt;
    }
    out.append(buf, got);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END || out.empty()) return std::nullopt;
  return out;
}

std::optional<Payload> dib_to_png(std::string_view dib, uint64_t budget) {
  if (dib.size() < 4) return std::nullopt;
  uint32_t hs = bytes::d32(dib, 0);
  if (hs < 12 || hs > 124) return std::nullopt;
  uint64_t palette = 0;
  uint32_t compression = 0;
  if (hs == 12) {
    if (dib.size() < 12) return std::nullopt;
    uint16_t bits = bytes::w16(dib, 10);
    palette = bits < 9 ? 3 * (uint64_t{1} << bits) : 0;
  } else {
    if (dib.size() < 36) return std::nullopt;
    compression = bytes::d32(dib, 16);
    uint32_t used = bytes::d32(dib, 32);
    uint16_t bits = bytes::w16(dib, 14);
    palette = 4 * (used ? std::min<uint64_t>(used, 256) : bits < 9 ? (uint64_t{1} << bits) : 0);
  }
  uint64_t offset = hs + palette + 14;
  if (hs == 40 && compression == 3) offset += 12;
  if (hs == 40 && compression == 6) offset += 16;
  uint64_t file_size = dib.size() + 14;
  if (file_size > budget || file_size > 0xFFFFFFFFu || offset > 0xFFFFFFFFu) return std::nullopt;
  std::string bmp = "BM";
  bytes::put32(bmp, static_cast<uint32_t>(file_size));
  bytes::put32(bmp, 0);
  bytes::put32(bmp, static_cast<uint32_t>(offset));
  bmp.append(dib);
  image::Limits lim;
  lim.max_width = lim.max_height = kMaxDibSide;
  lim.max_bytes = std::min<uint64_t>(budget, kMediaBudget);
  auto bm = std::span(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
  auto img = image::decode(bm, lim);
  if (img) {
    auto png = image::encode_png(img->width, img->height, img->rgba);
    if (png && png->size() <= budget) return Payload{std::string(png->begin(), png->end()), "png", false};
  }
  return Payload{std::move(bmp), "bmp", true};
}

std::optional<Payload> blip(const Rec& r, uint64_t budget) {
  size_t u = (r.instance & 1) ? 32 : 16;
  std::string_view b = r.body;
  switch (r.rec_type) {
    case 0xF01D:
    case 0xF02A:
    case 0xF01E:
    case 0xF01F:
    case 0xF029: {
      if (b.size() <= u + 1) return std::nullopt;
      std::string_view pic = b.substr(u + 1);
      if (pic.empty() || pic.size() > budget) return std::nullopt;
      if (r.rec_type == 0xF01F) return dib_to_png(pic, budget);
      std::string ext = r.rec_type == 0xF01E ? "png" : r.rec_type == 0xF029 ? "tiff" : "jpeg";
      return Payload{std::string(pic), ext, false};
    }
    case 0xF01A:
    case 0xF01B:
    case 0xF01C: {
      if (b.size() < u + 34) return std::nullopt;
      uint64_t limit = std::min(budget, kMaxMetafile);
      uint32_t cb_size = bytes::d32(b, u);
      uint32_t cb_save = bytes::d32(b, u + 28);
      uint8_t compression = bytes::b8(b, u + 32);
      std::string_view data = b.substr(u + 34, cb_save);
      std::string out;
      if (compression != 0) {
        if (data.empty() || data.size() > limit) return std::nullopt;
        out = std::string(data);
      } else {
        auto inflated = inflate_limited(data, cb_size ? std::min<uint64_t>(limit, cb_size) : limit);
        if (!inflated) return std::nullopt;
        out = std::move(*inflated);
      }
      if (r.rec_type == 0xF01C) return Payload{std::move(out), "pict", true};
      return Payload{std::move(out), r.rec_type == 0xF01A ? "emf" : "wmf", false};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace folimo::docbin::officeart
