// The RTF writer: the body is written first into its own buffer while the
// fonts, colours, lists and authors it uses are collected; the header tables
// are then written from what was collected.

#include <array>
#include <cmath>

#include <fmt/core.h>

#include "base/num.h"
#include "base/text.h"
#include "base/utf8.h"
#include "doc/link.h"
#include "formats/model/export.h"
#include "formats/model/util.h"
#include "formats/rtf.h"
#include "image/encode.h"
#include "image/probe.h"

namespace folimo::formats::rtf {

namespace {

using model::FBlock;
using model::Inline;

constexpr std::string_view kDefaultFont = "Aptos";
constexpr std::string_view kCodeFontName = "Courier New";
constexpr doc::Rgb kLinkBlue{0x05, 0x63, 0xC1};
constexpr float kTableWidth = 9360;
constexpr size_t kMaxDepth = 8;
constexpr std::array<int, 6> kHeadingSizes = {40, 32, 28, 24, 24, 22};

int64_t round_i64(float v) { return base::sat_cast<int64_t>(std::round(v)); }
int64_t twips(float pt) { return round_i64(pt * 20.f); }

bool same_font(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// An unsigned decimal part of a date text at byte positions [at, at+n).
std::optional<uint32_t> date_part(std::string_view s, size_t at, size_t n) {
  if (at + n > s.size()) return std::nullopt;
  if (!base::utf8::is_char_boundary(s, at) || !base::utf8::is_char_boundary(s, at + n)) return std::nullopt;
  std::string_view p = s.substr(at, n);
  if (!p.empty() && p.front() == '+') p.remove_prefix(1);
  if (p.empty()) return std::nullopt;
  uint32_t v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint32_t(c - '0');
  }
  return v;
}

class Writer {
 public:
  explicit Writer(std::string default_font) { fonts.push_back(std::move(default_font)); }

  void blocks(const std::vector<FBlock>& bs, bool in_table, std::string_view term, std::string& out, size_t depth);
  void table(const model::FTable& t, std::string& out);
  void para(const model::Para& p, bool in_table, std::optional<std::pair<size_t, std::string>> list,
            std::string_view term, std::string& out);
  void run(const Inline::Text& t, std::string& out);
  void picture(const model::Img& img, std::string& out);
  size_t font(std::string_view name);
  size_t color(doc::Rgb c);
  size_t author(std::string_view name);

