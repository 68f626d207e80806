#include "doc/numbering.h"

#include <algorithm>
#include <limits>

#include "base/utf8.h"

namespace folimo::doc {

namespace {

constexpr uint32_t kMaxId = std::numeric_limits<uint32_t>::max();

// One more than the largest id in use, else the smallest free one from `floor`.
template <class T>
std::optional<uint32_t> new_id(const std::vector<T>& v, uint32_t floor) {
  if (v.empty()) return floor;
  uint32_t mx = 0;
  for (const auto& x : v) mx = std::max(mx, x.id);
  if (mx < kMaxId) return std::max(mx + 1, floor);
  std::set<uint32_t> used;
  for (const auto& x : v) used.insert(x.id);
  for (uint64_t id = floor; id <= kMaxId; ++id)
    if (!used.count(uint32_t(id))) return uint32_t(id);
  return std::nullopt;
}

std::string utf8_of(char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  return s;
}

}  // namespace

std::optional<ListKind> ListKind::parse(std::string_view name) {
  using enum Tag;
  static constexpr std::pair<std::string_view, Tag> names[] = {
      {"bullet", Bullets},          {"numbered", Numbered},
      {"number", Numbered},         {"numberedParen", NumberedParen},
      {"outline", Outline},         {"upperLetter", UpperLetter},
      {"lowerLetter", LowerLetter}, {"lowerLetterDot", LowerLetterDot},
      {"lowerRoman", LowerRoman},   {"legal", Legal},
      {"multilevel", Legal}};
  for (auto [n, t] : names)
    if (n == name) return ListKind{t, 0};
  auto d = base::utf8::decode(name, 0);
  if (d && d->len == name.size()) return ListKind{Char, d->cp};
  return std::nullopt;
}

const Num* Numbering::num(uint32_t id) const {
  for (const auto& n : nums)
    if (n.id == id) return &n;
  return nullptr;
}

const AbstractNum* Numbering::abstract(uint32_t id) const {
  for (const auto& a : abstracts)
    if (a.id == id) return &a;
  return nullptr;
}

std::optional<Level> Numbering::level(uint32_t num_id, uint8_t lvl) const {
  const Num* n = num(num_id);
  if (!n) return std::nullopt;
  const AbstractNum* a = abstract(n->abstractId);
  if (!a) return std::nullopt;
  for (const auto& [l, lv] : n->levelOverrides)
    if (l == lvl) return lv;
  if (lvl < a->levels.size()) return a->levels[lvl];
  return std::nullopt;
}

std::expected<uint32_t, DocError> Numbering::try_add_levels(std::optional<std::string> name,
                                                            std::vector<Level> levels) {
  auto aid = new_id(abstracts, 0);
  auto nid = new_id(nums, 1);
  if (!aid || !nid) return std::unexpected(DocError::other(std::string(kNoFreeListId)));
  AbstractNum a;
  a.id = *aid;
  a.name = std::move(name);
  a.levels = std::move(levels);
  abstracts.push_back(std::move(a));
  nums.push_back(Num{*nid, *aid, {}, {}});
  return *nid;
}

std::optional<uint32_t> Numbering::restart(uint32_t num_id) {
  const Num* old = num(num_id);
  if (!old) return std::nullopt;
  auto nid = new_id(nums, 1);
  if (!nid) return std::nullopt;
  Num n{*nid, old->abstractId, {}, old->levelOverrides};
  if (const AbstractNum* a = abstract(old->abstractId))
    for (size_t i = 0; i < a->levels.size() && i <= 255; ++i)
      if (auto lv = level(num_id, uint8_t(i))) n.startOverrides.emplace_back(uint8_t(i), lv->start);
  nums.push_back(std::move(n));
  return *nid;
}

std::optional<uint32_t> Numbering::find_kind(const ListKind& kind) const {
  Level want = levels_for(kind)[0];
  for (const auto& n : nums) {
    const AbstractNum* a = abstract(n.abstractId);
    if (a && !a->levels.empty() && a->levels[0].format == want.format && a->levels[0].text == want.text) return n.id;
  }
  return std::nullopt;
}

Level bullet_level(size_t k, char32_t c) {
  Level l;
  l.format = NumFormat::bullet;
  l.text = utf8_of(c);
  l.indent = float(k + 1) * 36;
  l.hanging = 18;
  if (c == U'\u2022' || c == U'\u25AA' || c == U'\u25CB')
    l.chr.font = "Arial";
  else if (!(c < 0x80 || c == U'\u2013'))
    l.chr.font = "Segoe UI Symbol";
  return l;
}

std::vector<Level> levels_for(const ListKind& kind) {
  using enum ListKind::Tag;
  using F = NumFormat;
  static constexpr char32_t kCycle[3] = {U'\u2022', U'\u25CB', U'\u25AA'};
  std::vector<Level> out;
  for (size_t k = 0; k < kMaxLevels; ++k) {
    if (kind.tag == Bullets || kind.tag == Char) {
      out.push_back(bullet_level(k, kind.tag == Char && k == 0 ? kind.ch : kCycle[k % 3]));
      continue;
    }
    Level l;
    l.indent = float(k + 1) * 36;
    bool paren = kind.tag == NumberedParen || kind.tag == LowerLetter;
    l.text = "%" + std::to_string(k + 1) + (paren ? ")" : ".");
    auto cyc = [&](F a, F b, F c) { return k % 3 == 0 ? a : k % 3 == 1 ? b : c; };
    switch (kind.tag) {
      case Numbered:
      case NumberedParen:
        l.format = cyc(F::decimal, F::lowerLetter, F::lowerRoman);
        break;
      case UpperLetter:
        l.format = cyc(F::upperLetter, F::lowerLetter, F::lowerRoman);
        break;
      case LowerLetter:
      case LowerLetterDot:
        l.format = cyc(F::lowerLetter, F::lowerRoman, F::decimal);
        break;
      case LowerRoman:
        l.format = cyc(F::lowerRoman, F::lowerLetter, F::decimal);
        break;
      case Outline: {
        static constexpr F first[5] = {F::upperRoman, F::upperLetter, F::decimal, F::lowerLetter, F::lowerRoman};
        l.format = k < 5 ? first[k] : F::decimal;
        break;
      }
      case Legal: {
        l.format = F::decimal;
        l.text.clear();
        for (size_t i = 0; i <= k; ++i) l.text += "%" + std::to_string(i + 1) + ".";
        l.indent = 18 + 25 * float(k);
        l.hanging = 18 + 7 * float(k);
        break;
      }
      default:
        break;
    }
    out.push_back(std::move(l));
  }
  return out;
}

std::optional<std::pair<std::string, Level>> Counters::next_label(const Numbering& n, uint32_t num_id, uint8_t lvl) {
  const Num* num = n.num(num_id);
  if (!num || !n.abstract(num->abstractId)) return std::nullopt;
  lvl = std::min<uint8_t>(lvl, kMaxLevels - 1);
  auto level = n.level(num_id, lvl);
  if (!level || level->format == NumFormat::none) return std::nullopt;
  auto& c = counts[num->abstractId];
  auto& pend = pending[num->abstractId];
  if (started.insert(num_id).second)
    for (auto [i, s] : num->startOverrides) {
      if (i >= kMaxLevels) continue;
      // Remember the override itself, so a list restarted at 0 counts 0, 1, 2.
      c[i].reset();
      pend[i] = s;
    }
  if (c[lvl])
    c[lvl] = *c[lvl] == UINT32_MAX ? UINT32_MAX : *c[lvl] + 1;
  else
    c[lvl] = pend[lvl] ? *pend[lvl] : level->start;
  pend[lvl].reset();
  for (size_t j = lvl + 1; j < kMaxLevels; ++j) {
    auto lj = n.level(num_id, uint8_t(j));
    bool keep = lj && (!lj->restart || (lj->restartAfter && lvl >= *lj->restartAfter));
    if (!keep) {
      c[j].reset();
      pend[j].reset();
    }
  }
  std::string label;
  if (level->format == NumFormat::bullet) {
    label = level->text;
  } else {
    std::string_view t = level->text;
    for (size_t i = 0; i < t.size();) {
      if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9') {
        size_t ref = t[i + 1] == '0' ? 0 : size_t(t[i + 1] - '1');
        auto lr = n.level(num_id, uint8_t(ref));
        uint32_t v = c[ref] ? *c[ref] : (pend[ref] ? *pend[ref] : (lr ? lr->start : 1));
        NumFormat f = lr ? lr->format : NumFormat::decimal;
        if (level->legal && f != NumFormat::decimalZero) f = NumFormat::decimal;
        label += format(f, v);
        i += 2;
        continue;
      }
      label += t[i];
      ++i;
    }
  }
  return std::pair{std::move(label), *level};
}

std::optional<std::array<uint32_t, kMaxLevels>> Counters::values(const Numbering& n, uint32_t num_id) const {
  const Num* num = n.num(num_id);
  if (!num || !n.abstract(num->abstractId)) return std::nullopt;
  std::array<uint32_t, kMaxLevels> out{};
  auto it = counts.find(num->abstractId);
  if (it != counts.end())
    for (size_t i = 0; i < kMaxLevels; ++i) out[i] = it->second[i].value_or(0);
  return out;
}

}  // namespace folimo::doc
