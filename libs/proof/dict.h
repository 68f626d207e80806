#pragma once
// The hyphenated English word list: every word with its allowed break points,
// sorted by bytes. English spelling uses it as its list of known words and
// English hyphenation takes its break points from it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folimo::proof {

class Dictionary {
 public:
  // Reads the stored form: raw deflate of "DCHYPH1\n" and prefix-shared records.
  static std::expected<Dictionary, std::string> from_bytes(std::string_view bytes);
  // The process-wide English list, read on first use from the data folder
  // ("proofing/en_us.dchyph"); empty when it is missing or damaged.
  static const Dictionary& en_us();

  // The break mask of a word (bit i: a break before character i), exact match.
  std::optional<uint64_t> get(std::string_view word) const;
  std::string_view word(size_t i) const { return std::string_view(text_).substr(ends_[i], ends_[i + 1] - ends_[i]); }
  size_t size() const { return points_.size(); }
  // The index of the first word not less than `w`.
  size_t lower_bound(std::string_view w) const;

 private:
  // The first index of each two-byte beginning, so that a search looks only
  // among the words that share the query's first two bytes.
  void index_buckets();
  static uint32_t bucket_of(std::string_view w) {
    return w.empty() ? 0 : (uint32_t(uint8_t(w[0])) << 8) | (w.size() > 1 ? uint8_t(w[1]) : 0);
  }
  std::string text_;
  std::vector<uint32_t> ends_{0};
  std::vector<uint64_t> points_;
  std::vector<uint32_t> buckets_;
};

namespace dict {
// The word of a hyphenated form ("hy-phen-ate") and its break mask.
std::pair<std::string, uint64_t> parse_hyphenated(std::string_view form);
// Raw deflate of `data` (the stored form's compression), for tools and tests.
std::string deflate_raw(std::string_view data);
}  // namespace dict

}  // namespace folimo::proof
