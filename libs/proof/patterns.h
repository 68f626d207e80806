#pragma once
// Liang hyphenation patterns in the TeX notation: one language's patterns and
// exceptions, and the inter-letter values of a word.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace folimo::proof {

class Patterns {
 public:
  static Patterns parse(std::string_view text);
  void insert(std::string_view pattern);
  void insert_exception(std::string_view word);
  // Values of the gaps before each character and after the last; nothing
  // when a character is outside the patterns' alphabet.
  std::optional<std::vector<uint8_t>> values(std::u32string_view word) const;
  std::optional<std::vector<size_t>> points(std::u32string_view word) const;
  const std::vector<size_t>* exception(std::string_view lower_word) const;
  bool empty() const { return map_.empty(); }
  size_t size() const { return map_.size(); }
  size_t longest() const { return longest_; }

  // The process-wide sets, read on first use from the data folder.
  static const Patterns& it();
  static const Patterns& pl();
  static const Patterns& pt();
  static const Patterns& en_us();

 private:
  using Key = unsigned __int128;
  struct KeyHash {
    size_t operator()(Key k) const;
  };
  uint8_t code_of(char32_t c) const;
  std::array<uint8_t, 128> ascii_{};
  std::vector<std::pair<char32_t, uint8_t>> others_;
  uint8_t next_ = 2;
  std::unordered_map<Key, std::vector<uint8_t>, KeyHash> map_;
  std::unordered_map<std::string, std::vector<size_t>> exceptions_;
  size_t longest_ = 0;
};

namespace patterns {
// Reads a hyphenation file of the office suite's format (a character-set
// line, then patterns) into the notation `Patterns::parse` reads.
std::string from_hyphen_dic(std::string_view bytes);
}  // namespace patterns

}  // namespace folimo::proof
