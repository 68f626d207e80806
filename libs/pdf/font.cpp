// Embedded fonts: a face opened from its bytes, its used glyphs subset with
// hb-subset (glyph ids kept, so content streams name glyphs directly), and the
// Type0 / CID font objects with widths and a ToUnicode map.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include "base/siphash.h"
#include "pdf/writer_impl.h"

namespace folimo::pdf::writer {

namespace {

constexpr hb_tag_t kTagGlyf = HB_TAG('g', 'l', 'y', 'f');
constexpr hb_tag_t kTagCff = HB_TAG('C', 'F', 'F', ' ');
constexpr hb_tag_t kTagCff2 = HB_TAG('C', 'F', 'F', '2');
// How much of the font's bytes the subset tag hashes (their table directory
// and checksums tell faces apart).
constexpr size_t kTagHashBytes = 4096;

struct Table {
  hb_blob_t* blob;
  const uint8_t* data;
  unsigned len;
  Table(hb_face_t* f, hb_tag_t tag) : blob(hb_face_reference_table(f, tag)) {
    data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &len));
  }
  ~Table() { hb_blob_destroy(blob); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  int32_t s16(unsigned off) const {
    return off + 2 <= len ? static_cast<int16_t>(static_cast<uint16_t>(data[off] << 8 | data[off + 1])) : 0;
  }
  uint32_t u16(unsigned off) const {
    return off + 2 <= len ? static_cast<uint32_t>(data[off] << 8 | data[off + 1]) : 0;
  }
};

bool has_table(hb_face_t* f, hb_tag_t tag) {
  Table t(f, tag);
  return t.len > 0;
}

// A PostScript name made safe for a PDF name.
std::string ps_name(hb_face_t* face) {
  char buf[128];
  unsigned len = sizeof buf;
  std::string name;
  if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, buf) > 0) name = buf;
  std::string out;
  for (char c : name)
    if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%#", c)) out += c;
  if (out.empty()) out = "Font";
  return out.substr(0, 100);
}

std::string put_utf16_hex(std::u16string_view s) {
  std::string out;
  for (char16_t u : s) out += fmt::format("{:04X}", static_cast<unsigned>(u));
  return out;
}

std::string to_unicode_cmap(const std::map<uint32_t, std::u16string>& map) {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<uint32_t, const std::u16string*>> entries;
  for (const auto& [g, u] : map)
    if (!u.empty() && g <= 0xFFFF) entries.emplace_back(g, &u);
  for (size_t i = 0; i < entries.size(); i += 100) {
    size_t n = std::min<size_t>(100, entries.size() - i);
    s += fmt::format("{} beginbfchar\n", n);
    for (size_t k = i; k < i + n; ++k)
      s += fmt::format("<{:04X}> <{}>\n", entries[k].first, put_utf16_hex(*entries[k].second));
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return s;
}

}  // namespace

std::string deflate(std::string_view data, int level) {
  uLongf cap = compressBound(static_cast<uLong>(data.size()));
  std::string out(cap, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &cap, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), level) != Z_OK)
    return {};
  out.resize(cap);
  return out;
}

FontEntry::~FontEntry() {
  hb_font_destroy(font);
  hb_face_destroy(face);
}

int FontEntry::width(uint32_t glyph) {
  auto it = widths.find(glyph);
  if (it != widths.end()) return it->second;
  double adv = hb_font_get_glyph_h_advance(font, glyph);
  int w = static_cast<int>(std::lround(adv * 1000.0 / std::max(upem, 1.0)));
  widths.emplace(glyph, w);
  return w;
}

