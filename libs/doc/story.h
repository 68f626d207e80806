#pragma once
// StoryRef names one story of a document: the body or a numbered part
// (header, footer, note, comment or text box).

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace folimo::doc {

class StoryRef {
 public:
  // The body.
  constexpr StoryRef() = default;
  static constexpr StoryRef body() { return StoryRef(); }
  static constexpr StoryRef part(uint32_t id) {
    StoryRef s;
    s.part_ = id;
    return s;
  }

  constexpr bool is_body() const { return !part_; }
  // The part number, or none for the body.
  constexpr std::optional<uint32_t> part_id() const { return part_; }

  // The body sorts before every part, parts by ascending number.
  friend constexpr auto operator<=>(const StoryRef&, const StoryRef&) = default;
  friend constexpr bool operator==(const StoryRef&, const StoryRef&) = default;

 private:
  std::optional<uint32_t> part_;
};

// "Body" or "Part(7)": the form used inside messages.
std::string debug_text(StoryRef s);

}  // namespace folimo::doc

template <>
struct std::hash<folimo::doc::StoryRef> {
  size_t operator()(folimo::doc::StoryRef s) const noexcept {
    return s.is_body() ? 0 : std::hash<uint64_t>()(uint64_t{1} << 32 | *s.part_id());
  }
};
