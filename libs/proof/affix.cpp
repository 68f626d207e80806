#include "proof/affix.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <map>

#include "base/text.h"
#include "base/utf8.h"
#include "proof/uni.h"

namespace folimo::proof::affix {

namespace {

constexpr uint64_t kFxSeed = 0x517cc1b727220a95ULL;
constexpr size_t kMaxWordBytes = 120;
constexpr size_t kMaxFlags = 128;
constexpr size_t kMaxFlagSets = 65536;
constexpr uint32_t kEmptySlot = 0xFFFFFFFF;

constexpr std::array<std::string_view, 22> kRefused{"AF",
                                                    "AM",
                                                    "ICONV",
                                                    "OCONV",
                                                    "IGNORE",
                                                    "KEEPCASE",
                                                    "NEEDAFFIX",
                                                    "CIRCUMFIX",
                                                    "FULLSTRIP",
                                                    "PSEUDOROOT",
                                                    "SUBSTANDARD",
                                                    "CHECKSHARPS",
                                                    "COMPLEXPREFIXES",
                                                    "LEMMA_PRESENT",
                                                    "ONLYINCOMPOUND",
                                                    "COMPOUNDFLAG",
                                                    "COMPOUNDBEGIN",
                                                    "COMPOUNDMIDDLE",
                                                    "COMPOUNDEND",
                                                    "COMPOUNDMIN",
                                                    "COMPOUNDRULE",
                                                    "COMPOUNDPERMITFLAG"};

uint64_t fx_step(uint64_t h, uint64_t v) { return (((h << 5) | (h >> 59)) ^ v) * kFxSeed; }

bool unsigned_number(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  uint64_t v;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string_view strip_bom(std::string_view s) {
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

template <class F>
void each_line(std::string_view text, F f) {
  size_t pos = 0, no = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++no;
    f(line, no);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
}

size_t char_len(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += base::char_at(s, i).len) ++n;
  return n;
}

char32_t single_char(std::string_view s) {
  if (s.empty()) return 0;
  auto d = base::char_at(s, 0);
  return d.len == s.size() ? d.cp : 0;
}

struct Raw {
  char32_t flag;
  bool cross;
  std::string strip, add, cont, cond;
};

// Suffix conditions: the last condition against the last character, and so on.
bool suffix_conds(const std::vector<Cond>& conds, std::string_view text) {
  if (conds.empty()) return true;
  size_t e = text.size();
  for (size_t k = conds.size(); k-- > 0;) {
    if (e == 0) return false;
    auto d = base::char_before(text, e);
    if (!conds[k].matches(d.cp)) return false;
    e -= d.len;
  }
  return true;
}

bool prefix_conds(const std::vector<Cond>& conds, std::string_view text) {
  size_t i = 0;
  for (const Cond& c : conds) {
    if (i >= text.size()) return false;
    auto d = base::char_at(text, i);
    if (!c.matches(d.cp)) return false;
    i += d.len;
  }
  return true;
}

bool ends_with(std::string_view s, std::string_view suf) {
  return s.size() >= suf.size() && s.substr(s.size() - suf.size()) == suf;
}

}  // namespace

uint64_t fx_hash(std::string_view bytes, bool terminator) {
  uint64_t h = 0;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);  // little-endian on this platform
    h = fx_step(h, w);
  }
  for (; i < bytes.size(); ++i) h = fx_step(h, uint8_t(bytes[i]));
  if (terminator) h = fx_step(h, 0xFF);
  return h;
}

bool Cond::matches(char32_t c) const {
  switch (kind) {
    case Kind::Any:
      return true;
    case Kind::Char:
      return c == ch;
    case Kind::Set:
      return (chars.find(c) != std::u32string::npos) != negated;
  }
  return false;
}