  std::vector<std::string> fonts;
  std::vector<doc::Rgb> colors;
  std::vector<std::array<bool, 9>> lists;
  std::optional<std::vector<std::string>> authors;
};

size_t Writer::font(std::string_view name) {
  for (size_t i = 0; i < fonts.size(); ++i)
    if (same_font(fonts[i], name)) return i;
  fonts.emplace_back(name);
  return fonts.size() - 1;
}

size_t Writer::color(doc::Rgb c) {
  for (size_t i = 0; i < colors.size(); ++i)
    if (colors[i] == c) return i + 1;
  colors.push_back(c);
  return colors.size();
}

size_t Writer::author(std::string_view name) {
  if (!authors) authors.emplace();
  std::string_view n = base::trim_white(name);
  if (n.empty()) return 0;
  for (size_t i = 0; i < authors->size(); ++i)
    if ((*authors)[i] == n) return i + 1;
  authors->emplace_back(n);
  return authors->size();
}

void Writer::blocks(const std::vector<FBlock>& bs, bool in_table, std::string_view term, std::string& out,
                    size_t depth) {
  if (bs.empty()) {
    out += "\\pard\\plain";
    if (in_table) out += "\\intbl";
    out += " ";
    out += term;
    out += "\n";
    return;
  }
  bool open = false;
  size_t list_no = 0;
  model::ListCounter counter;
  for (size_t i = 0; i < bs.size(); ++i) {
    std::string_view t = i + 1 == bs.size() ? term : std::string_view("\\par");
    if (const auto* tb = bs[i].table()) {
      if (depth > 0 || in_table) {
        std::vector<FBlock> flat;
        for (const auto& row : tb->rows)
          for (const auto& c : row) flat.insert(flat.end(), c.blocks.begin(), c.blocks.end());
        if (depth < kMaxDepth) blocks(flat, in_table, t, out, depth + 1);
      } else {
        table(*tb, out);
      }
      open = false;
      continue;
    }
    const model::Para& p = *bs[i].para();
    if (!p.list) {
      open = false;
      para(p, in_table, std::nullopt, t, out);
      continue;
    }
    bool kind = *p.list;
    uint8_t level = p.level;
    if (!(open && (level > 0 || kind == lists[list_no - 1][0]))) {
      std::array<bool, 9> def;
      def.fill(kind);
      std::array<bool, 9> set{};
      for (size_t j = i; j < bs.size(); ++j) {
        const auto* q = bs[j].para();
        if (!q || !q->list) break;
        size_t l = std::min<size_t>(q->level, 8);
        if (l == 0 && set[0] && *q->list != def[0]) break;
        if (!set[l]) {
          def[l] = *q->list;
          set[l] = true;
        }
      }
      lists.push_back(def);
      list_no = lists.size();
      counter = {};
      open = true;
    }
    std::string label = counter.label(kind, level);
    para(p, in_table, std::pair{list_no, std::move(label)}, t, out);
  }
}

void Writer::table(const model::FTable& t, std::string& out) {
  auto span = [](const model::Cell& c) { return size_t(c.colspan == 0 ? 1 : std::min<uint32_t>(c.colspan, 63)); };
  size_t n = 1;
  for (const auto& row : t.rows) {
    size_t sum = 0;
    for (const auto& c : row) sum += span(c);
    n = std::max(n, sum);
  }
  std::vector<float> widths;
  bool given = t.widths.size() == n &&
               std::all_of(t.widths.begin(), t.widths.end(), [](float w) { return w > 0 && std::isfinite(w); });
  for (size_t i = 0; i < n; ++i) widths.push_back(given ? t.widths[i] * 20 : kTableWidth / float(n));
  for (const auto& row : t.rows) {
    out += "\\trowd\\trgaph108\\trleft0";
    if (!row.empty() && std::all_of(row.begin(), row.end(), [](const model::Cell& c) { return c.header; }))
      out += "\\trhdr";
    size_t p = 0;
    float e = 0;
    for (const auto& c : row) {
      size_t from = p;
      p += span(c);
      for (size_t k = from; k < std::min(p, n); ++k) e += widths[k];
      if (c.covered) {
        out += "\\clvmrg";
      } else if (c.rowspan > 1) {
        out += "\\clvmgf";
      }
      out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
      if (c.shading) out += fmt::format("\\clcbpat{}", color(*c.shading));
      out += fmt::format("\\cellx{}", round_i64(e));
    }
    out += "\n";
    for (const auto& c : row) {
      if (c.covered) {
        out += "\\pard\\plain\\intbl \\cell\n";
        continue;
      }
      std::vector<FBlock> copies = c.blocks;
      if (c.header) {
        for (auto& b : copies)
          if (auto* q = b.para())
            for (auto& in : q->inlines)
              if (auto* tx = in.as<Inline::Text>()) tx->fmt.bold = true;
      }
      blocks(copies, true, "\\cell", out, 0);
    }
    out += "\\row\n";
  }
}

void Writer::para(const model::Para& p, bool in_table, std::optional<std::pair<size_t, std::string>> list,
                  std::string_view term, std::string& out) {
  using K = model::ParaKind;
  out += "\\pard\\plain";
  if (in_table) out += "\\intbl";
  int m = std::clamp<int>(p.heading, 1, 6);
  switch (p.kind) {
    case K::Heading:
      out += fmt::format("\\s{}\\outlinelevel{}", m, m - 1);
      break;
    case K::Title:
      out += "\\s7";
      break;
    case K::Quote:
      out += "\\s8";
      break;
    case K::Code:
      out += "\\s9";
      break;
    default:
      break;
  }
  switch (p.align.value_or(doc::Align::left)) {
    case doc::Align::center:
      out += "\\qc";
      break;
    case doc::Align::right:
      out += "\\qr";
      break;
    case doc::Align::justify:
    case doc::Align::distribute:
      out += "\\qj";
      break;
    default:
      out += "\\ql";
      break;
  }
  // Direction, so that right-to-left paragraphs read back as they were.
  if (p.rtl == true) out += "\\rtlpar\\rtlch";
  if (p.page_break) out += "\\pagebb";
  switch (p.kind) {
    case K::Heading:
      out += fmt::format("\\sb240\\sa80\\keepn\\b\\fs{}", kHeadingSizes[size_t(m - 1)]);
      break;
    case K::Title:
      out += "\\sa80\\fs56";
      break;
    case K::Quote:
      out += "\\li720\\ri720\\i";
      break;
    case K::Code:
      out += fmt::format("\\sa0\\f{}\\fs20", font(kCodeFontName));
      break;
    case K::Rule:
      out += "\\brdrb\\brdrs\\brdrw15\\brsp20";
      break;
    default:
      break;
  }
  if (p.list && list) {
    size_t l = std::min<size_t>(p.level, 8);
    out += fmt::format("\\ls{}\\ilvl{}\\fi-360\\li{} {{\\listtext\\pard\\plain {}\\tab}}", list->first, l,
                       720 * (l + 1), esc(list->second));
  }
  out += " ";
  std::vector<Inline> storage;
  for (const auto& in : model::equations_as_text(p.inlines, storage)) {
    if (const auto* t = in.as<Inline::Text>()) {
      run(*t, out);
    } else if (const auto* img = in.as<Inline::Image>()) {
      picture(*img, out);
    } else if (const auto* b = in.as<Inline::Bookmark>()) {
      std::string n = esc(b->name);
      out += "{\\*\\bkmkstart " + n + "}{\\*\\bkmkend " + n + "}";
    }
  }
  out += term;
  out += "\n";
}

void Writer::run(const Inline::Text& t, std::string& out) {
  const model::Fmt& f = t.fmt;
  std::string pre;
  if (f.ins) {
    pre += fmt::format("\\revised\\revauth{}", author(f.ins->author));
    if (auto d = iso_to_dttm(f.ins->date)) pre += fmt::format("\\revdttm{}", int32_t(*d));
  }
  if (f.del) {
    pre += fmt::format("\\deleted\\revauthdel{}", author(f.del->author));
    if (auto d = iso_to_dttm(f.del->date)) pre += fmt::format("\\revdttmdel{}", int32_t(*d));
  }
  if (f.bold) pre += "\\b";
  if (f.italic) pre += "\\i";
  if (f.underline || f.link) pre += "\\ul";
  if (f.strike) pre += "\\strike";
  if (f.sup) {
    pre += "\\super";
  } else if (f.sub) {
    pre += "\\sub";
  }
  if (f.mono) {
    pre += fmt::format("\\f{}", font(kCodeFontName));
  } else if (f.font) {
    pre += fmt::format("\\f{}", font(*f.font));
  }
  if (f.size) pre += fmt::format("\\fs{}", std::clamp<int64_t>(round_i64(*f.size * 2), 2, 3276));
  if (f.color) {
    pre += fmt::format("\\cf{}", color(*f.color));
  } else if (f.link) {
    pre += fmt::format("\\cf{}", color(kLinkBlue));
  }
  if (f.background) pre += fmt::format("\\chcbpat{}", color(*f.background));
  std::string text = pre.empty() ? esc(t.text) : "{" + pre + " " + esc(t.text) + "}";
  if (f.link && doc::link::is_safe_href(*f.link)) {
    std::string target = *f.link;
    for (size_t q = target.find('"'); q != std::string::npos; q = target.find('"', q + 3)) target.replace(q, 1, "%22");
    out += "{\\field{\\*\\fldinst{HYPERLINK \"" + esc(target) + "\"}}{\\fldrslt{" + text + "}}}";
  } else {
    out += text;
  }
}

void Writer::picture(const model::Img& img, std::string& out) {
  std::vector<uint8_t> converted;
  std::span<const uint8_t> bytes;
  std::string_view kind;
  static const std::vector<uint8_t> kEmpty;
  const std::vector<uint8_t>& data = img.data ? *img.data : kEmpty;
  if (img.format == "png") {
    bytes = data;
    kind = "\\pngblip";
  } else if (img.format == "jpg" || img.format == "jpeg") {
    bytes = data;
    kind = "\\jpegblip";
  } else {
    auto decoded = model::decode_bounded(data);
    if (!decoded) return;
    auto png = image::encode_png(decoded->width, decoded->height, decoded->rgba);
    if (!png) return;
    converted = std::move(*png);
    bytes = converted;
    kind = "\\pngblip";
  }
  auto px = image::dimensions(bytes).value_or(std::pair<uint32_t, uint32_t>{1, 1});
  out += fmt::format("{{\\pict{}\\picw{}\\pich{}\\picwgoal{}\\pichgoal{}\n", kind, px.first, px.second,
                     twips(img.width), twips(img.height));
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); i += 64) {
    for (size_t j = i; j < std::min(bytes.size(), i + 64); ++j) {
      out += kHex[bytes[j] >> 4];
      out += kHex[bytes[j] & 15];
    }
    out += "\n";
  }
  out += "}";
}

