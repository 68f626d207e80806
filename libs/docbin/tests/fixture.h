#pragma once
// Word 97-2003 files built in code: a FIB, one UTF-16 piece, one character
// and one paragraph disk page, and table-stream entries placed by pair number,
// wrapped in a compound file by our own writer.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "docbin/bytes.h"
#include "docbin/crypt.h"
#include "docx/cfb.h"

namespace folimo::docbin::test {

using bytes::put16;
using bytes::put32;

inline std::u16string u16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

inline std::string sprm(uint16_t op, std::initializer_list<uint8_t> arg) {
  std::string s;
  put16(s, op);
  for (uint8_t b : arg) s.push_back(static_cast<char>(b));
  return s;
}

struct DocFixture {
  static constexpr uint32_t kTextFc = 1024;
  std::u16string text;
  std::array<uint32_t, 7> ccp{};  // text, ftn, hdd, atn, edn, txbx, hdrtxbx; text defaults to the whole text
  std::vector<std::tuple<uint32_t, uint32_t, std::string>> chpx;  // CP range and grpprl
  std::map<uint32_t, std::pair<uint16_t, std::string>> papx;      // CP of a paragraph mark: istd, grpprl
  std::map<size_t, std::string> tables;                           // pair number: bytes in the table stream
  std::string data;
  uint16_t nfib = 0x00C1;
  bool omit_table = false;
  size_t reserve = 16;  // table-stream bytes before the first entry (room for an encryption header)

  // Few enough runs that the offsets and the property lists fit one page.
  static constexpr size_t kChpxPerPage = 40;
  static constexpr size_t kPapxPerPage = 12;

  std::string word_stream() const {
    std::string w(kTextFc, '\0');
    w[0] = static_cast<char>(0xEC), w[1] = static_cast<char>(0xA5);
    w[2] = static_cast<char>(nfib & 0xFF), w[3] = static_cast<char>(nfib >> 8);
    w[0x0B] = 0x02;  // 1Table
    w[0x20] = 0x0E;
    w[0x3E] = 0x16;
    std::array<uint32_t, 7> c = ccp;
    if (c[0] == 0 && c[1] == 0 && c[2] == 0) c[0] = static_cast<uint32_t>(text.size());
    const size_t offs[7] = {0x4C, 0x50, 0x54, 0x5C, 0x60, 0x64, 0x68};
    for (size_t i = 0; i < 7; ++i)
      for (size_t b = 0; b < 4; ++b) w[offs[i] + b] = static_cast<char>((c[i] >> (8 * b)) & 0xFF);
    w[0x98] = 0x5D;
    w.reserve(kTextFc + 2 * text.size() + 512 * (2 + chpx_runs().size() / kChpxPerPage + papx.size() / kPapxPerPage));
    for (char16_t u : text) put16(w, u);
    while (w.size() % 512) w.push_back(0);
    auto runs = chpx_runs();
    for (size_t i = 0; i < runs.size() || i == 0; i += kChpxPerPage)
      w += chpx_page(std::span(runs).subspan(std::min(i, runs.size()),
                                             std::min(kChpxPerPage, runs.size() - std::min(i, runs.size()))));
    std::vector<std::pair<uint32_t, std::pair<uint16_t, std::string>>> paras(papx.begin(), papx.end());
    for (size_t i = 0; i < paras.size() || i == 0; i += kPapxPerPage) {
      uint32_t start = i == 0 ? 0 : paras[i - 1].first + 1;
      w += papx_page(std::span(paras).subspan(std::min(i, paras.size()),
                                              std::min(kPapxPerPage, paras.size() - std::min(i, paras.size()))),
                     start);
    }
    return w;
  }
  uint32_t first_pn() const { return static_cast<uint32_t>((kTextFc + 2 * text.size() + 511) / 512); }
  size_t chpx_pages() const { return std::max<size_t>(1, (chpx_runs().size() + kChpxPerPage - 1) / kChpxPerPage); }
  size_t papx_pages() const { return std::max<size_t>(1, (papx.size() + kPapxPerPage - 1) / kPapxPerPage); }
  uint32_t fc_end() const { return static_cast<uint32_t>(kTextFc + 2 * text.size()); }
  uint32_t fc_of(uint32_t cp) const { return kTextFc + 2 * cp; }

  // The character runs covering the whole text.
  std::vector<std::tuple<uint32_t, uint32_t, std::string>> chpx_runs() const {
    std::vector<std::tuple<uint32_t, uint32_t, std::string>> runs;
    uint32_t at = 0;
    for (auto& [s, e, g] : chpx) {
      if (s > at) runs.emplace_back(at, s, "");
      runs.emplace_back(s, e, g);
      at = e;
    }
    if (at < text.size()) runs.emplace_back(at, static_cast<uint32_t>(text.size()), "");
    return runs;
  }

