#include "doc/para.h"

#include <algorithm>
#include <atomic>

#include "base/utf8.h"
#include "doc/symbol_fonts.h"

namespace folimo::doc {

namespace {
std::atomic<uint64_t> REV{1};

bool is_boundary(std::string_view s, size_t i) {
  return i == 0 || i == s.size() || (i < s.size() && (uint8_t(s[i]) & 0xC0) != 0x80);
}
size_t boundary_at_or_after(std::string_view s, size_t i) {
  while (i < s.size() && !is_boundary(s, i)) ++i;
  return std::min(i, s.size());
}
bool anchor_at(std::string_view s, size_t off) {
  return off + kAnchorLen <= s.size() && s.compare(off, kAnchorLen, kAnchor) == 0;
}
std::string strip_anchors(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  for (size_t k; (k = s.find(kAnchor, i)) != std::string_view::npos; i = k + kAnchorLen) out.append(s.substr(i, k - i));
  out.append(s.substr(i));
  return out;
}
}  // namespace

uint64_t take_stamp() { return REV.fetch_add(1, std::memory_order_seq_cst); }

std::expected<void, DocError> Paragraph::check(size_t off) const {
  if (off > text.size() || !is_boundary(text, off)) return std::unexpected(DocError::not_boundary(off));
  return {};
}

Paragraph Paragraph::with_text(std::string_view s, const CharProps& fmt) {
  Paragraph p;
  p.text = s.find(kAnchor) == std::string_view::npos ? std::string(s) : strip_anchors(s);
  if (!p.text.empty()) p.runs.push_back({p.text.size(), fmt});
  p.mark = fmt;
  return p;
}

Paragraph Paragraph::styled(std::string id) && {
  props.style = std::move(id);
  return std::move(*this);
}

const CharProps& Paragraph::props_at(size_t off) const {
  if (off == 0) return runs.empty() ? mark : runs.front().props;
  size_t start = 0;
  for (const auto& r : runs) {
    size_t end = start + r.len;
    if (start < off && end >= off) return r.props;
    start = end;
  }
  return mark;
}

std::vector<RunRange> Paragraph::run_ranges() const {
  std::vector<RunRange> out;
  out.reserve(runs.size());
  size_t start = 0;
  for (const auto& r : runs) {
    out.push_back({start, start + r.len, &r.props});
    start += r.len;
  }
  return out;
}

std::vector<std::pair<size_t, size_t>> Paragraph::deleted_ranges() const {
  std::vector<std::pair<size_t, size_t>> out;
  for (const auto& r : run_ranges())
    if (r.props->del) out.emplace_back(r.start, r.end);
  return out;
}

size_t Paragraph::anchors_before(size_t off) const {
  size_t n = 0;
  std::string_view s(text);
  off = std::min(off, s.size());
  for (size_t k = s.find(kAnchor); k != std::string_view::npos && k < off; k = s.find(kAnchor, k + kAnchorLen)) ++n;
  return n;
}

const InlineObject* Paragraph::object_at(size_t off) const {
  if (off > text.size() || !is_boundary(text, off) || !anchor_at(text, off)) return nullptr;
  size_t k = anchors_before(off);
  return k < objects.size() ? &objects[k] : nullptr;
}

InlineObject* Paragraph::object_at_mut(size_t off) {
  return const_cast<InlineObject*>(std::as_const(*this).object_at(off));
}

std::string Paragraph::plain_text() const {
  if (text.find(kAnchor) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::string_view s(text);
  size_t i = 0, k = 0;
  for (size_t a; (a = s.find(kAnchor, i)) != std::string_view::npos; i = a + kAnchorLen, ++k) {
    out.append(s.substr(i, a - i));
    if (k < objects.size()) out.append(objects[k].plain_text());
  }
  out.append(s.substr(i));
  return out;
}

std::string Paragraph::shown_text() const {
  std::string out;
  auto ranges = run_ranges();
  size_t ri = 0, k = 0;
  std::string_view s(text);
  for (size_t i = 0; i < s.size();) {
    if (anchor_at(s, i)) {
      if (k < objects.size()) out.append(objects[k].plain_text());
      ++k;
      i += kAnchorLen;
      continue;
    }
    size_t next = base::utf8::next_char_start(s, i);
    while (ri < ranges.size() && ranges[ri].end <= i) ++ri;
    const symbol_fonts::SymbolTable* table = nullptr;
    if (ri < ranges.size() && ranges[ri].start <= i && ranges[ri].props->font)
      table = symbol_fonts::table(*ranges[ri].props->font);
    auto d = table ? base::utf8::decode(s, i) : std::nullopt;
    if (d)
      base::utf8::append(out, symbol_fonts::map_char(*table, d->cp));
    else
      out.append(s.substr(i, next - i));
    i = next;
  }
  return out;
}

std::string Paragraph::text_without(std::vector<std::pair<size_t, size_t>> ranges) const {
  std::sort(ranges.begin(), ranges.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string out;
  std::string_view s(text);
  size_t cur = 0, k = 0;
  for (size_t i = 0; i < s.size();) {
    while (cur < ranges.size() && ranges[cur].second <= i) ++cur;
    bool left_out = cur < ranges.size() && ranges[cur].first <= i;
    if (anchor_at(s, i)) {
      if (!left_out && k < objects.size()) out.append(objects[k].plain_text());
      ++k;
      i += kAnchorLen;
      continue;
    }
    size_t next = base::utf8::next_char_start(s, i);
    if (!left_out) out.append(s.substr(i, next - i));
    i = next;
  }
  return out;
}

void Paragraph::normalize() {
  if (normalize_runs_only()) restamp();
}

bool Paragraph::normalize_runs_only() {
  const size_t L = text.size();
  std::vector<Run> out;
  out.reserve(runs.size());
  bool changed = false;
  size_t p = 0;
  for (auto& r : runs) {
    size_t want = r.len > L - p ? L : p + r.len;
    size_t end = boundary_at_or_after(text, want);
    if (end != p + r.len) changed = true;
    if (end == p) continue;
    if (!out.empty() && out.back().props == r.props) {
      out.back().len += end - p;
      changed = true;
    } else {
      out.push_back({end - p, std::move(r.props)});
    }
    p = end;
  }
  if (p < L) {
    changed = true;
    if (!out.empty())
      out.back().len += L - p;
    else
      out.push_back({L, mark});
  }
  runs = std::move(out);
  return changed;
}

void Paragraph::insert_run(size_t at, size_t len, const CharProps& fmt) {
  size_t start = 0;
  size_t i = 0;
  for (; i < runs.size(); ++i) {
    size_t end = start + runs[i].len;
    if (start >= at) break;
    if (start < at && end > at) {
      Run tail{end - at, runs[i].props};
      runs[i].len = at - start;
      runs.insert(runs.begin() + long(i) + 1, std::move(tail));
      ++i;
      break;
    }
    start = end;
  }
  runs.insert(runs.begin() + long(i), Run{len, fmt});
  normalize_runs_only();
}

std::expected<size_t, DocError> Paragraph::insert_text(size_t at, std::string_view s, const CharProps& fmt) {
  if (auto c = check(at); !c) return std::unexpected(c.error());
  std::string clean;
  if (s.find(kAnchor) != std::string_view::npos) {
    clean = strip_anchors(s);
    s = clean;
  }
  if (s.empty()) return 0;
  text.insert(at, s);
  insert_run(at, s.size(), fmt);
  restamp();
  return s.size();
}

std::expected<void, DocError> Paragraph::insert_object(size_t at, InlineObject obj, const CharProps& fmt) {
  if (auto c = check(at); !c) return c;
  size_t k = anchors_before(at);
  text.insert(at, kAnchor);
  objects.insert(objects.begin() + long(std::min(k, objects.size())), std::move(obj));
  insert_run(at, kAnchorLen, fmt);
  restamp();
  return {};
}

std::expected<void, DocError> Paragraph::delete_(size_t a, size_t b) {
  size_t lo = std::min(a, b), hi = std::max(a, b);
  if (auto c = check(lo); !c) return c;
  if (auto c = check(hi); !c) return c;
  if (a == b) return {};
  if (lo == 0 && hi == text.size() && !runs.empty()) {
    const Run* first = nullptr;
    for (const auto& r : runs)
      if (r.len > 0) {
        first = &r;
        break;
      }
    if (first) {
      CharProps m = first->props;
      m.ins = mark.ins;
      m.del = mark.del;
      m.fmtChange = mark.fmtChange;
      mark = std::move(m);
    }
  }
  size_t k0 = anchors_before(lo), k1 = anchors_before(hi);
  if (k0 < k1 && objects.size() >= k1) objects.erase(objects.begin() + long(k0), objects.begin() + long(k1));
  text.erase(lo, hi - lo);
  size_t start = 0;
  for (auto& r : runs) {
    size_t end = start + r.len;
    size_t s = std::max(lo, start), e = std::min(hi, end);
    if (e > s) r.len -= e - s;
    start = end;
  }
  normalize_runs_only();
  restamp();
  return {};
}

std::expected<void, DocError> Paragraph::delete_except(size_t a, size_t b, const std::vector<size_t>& keep) {
  size_t lo = std::min(a, b), hi = std::max(a, b);
  std::vector<size_t> xs;
  for (size_t x : keep)
    if (lo <= x && x + kAnchorLen <= hi && is_boundary(text, x) && anchor_at(text, x)) xs.push_back(x);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  if (xs.empty()) return delete_(lo, hi);
  std::vector<std::pair<size_t, size_t>> pieces;
  size_t from = lo;
  for (size_t x : xs) {
    pieces.emplace_back(from, x);
    from = x + kAnchorLen;
  }
  pieces.emplace_back(from, hi);
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it->first >= it->second) continue;
    if (auto r = delete_(it->first, it->second); !r) return r;
  }
  return {};
}

std::expected<Paragraph, DocError> Paragraph::split_off(size_t at) {
  if (auto c = check(at); !c) return std::unexpected(c.error());
  Paragraph second;
  second.text = text.substr(at);
  text.resize(at);
  if (at == 0) {
    second.objects = std::move(objects);
    objects.clear();
  } else {
    size_t k = anchors_before(at);
    if (objects.size() >= k) {
      second.objects.assign(std::make_move_iterator(objects.begin() + long(k)), std::make_move_iterator(objects.end()));
      objects.resize(k);
    }
  }
  std::vector<Run> keep, move;
  size_t start = 0;
  for (auto& r : runs) {
    size_t end = start + r.len;
    if (end <= at)
      keep.push_back(std::move(r));
    else if (start < at) {
      keep.push_back({at - start, r.props});
      move.push_back({end - at, std::move(r.props)});
    } else
      move.push_back(std::move(r));
    start = end;
  }
  runs = std::move(keep);
  second.runs = std::move(move);
  CharProps carried;
  if (at == 0) {
    carried = runs.empty() ? mark : runs.front().props;
  } else {
    const CharProps* c = &mark;
    size_t s = 0;
    for (const auto& r : runs) {
      size_t e = s + r.len;
      if (s < at && e >= at) {
        c = &r.props;
        break;
      }
      s = e;
    }
    carried = *c;
  }
  if (carried.link) {
    carried.link.reset();
    if (carried.style == "Hyperlink") carried.style.reset();
  }
  second.props = props;
  second.mark = (at == 0 && !second.text.empty()) ? mark : std::move(carried);
  second.section = std::move(section);
  section.reset();
  second.auto_dir = auto_dir;
  normalize_runs_only();
  second.normalize_runs_only();
  restamp();
  return second;
}

void Paragraph::append(Paragraph other) {
  text += other.text;
  for (auto& r : other.runs) runs.push_back(std::move(r));
  for (auto& o : other.objects) objects.push_back(std::move(o));
  if (other.section) section = std::move(other.section);
  normalize_runs_only();
  restamp();
}

std::expected<void, DocError> Paragraph::format(size_t a, size_t b, const std::function<void(CharProps&)>& change) {
  size_t lo = std::min(a, b), hi = std::max(a, b);
  if (auto c = check(lo); !c) return c;
  if (auto c = check(hi); !c) return c;
  if (a == b) return {};
  std::vector<Run> out;
  out.reserve(runs.size() + 2);
  size_t start = 0;
  for (auto& r : runs) {
    size_t end = start + r.len;
    size_t cuts[4] = {start, std::clamp(lo, start, end), std::clamp(hi, start, end), end};
    for (int i = 0; i < 3; ++i) {
      if (cuts[i + 1] <= cuts[i]) continue;
      Run piece{cuts[i + 1] - cuts[i], r.props};
      if (cuts[i] >= lo && cuts[i + 1] <= hi) change(piece.props);
      out.push_back(std::move(piece));
    }
    start = end;
  }
  runs = std::move(out);
  normalize_runs_only();
  restamp();
  return {};
}

}  // namespace folimo::doc
