#include "docbin/fmt.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include "base/utf8.h"
#include "docbin/bytes.h"
#include "docbin/stsh.h"

namespace folimo::docbin::fmt {

using doc::CharProps;
using doc::ParaProps;

namespace {

std::optional<size_t> operand_len(uint16_t op, std::string_view rest) {
  auto b0 = bytes::u8(rest, 0);
  if (op == 0xD608) {
    auto w = bytes::u16(rest, 0);
    if (!w) return std::nullopt;
    return size_t{1} + *w;
  }
  if (op == 0xC615) {
    if (!b0) return std::nullopt;
    if (*b0 != 255) return size_t{1} + *b0;
    auto del = bytes::u8(rest, 1);
    if (!del) return std::nullopt;
    auto add = bytes::u8(rest, 4 * size_t{*del} + 2);
    if (!add) return std::nullopt;
    return 4 * size_t{*del} + 3 * size_t{*add} + 3;
  }
  switch (op >> 13) {
    case 0:
    case 1:
      return 1;
    case 2:
    case 4:
    case 5:
      return 2;
    case 3:
      return 4;
    case 7:
      return 3;
    default:
      if (!b0) return std::nullopt;
      return size_t{1} + *b0;
  }
}

// Toggle operands: 0 false, 0x80 unchanged, 0x81 the opposite of the base.
void toggle(std::optional<bool>& field, const Sprm& s, std::optional<bool> base) {
  auto v = bytes::u8(s.arg, 0);
  if (!v) return;
  if (*v == 0)
    field = false;
  else if (*v == 0x80)
    return;
  else if (*v == 0x81)
    field = !base.value_or(false);
  else
    field = true;
}

std::optional<std::string> font_at(const std::vector<std::string>& fonts, std::string_view arg) {
  auto i = bytes::u16(arg, 0);
  if (!i || *i >= fonts.size()) return std::nullopt;
  return fonts[*i];
}

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Keep and page-break flags: 0 clears, the toggle values leave them, others set.
void flag(std::optional<bool>& field, std::string_view arg) {
  auto v = bytes::u8(arg, 0);
  if (!v || *v == 0x80 || *v == 0x81) return;
  field = *v != 0;
}

}  // namespace

std::vector<Sprm> sprms(std::string_view g) {
  std::vector<Sprm> out;
  size_t pos = 0;
  while (g.size() - pos >= 2) {
    uint16_t op = bytes::w16(g, pos);
    std::string_view rest = g.substr(pos + 2);
    auto n = operand_len(op, rest);
    if (!n || *n > rest.size()) break;
    out.push_back(Sprm{op, rest.substr(0, *n)});
    pos += 2 + *n;
  }
  return out;
}

std::optional<Sprm> find(std::string_view g, uint16_t op) {
  for (const Sprm& s : sprms(g))
    if (s.op == op) return s;
  return std::nullopt;
}

std::optional<doc::Rgb> ico(uint32_t index) {
  static constexpr std::array<uint32_t, 16> kIco = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000,
                                                    0xFFFF00, 0xFFFFFF, 0x000080, 0x008080, 0x008000, 0x800080,
                                                    0x800000, 0x808000, 0x808080, 0xC0C0C0};
  if (index < 1 || index > 16) return std::nullopt;
  uint32_t c = kIco[index - 1];
  return doc::Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

std::optional<std::string> lang_tag(uint16_t lcid) {
  if (lcid == 0 || lcid == 0x0400 || lcid == 0x0800) return std::nullopt;
  char loc[64] = {};
  UErrorCode err = U_ZERO_ERROR;
  uloc_getLocaleForLCID(lcid, loc, sizeof loc, &err);
  if (U_FAILURE(err) || loc[0] == 0) return std::nullopt;
  char tag[96] = {};
  err = U_ZERO_ERROR;
  int32_t n = uloc_toLanguageTag(loc, tag, sizeof tag, true, &err);
  if (U_FAILURE(err) || n <= 0) return std::nullopt;
  return std::string(tag, static_cast<size_t>(n));
}

void apply_char(CharProps& p, const Sprm& s, const CharProps& base, const std::vector<std::string>& fonts) {
  auto b = bytes::u8(s.arg, 0);
  switch (s.op) {
    case 0x0835:
      toggle(p.bold, s, base.bold);
      break;
    case 0x0836:
      toggle(p.italic, s, base.italic);
      break;
    case 0x0837:
      toggle(p.strike, s, base.strike);
      break;
    case 0x083A:
      toggle(p.smallCaps, s, base.smallCaps);
      break;
    case 0x083B:
      toggle(p.caps, s, base.caps);
      break;
    case 0x083C:
      toggle(p.hidden, s, base.hidden);
      break;
    // Right-to-left and complex-script formatting (Arabic and Hebrew text).
    case 0x085A:
      toggle(p.rtl, s, base.rtl);
      break;
    case 0x0882:
      toggle(p.cs, s, base.cs);
      break;
    case 0x085C:
      toggle(p.boldCs, s, base.boldCs);
      break;
    case 0x085D:
      toggle(p.italicCs, s, base.italicCs);
      break;
    case 0x2A0C: {
      static constexpr std::array<doc::Highlight, 17> kHi = {
          doc::Highlight::none,        doc::Highlight::black,    doc::Highlight::blue,       doc::Highlight::turquoise,
          doc::Highlight::brightGreen, doc::Highlight::pink,     doc::Highlight::red,        doc::Highlight::yellow,
          doc::Highlight::white,       doc::Highlight::darkBlue, doc::Highlight::teal,       doc::Highlight::green,
          doc::Highlight::violet,      doc::Highlight::darkRed,  doc::Highlight::darkYellow, doc::Highlight::gray50,
          doc::Highlight::gray25};
      if (b && *b <= 16) p.highlight = kHi[*b];
      break;
    }
    case 0x2A3E: {
      if (!b) break;
      using U = doc::Underline;
      static constexpr std::array<U, 28> kUl = {
          U::none,   U::single, U::words,   U::double_,    U::dotted,  U::single,     U::thick,
          U::dash,   U::single, U::dotDash, U::dotDotDash, U::wave,    U::single,     U::single,
          U::single, U::single, U::single,  U::single,     U::single,  U::single,     U::dotted,
          U::single, U::single, U::thick,   U::dash,       U::dotDash, U::dotDotDash, U::doubleWave};
      p.underline = *b < kUl.size() ? kUl[*b] : U::single;
      break;
    }
    case 0x2A42:
      if (!b) break;
      if (*b == 0)
        p.color = doc::TextColor::Auto();
      else if (auto c = ico(*b))
        p.color = doc::TextColor::of(*c);
      break;
    case 0x4845:
      if (auto v = bytes::i16(s.arg, 0))
        p.vertAlign = *v > 0   ? doc::VertAlign::superscript
                      : *v < 0 ? doc::VertAlign::subscript
                               : doc::VertAlign::baseline;
      break;
    case 0x4A43:
      if (auto v = bytes::u16(s.arg, 0)) p.size = clampf(*v / 2.0f, 1, 1638);
      break;
    case 0x4A61:
      if (auto v = bytes::u16(s.arg, 0)) p.sizeCs = clampf(*v / 2.0f, 1, 1638);
      break;
    case 0x4A4F:
      if (auto f = font_at(fonts, s.arg)) p.font = *f;
      break;
    case 0x4A5E:
      if (auto f = font_at(fonts, s.arg)) p.fontCs = *f;
      break;
    case 0x485F:
      if (auto v = bytes::u16(s.arg, 0))
        if (auto t = lang_tag(*v)) p.langBidi = *t;
      break;
    case 0x6870:
      if (s.arg.size() >= 3)
        p.color = doc::TextColor::of(
            doc::Rgb{static_cast<uint8_t>(s.arg[0]), static_cast<uint8_t>(s.arg[1]), static_cast<uint8_t>(s.arg[2])});
      break;
    default:
      break;
  }
}

void apply_para(ParaProps& p, const Sprm& s) {
  auto b = bytes::u8(s.arg, 0);
  auto twips = [&](float lo, float hi) -> std::optional<float> {
    auto v = bytes::i16(s.arg, 0);
    if (!v) return std::nullopt;
    return clampf(*v / 20.0f, lo, hi);
  };
  auto chars = [&]() -> std::optional<float> {
    auto v = bytes::i16(s.arg, 0);
    if (!v) return std::nullopt;
    return *v / 100.0f;
  };
  switch (s.op) {
    case 0x2403:
    case 0x2461:
      if (b) p.align = *b <= 4 ? static_cast<doc::Align>(*b) : doc::Align::left;
      break;
    case 0x2405:
      flag(p.keepLines, s.arg);
      break;
    case 0x2406:
      flag(p.keepNext, s.arg);
      break;
    case 0x2407:
      flag(p.pageBreakBefore, s.arg);
      break;
    case 0x2441:
      if (b) p.bidi = *b != 0;
      break;
    case 0x2640:
      if (b) p.outlineLevel = std::min<uint8_t>(*b, 8);
      break;
    case 0x4455:
      if (auto v = chars()) p.indentRightChars = v;
      break;
    case 0x4456:
      if (auto v = chars()) p.indentLeftChars = v;
      break;
    case 0x4457:
      if (auto v = chars()) p.indentFirstChars = v;
      break;
    case 0x6412: {
      auto line = bytes::i16(s.arg, 0);
      if (!line) break;
      if (s.arg.size() >= 4 && bytes::w16(s.arg, 2) == 1)
        p.lineSpacing = doc::LineSpacing{doc::LineRule::multiple, clampf(std::abs(*line) / 240.0f, 0.06f, 132)};
      else if (*line < 0)
        p.lineSpacing = doc::LineSpacing{doc::LineRule::exactly, clampf(-*line / 20.0f, 0.7f, 1584)};
      else
        p.lineSpacing = doc::LineSpacing{doc::LineRule::atLeast, std::min(*line / 20.0f, 1584.0f)};
      break;
    }
    case 0x840E:
    case 0x845D:
      if (auto v = twips(-1000, 1000)) p.indentRight = v;
      break;
    case 0x840F:
    case 0x845E:
      if (auto v = twips(-1000, 1000)) p.indentLeft = v;
      break;
    case 0x8411:
    case 0x8460:
      if (auto v = twips(-1000, 1000)) p.indentFirst = v;
      break;
    case 0xA413:
      if (auto v = twips(0, 3168)) p.spaceBefore = v;
      break;
    case 0xA414:
      if (auto v = twips(0, 3168)) p.spaceAfter = v;
      break;
    case 0xC60D:
    case 0xC615:
      change_tabs(p, s);
      break;
    default:
      break;
  }
}

void change_tabs(ParaProps& p, const Sprm& s) {
  constexpr size_t kMaxTabs = 64;
  std::string_view a = s.arg;
  size_t del_count = bytes::b8(a, 1);
  size_t del_read = std::min(del_count, kMaxTabs);
  std::vector<float> dels;
  for (size_t i = 0; i < del_read; ++i)
    if (auto v = bytes::i16(a, 2 + 2 * i)) dels.push_back(*v / 20.0f);
  size_t at = 2 + 2 * del_read;
  if (s.op == 0xC615) at += 2 * del_read;
  auto add_count = bytes::u8(a, at);
  if (!add_count) return;
  std::vector<doc::TabStop> tabs = p.tabs.value_or(std::vector<doc::TabStop>{});
  std::erase_if(tabs, [&](const doc::TabStop& t) {
    return std::any_of(dels.begin(), dels.end(), [&](float d) { return std::abs(t.pos - d) <= 1.25f; });
  });
  for (float d : dels) tabs.push_back(doc::TabStop{d, doc::TabAlign::clear, doc::TabLeader::none});
  size_t adds = std::min<size_t>(*add_count, kMaxTabs);
  for (size_t i = 0; i < adds; ++i) {
    auto pos = bytes::i16(a, at + 1 + 2 * i);
    auto desc = bytes::u8(a, at + 1 + 2 * adds + i);
    if (!pos || !desc) break;
    float x = *pos / 20.0f;
    std::erase_if(tabs, [&](const doc::TabStop& t) { return std::abs(t.pos - x) <= 0.05f; });
    static constexpr std::array<doc::TabAlign, 5> kAlign = {
        doc::TabAlign::left, doc::TabAlign::center, doc::TabAlign::right, doc::TabAlign::decimal, doc::TabAlign::bar};
    static constexpr std::array<doc::TabLeader, 6> kLeader = {doc::TabLeader::none,       doc::TabLeader::dot,
                                                              doc::TabLeader::hyphen,     doc::TabLeader::underscore,
                                                              doc::TabLeader::underscore, doc::TabLeader::middleDot};
    uint8_t al = *desc & 7, ld = (*desc >> 3) & 7;
    tabs.push_back(doc::TabStop{x, al < kAlign.size() ? kAlign[al] : doc::TabAlign::left,
                                ld < kLeader.size() ? kLeader[ld] : doc::TabLeader::none});
  }
  std::stable_sort(tabs.begin(), tabs.end(),
                   [](const doc::TabStop& x, const doc::TabStop& y) { return std::strong_order(x.pos, y.pos) < 0; });
  p.tabs = std::move(tabs);
}

CharProps char_props(std::string_view grpprl, const std::vector<std::string>& fonts, const CharProps& base) {
  CharProps p = base;
  for (const Sprm& s : sprms(grpprl))
    if (s.sgc() == kCharGroup) apply_char(p, s, base, fonts);
  return p;
}

namespace {

std::string_view trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b) {
    auto d = base::utf8::decode(s, a);
    if (!d || !u_isUWhiteSpace(static_cast<UChar32>(d->cp))) break;
    a += d->len;
  }
  while (b > a) {
    size_t p = base::utf8::prev_char_start(s, b);
    auto d = base::utf8::decode(s, p);
    if (!d || !u_isUWhiteSpace(static_cast<UChar32>(d->cp))) break;
    b = p;
  }
  return s.substr(a, b - a);
}

