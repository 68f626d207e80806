#pragma once
// The interface languages: the static table, the choice of a language from a
// stored preference or from the system, and each language's catalogue.

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/i18n/catalog.h"

namespace folimo::ui {

inline constexpr size_t kLanguageCount = 24;
// How many of the system's preferred languages are looked at.
inline constexpr size_t kMaxSystemTags = 16;

struct LangInfo {
  const char* code;
  const char* native_name;
  const char* regional_tag;  // nullptr when the language has none
  bool chinese;
  // The parsed catalogue, read on first use (Arabic in display order).
  const Catalog& catalog() const;
  // The catalogue text: the file "<code>.tsv" of the data folder's "i18n"
  // folder; empty for English and when there is no such file.
  std::string catalogue_text() const;

  mutable std::once_flag once;
  mutable std::optional<Catalog> parsed;
};

// A reference to one record of the table.
class Lang {
 public:
  static Lang english();
  static Lang of(const LangInfo& info) { return Lang(&info); }
  static std::optional<Lang> from_code(std::string_view code);
  static const std::array<LangInfo, kLanguageCount>& all();
  static Lang from_pref(std::string_view pref);
  // The native names of the East Asian languages of the group (see the
  // flags) and the native names of all languages joined by spaces.
  static std::pair<std::string, std::string> cjk_font_text_for(bool chinese, bool korean);

  const LangInfo& info() const { return *info_; }
  std::string_view code() const { return info_->code; }
  std::string_view native_name() const { return info_->native_name; }
  std::optional<std::string_view> regional_tag() const {
    return info_->regional_tag ? std::optional<std::string_view>(info_->regional_tag) : std::nullopt;
  }
  const Catalog& catalog() const { return info_->catalog(); }
  bool is_rtl() const { return code() == "ar"; }
  bool operator==(const Lang& o) const { return info_ == o.info_; }

 private:
  explicit Lang(const LangInfo* i) : info_(i) {}
  const LangInfo* info_;
};

// "auto" for "auto" in any case, the table spelling of a known code, else none.
std::optional<std::string> normalize_pref(std::string_view pref);
// The interface language for a system locale tag ("pt_BR.UTF-8", "zh-TW").
std::optional<Lang> lang_from_tag(std::string_view tag);
// The first of the system's preferred languages that the interface has;
// English when none.
Lang detect_system_lang();

// The folder of catalogue files: "i18n" in the program's data folder.
std::string catalogue_dir();

}  // namespace folimo::ui
