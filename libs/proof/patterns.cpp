#include "proof/patterns.h"

#include <fstream>
#include <sstream>

#include "base/text.h"
#include "platform/folders.h"
#include "proof/hunspell.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace {
constexpr size_t kMaxSymbols = 20;
constexpr uint8_t kMaxCode = 62;
constexpr uint64_t kFxSeed = 0x517cc1b727220a95ULL;

unsigned __int128 push(unsigned __int128 key, uint8_t code) { return (key << 6) | code; }
unsigned __int128 with_len(unsigned __int128 key, size_t n) { return key | (unsigned __int128)(n) << 120; }

const Patterns& load(const char* file) {
  auto* p = new Patterns;
  if (auto dir = platform::data_dir()) {
    std::ifstream in(*dir / "proofing" / file, std::ios::binary);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      *p = Patterns::parse(patterns::from_hyphen_dic(ss.str()));
    }
  }
  return *p;
}
}  // namespace

size_t Patterns::KeyHash::operator()(Key k) const {
  uint64_t h = 0;
  for (uint64_t half : {uint64_t(k), uint64_t(k >> 64)}) h = (((h << 5) | (h >> 59)) ^ half) * kFxSeed;
  return h;
}

uint8_t Patterns::code_of(char32_t c) const {
  if (c < 128) return ascii_[c];
  for (auto [ch, code] : others_)
    if (ch == c) return code;
  return 0;
}

void Patterns::insert(std::string_view pattern) {
  std::vector<uint8_t> vals{0};
  Key key = 0;
  size_t n = 0;
  bool dropped = false;
  for (size_t i = 0; i < pattern.size();) {
    auto d = base::char_at(pattern, i);
    i += d.len;
    char32_t c = d.cp;
    if (c >= '0' && c <= '9') {
      vals.back() = uint8_t(c - '0');
      continue;
    }
    uint8_t code = c == '.' ? 1 : code_of(c);
    if (!code) {
      if (next_ > kMaxCode) {
        dropped = true;
        continue;
      }
      code = next_++;
      if (c < 128)
        ascii_[c] = code;
      else
        others_.emplace_back(c, code);
    }
    key = push(key, code);
    ++n;
    vals.push_back(0);
  }
  if (dropped || n == 0 || n > kMaxSymbols) return;
  longest_ = std::max(longest_, n);
  map_[with_len(key, n)] = std::move(vals);
}

void Patterns::insert_exception(std::string_view word) {
  std::string key;
  std::vector<size_t> pos;
  size_t n = 0;
  for (size_t i = 0; i < word.size();) {
    auto d = base::char_at(word, i);
    i += d.len;
    if (d.cp == '-') {
      if (n > 0 && (pos.empty() || pos.back() != n)) pos.push_back(n);
    } else {
      std::string one;
      base::utf8::append(one, d.cp);
      key += uni::lower(one);
      ++n;
    }
  }
  std::erase_if(pos, [&](size_t p) { return p >= n; });
  if (n == 0) return;
  exceptions_[key] = std::move(pos);
}

Patterns Patterns::parse(std::string_view text) {
  Patterns p;
  p.ascii_['.'] = 1;
  bool exceptions = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = base::trim_white(line);
    if (line.empty() || line[0] == '#') continue;
    line = line.substr(0, line.find('%'));
    for (std::string_view tok : base::split_white(line)) {
      std::string_view word;
      bool flag_for_token;
      if (tok[0] == '\\') {
        size_t brace = tok.find('{');
        if (brace != std::string_view::npos) {
          std::string_view name = tok.substr(1, brace - 1);
          word = tok.substr(brace + 1);
          exceptions = name == "hyphenation";
          flag_for_token = exceptions;
          if (word.ends_with("}")) exceptions = false;
        } else {
          exceptions = tok == "\\hyphenation";
          continue;
        }
      } else {
        word = tok;
        flag_for_token = exceptions;
        if (word.ends_with("}")) exceptions = false;
      }
      while (word.ends_with("}")) word.remove_suffix(1);
      if (word.empty()) continue;
      if (flag_for_token || word.find('-') != std::string_view::npos)
        p.insert_exception(word);
      else
        p.insert(word);
    }
  }
  return p;
}

std::optional<std::vector<uint8_t>> Patterns::values(std::u32string_view word) const {
  std::vector<uint8_t> sym{1};
  for (char32_t c : word) {
    uint8_t code = code_of(c);
    if (!code || code == 1) return std::nullopt;
    sym.push_back(code);
  }
  sym.push_back(1);
  std::vector<uint8_t> gaps(sym.size() + 1, 0);
  size_t maxlen = std::min(longest_, kMaxSymbols);
  for (size_t s = 0; s < sym.size(); ++s) {
    Key key = 0;
    for (size_t len = 1; len <= maxlen && s + len <= sym.size(); ++len) {
      key = push(key, sym[s + len - 1]);
      auto it = map_.find(with_len(key, len));
      if (it == map_.end()) continue;
      for (size_t k = 0; k < it->second.size(); ++k) gaps[s + k] = std::max(gaps[s + k], it->second[k]);
    }
  }
  // gaps[1] is before the first character, gaps[n + 1] after the last.
  return std::vector<uint8_t>(gaps.begin() + 1, gaps.begin() + 1 + long(word.size()) + 1);
}

std::optional<std::vector<size_t>> Patterns::points(std::u32string_view word) const {
  auto v = values(word);
  if (!v) return std::nullopt;
  std::vector<size_t> out;
  for (size_t p = 1; p < word.size(); ++p)
    if ((*v)[p] % 2 == 1) out.push_back(p);
  return out;
}

const std::vector<size_t>* Patterns::exception(std::string_view lower_word) const {
  auto it = exceptions_.find(std::string(lower_word));
  return it == exceptions_.end() ? nullptr : &it->second;
}

const Patterns& Patterns::it() {
  static const Patterns& p = load("hyph_it_IT.dic");
  return p;
}
const Patterns& Patterns::pl() {
  static const Patterns& p = load("hyph_pl_PL.dic");
  return p;
}
const Patterns& Patterns::pt() {
  static const Patterns& p = load("hyph_pt_BR.dic");
  return p;
}
const Patterns& Patterns::en_us() {
  static const Patterns& p = load("hyph_en_US.dic");
  return p;
}

namespace patterns {

std::string from_hyphen_dic(std::string_view bytes) {
  size_t nl = bytes.find('\n');
  std::string charset(base::trim_white(bytes.substr(0, nl)));
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
  std::string text = base::ascii_upper(charset) == "ISO8859-2" ? hunspell::decode_latin2(rest) : std::string(rest);
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find('\n', pos);
    std::string_view line = std::string_view(text).substr(pos, e == std::string::npos ? e : e - pos);
    pos = e == std::string::npos ? text.size() : e + 1;
    std::string_view t = base::trim_white(line);
    // Keyword lines (LEFTHYPHENMIN, NEXTLEVEL, ...) and the format's
    // non-standard patterns ("c1c/c=c,1,2") have no place in the notation.
    if (t.empty() || (t[0] >= 'A' && t[0] <= 'Z') || t.find('/') != std::string_view::npos) continue;
    out.append(t);
    out += '\n';
  }
  return out;
}

}  // namespace patterns

}  // namespace folimo::proof
