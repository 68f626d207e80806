#pragma once
// The file road: files become documents (chosen by extension, checked against
// the content, with the password road), documents become bytes by the target's
// extension, and bytes reach the disk through the safe writer. Every file
// operation checks automation's roots first.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doc/document.h"
#include "geom/region.h"

namespace folimo::engine::io {

inline constexpr uint64_t kMaxOpenBytes = 2'147'483'648;  // 2^31; a file of exactly that length is read
inline constexpr uint64_t kPictureLimit = 268'435'456;
inline constexpr uint64_t kPictureBudget = 1'073'741'824;
inline constexpr size_t kPictureCacheEntries = 64;
inline constexpr uint32_t kSpinCount = 100'000;
inline constexpr std::string_view kPasswordRequired = "this document is protected with a password";
inline constexpr std::string_view kWrongPassword = "the password is incorrect";

// The text after the last "." of the final component (split at "/" and "\"),
// ASCII-lowered; empty when there is none.
std::string extension(std::string_view name);

// ---- Export options and the save password ----

struct ExportOptions {
  bool markup = false;
  bool comments = false;  // looked at only with markup
  bool wordml2003 = false;
  bool compact_pdf = false;
  // Comments shown: markup and comments both set.
  bool with_comments() const { return markup && comments; }
};

// The save password a session keeps; its whole buffer is zeroed when it is
// dropped or replaced.
class Password {
 public:
  explicit Password(std::string text) : text_(std::move(text)) {}
  Password(Password&& o) noexcept;
  Password& operator=(Password&& o) noexcept;
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;
  ~Password();
  std::string_view view() const { return text_; }

 private:
  std::string text_;
};

// ---- Opening ----

struct Opened {
  doc::Document doc;
  bool encrypted = false;
};

// en-US, paper following the country.
geom::Region default_region();
// The section text imports put on their document.
doc::SectionProps default_section(const geom::Region& region);

std::expected<doc::Document, std::string> open_bytes(std::string_view name, std::string_view bytes);
std::expected<Opened, std::string> open_bytes_in(std::string_view name, std::string_view bytes,
                                                 std::optional<std::string_view> password, const geom::Region& region);
std::expected<doc::Document, std::string> open_path(std::string_view path);
std::expected<Opened, std::string> open_path_in(std::string_view path, std::optional<std::string_view> password,
                                                const geom::Region& region);
// The content road: the bytes alone decide.
std::expected<Opened, std::string> open_by_content(std::string_view name, std::string_view ext, std::string_view bytes,
                                                   std::optional<std::string_view> password,
                                                   const doc::SectionProps& section);
std::expected<Opened, std::string> open_binary_doc(std::string_view bytes, std::optional<std::string_view> password);

// Small readers, each with the automation read check.
std::expected<std::string, std::string> read_file(std::string_view path);
std::expected<std::string, std::string> read_file_capped(std::string_view path, uint64_t cap, std::string_view what);
std::expected<std::string, std::string> read_file_head(std::string_view path, size_t max);
bool is_empty_file(std::string_view path);

// Scales inline pictures wider than the narrowest text width down to it.
void fit_pictures(doc::Document& doc);

// Pictures linked beside an HTML file, confined to its folder and bounded in
// size. Used by one open on one thread.
class LocalImages {
 public:
  explicit LocalImages(const std::filesystem::path& folder);
  std::shared_ptr<const std::string> resolve(std::string_view src);
  uint64_t budget() const { return budget_; }

 private:
  std::optional<std::filesystem::path> folder_;
  uint64_t limit_ = kPictureLimit;
  uint64_t budget_ = kPictureBudget;
  std::map<std::filesystem::path, std::shared_ptr<const std::string>> cache_;
};

// ---- Encoding and saving ----

std::expected<std::string, std::string> save_bytes_opts(std::string_view name, const doc::Document& doc,
                                                        const ExportOptions& options);
std::expected<std::string, std::string> save_bytes_with(std::string_view name, const doc::Document& doc,
                                                        std::optional<std::string_view> password,
                                                        const ExportOptions& options);
bool can_encrypt(std::string_view name);
std::expected<void, std::string> save_path_with(std::string_view path, const doc::Document& doc,
                                                std::optional<std::string_view> password, const ExportOptions& options);
std::expected<void, std::string> save_path_new_with(std::string_view path, const doc::Document& doc,
                                                    std::optional<std::string_view> password,
                                                    const ExportOptions& options);
std::expected<void, std::string> write_file(std::string_view path, std::string_view bytes);
// Moves a file to a new name, never replacing another file.
std::expected<void, std::string> rename_file(std::string_view from, std::string_view to);
bool only_case_differs(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace folimo::engine::io
