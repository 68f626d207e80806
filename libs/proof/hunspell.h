#pragma once
// Hunspell dictionary pairs on disk: where they are found, how they are
// decoded from their declared character set, and loading them.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "proof/affix.h"

namespace folimo::proof::hunspell {

inline constexpr uint64_t kMaxFileBytes = 64ull << 20;

struct Pair {
  std::filesystem::path aff, dic;
  bool operator==(const Pair&) const = default;
};

// The user's dictionaries folder, searched first.
void set_dictionary_dir(std::optional<std::filesystem::path> folder);
// The folders searched, in order: the user's folder, then the fixed folders
// (and Debian's /usr/share/hunspell and /usr/share/myspell), then the office
// suite's per-dictionary folders for `names`.
std::vector<std::filesystem::path> search_dirs(const std::vector<std::string>& names = {});
std::optional<Pair> find_in(const std::filesystem::path& folder, const std::vector<std::string>& locales);
std::optional<Pair> find(const std::vector<std::string>& locales);
std::expected<affix::AffixDict, std::string> load(const std::filesystem::path& aff, const std::filesystem::path& dic);
std::expected<std::pair<std::string, std::string>, std::string> decode(std::string_view aff, std::string_view dic);
// Bytes from 0x80 decoded through a table of characters.
std::string decode_high(std::string_view bytes, std::u32string_view table);
std::string decode_latin2(std::string_view bytes);
std::u32string_view koi8r_table();
std::u32string_view cp1251_table();

}  // namespace folimo::proof::hunspell
