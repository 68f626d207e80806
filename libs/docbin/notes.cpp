#include "docbin/notes.h"

#include <algorithm>

#include "docbin/bytes.h"

namespace folimo::docbin::notes {

std::optional<std::vector<uint32_t>> plc_of(std::string_view t, uint32_t fc, uint32_t lcb, size_t size) {
  if (lcb < 4 || uint64_t{fc} + lcb > t.size() || lcb < size || lcb - size < size + 4) return std::nullopt;
  size_t n = (lcb - size) / (size + 4);
  if (n > kMaxPlc) return std::nullopt;
  std::vector<uint32_t> cps(n + 1);
  for (size_t i = 0; i <= n; ++i) cps[i] = bytes::d32(t, uint64_t{fc} + 4 * i);
  return cps;
}

static std::optional<std::vector<uint32_t>> plc_pair(std::string_view t, const Fib& fib, size_t k, size_t size) {
  auto p = fib.pair(k);
  if (!p) return std::nullopt;
  return plc_of(t, p->first, p->second, size);
}

std::vector<NoteRange> parse_notes(std::string_view t, const Fib& fib, size_t ref_pair, size_t txt_pair) {
  std::vector<NoteRange> out;
  auto refs = plc_pair(t, fib, ref_pair, 2).value_or(std::vector<uint32_t>{});
  auto txt = plc_pair(t, fib, txt_pair, 0);
  if (!txt || txt->size() < 2) return out;
  for (size_t i = 0; i < refs.size() && i + 1 < txt->size(); ++i) {
    uint32_t s = (*txt)[i], e = (*txt)[i + 1];
    if (s < e && (out.empty() || s >= out.back().end)) out.push_back(NoteRange{refs[i], s, e});
  }
  return out;
}

std::vector<std::pair<uint32_t, Mark>> parse_bookmarks(std::string_view t, const Fib& fib) {
  std::vector<std::pair<uint32_t, Mark>> out;
  std::vector<std::string> names;
  if (auto p = fib.pair(pair::SttbfBkmk); p && uint64_t{p->first} + p->second <= t.size() && p->second > 5) {
    std::string_view s = t.substr(p->first, p->second);
    size_t count = bytes::w16(s, 2);
    if (count <= kMaxPlc) {
      size_t pos = 6;
      bool bad = false;
      for (size_t i = 0; i < count; ++i) {
        auto n = bytes::u16(s, pos);
        if (!n) break;
        size_t units = std::min<size_t>(*n, kMaxBookmarkUnits);
        if (!bytes::fits(s, pos + 2, 2 * units)) {
          bad = true;
          break;
        }
        names.push_back(bytes::utf16(s, pos + 2, units, false));
        pos += 2 + 2 * units;
      }
      if (bad) names.clear();
    }
  }
  auto starts = plc_pair(t, fib, pair::PlcfBkf, 4).value_or(std::vector<uint32_t>{});
  auto ends = plc_pair(t, fib, pair::PlcfBkl, 0).value_or(std::vector<uint32_t>{});
  size_t m =
      std::min({names.size(), starts.empty() ? 0 : starts.size() - 1, ends.empty() ? 0 : ends.size() - 1, kMaxPlc});
  for (size_t i = 0; i < m; ++i) {
    if (ends[i] < starts[i] || names[i].empty()) continue;
    out.emplace_back(starts[i], Mark{false, names[i]});
    out.emplace_back(ends[i], Mark{true, names[i]});
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return std::pair(a.first, a.second.end) < std::pair(b.first, b.second.end);
  });
  return out;
}

std::vector<CommentRef> comment_refs(std::string_view t, const Fib& fib) {
  std::vector<CommentRef> out;
  constexpr size_t kAtrd = 30;  // ATRDPre10
  auto p = fib.pair(pair::PlcfandRef);
  if (!p) return out;
  auto cps = plc_of(t, p->first, p->second, kAtrd);
  if (!cps) return out;
  size_t n = cps->size() - 1;
  for (size_t i = 0; i < n; ++i) {
    uint64_t d = uint64_t{p->first} + 4 * (n + 1) + kAtrd * i;
    CommentRef r;
    r.cp = (*cps)[i];
    size_t len = std::min<size_t>(bytes::w16(t, d), 9);
    r.initials = bytes::utf16(t, d + 2, len, false);
    r.author = bytes::w16(t, d + 20);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> comment_authors(std::string_view t, const Fib& fib) {
  std::vector<std::string> out;
  auto p = fib.pair(pair::GrpXstAtnOwners);
  if (!p || uint64_t{p->first} + p->second > t.size()) return out;
  std::string_view s = t.substr(p->first, p->second);
  size_t pos = 0;
  while (pos + 2 <= s.size() && out.size() < kMaxPlc) {
    size_t n = bytes::w16(s, pos);
    if (!bytes::fits(s, pos + 2, 2 * n)) break;
    out.push_back(bytes::utf16(s, pos + 2, n, false));
    pos += 2 + 2 * n;
  }
  return out;
}

}  // namespace folimo::docbin::notes