std::expected<std::vector<Cond>, std::string> parse_cond(std::string_view text) {
  std::vector<Cond> out;
  if (text == ".") return out;
  std::u32string cs = uni::chars(text);
  for (size_t i = 0; i < cs.size(); ++i) {
    char32_t c = cs[i];
    if (c == '.') {
      out.push_back({});
    } else if (c == '[') {
      Cond set;
      set.kind = Cond::Kind::Set;
      size_t j = i + 1;
      bool closed = false;
      if (j < cs.size() && cs[j] == ']') {
        closed = true;
      } else {
        if (j < cs.size() && cs[j] == '^')
          set.negated = true;
        else if (j < cs.size())
          set.chars.push_back(cs[j]);
        for (++j; j < cs.size(); ++j) {
          if (cs[j] == ']') {
            closed = true;
            break;
          }
          set.chars.push_back(cs[j]);
        }
      }
      if (!closed || j >= cs.size()) return std::unexpected("unclosed `[` in condition `" + std::string(text) + "`");
      out.push_back(std::move(set));
      i = j;
    } else if (c == ']') {
      return std::unexpected("stray `]` in condition `" + std::string(text) + "`");
    } else {
      {
        Cond ch;
        ch.kind = Cond::Kind::Char;
        ch.ch = c;
        out.push_back(std::move(ch));
      }
    }
  }
  return out;
}

Mask AffixDict::bit_of(char32_t flag) const {
  auto it = std::lower_bound(flag_alphabet.begin(), flag_alphabet.end(), flag);
  if (it == flag_alphabet.end() || *it != flag) return 0;
  return Mask(1) << (it - flag_alphabet.begin());
}

