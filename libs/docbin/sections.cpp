#include "docbin/sections.h"

#include <algorithm>

#include "docbin/bytes.h"
#include "docbin/fmt.h"

namespace folimo::docbin::sections {

std::vector<Section> parse(std::string_view word, std::string_view table, const Fib& fib) {
  std::vector<Section> out;
  auto p = fib.pair(pair::PlcfSed);
  if (!p) return out;
  auto [fc, lcb] = *p;
  if (uint64_t{fc} + lcb > table.size() || lcb < 4 || lcb % 16 != 4 || lcb == 4) return out;
  std::string_view plc = table.substr(fc, lcb);
  size_t n = std::min<size_t>((lcb - 4) / 16, kMaxSections);
  size_t total = (lcb - 4) / 16;
  for (size_t i = 0; i < n; ++i) {
    Section s;
    s.end = bytes::d32(plc, 4 * (i + 1));
    uint32_t sepx = bytes::u32(plc, 4 * (total + 1) + 12 * i + 2).value_or(0xFFFFFFFF);
    doc::SectionProps& sp = s.props;
    sp = doc::SectionProps{};
    std::optional<bool> orient;
    auto c = bytes::u16(word, sepx);
    if (c && *c >= 2 && bytes::fits(word, uint64_t{sepx} + 2, *c)) {
      for (const Sprm& m : fmt::sprms(word.substr(uint64_t{sepx} + 2, *c))) {
        auto b = bytes::u8(m.arg, 0);
        auto w = bytes::i16(m.arg, 0);
        auto len = [&](float lo) -> std::optional<float> {
          if (!w) return std::nullopt;
          return std::max(std::clamp(*w / 20.0f, 0.0f, 1584.0f), lo);
        };
        switch (m.op) {
          case 0x3009:
            if (b) {
              using S = doc::SectionStart;
              static constexpr S kStart[] = {S::continuous, S::nextColumn, S::nextPage, S::evenPage, S::oddPage};
              sp.start = *b < 5 ? kStart[*b] : S::nextPage;
            }
            break;
          case 0x300A:
            if (b) sp.titlePage = *b != 0;
            break;
          case 0x301D:
            if (b && (*b == 1 || *b == 2)) orient = *b == 2;
            break;
          case 0x3228:  // sprmSFBiDi: a right-to-left section
            if (b) sp.rtl = *b != 0;
            break;
          case 0x500B:
            if (w) sp.columns.count = *w < 0 ? 44 : std::min<uint32_t>(static_cast<uint32_t>(*w) + 1, 44);
            break;
          case 0x501C:
            if (w) sp.pageNumStart = std::max<int32_t>(*w, 0);
            break;
          case 0x9023:
            if (auto v = len(0)) sp.marginTop = *v;
            break;
          case 0x9024:
            if (auto v = len(0)) sp.marginBottom = *v;
            break;
          case 0xB017:
            if (auto v = len(0)) sp.header = *v;
            break;
          case 0xB018:
            if (auto v = len(0)) sp.footer = *v;
            break;
          case 0xB01F:
            if (auto v = len(7.2f)) sp.pageW = *v;
            break;
          case 0xB020:
            if (auto v = len(7.2f)) sp.pageH = *v;
            break;
          case 0xB021:
            if (auto v = len(0)) sp.marginLeft = *v;
            break;
          case 0xB022:
            if (auto v = len(0)) sp.marginRight = *v;
            break;
          case 0xB025:
            if (auto v = len(0)) sp.gutter = *v;
            break;
          default:
            break;
        }
      }
    }
    sp.landscape = orient ? *orient : sp.pageW > sp.pageH;
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::pair<uint32_t, uint32_t>> header_stories(std::string_view table, const Fib& fib) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  auto p = fib.pair(pair::PlcfHdd);
  if (!p) return out;
  auto [fc, lcb] = *p;
  if (uint64_t{fc} + lcb > table.size() || lcb < 8) return out;
  size_t n = std::min<size_t>(lcb / 4, kMaxHeaderCps);
  uint32_t largest = 0;
  for (size_t j = 0; j + 1 < n; ++j) {
    uint32_t s = bytes::d32(table, uint64_t{fc} + 4 * j), e = bytes::d32(table, uint64_t{fc} + 4 * (j + 1));
    if (s < largest || e < s) e = s;
    out.emplace_back(s, e);
    largest = std::max(largest, e);
  }
  return out;
}

}  // namespace folimo::docbin::sections
