#pragma once
// Spelling dictionaries read from Hunspell .aff and .dic texts: one-character
// flags, prefix and suffix rules with conditions, cross products, one level of
// continuation flags, forbidden and no-suggest flags, and TRY, KEY, MAP, REP.
// Immutable once built; any number of threads may query one instance.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace folimo::proof::affix {

using Mask = unsigned __int128;

// FxHash over bytes (8-byte little-endian words, then single bytes).
uint64_t fx_hash(std::string_view bytes, bool terminator = false);

struct Cond {
  enum class Kind : uint8_t { Any, Char, Set } kind = Kind::Any;
  char32_t ch = 0;
  bool negated = false;
  std::u32string chars;
  bool matches(char32_t c) const;
};
std::expected<std::vector<Cond>, std::string> parse_cond(std::string_view text);

struct Rule {
  std::string strip, add;
  std::vector<Cond> conds;
  std::string cond_text;
  char32_t flag = 0;
  Mask flag_bit = 0;
  Mask cont_flags = 0;
  bool cross = false;
};

struct SfxGroup {
  std::string strip;
  std::vector<uint32_t> rules;
};

enum class Casing : uint8_t { Lower, Capitalised, Upper, Mixed };
Casing casing(std::string_view word);
std::string capitalize(std::string_view text);

class AffixDict {
 public:
  static std::expected<AffixDict, std::string> from_hunspell(std::string_view aff, std::string_view dic,
                                                             std::vector<std::string> sources);

  std::optional<Mask> stem_flags_excluding(std::string_view word, Mask excluded) const;
  bool contains_excluding(std::string_view word, Mask excluded) const;
  bool check_excluding(std::string_view word, Mask excluded) const;
  bool form_has_flag(std::string_view word, Mask flag, Mask excluded) const;
  bool suffixed(std::string_view word, Mask need, Mask excluded) const;
  std::vector<std::string> forms(std::string_view stem) const;
  // The stems beginning with `prefix`, in byte order.
  std::vector<std::string_view> stems_with_prefix(std::string_view prefix) const;

  size_t stem_count() const { return stem_sets.size(); }
  std::string_view stem(size_t i) const {
    return std::string_view(stem_text).substr(stem_offsets[i], stem_offsets[i + 1] - stem_offsets[i]);
  }
  // The flag bit of a flag character, 0 when the dictionary never uses it.
  Mask bit_of(char32_t flag) const;

  std::unordered_map<std::string, std::vector<SfxGroup>> suffix_index;
  Mask forbidden = 0, nosuggest = 0;
  size_t max_suffix_chars = 0;
  std::string stem_text;
  std::vector<uint32_t> stem_offsets{0};
  std::vector<uint16_t> stem_sets;
  std::vector<Mask> flag_sets;
  std::vector<uint32_t> stem_slots;
  std::u32string flag_alphabet;
  std::vector<Rule> prefixes, suffixes;
  std::string try_chars, key;
  std::vector<std::u32string> map;
  std::vector<std::pair<std::string, std::string>> rep;
  std::vector<std::string> sources;

 private:
  template <class F>
  void each_ending(std::string_view word, F f) const;
};

}  // namespace folimo::proof::affix