std::unique_ptr<FontEntry> open_font(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t index,
                                     std::span<const std::pair<uint32_t, float>> variations) {
  if (!bytes || bytes->empty() || bytes->size() > 0x7FFFFFFF) return nullptr;
  // The blob borrows the bytes; the entry keeps them alive.
  hb_blob_t* blob =
      hb_blob_create_or_fail(reinterpret_cast<const char*>(bytes->data()), static_cast<unsigned>(bytes->size()),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  if (!blob) return nullptr;
  hb_face_t* face = hb_face_create(blob, index);
  hb_blob_destroy(blob);
  if (!face || hb_face_get_glyph_count(face) == 0) {
    hb_face_destroy(face);
    return nullptr;
  }
  auto f = std::make_unique<FontEntry>();
  f->bytes = std::move(bytes);
  f->index = index;
  f->variations.assign(variations.begin(), variations.end());
  f->face = face;
  f->upem = std::max<unsigned>(hb_face_get_upem(face), 1);
  f->glyph_count = hb_face_get_glyph_count(face);
  f->font = hb_font_create(face);
  if (!f->variations.empty()) {
    std::vector<hb_variation_t> v;
    for (auto [tag, value] : f->variations) v.push_back({tag, value});
    hb_font_set_variations(f->font, v.data(), static_cast<unsigned>(v.size()));
  }
  return f;
}

std::optional<std::string> embed_font(QPDF& q, FontEntry& f, bool compress) {
  hb_face_t* face = f.face;
  bool glyf = has_table(face, kTagGlyf), cff = has_table(face, kTagCff), cff2 = has_table(face, kTagCff2);
  if (!glyf && !cff && !cff2) return std::string("the font has no outlines");
  Table os2(face, HB_TAG('O', 'S', '/', '2'));
  uint32_t fs_type = os2.u16(8);
  if ((fs_type & 0x000F) == 0x0002 || (fs_type & 0x0200)) return std::string("its licence does not allow embedding");
  if (cff2 && !glyf && !f.variations.empty()) return std::string("variable CFF2 outlines cannot be instanced");

  hb_subset_input_t* in = hb_subset_input_create_or_fail();
  if (!in) return std::string("out of memory");
  hb_set_t* glyphs = hb_subset_input_glyph_set(in);
  hb_set_add(glyphs, 0);
  for (const auto& [g, w] : f.widths)
    if (g < f.glyph_count) hb_set_add(glyphs, g);
  hb_subset_input_set_flags(in, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  hb_set_t* drop = hb_subset_input_set(in, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t t :
       {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
        HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'), HB_TAG('C', 'O', 'L', 'R'), HB_TAG('C', 'P', 'A', 'L'),
        HB_TAG('S', 'V', 'G', ' '), HB_TAG('s', 'b', 'i', 'x'), HB_TAG('C', 'B', 'D', 'T'), HB_TAG('C', 'B', 'L', 'C'),
        HB_TAG('E', 'B', 'D', 'T'), HB_TAG('E', 'B', 'L', 'C'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'),
        HB_TAG('D', 'S', 'I', 'G'), HB_TAG('S', 'T', 'A', 'T')})
    hb_set_add(drop, t);
  bool pinned = true;
  for (auto [tag, value] : f.variations) pinned = hb_subset_input_pin_axis_location(in, face, tag, value) && pinned;
  hb_face_t* sub = pinned ? hb_subset_or_fail(face, in) : nullptr;
  hb_subset_input_destroy(in);
  if (!pinned) return std::string("its variation settings cannot be applied");
  if (!sub) return std::string("the font could not be subset");
  hb_blob_t* blob = hb_face_reference_blob(sub);
  unsigned len = 0;
  const char* data = hb_blob_get_data(blob, &len);
  std::string program(data ? data : "", len);
  hb_blob_destroy(blob);
  hb_face_destroy(sub);
  if (program.empty()) return std::string("the font subset is empty");

  // Descriptor metrics in glyph space (1/1000 em).
  double k = 1000.0 / f.upem;
  Table head(face, HB_TAG('h', 'e', 'a', 'd'));
  Table post(face, HB_TAG('p', 'o', 's', 't'));
  hb_position_t asc = 0, desc = 0, cap = 0;
  hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &asc);
  hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &desc);
  if (!hb_ot_metrics_get_position(f.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap)) cap = asc;
  double italic = post.len >= 8 ? post.s16(4) + post.u16(6) / 65536.0 : 0.0;

  // Subset tag: six capitals from a hash of the face and the glyphs used, so
  // that two faces with the same glyph ids (a regular and a bold) differ.
  std::vector<uint32_t> used;
  for (const auto& [g, w] : f.widths) used.push_back(g);
  std::sort(used.begin(), used.end());
  base::SipHasher13 hasher;
  hasher.write_u64(f.bytes->size());
  hasher.write(f.bytes->data(), std::min<size_t>(f.bytes->size(), kTagHashBytes));
  hasher.write_u32(f.index);
  for (auto [tag, value] : f.variations) {
    hasher.write_u32(tag);
    hasher.write_f32(value);
  }
  for (uint32_t g : used) hasher.write_u32(g);
  uint64_t h = hasher.finish();
  std::string tag;
  for (int i = 0; i < 6; ++i, h /= 26) tag += static_cast<char>('A' + h % 26);
  std::string base_name = tag + "+" + ps_name(face);

  auto file = QPDFObjectHandle::newStream(&q);
  auto fdict = file.getDict();
  std::string packed = deflate(program, 6);
  file.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  if (!glyf)
    fdict.replaceKey("/Subtype", QPDFObjectHandle::newName("/OpenType"));
  else
    fdict.replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(program.size())));

  auto desc_dict = QPDFObjectHandle::newDictionary();
  desc_dict.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
  desc_dict.replaceKey("/FontName", QPDFObjectHandle::newName("/" + base_name));
  desc_dict.replaceKey("/Flags", QPDFObjectHandle::newInteger(4));
  auto bbox = QPDFObjectHandle::newArray();
  for (unsigned off : {36u, 38u, 40u, 42u})
    bbox.appendItem(QPDFObjectHandle::newInteger(std::lround(head.s16(off) * k)));
  desc_dict.replaceKey("/FontBBox", bbox);
  desc_dict.replaceKey("/ItalicAngle", QPDFObjectHandle::newReal(italic, 2));
  desc_dict.replaceKey("/Ascent", QPDFObjectHandle::newInteger(std::lround(asc * k)));
  desc_dict.replaceKey("/Descent", QPDFObjectHandle::newInteger(std::lround(desc * k)));
  desc_dict.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(std::lround(cap * k)));
  desc_dict.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
  desc_dict.replaceKey(glyf ? "/FontFile2" : "/FontFile3", q.makeIndirectObject(file));

  // Widths: runs of consecutive glyph ids.
  auto w = QPDFObjectHandle::newArray();
  std::vector<std::pair<uint32_t, int>> ws(f.widths.begin(), f.widths.end());
  std::sort(ws.begin(), ws.end());
  for (size_t i = 0; i < ws.size();) {
    size_t j = i + 1;
    while (j < ws.size() && ws[j].first == ws[j - 1].first + 1) ++j;
    w.appendItem(QPDFObjectHandle::newInteger(ws[i].first));
    auto run = QPDFObjectHandle::newArray();
    for (size_t k2 = i; k2 < j; ++k2) run.appendItem(QPDFObjectHandle::newInteger(ws[k2].second));
    w.appendItem(run);
    i = j;
  }

  auto cid = QPDFObjectHandle::newDictionary();
  cid.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  cid.replaceKey("/Subtype", QPDFObjectHandle::newName(glyf ? "/CIDFontType2" : "/CIDFontType0"));
  cid.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + base_name));
  auto info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
  info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
  info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));
  cid.replaceKey("/CIDSystemInfo", info);
  cid.replaceKey("/FontDescriptor", q.makeIndirectObject(desc_dict));
  cid.replaceKey("/W", w);
  if (glyf) cid.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));

  std::string cmap = to_unicode_cmap(f.unicode);
  auto tu = QPDFObjectHandle::newStream(&q);
  if (compress)
    tu.replaceStreamData(deflate(cmap, 6), QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  else
    tu.replaceStreamData(cmap, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());

  f.dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  f.dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
  f.dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + base_name));
  f.dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
  auto desc_arr = QPDFObjectHandle::newArray();
  desc_arr.appendItem(q.makeIndirectObject(cid));
  f.dict.replaceKey("/DescendantFonts", desc_arr);
  f.dict.replaceKey("/ToUnicode", tu);
  return std::nullopt;
}

}  // namespace folimo::pdf::writer
