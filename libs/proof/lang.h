#pragma once
// Proofing languages: the language a text is checked, hyphenated and
// tokenised in, chosen from a document's language tag.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folimo::proof {

struct ProofLang {
  enum class Kind : uint8_t { En, Pl, Bg, Pt, It, Hr, Tr, Ru, Cs, Ar, Pack, Unsupported };
  Kind kind = Kind::En;
  uint8_t pack = 0;  // index into the pack manifest, for Pack only

  // The language of an optional tag ("en-US", "ar_SA", ...); never fails.
  // An installed pack that routes the tag wins over the built-in languages,
  // except English and Arabic.
  static ProofLang from_tag(std::optional<std::string_view> tag);

  bool operator==(const ProofLang& o) const { return kind == o.kind && (kind != Kind::Pack || pack == o.pack); }
  auto operator<=>(const ProofLang& o) const {
    if (auto c = kind <=> o.kind; c != 0) return c;
    return kind == Kind::Pack ? pack <=> o.pack : std::strong_ordering::equal;
  }
};

namespace lang {
// The canonical form of a language tag (" en_us " gives "en-US"), or nothing
// when the text is not an acceptable tag.
std::optional<std::string> normalize_tag(std::string_view text);
// The two-letter code of a built-in language, the pack's route, or "".
std::string code(ProofLang lang);
// The installed pack that serves a whole tag (see packs::route_tag).
std::optional<uint8_t> route_tag(std::string_view tag);
}  // namespace lang

}  // namespace folimo::proof