  std::string chpx_page(std::span<const std::tuple<uint32_t, uint32_t, std::string>> runs) const {
    std::string pg(512, '\0');
    size_t n = runs.size();
    size_t top = 511;
    for (size_t k = 0; k < n; ++k) {
      auto& [s, e, g] = runs[k];
      std::string fc;
      put32(fc, fc_of(s));
      pg.replace(4 * k, 4, fc);
      if (!g.empty()) {
        top -= g.size() + 1;
        top &= ~size_t{1};
        pg[top] = static_cast<char>(g.size());
        pg.replace(top + 1, g.size(), g);
        pg[4 * (n + 1) + k] = static_cast<char>(top / 2);
      }
    }
    std::string end;
    put32(end, n ? fc_of(std::get<1>(runs.back())) : fc_end());
    pg.replace(4 * n, 4, end);
    pg[511] = static_cast<char>(n);
    return pg;
  }

  std::string papx_page(std::span<const std::pair<uint32_t, std::pair<uint16_t, std::string>>> runs,
                        uint32_t start) const {
    std::string pg(512, '\0');
    size_t n = runs.size();
    size_t top = 511;
    for (size_t k = 0; k < n; ++k) {
      std::string fc;
      put32(fc, fc_of(start));
      pg.replace(4 * k, 4, fc);
      std::string body;
      put16(body, runs[k].second.first);
      body += runs[k].second.second;
      if (body.size() % 2) body.push_back(0);
      std::string px;
      px.push_back(0);
      px.push_back(static_cast<char>(body.size() / 2));
      px += body;
      top -= px.size();
      top &= ~size_t{1};
      pg.replace(top, px.size(), px);
      pg[4 * (n + 1) + 13 * k] = static_cast<char>(top / 2);
      start = runs[k].first + 1;
    }
    std::string end;
    put32(end, fc_of(start));
    pg.replace(4 * n, 4, end);
    pg[511] = static_cast<char>(n);
    return pg;
  }

  // The table stream and the fc/lcb pairs pointing into it.
  std::pair<std::string, std::map<size_t, std::pair<uint32_t, uint32_t>>> table_stream() const {
    std::map<size_t, std::string> t = tables;
    if (!t.contains(33)) {
      std::string clx;
      clx.push_back(0x02);
      put32(clx, 4 + 4 + 8);
      put32(clx, 0);
      put32(clx, static_cast<uint32_t>(text.size()));
      put16(clx, 0);
      put32(clx, kTextFc);
      put16(clx, 0);
      t[33] = clx;
    }
    // Bin tables: page k covers from its first run to the next page's.
    auto bin = [&](const std::vector<uint32_t>& starts, uint32_t pn) {
      std::string b;
      for (uint32_t fc : starts) put32(b, fc);
      put32(b, fc_end() + 2);
      for (size_t k = 0; k < starts.size(); ++k) put32(b, pn + static_cast<uint32_t>(k));
      return b;
    };
    std::vector<uint32_t> cstarts, pstarts;
    auto runs = chpx_runs();
    for (size_t i = 0; i < chpx_pages(); ++i)
      cstarts.push_back(i == 0 ? kTextFc : fc_of(std::get<0>(runs[i * kChpxPerPage])));
    std::vector<uint32_t> marks;
    for (auto& [cp, v] : papx) marks.push_back(cp);
    for (size_t i = 0; i < papx_pages(); ++i)
      pstarts.push_back(i == 0 ? kTextFc : fc_of(marks[i * kPapxPerPage - 1] + 1));
    if (!t.contains(12)) t[12] = bin(cstarts, first_pn());
    if (!t.contains(13)) t[13] = bin(pstarts, first_pn() + static_cast<uint32_t>(chpx_pages()));
    std::string s(reserve, '\0');
    std::map<size_t, std::pair<uint32_t, uint32_t>> at;
    for (auto& [k, b] : t) {
      at[k] = {static_cast<uint32_t>(s.size()), static_cast<uint32_t>(b.size())};
      s += b;
    }
    return {s, at};
  }

  std::map<std::string, std::string> streams() const {
    std::string w = word_stream();
    auto [t, at] = table_stream();
    for (auto& [k, p] : at) {
      std::string v;
      put32(v, p.first);
      put32(v, p.second);
      w.replace(0x9A + 8 * k, 8, v);
    }
    std::map<std::string, std::string> out{{"/WordDocument", w}};
    if (!omit_table) out["/1Table"] = t;
    if (!data.empty()) out["/Data"] = data;
    return out;
  }

  static std::string pack(const std::map<std::string, std::string>& streams) {
    docx::cfb::Writer wr;
    for (auto& [k, v] : streams) (void)wr.add_stream(k, v);
    return *wr.finish();
  }
  std::string build() const { return pack(streams()); }
};

}  // namespace folimo::docbin::test