void info(std::string& out, const model::Meta& m) {
  out += "{\\info";
  const std::pair<std::string_view, const std::string*> fields[] = {{"title", &m.title},
                                                                    {"author", &m.author},
                                                                    {"subject", &m.subject},
                                                                    {"keywords", &m.keywords},
                                                                    {"doccomm", &m.description}};
  for (const auto& [key, value] : fields)
    if (!value->empty()) out += fmt::format("{{\\{} {}}}", key, esc(*value));
  const std::string& c = m.created;
  if (c.size() >= 10) {
    auto y = date_part(c, 0, 4), mo = date_part(c, 5, 2), d = date_part(c, 8, 2);
    if (y && mo && d) {
      uint32_t h = date_part(c, 11, 2).value_or(0), mi = date_part(c, 14, 2).value_or(0);
      out += fmt::format("{{\\creatim\\yr{}\\mo{}\\dy{}\\hr{}\\min{}}}", *y, *mo, *d, h, mi);
    }
  }
  out += "}\n";
}

void list_tables(std::string& out, const std::vector<std::array<bool, 9>>& lists) {
  static constexpr std::array<int, 3> kNfc = {0, 4, 2};
  static constexpr std::array<int, 3> kBullet = {8226, 9702, 9642};
  out += "{\\*\\listtable";
  for (size_t i = 0; i < lists.size(); ++i) {
    out += fmt::format("\n{{\\list\\listtemplateid{}\\listhybrid", i + 1);
    for (size_t l = 0; l < 9; ++l) {
      size_t indent = 720 * (l + 1);
      if (lists[i][l]) {
        int f = kNfc[l % 3];
        out += fmt::format(
            "{{\\listlevel\\levelnfc{0}\\levelnfcn{0}\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0"
            "\\levelindent0{{\\leveltext\\'02\\'{1:02x}.;}}{{\\levelnumbers\\'01;}}\\fi-360\\li{2}\\lin{2}}}",
            f, l, indent);
      } else {
        out += fmt::format(
            "{{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0"
            "\\levelindent0{{\\leveltext\\'01\\u{0}?;}}{{\\levelnumbers;}}\\fi-360\\li{1}\\lin{1}}}",
            int16_t(kBullet[l % 3]), indent);
      }
    }
    out += fmt::format("{{\\listname ;}}\\listid{}}}", i + 1);
  }
  out += "}\n{\\*\\listoverridetable";
  for (size_t i = 0; i < lists.size(); ++i)
    out += fmt::format("{{\\listoverride\\listid{0}\\listoverridecount0\\ls{0}}}", i + 1);
  out += "}\n";
}

}  // namespace