std::expected<AffixDict, std::string> AffixDict::from_hunspell(std::string_view aff_in, std::string_view dic_in,
                                                               std::vector<std::string> sources) {
  std::string_view aff = strip_bom(aff_in), dic = strip_bom(dic_in);
  std::vector<Raw> raw_pfx, raw_sfx;
  std::map<std::pair<bool, char32_t>, bool> headers;
  std::optional<char32_t> forbidden_ch, nosuggest_ch;
  AffixDict d;
  bool map_count_seen = false;
  std::optional<std::string> error;

  each_line(aff, [&](std::string_view line, size_t no) {
    if (error) return;
    auto f = base::split_white(line);
    if (f.empty() || f[0].starts_with("#")) return;
    std::string_view kw = f[0];
    auto fail = [&](std::string msg) { error = "line " + std::to_string(no) + ": " + msg; };
    if (kw == "PFX" || kw == "SFX") {
      bool is_sfx = kw == "SFX";
      char32_t flag = f.size() > 1 ? single_char(f[1]) : 0;
      if (!flag) return fail("flag `" + std::string(f.size() > 1 ? f[1] : "") + "` is not one character");
      if (f.size() < 4) return fail("short affix rule");
      auto key = std::make_pair(is_sfx, flag);
      if ((f[2] == "Y" || f[2] == "N") && unsigned_number(f[3]) && !headers.contains(key)) {
        headers[key] = f[2] == "Y";
        return;
      }
      Raw r;
      r.flag = flag;
      r.strip = f[2] == "0" ? "" : std::string(f[2]);
      std::string_view af = f[3];
      size_t slash = af.find('/');
      std::string_view add = af.substr(0, slash);
      r.add = add == "0" ? "" : std::string(add);
      if (slash != std::string_view::npos) r.cont = std::string(af.substr(slash + 1));
      r.cond = f.size() == 4 ? "." : std::string(f[4]);
      if (auto c = parse_cond(r.cond); !c) return fail(c.error());
      auto h = headers.find(key);
      r.cross = h != headers.end() && h->second;
      (is_sfx ? raw_sfx : raw_pfx).push_back(std::move(r));
    } else if (kw == "FLAG") {
      if (f.size() < 2) return;
      std::string_view v = f[1];
      if (v != "UTF-8" && v != "utf-8" && v != "UTF8" && v != "DEFAULT" && v != "default")
        return fail("FLAG " + std::string(v) + " is not supported (one-character flags only)");
    } else if (kw == "FORBIDDENWORD" || kw == "NOSUGGEST") {
      char32_t c = f.size() > 1 ? single_char(f[1]) : 0;
      if (!c) return fail(std::string(kw) + " needs one flag character");
      (kw == "FORBIDDENWORD" ? forbidden_ch : nosuggest_ch) = c;
    } else if (kw == "TRY" || kw == "KEY") {
      (kw == "TRY" ? d.try_chars : d.key) = f.size() > 1 ? std::string(f[1]) : std::string();
    } else if (kw == "REP") {
      if (f.size() >= 3) {
        std::string a(f[1]), b(f[2]);
        std::replace(a.begin(), a.end(), '_', ' ');
        std::replace(b.begin(), b.end(), '_', ' ');
        d.rep.emplace_back(std::move(a), std::move(b));
      }
    } else if (kw == "MAP") {
      if (!map_count_seen && f.size() > 1 && unsigned_number(f[1])) {
        map_count_seen = true;
        return;
      }
      if (f.size() > 1 && f[1].find('(') != std::string_view::npos) return;
      d.map.push_back(f.size() > 1 ? uni::chars(f[1]) : std::u32string());
    } else if (std::find(kRefused.begin(), kRefused.end(), kw) != kRefused.end()) {
      return fail(std::string(kw) + " is not supported");
    }
  });
  if (error) return std::unexpected(*error);

  // .dic entries: the first field of each line, "word/flags".
  struct Entry {
    std::string word;
    std::u32string flags;
  };
  std::vector<Entry> entries;
  bool first = true;
  each_line(dic, [&](std::string_view line, size_t) {
    auto f = base::split_white(line);
    if (f.empty()) return;
    bool was_first = first;
    first = false;
    if (was_first && unsigned_number(f[0])) return;
    std::string_view field = f[0];
    Entry e;
    bool in_flags = false, escaped_slash = false;
    std::string flag_text;
    for (size_t i = 0; i < field.size(); ++i) {
      char c = field[i];
      if (in_flags) {
        flag_text += c;
      } else if (c == '\\') {
        if (i + 1 < field.size() && field[i + 1] == '/') {
          e.word += '/';
          escaped_slash = true;
          ++i;
        } else {
          e.word += '\\';
        }
      } else if (c == '/') {
        in_flags = true;
      } else {
        e.word += c;
      }
    }
    (void)escaped_slash;
    if (e.word.empty() || e.word.size() > kMaxWordBytes || e.word.find('/') != std::string::npos ||
        e.word.find('\n') != std::string::npos)
      return;
    e.flags = uni::chars(flag_text);
    entries.push_back(std::move(e));
  });

  // Flag alphabet.
  std::u32string alpha;
  for (const auto* list : {&raw_pfx, &raw_sfx})
    for (const Raw& r : *list) alpha.push_back(r.flag);
  for (const Entry& e : entries) alpha += e.flags;
  std::sort(alpha.begin(), alpha.end());
  alpha.erase(std::unique(alpha.begin(), alpha.end()), alpha.end());
  if (alpha.size() > kMaxFlags)
    return std::unexpected(std::to_string(alpha.size()) + " distinct flags; at most 128 are supported");
  d.flag_alphabet = std::move(alpha);
  d.forbidden = forbidden_ch ? d.bit_of(*forbidden_ch) : 0;
  d.nosuggest = nosuggest_ch ? d.bit_of(*nosuggest_ch) : 0;

  auto mask_of = [&](std::u32string_view flags) {
    Mask m = 0;
    for (char32_t c : flags) m |= d.bit_of(c);
    return m;
  };
  for (const auto* list : {&raw_pfx, &raw_sfx}) {
    for (const Raw& r : *list) {
      Rule rule;
      auto conds = parse_cond(r.cond);
      if (!conds) return std::unexpected(conds.error());
      rule.conds = std::move(*conds);
      rule.cond_text = r.cond;
      rule.strip = r.strip;
      rule.add = r.add;
      rule.flag = r.flag;
      rule.flag_bit = d.bit_of(r.flag);
      rule.cont_flags = mask_of(uni::chars(r.cont));
      rule.cross = r.cross;
      (list == &raw_pfx ? d.prefixes : d.suffixes).push_back(std::move(rule));
    }
  }

  // Stems in byte order, duplicates merged.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.word < b.word; });
  struct MaskHash {
    size_t operator()(Mask m) const { return std::hash<uint64_t>()(uint64_t(m) ^ uint64_t(m >> 64) * kFxSeed); }
  };
  std::unordered_map<Mask, uint16_t, MaskHash> set_index;
  for (size_t i = 0; i < entries.size();) {
    Mask m = 0;
    size_t j = i;
    for (; j < entries.size() && entries[j].word == entries[i].word; ++j) m |= mask_of(entries[j].flags);
    if (d.flag_sets.size() >= kMaxFlagSets) return std::unexpected(std::string("too many distinct flag sets"));
    auto [it, fresh] = set_index.try_emplace(m, uint16_t(d.flag_sets.size()));
    if (fresh) d.flag_sets.push_back(m);
    d.stem_text += entries[i].word;
    if (d.stem_text.size() > 0xFFFFFFFFull) return std::unexpected(std::string("stems too large"));
    d.stem_offsets.push_back(uint32_t(d.stem_text.size()));
    d.stem_sets.push_back(it->second);
    i = j;
  }

  // Indexes.
  for (uint32_t i = 0; i < d.suffixes.size(); ++i) {
    const Rule& r = d.suffixes[i];
    auto& groups = d.suffix_index[r.add];
    auto g = std::find_if(groups.begin(), groups.end(), [&](const SfxGroup& x) { return x.strip == r.strip; });
    if (g == groups.end())
      groups.push_back({r.strip, {i}});
    else
      g->rules.push_back(i);
    d.max_suffix_chars = std::max(d.max_suffix_chars, char_len(r.add));
  }
  size_t n = d.stem_sets.size(), slots = 1;
  while (slots < 2 * std::max<size_t>(n, 1)) slots <<= 1;
  d.stem_slots.assign(slots, kEmptySlot);
  for (uint32_t i = 0; i < n; ++i) {
    size_t s = fx_hash(d.stem(i)) & (slots - 1);
    while (d.stem_slots[s] != kEmptySlot) s = (s + 1) & (slots - 1);
    d.stem_slots[s] = i;
  }
  d.sources = std::move(sources);
  return d;
}