std::string ascii_lower(std::string_view s) {
  std::string o(s);
  for (char& c : o)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return o;
}

std::string upper_first(std::string_view s) {
  auto d = base::utf8::decode(s, 0);
  if (!d) return std::string(s);
  icu::UnicodeString u;
  u.append(static_cast<UChar32>(d->cp));
  u.toUpper();
  std::string out;
  u.toUTF8String(out);
  out.append(s.substr(d->len));
  return out;
}

}  // namespace

std::string style_id(std::string_view name) {
  std::string_view t = trim(name);
  std::string low = ascii_lower(t);
  if (low == "title") return "Title";
  if (low == "normal") return "Normal";
  if (low == "subtitle") return "Subtitle";
  if (low == "default paragraph font") return "Default Paragraph Font";
  static constexpr std::array<std::string_view, 7> kLowered = {"quote",
                                                               "body text",
                                                               "body text 2",
                                                               "body text 3",
                                                               "body text indent",
                                                               "body text indent 2",
                                                               "body text indent 3"};
  if (std::find(kLowered.begin(), kLowered.end(), low) != kLowered.end()) return upper_first(low);
  std::string out;
  bool start = true;
  for (size_t i = 0; i < t.size();) {
    auto d = base::utf8::decode(t, i);
    size_t len = d ? d->len : 1;
    std::string_view ch = t.substr(i, len);
    if (start && d)
      out += upper_first(ch);
    else
      out.append(ch);
    start = d && d->cp == U' ';
    i += len;
  }
  return out;
}