std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    char32_t c = d ? d->cp : 0xFFFD;
    i += d ? d->len : 1;
    switch (c) {
      case '\t':
        out += "\\tab ";
        continue;
      case '\n':
        out += "\\line ";
        continue;
      case '\f':
        out += "\\page ";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '{':
        out += "\\{";
        continue;
      case '}':
        out += "\\}";
        continue;
      case 0xA0:
        out += "\\~";
        continue;
      case 0xAD:
        out += "\\-";
        continue;
      case 0x2011:
        out += "\\_";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) continue;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x10000) {
      out += fmt::format("\\u{}?", int16_t(uint16_t(c)));
    } else {
      char32_t v = c - 0x10000;
      out +=
          fmt::format("\\u{}?\\u{}?", int16_t(uint16_t(0xD800 + (v >> 10))), int16_t(uint16_t(0xDC00 + (v & 0x3FF))));
    }
  }
  return out;
}

std::string export_text(const doc::Document& d) {
  model::Flow flow = model::flow_of(d, true);
  Writer w(d.styles.defaultChr.font.value_or(std::string(kDefaultFont)));
  std::string body;
  w.blocks(flow.blocks, false, "\\par", body, 0);
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl";
  for (size_t i = 0; i < w.fonts.size(); ++i) {
    // A ";" would end the entry, so it goes as an escaped byte.
    std::string name = esc(w.fonts[i]);
    for (size_t q = name.find(';'); q != std::string::npos; q = name.find(';', q + 4)) name.replace(q, 1, "\\'3b");
    out += fmt::format("{{\\f{}{}\\fcharset0 {};}}", i, model::is_mono(w.fonts[i]) ? "\\fmodern" : "\\fswiss", name);
  }
  out += "}\n{\\colortbl;";
  for (const auto& c : w.colors) out += fmt::format("\\red{}\\green{}\\blue{};", c.r, c.g, c.b);
  out += "}\n{\\*\\generator Nuvex Viduv;}\n{\\stylesheet{\\s0\\snext0 Normal;}";
  for (int n = 1; n <= 6; ++n)
    out += fmt::format("{{\\s{0}\\sbasedon0\\snext0\\outlinelevel{1}\\keepn\\b\\fs{2} heading {0};}}", n, n - 1,
                       kHeadingSizes[size_t(n - 1)]);
  out +=
      "{\\s7\\sbasedon0\\snext0\\fs56 Title;}{\\s8\\sbasedon0\\snext0\\li720\\ri720\\i Quote;}"
      "{\\s9\\sbasedon0\\snext9\\sa0\\fs20 Code;}}\n";
  if (!w.lists.empty()) list_tables(out, w.lists);
  if (w.authors) {
    out += "{\\*\\revtbl {Unknown;}";
    for (std::string a : *w.authors) {
      std::replace(a.begin(), a.end(), ';', ',');
      out += "{" + esc(a) + ";}";
    }
    out += "}\n";
  }
  info(out, flow.meta);
  const doc::SectionProps& s = d.lastSection;
  out +=
      fmt::format("\\paperw{}\\paperh{}\\margl{}\\margr{}\\margt{}\\margb{}\\viewkind4\n", twips(s.pageW),
                  twips(s.pageH), twips(s.marginLeft), twips(s.marginRight), twips(s.marginTop), twips(s.marginBottom));
  out += body;
  out += "}\n";
  return out;
}

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d) {
  std::string text = export_text(d);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace folimo::formats::rtf
