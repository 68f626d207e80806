#include "docbin/list.h"

#include <algorithm>

#include "base/utf8.h"
#include "docbin/bytes.h"
#include "docbin/fmt.h"

namespace folimo::docbin::list {

using doc::NumFormat;

std::optional<RawLvl> parse_lvl(std::string_view t, uint64_t pos) {
  if (!bytes::fits(t, pos, 28)) return std::nullopt;
  RawLvl l;
  l.iStartAt = std::min<uint32_t>(bytes::d32(t, pos), 32767);
  l.nfc = bytes::b8(t, pos + 4);
  uint8_t f = bytes::b8(t, pos + 5);
  l.jc = f & 3;
  l.legal = (f & 4) != 0;
  l.noRestart = (f & 8) != 0;
  for (size_t i = 0; i < 9; ++i) l.nums[i] = bytes::b8(t, pos + 6 + i);
  l.follow = bytes::b8(t, pos + 15);
  size_t chpx = bytes::b8(t, pos + 24), papx = bytes::b8(t, pos + 25);
  uint64_t at = pos + 28;
  if (bytes::fits(t, at, papx)) l.papx = std::string(t.substr(at, papx));
  at += papx;
  if (bytes::fits(t, at, chpx)) l.chpx = std::string(t.substr(at, chpx));
  at += chpx;
  auto count = bytes::u16(t, at);
  if (!count) return std::nullopt;
  size_t units = std::min<size_t>(*count, kMaxNumberText);
  if (!bytes::fits(t, at + 2, 2 * units)) return std::nullopt;
  for (size_t i = 0; i < units; ++i) l.text.push_back(static_cast<char16_t>(bytes::w16(t, at + 2 + 2 * i)));
  l.size = 28 + papx + chpx + 2 + 2 * units;
  return l;
}

NumFormat format_of(uint8_t nfc) {
  static constexpr std::array<NumFormat, 40> kFirst = {NumFormat::decimal,
                                                       NumFormat::upperRoman,
                                                       NumFormat::lowerRoman,
                                                       NumFormat::upperLetter,
                                                       NumFormat::lowerLetter,
                                                       NumFormat::ordinal,
                                                       NumFormat::cardinalText,
                                                       NumFormat::ordinalText,
                                                       NumFormat::hex,
                                                       NumFormat::chicago,
                                                       NumFormat::ideographDigital,
                                                       NumFormat::japaneseCounting,
                                                       NumFormat::aiueo,
                                                       NumFormat::iroha,
                                                       NumFormat::decimalFullWidth,
                                                       NumFormat::decimalHalfWidth,
                                                       NumFormat::japaneseLegal,
                                                       NumFormat::japaneseDigitalTenThousand,
                                                       NumFormat::decimalEnclosedCircle,
                                                       NumFormat::decimalFullWidth2,
                                                       NumFormat::aiueoFullWidth,
                                                       NumFormat::irohaFullWidth,
                                                       NumFormat::decimalZero,
                                                       NumFormat::bullet,
                                                       NumFormat::ganada,
                                                       NumFormat::chosung,
                                                       NumFormat::decimalEnclosedFullstop,
                                                       NumFormat::decimalEnclosedParen,
                                                       NumFormat::decimalEnclosedCircleChinese,
                                                       NumFormat::ideographEnclosedCircle,
                                                       NumFormat::ideographTraditional,
                                                       NumFormat::ideographZodiac,
                                                       NumFormat::ideographZodiacTraditional,
                                                       NumFormat::taiwaneseCounting,
                                                       NumFormat::ideographLegalTraditional,
                                                       NumFormat::taiwaneseCountingThousand,
                                                       NumFormat::taiwaneseDigital,
                                                       NumFormat::chineseCounting,
                                                       NumFormat::chineseLegalSimplified,
                                                       NumFormat::chineseCountingThousand};
  // MS-DOC's MSONFC values past the East Asian block: Korean, Hebrew,
  // Arabic, Hindi, Thai, Vietnamese and Russian counting.
  static constexpr std::array<NumFormat, 19> kLater = {
      NumFormat::koreanDigital, NumFormat::koreanCounting,  NumFormat::koreanLegal,  NumFormat::koreanDigital2,
      NumFormat::hebrew1,       NumFormat::arabicAlpha,     NumFormat::hebrew2,      NumFormat::arabicAbjad,
      NumFormat::hindiVowels,   NumFormat::hindiConsonants, NumFormat::hindiNumbers, NumFormat::hindiCounting,
      NumFormat::thaiLetters,   NumFormat::thaiNumbers,     NumFormat::thaiCounting, NumFormat::vietnameseCounting,
      NumFormat::numberInDash,  NumFormat::russianLower,    NumFormat::russianUpper};
  if (nfc < kFirst.size()) return kFirst[nfc];
  if (nfc >= 41 && nfc < 41 + kLater.size()) return kLater[nfc - 41];
  if (nfc == 255) return NumFormat::none;
  return NumFormat::decimal;
}

doc::Level level_of(const RawLvl& l, size_t index, const std::vector<std::string>& fonts) {
  doc::Level out;
  std::string text;
  for (size_t i = 0; i < l.text.size(); ++i) {
    char16_t u = l.text[i];
    size_t p = i + 1;
    if (u <= 8 && std::find(l.nums.begin(), l.nums.end(), p) != l.nums.end()) {
      text += '%';
      text += static_cast<char>('1' + u);
      continue;
    }
    // Symbol-font bullets live in the private-use block F0xx; their low
    // byte names the glyph. Other characters keep their code point.
    char32_t cp = u;
    if (u >= 0xF000 && u <= 0xF0FF) {
      switch (u & 0xFF) {
        case 0x6F:
          cp = U'\u25CB';
          break;
        case 0x77:
        case 0x78:
          cp = U'\u25CF';
          break;
        case 0xA7:
          cp = U'\u25AA';
          break;
        case 0xB7:
          cp = U'\u2022';
          break;
        default:
          cp = u & 0xFF;
          break;
      }
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      cp = 0xFFFD;
    }
    base::utf8::append(text, cp);
  }
  if (text.empty()) text = "\u2022";
  doc::ParaProps para;
  for (const Sprm& s : fmt::sprms(l.papx))
    if (s.sgc() == fmt::kParaGroup) fmt::apply_para(para, s);
  out.indent = para.indentLeft ? std::clamp(*para.indentLeft, 0.0f, 1000.0f)
                               : std::min(static_cast<float>(index + 1) * 18.0f, 1000.0f);
  out.hanging = para.indentFirst ? std::clamp(-*para.indentFirst, 0.0f, 1000.0f) : 18.0f;
  out.chr = fmt::char_props(l.chpx, fonts, {});
  out.start = l.iStartAt == 0 ? 1 : l.iStartAt;
  out.format = format_of(l.nfc);
  out.text = std::move(text);
  out.align = l.jc == 1 ? doc::Align::center : l.jc == 2 ? doc::Align::right : doc::Align::left;
  out.suffix = l.follow == 1   ? doc::LevelSuffix::space
               : l.follow == 2 ? doc::LevelSuffix::nothing
                               : doc::LevelSuffix::tab;
  out.restart = !l.noRestart;
  out.legal = l.legal;
  return out;
}

doc::Numbering parse(std::string_view t, const Fib& fib, const std::vector<std::string>& fonts) {
  doc::Numbering out;
  if (fib.rg.size() <= 147) return out;
  uint32_t fc = fib.rg[146];
  auto clst = bytes::u16(t, fc);
  if (!clst || *clst < 1 || *clst > kMaxLists) return out;
  struct Lst {
    int32_t lsid;
    size_t nlevels;
    std::vector<RawLvl> levels;
  };
  std::vector<Lst> lists;
  for (size_t i = 0; i < *clst; ++i) {
    uint64_t at = uint64_t{fc} + 2 + 28 * i;
    auto lsid = bytes::i32(t, at);
    auto flags = bytes::u8(t, at + 26);
    lists.push_back(Lst{lsid.value_or(-1), flags ? ((*flags & 1) ? 1u : 9u) : 9u, {}});
  }
  uint64_t pos = uint64_t{fc} + 2 + 28 * uint64_t{*clst};
  bool ok = true;
  for (Lst& l : lists) {
    for (size_t k = 0; ok && k < l.nlevels; ++k) {
      auto lvl = parse_lvl(t, pos);
      if (!lvl) {
        ok = false;
        break;
      }
      pos += lvl->size;
      l.levels.push_back(std::move(*lvl));
    }
  }
  for (size_t k = 0; k < lists.size(); ++k) {
    doc::AbstractNum a;
    a.id = static_cast<uint32_t>(k);
    for (size_t i = 0; i < lists[k].levels.size(); ++i) a.levels.push_back(level_of(lists[k].levels[i], i, fonts));
    out.abstracts.push_back(std::move(a));
  }
  if (fib.rg.size() <= 149 || fib.rg[149] == 0) return out;
  uint32_t lfc = fib.rg[148];
  auto mac = bytes::u32(t, lfc);
  if (!mac) return out;
  size_t n = std::min<size_t>(*mac, kMaxLfos);
  struct Lfo {
    int32_t lsid;
    uint32_t clfolvl;
  };
  std::vector<Lfo> lfos;
  for (size_t j = 0; j < n; ++j) {
    uint64_t at = uint64_t{lfc} + 4 + 16 * j;
    lfos.push_back(Lfo{bytes::i32(t, at).value_or(-1), bytes::u32(t, at + 12).value_or(0)});
  }
  pos = uint64_t{lfc} + 4 + 16 * uint64_t{n};
  // Skips `count` LFOLVL records (with their LVLs); false at the stream end.
  auto skip = [&](uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
      if (!bytes::fits(t, pos, 8)) return false;
      bool formatting = (bytes::b8(t, pos + 4) & 0x20) != 0;
      pos += 8;
      if (formatting) {
        auto lvl = parse_lvl(t, pos);
        if (!lvl) return false;
        pos += lvl->size;
      }
    }
    return true;
  };
  for (size_t j = 0; j < lfos.size(); ++j) {
    auto it = std::find_if(lists.begin(), lists.end(), [&](const Lst& l) { return l.lsid == lfos[j].lsid; });
    if (it == lists.end()) {
      pos += 4;
      skip(lfos[j].clfolvl);
      continue;
    }
    size_t k = static_cast<size_t>(it - lists.begin());
    pos += 4;
    doc::Num num;
    num.id = static_cast<uint32_t>(j + 1);
    num.abstractId = static_cast<uint32_t>(k);
    std::vector<std::pair<uint8_t, RawLvl>> formats;
    size_t count = std::min<uint32_t>(lfos[j].clfolvl, 9);
    bool stopped = false;
    for (size_t r = 0; r < count; ++r) {
      if (!bytes::fits(t, pos, 8)) {
        stopped = true;
        break;
      }
      uint32_t start = std::min<uint32_t>(bytes::d32(t, pos), 32767);
      uint8_t b = bytes::b8(t, pos + 4);
      uint8_t ilvl = b & 0xF;
      pos += 8;
      std::optional<RawLvl> lvl;
      if (b & 0x20) {
        lvl = parse_lvl(t, pos);
        if (!lvl) {
          stopped = true;
          break;
        }
        pos += lvl->size;
      }
      if (b & 0x10) num.startOverrides.emplace_back(ilvl, start);
      if (lvl) formats.emplace_back(ilvl, std::move(*lvl));
    }
    if (!stopped && lfos[j].clfolvl >= 10) skip(lfos[j].clfolvl - 9);
    if (!formats.empty()) {
      doc::AbstractNum a = out.abstracts[k];
      for (auto& [ilvl, lvl] : formats)
        if (ilvl < a.levels.size()) a.levels[ilvl] = level_of(lvl, ilvl, fonts);
      a.id = static_cast<uint32_t>(out.abstracts.size());
      num.abstractId = a.id;
      out.abstracts.push_back(std::move(a));
    }
    out.nums.push_back(std::move(num));
  }
  return out;
}

}  // namespace folimo::docbin::list
