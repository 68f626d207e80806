// The PDF writer's document: resources, pages, annotations, outline, tag tree
// and metadata, serialised through qpdf.

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/writer_impl.h"

namespace folimo::pdf::writer {

using OH = QPDFObjectHandle;

namespace {

OH name(std::string_view n) { return OH::newName(std::string(n)); }
OH real(double v) { return OH::newReal(std::isfinite(v) ? v : 0.0, 4, true); }
OH rgb_array(const Rgb& c) {
  auto a = OH::newArray();
  for (uint8_t v : {c.r, c.g, c.b}) a.appendItem(real(v / 255.0));
  return a;
}
OH grey_array(float v) {
  auto a = OH::newArray();
  a.appendItem(real(std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f));
  return a;
}

// The stops in offset order, clamped to 0..1, with end copies at 0 and 1.
std::vector<GradientStop> normal_stops(const LinearGradient& g) {
  std::vector<GradientStop> s = g.stops;
  for (auto& st : s) st.offset = std::isfinite(st.offset) ? std::clamp(st.offset, 0.0f, 1.0f) : 0.0f;
  std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
  if (s.empty()) s.push_back({0, Rgb{}, 1});
  if (s.front().offset > 0) s.insert(s.begin(), GradientStop{0, s.front().color, s.front().opacity});
  if (s.back().offset < 1) s.push_back({1, s.back().color, s.back().opacity});
  if (s.size() == 1) s.push_back({1, s.front().color, s.front().opacity});
  return s;
}

// A function of t in 0..1 through the stops' values.
OH stop_function(const std::vector<GradientStop>& s, bool alpha) {
  auto value = [&](const GradientStop& st) { return alpha ? grey_array(st.opacity) : rgb_array(st.color); };
  auto piece = [&](const GradientStop& a, const GradientStop& b) {
    auto f = OH::newDictionary();
    f.replaceKey("/FunctionType", OH::newInteger(2));
    f.replaceKey("/Domain", OH::parse("[0 1]"));
    f.replaceKey("/C0", value(a));
    f.replaceKey("/C1", value(b));
    f.replaceKey("/N", OH::newInteger(1));
    return f;
  };
  if (s.size() == 2) return piece(s[0], s[1]);
  auto f = OH::newDictionary();
  f.replaceKey("/FunctionType", OH::newInteger(3));
  f.replaceKey("/Domain", OH::parse("[0 1]"));
  auto fns = OH::newArray(), bounds = OH::newArray(), encode = OH::newArray();
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    fns.appendItem(piece(s[i], s[i + 1]));
    encode.appendItem(OH::newInteger(0));
    encode.appendItem(OH::newInteger(1));
    if (i > 0) bounds.appendItem(real(s[i].offset));
  }
  f.replaceKey("/Functions", fns);
  f.replaceKey("/Bounds", bounds);
  f.replaceKey("/Encode", encode);
  return f;
}

OH axial_shading(const LinearGradient& g, bool alpha) {
  auto sh = OH::newDictionary();
  sh.replaceKey("/ShadingType", OH::newInteger(2));
  sh.replaceKey("/ColorSpace", name(alpha ? "/DeviceGray" : "/DeviceRGB"));
  auto coords = OH::newArray();
  for (float v : {g.x0, g.y0, g.x1, g.y1}) coords.appendItem(real(v));
  sh.replaceKey("/Coords", coords);
  sh.replaceKey("/Function", stop_function(normal_stops(g), alpha));
  sh.replaceKey("/Extend", OH::parse("[true true]"));
  return sh;
}

constexpr const char* kBigBox = "[-1000000 -1000000 1000000 1000000]";

std::string pdf_date(const DateTime& d) {
  return fmt::format("D:{:04}{:02}{:02}{:02}{:02}{:02}+00'00'", std::clamp(d.year, 0, 9999), d.month, d.day, d.hour,
                     d.minute, d.second);
}

}  // namespace