uint8_t heading_level(std::string_view name) {
  std::string low = ascii_lower(trim(name));
  if (low.size() <= 8 || !low.starts_with("heading ")) return 0;
  std::string_view rest = std::string_view(low).substr(8);
  if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
  if (rest.empty()) return 0;
  uint32_t v = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<uint32_t>(c - '0');
    if (v > 255) return 0;
  }
  return v >= 1 && v <= 9 ? static_cast<uint8_t>(v) : 0;
}

doc::StyleSheet stylesheet(const std::vector<RawStyle>& raw, const std::vector<std::string>& fonts) {
  doc::StyleSheet sheet = doc::StyleSheet::empty();
  if (!fonts.empty()) sheet.defaultChr.font = fonts.front();
  if (!sheet.defaultChr.size) sheet.defaultChr.size = 10;
  auto usable = [&](uint32_t i) { return i != 4095 && i < raw.size() && !raw[i].name.empty(); };
  for (size_t i = 0; i < raw.size(); ++i) {
    const RawStyle& r = raw[i];
    if (r.name.empty()) continue;
    doc::Style st;
    st.id = style_id(r.name);
    st.kind = r.stk == 2   ? doc::StyleKind::character
              : r.stk == 3 ? doc::StyleKind::table
              : r.stk == 4 ? doc::StyleKind::numbering
                           : doc::StyleKind::paragraph;
    if (usable(r.istdBase) && r.istdBase != i) st.basedOn = style_id(raw[r.istdBase].name);
    std::vector<size_t> chain{i};
    while (chain.size() < 16) {
      uint32_t next = raw[chain.back()].istdBase;
      if (!usable(next) || next == chain.back() || std::find(chain.begin(), chain.end(), next) != chain.end()) break;
      chain.push_back(next);
    }
    std::reverse(chain.begin(), chain.end());
    for (size_t k : chain) {
      CharProps base = st.chr;
      for (const Sprm& s : sprms(raw[k].chpx))
        if (s.sgc() == kCharGroup) apply_char(st.chr, s, base, fonts);
      for (const Sprm& s : sprms(raw[k].papx))
        if (s.sgc() == kParaGroup) apply_para(st.para, s);
    }
    uint8_t h = heading_level(r.name);
    if (st.kind == doc::StyleKind::paragraph && !st.para.outlineLevel && h >= 1) st.para.outlineLevel = h - 1;
    std::string k = ascii_lower(trim(r.name));
    if (uint8_t n = heading_level(k); n >= 1)
      st.name = "Heading " + std::to_string(n);
    else if (k == "body text")
      st.name = "Body Text";
    else
      st.name = style_id(r.name);
    sheet.styles.push_back(std::move(st));
  }
  return sheet;
}

}  // namespace folimo::docbin::fmt