std::optional<Mask> AffixDict::stem_flags_excluding(std::string_view word, Mask excluded) const {
  size_t slots = stem_slots.size();
  if (slots == 0) return std::nullopt;
  size_t s = fx_hash(word) & (slots - 1);
  for (size_t k = 0; k < slots; ++k, s = (s + 1) & (slots - 1)) {
    uint32_t i = stem_slots[s];
    if (i == kEmptySlot) return std::nullopt;
    if (stem(i) == word) {
      Mask m = flag_sets[stem_sets[i]];
      if (m & excluded) return std::nullopt;
      return m;
    }
  }
  return std::nullopt;
}

// Calls f(head, ending) for the endings of 0 .. max_suffix_chars characters
// that are keys of the suffix index, shortest first; stops when f is true.
template <class F>
void AffixDict::each_ending(std::string_view word, F f) const {
  size_t e = word.size();
  for (size_t k = 0; k <= max_suffix_chars && e > 0; ++k) {
    std::string_view head = word.substr(0, e), ending = word.substr(e);
    if (head.empty()) return;
    auto it = suffix_index.find(std::string(ending));
    if (it != suffix_index.end() && f(head, it->second)) return;
    e -= base::char_before(word, e).len;
  }
}

bool AffixDict::form_has_flag(std::string_view word, Mask flag, Mask excluded) const {
  if (auto m = stem_flags_excluding(word, excluded); m && (*m & flag)) return true;
  bool found = false;
  std::string cand;
  each_ending(word, [&](std::string_view head, const std::vector<SfxGroup>& groups) {
    for (const SfxGroup& g : groups) {
      cand.assign(head);
      cand += g.strip;
      for (uint32_t ri : g.rules) {
        const Rule& r = suffixes[ri];
        if (!(r.cont_flags & flag) || !suffix_conds(r.conds, cand)) continue;
        if (auto m = stem_flags_excluding(cand, excluded); m && (*m & r.flag_bit)) return found = true;
      }
    }
    return false;
  });
  return found;
}

bool AffixDict::suffixed(std::string_view word, Mask need, Mask excluded) const {
  bool found = false;
  std::string cand;
  each_ending(word, [&](std::string_view head, const std::vector<SfxGroup>& groups) {
    for (const SfxGroup& g : groups) {
      cand.assign(head);
      cand += g.strip;
      auto f = stem_flags_excluding(cand, excluded);
      if (f && (*f & need) == need)
        for (uint32_t ri : g.rules) {
          const Rule& r = suffixes[ri];
          if ((*f & r.flag_bit) && (need == 0 || r.cross) && suffix_conds(r.conds, cand)) return found = true;
        }
      if (need == 0)
        for (uint32_t ri : g.rules) {
          const Rule& r = suffixes[ri];
          if (suffix_conds(r.conds, cand) && form_has_flag(cand, r.flag_bit, excluded)) return found = true;
        }
    }
    return false;
  });
  return found;
}

