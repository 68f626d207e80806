#pragma once
// Regular expressions of find patterns through PCRE2: UTF and Unicode
// properties on, JIT when available, and every match bounded by a match
// limit and a depth limit, since patterns come from users.

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folimo::engine {

// Work limits of one match call.
inline constexpr uint32_t kMatchLimit = 10'000'000;
inline constexpr uint32_t kDepthLimit = 10'000;
// Deepest nesting of parentheses a pattern may have.
inline constexpr uint32_t kNestLimit = 250;
// The error of a match that ran into its limits.
inline constexpr std::string_view kTooComplex = "the search pattern needs too much work on this text";

class Regex {
 public:
  struct Match {
    size_t start = 0, end = 0;
    // Byte ranges of groups 1…n; none for a group that took no part.
    std::vector<std::optional<std::pair<size_t, size_t>>> groups;
  };

  // The engine's message when it refuses the pattern.
  static std::expected<Regex, std::string> compile(std::string_view pattern, bool ignore_case);

  // Successive non-overlapping leftmost matches in `text`; after an empty
  // match the search resumes one character further on. `f` returns false to
  // stop. Offsets are relative to `text`.
  std::expected<void, std::string> each_match(std::string_view text, const std::function<bool(const Match&)>& f) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace folimo::engine