DocumentImpl::DocumentImpl(Settings s) : settings(s) {
  q.emptyPDF();
  fonts_dict = OH::newDictionary();
  xobjects = OH::newDictionary();
  gstates = OH::newDictionary();
  patterns = OH::newDictionary();
  shadings = OH::newDictionary();
  resources = q.makeIndirectObject(OH::newDictionary());
  resources.replaceKey("/Font", fonts_dict);
  resources.replaceKey("/XObject", xobjects);
  resources.replaceKey("/ExtGState", gstates);
  resources.replaceKey("/Pattern", patterns);
  resources.replaceKey("/Shading", shadings);
}

OH DocumentImpl::stream(std::string data, bool compress) {
  auto st = OH::newStream(&q);
  if (compress)
    st.replaceStreamData(deflate(data, 6), name("/FlateDecode"), OH::newNull());
  else
    st.replaceStreamData(data, OH::newNull(), OH::newNull());
  return st;
}

std::string DocumentImpl::opacity_state(float fill, float stroke) {
  auto key = std::make_pair(static_cast<int>(std::lround(fill * 1000)), static_cast<int>(std::lround(stroke * 1000)));
  auto it = opacity_states.find(key);
  if (it == opacity_states.end()) {
    uint32_t n = gstate_count++;
    auto gs = OH::newDictionary();
    gs.replaceKey("/Type", name("/ExtGState"));
    gs.replaceKey("/ca", real(key.first / 1000.0));
    gs.replaceKey("/CA", real(key.second / 1000.0));
    gstates.replaceKey(fmt::format("/G{}", n), q.makeIndirectObject(gs));
    it = opacity_states.emplace(key, n).first;
  }
  return fmt::format("/G{}", it->second);
}

std::string DocumentImpl::pattern(const LinearGradient& g, const Transform& ctm) {
  uint32_t n = pattern_count++;
  auto p = OH::newDictionary();
  p.replaceKey("/Type", name("/Pattern"));
  p.replaceKey("/PatternType", OH::newInteger(2));
  p.replaceKey("/Shading", axial_shading(g, false));
  auto m = OH::newArray();
  for (double v : {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f}) m.appendItem(real(v));
  p.replaceKey("/Matrix", m);
  patterns.replaceKey(fmt::format("/P{}", n), q.makeIndirectObject(p));
  return fmt::format("/P{}", n);
}

std::string DocumentImpl::gradient_mask(const LinearGradient& g) {
  uint32_t n = gstate_count++;
  std::string sh = fmt::format("/S{}", n);
  shadings.replaceKey(sh, q.makeIndirectObject(axial_shading(g, true)));
  auto form = stream(sh + " sh\n", false);
  auto fd = form.getDict();
  fd.replaceKey("/Type", name("/XObject"));
  fd.replaceKey("/Subtype", name("/Form"));
  fd.replaceKey("/BBox", OH::parse(kBigBox));
  fd.replaceKey("/Resources", resources);
  fd.replaceKey("/Group", OH::parse("<< /S /Transparency /CS /DeviceGray >>"));
  auto mask = OH::newDictionary();
  mask.replaceKey("/Type", name("/Mask"));
  mask.replaceKey("/S", name("/Luminosity"));
  mask.replaceKey("/G", q.makeIndirectObject(form));
  auto gs = OH::newDictionary();
  gs.replaceKey("/Type", name("/ExtGState"));
  gs.replaceKey("/SMask", mask);
  gstates.replaceKey(fmt::format("/G{}", n), q.makeIndirectObject(gs));
  return fmt::format("/G{}", n);
}

std::string DocumentImpl::form(std::string content, float) {
  uint32_t n = form_count++;
  auto st = stream(std::move(content), settings.compress);
  auto d = st.getDict();
  d.replaceKey("/Type", name("/XObject"));
  d.replaceKey("/Subtype", name("/Form"));
  d.replaceKey("/BBox", OH::parse(kBigBox));
  d.replaceKey("/Resources", resources);
  d.replaceKey("/Group", OH::parse("<< /S /Transparency /CS /DeviceRGB >>"));
  xobjects.replaceKey(fmt::format("/X{}", n), q.makeIndirectObject(st));
  return fmt::format("/X{}", n);
}

