#pragma once
// Proofing packs: optional spelling dictionaries for further languages,
// described by an embedded manifest, installed per user and checked through
// their own spelling workers.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::proof::hp {
class Worker;
}

namespace folimo::proof::packs {

using PackId = uint8_t;
inline constexpr size_t kMaxPacks = 255;

struct FileEntry {
  std::string name, sha256;
  uint64_t size = 0;
};

struct Entry {
  std::string locale, route, name_en, name_ar, spdx;
  bool offered = false;
  std::optional<std::string> hold;
  std::string attribution;
  uint64_t size = 0;
  std::vector<FileEntry> files;
};

struct Manifest {
  std::string root;
  std::vector<Entry> packs;
};

std::expected<Manifest, std::string> parse_manifest(std::string_view text);
// The process-wide manifest: the embedded one merged with the download catalogue.
const Manifest& manifest();
// The manifest's root without trailing slashes.
std::string root();
std::optional<PackId> route(std::string_view primary_subtag);
std::optional<PackId> route_tag(std::string_view tag);

struct Installed {
  std::map<std::string, PackId> routes;
  std::vector<std::string> locales;
};
// "proofing/packs" in the settings folder; none without HOME.
std::optional<std::filesystem::path> packs_dir();
Installed scan();
bool folder_matches(const std::vector<FileEntry>& files, const std::filesystem::path& folder);
bool is_installed(std::string_view locale);
std::vector<std::string> installed_locales();
bool generic_valid(std::string_view word);
hp::Worker* worker_for(std::string_view locale);
std::optional<bool> check(PackId id, std::string_view word);
// Empties the installed cache so the next query scans again.
void refresh();

// Lower-case hexadecimal SHA-256 of a file's first `limit` bytes, with the
// number of bytes read; nothing when it cannot be read.
std::optional<std::pair<std::string, uint64_t>> file_digest(const std::filesystem::path& p, uint64_t limit);

}  // namespace folimo::proof::packs

namespace folimo::proof::dict_download {
// The settings folder that holds "proofing/dictionaries"; none without HOME.
std::optional<std::filesystem::path> user_root();
}  // namespace folimo::proof::dict_download