bool AffixDict::contains_excluding(std::string_view word, Mask excluded) const {
  if (word.empty() || word.size() > kMaxWordBytes) return false;
  if (stem_flags_excluding(word, excluded) || suffixed(word, 0, excluded)) return true;
  std::string cand;
  for (const Rule& p : prefixes) {
    if (!word.starts_with(p.add) || word.size() <= p.add.size()) continue;
    cand.assign(p.strip);
    cand += word.substr(p.add.size());
    if (!prefix_conds(p.conds, cand)) continue;
    if (form_has_flag(cand, p.flag_bit, excluded) || (p.cross && suffixed(cand, p.flag_bit, excluded))) return true;
  }
  return false;
}

bool AffixDict::check_excluding(std::string_view word, Mask excluded) const {
  if (contains_excluding(word, excluded)) return true;
  switch (casing(word)) {
    case Casing::Capitalised:
      return contains_excluding(uni::lower(word), excluded);
    case Casing::Upper: {
      std::string low = uni::lower(word);
      return contains_excluding(capitalize(low), excluded) || contains_excluding(low, excluded);
    }
    default:
      return false;
  }
}

Casing casing(std::string_view word) {
  size_t upper = 0, lower = 0;
  bool first_upper = false, first = true;
  for (size_t i = 0; i < word.size();) {
    auto d = base::char_at(word, i);
    bool u = uni::is_upper(d.cp);
    if (u) ++upper;
    if (uni::is_lower(d.cp)) ++lower;
    if (first) first_upper = u;
    first = false;
    i += d.len;
  }
  if (upper == 0) return Casing::Lower;
  if (upper == 1 && first_upper) return Casing::Capitalised;
  if (lower > 0) return Casing::Mixed;
  return Casing::Upper;
}

std::string capitalize(std::string_view text) {
  if (text.empty()) return {};
  auto d = base::char_at(text, 0);
  return uni::upper_char(d.cp) + std::string(text.substr(d.len));
}

std::vector<std::string> AffixDict::forms(std::string_view st) const {
  std::vector<std::string> out;
  auto f = stem_flags_excluding(st, forbidden);
  if (!f) return out;
  out.emplace_back(st);
  struct Noted {
    std::string form;
    Mask cont;
  };
  std::vector<Noted> noted;
  std::vector<std::string> crossable;
  for (const Rule& s : suffixes) {
    if (!(*f & s.flag_bit) || !suffix_conds(s.conds, st) || !ends_with(st, s.strip)) continue;
    std::string form(st.substr(0, st.size() - s.strip.size()));
    form += s.add;
    if (s.cross) crossable.push_back(form);
    if (s.cont_flags) noted.push_back({form, s.cont_flags});
    out.push_back(std::move(form));
  }
  for (const Noted& n : noted)
    for (const Rule& t : suffixes) {
      if (!(n.cont & t.flag_bit) || !suffix_conds(t.conds, n.form) || !ends_with(n.form, t.strip)) continue;
      out.push_back(n.form.substr(0, n.form.size() - t.strip.size()) + t.add);
    }
  for (const Rule& p : prefixes) {
    if (!(*f & p.flag_bit) || !prefix_conds(p.conds, st) || !st.starts_with(p.strip)) continue;
    out.push_back(p.add + std::string(st.substr(p.strip.size())));
    if (p.cross)
      for (const std::string& c : crossable)
        if (c.starts_with(p.strip)) out.push_back(p.add + c.substr(p.strip.size()));
  }
  return out;
}

std::vector<std::string_view> AffixDict::stems_with_prefix(std::string_view prefix) const {
  size_t lo = 0, hi = stem_count();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (stem(mid) < prefix)
      lo = mid + 1;
    else
      hi = mid;
  }
  std::vector<std::string_view> out;
  for (size_t i = lo; i < stem_count() && stem(i).starts_with(prefix); ++i) out.push_back(stem(i));
  return out;
}

}  // namespace folimo::proof::affix
