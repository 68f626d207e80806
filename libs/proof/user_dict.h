#pragma once
// The user dictionary ("Add to Dictionary") and the session's ignore list
// ("Ignore All"): process-wide word sets accepted by every spelling check.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::proof {

inline constexpr size_t kMaxEntryChars = 64;
inline constexpr size_t kMaxUserWords = 100'000;
inline constexpr size_t kMaxDictionaryFileBytes = 1'000'000;

// The normalised entry for a text the user typed, or nothing when it is not
// one word (empty, too long, white space or control characters inside).
std::optional<std::string> custom_word(std::string_view text);

void add_word(std::string_view word);
bool remove_word(std::string_view word);
void ignore_word(std::string_view word);
// The word (already lower-case) is in the user dictionary or the ignore list.
bool in_user_dictionary(std::string_view word);
// The user dictionary's words in byte order.
std::vector<std::string> user_dictionary();

// The valid entries of a dictionary file, in file order; empty when unreadable.
std::vector<std::string> read_dictionary_file(const std::filesystem::path& path);
// Merges the file into the user dictionary; returns the words that were new.
std::vector<std::string> load_user_dictionary(const std::filesystem::path& path);
// Merges the stored file (less `removed`), then rewrites it atomically.
std::expected<void, std::string> save_user_dictionary(const std::filesystem::path& path,
                                                      const std::vector<std::string>& removed);

}  // namespace folimo::proof