std::optional<std::tuple<uint32_t, uint32_t, uint8_t>> jpeg_info(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    uint8_t m = b[i + 1];
    if (m == 0xFF) {
      ++i;
      continue;
    }
    if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
      i += 2;
      continue;
    }
    size_t len = static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
    if (len < 2 || i + 2 + len > b.size()) return std::nullopt;
    bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (len < 8) return std::nullopt;
      uint32_t h = static_cast<uint32_t>(b[i + 5]) << 8 | b[i + 6];
      uint32_t w = static_cast<uint32_t>(b[i + 7]) << 8 | b[i + 8];
      uint8_t comps = b[i + 9];
      if (b[i + 4] != 8 || w == 0 || h == 0) return std::nullopt;
      return std::make_tuple(w, h, comps);
    }
    if (m == 0xD9 || m == 0xDA) return std::nullopt;
    i += 2 + len;
  }
  return std::nullopt;
}

// ---- Document ----

Document::Document(Settings settings) : impl_(std::make_unique<DocumentImpl>(settings)) {}
Document::~Document() = default;

void Document::set_metadata(Metadata meta) { impl_->meta = std::move(meta); }

std::optional<FontId> Document::add_font(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t index,
                                         std::span<const std::pair<uint32_t, float>> variations) {
  try {
    auto f = open_font(std::move(bytes), index, variations);
    if (!f) return std::nullopt;
    uint32_t n = static_cast<uint32_t>(impl_->fonts.size());
    f->dict = impl_->q.makeIndirectObject(OH::newDictionary());
    impl_->fonts_dict.replaceKey(fmt::format("/F{}", n), f->dict);
    impl_->fonts.push_back(std::move(f));
    return FontId{n};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<ImageId> Document::add_jpeg(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  if (!bytes) return std::nullopt;
  auto info = jpeg_info(*bytes);
  if (!info) return std::nullopt;
  auto [w, h, comps] = *info;
  if (comps != 1 && comps != 3) return std::nullopt;
  try {
    auto& d = *impl_;
    auto st = OH::newStream(&d.q);
    st.replaceStreamData(std::string(bytes->begin(), bytes->end()), name("/DCTDecode"), OH::newNull());
    auto dict = st.getDict();
    dict.replaceKey("/Type", name("/XObject"));
    dict.replaceKey("/Subtype", name("/Image"));
    dict.replaceKey("/Width", OH::newInteger(w));
    dict.replaceKey("/Height", OH::newInteger(h));
    dict.replaceKey("/ColorSpace", name(comps == 1 ? "/DeviceGray" : "/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", OH::newInteger(8));
    uint32_t n = d.image_count++;
    d.xobjects.replaceKey(fmt::format("/I{}", n), d.q.makeIndirectObject(st));
    return ImageId{n};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<ImageId> Document::add_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  if (width == 0 || height == 0 || rgba.size() != static_cast<uint64_t>(width) * height * 4) return std::nullopt;
  try {
    auto& d = *impl_;
    size_t n_px = static_cast<size_t>(width) * height;
    std::string rgb(n_px * 3, '\0'), alpha(n_px, '\0');
    bool opaque = true;
    for (size_t i = 0; i < n_px; ++i) {
      rgb[3 * i] = static_cast<char>(rgba[4 * i]);
      rgb[3 * i + 1] = static_cast<char>(rgba[4 * i + 1]);
      rgb[3 * i + 2] = static_cast<char>(rgba[4 * i + 2]);
      alpha[i] = static_cast<char>(rgba[4 * i + 3]);
      opaque = opaque && rgba[4 * i + 3] == 255;
    }
    auto image = [&](std::string data, bool grey) {
      auto st = d.stream(std::move(data), true);
      auto dict = st.getDict();
      dict.replaceKey("/Type", name("/XObject"));
      dict.replaceKey("/Subtype", name("/Image"));
      dict.replaceKey("/Width", OH::newInteger(width));
      dict.replaceKey("/Height", OH::newInteger(height));
      dict.replaceKey("/ColorSpace", name(grey ? "/DeviceGray" : "/DeviceRGB"));
      dict.replaceKey("/BitsPerComponent", OH::newInteger(8));
      return st;
    };
    auto st = image(std::move(rgb), false);
    if (!opaque) st.getDict().replaceKey("/SMask", d.q.makeIndirectObject(image(std::move(alpha), true)));
    uint32_t n = d.image_count++;
    d.xobjects.replaceKey(fmt::format("/I{}", n), d.q.makeIndirectObject(st));
    return ImageId{n};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Surface& Document::start_page(float width, float height) {
  auto& d = *impl_;
  if (d.surface) finish_page({});
  DocumentImpl::PageRec rec;
  rec.width = width;
  rec.height = height;
  d.pages.push_back(std::move(rec));
  d.surface.reset(new Surface(d, static_cast<uint32_t>(d.pages.size() - 1), height));
  return *d.surface;
}

void Document::finish_page(std::vector<Link> links) {
  auto& d = *impl_;
  if (!d.surface) return;
  Surface& s = *d.surface;
  while (s.depth() > 0) s.pop();
  while (!s.marked_ignored_.empty()) s.end_marked();
  auto& rec = d.pages.back();
  rec.links = std::move(links);
  rec.mcids = s.next_mcid_;
  try {
    auto content = d.stream(std::move(s.out()), d.settings.compress);
    auto page = OH::newDictionary();
    page.replaceKey("/Type", name("/Page"));
    auto box = OH::newArray();
    box.appendItem(OH::newInteger(0));
    box.appendItem(OH::newInteger(0));
    box.appendItem(real(rec.width));
    box.appendItem(real(rec.height));
    page.replaceKey("/MediaBox", box);
    page.replaceKey("/Resources", d.resources);
    page.replaceKey("/Contents", d.q.makeIndirectObject(content));
    rec.page = d.q.makeIndirectObject(page);
    d.q.addPage(rec.page, false);
  } catch (const std::exception&) {
    rec.page = OH::newNull();
  }
  d.surface.reset();
}

size_t Document::page_count() const { return impl_->pages.size(); }

void Document::set_outline(std::vector<OutlineNode> nodes) { impl_->outline = std::move(nodes); }
void Document::set_tag_tree(TagTree tree) { impl_->tags = std::move(tree); }

namespace {

OH dest_array(DocumentImpl& d, const Destination& dest) {
  if (dest.page >= d.pages.size() || !d.pages[dest.page].page.isDictionary()) return OH::newNull();
  auto a = OH::newArray();
  a.appendItem(d.pages[dest.page].page);
  a.appendItem(name("/XYZ"));
  a.appendItem(real(dest.x));
  a.appendItem(real(d.pages[dest.page].height - dest.y));
  a.appendItem(OH::newNull());
  return a;
}

// Outline items of one level under `parent`; returns (first, last, count).
std::tuple<OH, OH, int> outline_items(DocumentImpl& d, const std::vector<OutlineNode>& nodes, OH parent) {
  OH first = OH::newNull(), prev = OH::newNull();
  int count = 0;
  for (const auto& n : nodes) {
    auto item = d.q.makeIndirectObject(OH::newDictionary());
    item.replaceKey("/Title", OH::newUnicodeString(n.title));
    item.replaceKey("/Parent", parent);
    auto dest = dest_array(d, n.dest);
    if (!dest.isNull()) item.replaceKey("/Dest", dest);
    if (!prev.isNull()) {
      prev.replaceKey("/Next", item);
      item.replaceKey("/Prev", prev);
    } else {
      first = item;
    }
    if (!n.children.empty()) {
      auto [f, l, c] = outline_items(d, n.children, item);
      item.replaceKey("/First", f);
      item.replaceKey("/Last", l);
      item.replaceKey("/Count", OH::newInteger(-c));
    }
    prev = item;
    ++count;
  }
  return {first, prev, count};
}

struct TagBuild {
  DocumentImpl& d;
  std::vector<std::vector<OH>> parents;  // page -> mcid -> element
  std::optional<std::string> lang;

  OH element(const TagNode& n, OH parent, bool top) {
    auto e = d.q.makeIndirectObject(OH::newDictionary());
    e.replaceKey("/Type", name("/StructElem"));
    e.replaceKey("/S", OH::newName("/" + (n.type.empty() ? std::string("Div") : n.type)));
    e.replaceKey("/P", parent);
    if (n.title) e.replaceKey("/T", OH::newUnicodeString(*n.title));
    if (n.alt) e.replaceKey("/Alt", OH::newUnicodeString(*n.alt));
    if (top && lang) e.replaceKey("/Lang", OH::newUnicodeString(*lang));
    auto kids = OH::newArray();
    std::optional<uint32_t> elem_page;
    for (const auto& k : n.kids) {
      if (k.content) {
        uint32_t pg = k.content->page, mcid = k.content->mcid;
        if (pg >= d.pages.size() || d.pages[pg].page.isNull() || mcid >= d.pages[pg].mcids) continue;
        if (!elem_page) {
          elem_page = pg;
          e.replaceKey("/Pg", d.pages[pg].page);
        }
        if (*elem_page == pg) {
          kids.appendItem(OH::newInteger(mcid));
        } else {
          auto mcr = OH::newDictionary();
          mcr.replaceKey("/Type", name("/MCR"));
          mcr.replaceKey("/Pg", d.pages[pg].page);
          mcr.replaceKey("/MCID", OH::newInteger(mcid));
          kids.appendItem(mcr);
        }
        parents[pg][mcid] = e;
      } else {
        kids.appendItem(element(k, e, false));
      }
    }
    e.replaceKey("/K", kids);
    return e;
  }
};

void write_tags(DocumentImpl& d, const TagTree& tree) {
  auto root = d.q.makeIndirectObject(OH::newDictionary());
  root.replaceKey("/Type", name("/StructTreeRoot"));
  TagBuild b{d, {}, tree.language};
  b.parents.resize(d.pages.size());
  for (size_t i = 0; i < d.pages.size(); ++i) b.parents[i].assign(d.pages[i].mcids, OH::newNull());
  auto kids = OH::newArray();
  for (const auto& n : tree.roots) kids.appendItem(b.element(n, root, true));
  root.replaceKey("/K", kids);
  auto nums = OH::newArray();
  int key = 0;
  for (size_t i = 0; i < d.pages.size(); ++i) {
    if (d.pages[i].page.isNull()) continue;
    d.pages[i].page.replaceKey("/StructParents", OH::newInteger(key));
    d.pages[i].page.replaceKey("/Tabs", name("/S"));
    auto arr = OH::newArray();
    for (auto& e : b.parents[i]) arr.appendItem(e);
    nums.appendItem(OH::newInteger(key));
    nums.appendItem(d.q.makeIndirectObject(arr));
    ++key;
  }
  auto ptree = OH::newDictionary();
  ptree.replaceKey("/Nums", nums);
  root.replaceKey("/ParentTree", d.q.makeIndirectObject(ptree));
  root.replaceKey("/ParentTreeNextKey", OH::newInteger(key));
  auto cat = d.q.getRoot();
  cat.replaceKey("/StructTreeRoot", root);
  cat.replaceKey("/MarkInfo", OH::parse("<< /Marked true >>"));
}

void write_links(DocumentImpl& d) {
  for (auto& rec : d.pages) {
    if (rec.links.empty() || rec.page.isNull()) continue;
    auto annots = OH::newArray();
    for (const auto& l : rec.links) {
      auto a = OH::newDictionary();
      a.replaceKey("/Type", name("/Annot"));
      a.replaceKey("/Subtype", name("/Link"));
      auto r = OH::newArray();
      r.appendItem(real(l.left));
      r.appendItem(real(rec.height - l.bottom));
      r.appendItem(real(l.right));
      r.appendItem(real(rec.height - l.top));
      a.replaceKey("/Rect", r);
      a.replaceKey("/Border", OH::parse("[0 0 0]"));
      a.replaceKey("/F", OH::newInteger(4));
      if (!l.alt.empty()) a.replaceKey("/Contents", OH::newUnicodeString(l.alt));
      if (const auto* dest = std::get_if<Destination>(&l.target)) {
        auto arr = dest_array(d, *dest);
        if (arr.isNull()) continue;
        a.replaceKey("/Dest", arr);
      } else {
        auto act = OH::newDictionary();
        act.replaceKey("/S", name("/URI"));
        act.replaceKey("/URI", OH::newString(std::get<Uri>(l.target).uri));
        a.replaceKey("/A", act);
      }
      annots.appendItem(d.q.makeIndirectObject(a));
    }
    rec.page.replaceKey("/Annots", annots);
  }
}

void write_metadata(DocumentImpl& d, const Metadata& m) {
  auto info = OH::newDictionary();
  if (m.title) info.replaceKey("/Title", OH::newUnicodeString(*m.title));
  if (m.subject) info.replaceKey("/Subject", OH::newUnicodeString(*m.subject));
  if (!m.authors.empty()) {
    std::string a;
    for (const auto& s : m.authors) a += (a.empty() ? "" : "; ") + s;
    info.replaceKey("/Author", OH::newUnicodeString(a));
  }
  if (!m.keywords.empty()) {
    std::string k;
    for (const auto& s : m.keywords) k += (k.empty() ? "" : ", ") + s;
    info.replaceKey("/Keywords", OH::newUnicodeString(k));
  }
  if (!m.creator.empty()) info.replaceKey("/Creator", OH::newUnicodeString(m.creator));
  if (!m.producer.empty()) info.replaceKey("/Producer", OH::newUnicodeString(m.producer));
  if (m.created) info.replaceKey("/CreationDate", OH::newString(pdf_date(*m.created)));
  d.q.getTrailer().replaceKey("/Info", d.q.makeIndirectObject(info));
  auto cat = d.q.getRoot();
  if (m.language) cat.replaceKey("/Lang", OH::newString(*m.language));
  if (m.title) cat.replaceKey("/ViewerPreferences", OH::parse("<< /DisplayDocTitle true >>"));
}

}  // namespace

std::expected<std::vector<uint8_t>, WriteError> Document::finish() {
  auto& d = *impl_;
  if (d.surface) finish_page({});
  try {
    for (uint32_t i = 0; i < d.fonts.size(); ++i) {
      if (auto err = embed_font(d.q, *d.fonts[i], d.settings.compress))
        return std::unexpected(WriteError{FontId{i}, *err});
    }
    if (d.meta) write_metadata(d, *d.meta);
    write_links(d);
    if (!d.outline.empty()) {
      auto root = d.q.makeIndirectObject(OH::newDictionary());
      root.replaceKey("/Type", name("/Outlines"));
      auto [f, l, c] = outline_items(d, d.outline, root);
      root.replaceKey("/First", f);
      root.replaceKey("/Last", l);
      root.replaceKey("/Count", OH::newInteger(c));
      d.q.getRoot().replaceKey("/Outlines", root);
      d.q.getRoot().replaceKey("/PageMode", name("/UseOutlines"));
    }
    if (d.settings.tagged && d.tags) write_tags(d, *d.tags);
    QPDFWriter w(d.q);
    w.setOutputMemory();
    w.setDecodeLevel(qpdf_dl_none);
    w.setCompressStreams(false);
    w.setObjectStreamMode(d.settings.compress ? qpdf_o_generate : qpdf_o_disable);
    w.setMinimumPDFVersion("1.7");
    w.setDeterministicID(true);
    w.setQDFMode(false);
    w.write();
    auto buf = w.getBufferSharedPointer();
    std::vector<uint8_t> out(buf->getBuffer(), buf->getBuffer() + buf->getSize());
    return out;
  } catch (const std::exception& e) {
    return std::unexpected(WriteError{std::nullopt, e.what()});
  }
}

}  // namespace folimo::pdf::writer
