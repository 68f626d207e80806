#pragma once
// Proofing languages: the language a text is checked, hyphenated and
// tokenised in, chosen from a document's language tag.

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace folimo::proof {

struct ProofLang {
  enum class Kind : uint8_t { En, Pl, Bg, Pt, It, Hr, Tr, Ru, Cs, Ar, Pack, Unsupported };
  Kind kind = Kind::En;
  uint8_t pack = 0;  // index into the pack manifest, for Pack only

  // The language of an optional tag ("en-US", "ar_SA", ...); never fails.
  static ProofLang from_tag(std::optional<std::string_view> tag);

  bool operator==(const ProofLang& o) const { return kind == o.kind && (kind != Kind::Pack || pack == o.pack); }
  auto operator<=>(const ProofLang& o) const {
    if (auto c = kind <=> o.kind; c != 0) return c;
    return kind == Kind::Pack ? pack <=> o.pack : std::strong_ordering::equal;
  }
};

namespace lang {
// The pack that serves a tag; proofing packs are not installable yet, so none.
std::optional<uint8_t> route_tag(std::string_view tag);
}  // namespace lang

}  // namespace folimo::proof
