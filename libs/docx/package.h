#pragma once
// An Open Packaging Conventions package: the parts of a zip archive read
// into memory within fixed limits, its content types and relationships, the
// zip writer, and the private manifest of parts that the Word reader keeps.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/error.h"
#include "docx/xml.h"

namespace folimo::docx::package {

inline constexpr size_t kMaxEntries = 20'000;
inline constexpr uint64_t kMaxPartBytes = 268'435'456;     // 256 MiB
inline constexpr uint64_t kMaxPackageBytes = 536'870'912;  // 512 MiB
inline constexpr size_t kMaxReserve = 16'777'216;          // 16 MiB
inline constexpr size_t kManifestMaxParts = 4'096;
inline constexpr size_t kManifestMaxRels = 1'024;
inline constexpr std::string_view kManifestName = "folimo:embedded.parts";

struct Rel {
  std::string id;
  std::string rel_type;
  std::string target;  // resolved part name, or as written when external
  bool external = false;
  bool operator==(const Rel&) const = default;
};

struct Rels {
  std::vector<Rel> list;
  const Rel* by_id(std::string_view id) const;
  bool operator==(const Rels&) const = default;
};

// Parts by name (no leading "/"), in byte-wise name order.
class Package {
 public:
  using Map = std::map<std::string, std::string, std::less<>>;

  Package() = default;
  explicit Package(Map parts) : parts_(std::move(parts)) {}

  static std::expected<Package, DocxError> open(std::string_view archive);

  // Exact name, else the first name equal when ASCII case is folded.
  const std::string* get(std::string_view name) const;
  // The parsed part; none when absent.
  std::optional<std::expected<xml::El, DocxError>> xml(std::string_view name) const;
  // Relationships of a part ("" for the package itself); never fails.
  Rels rels(std::string_view source) const;

  const Map& parts() const { return parts_; }
  Map& parts() { return parts_; }

 private:
  Map parts_;
};

struct ContentTypes {
  std::map<std::string, std::string> overrides;  // part name, lower case, no "/"
  std::map<std::string, std::string> defaults;   // extension, lower case
  static ContentTypes read(const Package& pkg);
  std::optional<std::string> of(std::string_view part) const;
};

// Equal types, or equal after their last "/" (Strict matches Transitional).
bool rel_is(std::string_view type, std::string_view wanted);
// The target to write in `from`'s relationships to reach the part `to`.
std::string relative(std::string_view from, std::string_view to);
// Resolves a relationship target written in the part `source`.
std::string resolve_target(std::string_view source, std::string_view target);
// The relationship part of `source` ("_rels/.rels" for the package).
std::string rels_name(std::string_view source);
// A name that, used as a path, would leave the folder it is unpacked into.
bool climbs_out(std::string_view name);
// A zip archive of the parts in the given order.
std::expected<std::string, DocxError> zip_entries(const std::vector<std::pair<std::string, std::string>>& parts);

struct ManifestEntry {
  std::string content_type;
  std::vector<Rel> rels;
  bool operator==(const ManifestEntry&) const = default;
};

struct EmbeddedManifest {
  std::map<std::string, ManifestEntry> parts;
  static EmbeddedManifest parse(std::string_view bytes);
  std::string to_bytes() const;
  bool operator==(const EmbeddedManifest&) const = default;
};

}  // namespace folimo::docx::package
