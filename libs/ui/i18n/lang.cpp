#include "ui/i18n/lang.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/folders.h"
#include "platform/locale.h"

namespace folimo::ui {

namespace {

constexpr const char* kLogTarget = "folimo_ui::i18n";

std::array<LangInfo, kLanguageCount>& table() {
  static std::array<LangInfo, kLanguageCount> t = {{
      {"en", "English", nullptr, false, {}, {}},      {"zh-hans", "简体中文", nullptr, true, {}, {}},
      {"zh-hant", "繁體中文", nullptr, true, {}, {}}, {"ja", "日本語", nullptr, false, {}, {}},
      {"ko", "한국어", nullptr, false, {}, {}},       {"uk", "Українська", nullptr, false, {}, {}},
      {"es", "Español", nullptr, false, {}, {}},      {"pt-br", "Português (Brasil)", "pt-BR", false, {}, {}},
      {"sr", "Српски", nullptr, false, {}, {}},       {"sr-latn", "Srpski (latinica)", nullptr, false, {}, {}},
      {"pl", "Polski", "pl-PL", false, {}, {}},       {"cs", "Čeština", "cs-CZ", false, {}, {}},
      {"et", "Eesti", nullptr, false, {}, {}},        {"de", "Deutsch", nullptr, false, {}, {}},
      {"ru", "Русский", nullptr, false, {}, {}},      {"tr", "Türkçe", "tr-TR", false, {}, {}},
      {"it", "Italiano", "it-IT", false, {}, {}},     {"hu", "Magyar", nullptr, false, {}, {}},
      {"fr", "Français", nullptr, false, {}, {}},     {"bg", "Български", nullptr, false, {}, {}},
      {"vi", "Tiếng Việt", nullptr, false, {}, {}},   {"sv", "Svenska", nullptr, false, {}, {}},
      {"hr", "Hrvatski", nullptr, false, {}, {}},     {"ar", "العربية", nullptr, false, {}, {}},
  }};
  return t;
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

bool is_cjk_or_hangul(char32_t c) { return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF); }

}  // namespace

std::string catalogue_dir() {
  auto d = platform::data_dir();
  return d ? (*d / "i18n").string() : std::string();
}

std::string LangInfo::catalogue_text() const {
  if (std::string_view(code) == "en") return {};
  std::string dir = catalogue_dir();
  if (dir.empty()) return {};
  std::ifstream f(dir + "/" + code + ".tsv", std::ios::binary);
  if (!f) return {};
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

const Catalog& LangInfo::catalog() const {
  std::call_once(once, [this] {
    auto parsed_text = Catalog::parse(catalogue_text());
    if (std::string_view(code) == "ar") parsed_text.catalog.arabic_display_order();
    for (const auto& p : parsed_text.problems)
      base::log::warn(kLogTarget, fmt::format("{} interface catalog: {}; that entry shows in English", code, p));
    parsed = std::move(parsed_text.catalog);
  });
  return *parsed;
}

Lang Lang::english() { return Lang(&table()[0]); }

const std::array<LangInfo, kLanguageCount>& Lang::all() { return table(); }

std::optional<Lang> Lang::from_code(std::string_view code) {
  for (const auto& l : table())
    if (equal_ignoring_ascii_case(l.code, code)) return Lang(&l);
  return std::nullopt;
}

Lang Lang::from_pref(std::string_view pref) {
  if (auto l = from_code(pref)) return *l;
  static const Lang system = detect_system_lang();
  return system;
}

std::pair<std::string, std::string> Lang::cjk_font_text_for(bool chinese, bool korean) {
  std::string group, all;
  for (const auto& l : table()) {
    if (!all.empty()) all += ' ';
    all += l.native_name;
    std::string_view name = l.native_name;
    bool cjk = false;
    for (size_t i = 0; i < name.size();) {
      auto d = base::utf8::decode(name, i);
      if (!d) break;
      cjk = cjk || is_cjk_or_hangul(d->cp);
      i += d->len;
    }
    bool is_korean = std::string_view(l.code) == "ko";
    if (cjk && l.chinese == chinese && is_korean == korean) group += l.native_name;
  }
  return {group, all};
}

std::optional<std::string> normalize_pref(std::string_view pref) {
  if (equal_ignoring_ascii_case(pref, "auto")) return std::string("auto");
  if (auto l = Lang::from_code(pref)) return std::string(l->code());
  return std::nullopt;
}

std::optional<Lang> lang_from_tag(std::string_view tag) {
  size_t cut = tag.find_first_of("@.");
  std::string t(tag.substr(0, cut));
  for (char& c : t) c = c == '_' ? '-' : lower_ascii(c);
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= t.size()) {
    size_t dash = t.find('-', pos);
    std::string part = t.substr(pos, dash == std::string::npos ? std::string::npos : dash - pos);
    if (!part.empty()) parts.push_back(part);
    if (dash == std::string::npos) break;
    pos = dash + 1;
  }
  if (parts.empty()) return std::nullopt;
  std::vector<std::string> candidates;
  for (size_t k = parts.size(); k >= 1; --k) {
    std::string c = parts[0];
    for (size_t i = 1; i < k; ++i) c += "-" + parts[i];
    candidates.push_back(c);
  }
  auto has_part = [&](std::initializer_list<const char*> names) {
    return std::any_of(parts.begin(), parts.end(), [&](const std::string& p) {
      return std::any_of(names.begin(), names.end(), [&](const char* n) { return p == n; });
    });
  };
  if (parts[0] == "zh" && !has_part({"hans", "hant"}))
    candidates.insert(candidates.end() - 1, has_part({"tw", "hk", "mo"}) ? "zh-hant" : "zh-hans");
  if (candidates.front() == "c" || candidates.front() == "posix") return Lang::english();
  for (const auto& c : candidates)
    if (auto l = Lang::from_code(c)) return l;
  return std::nullopt;
}

Lang detect_system_lang() {
  auto tags = platform::preferred_languages();
  if (tags.size() > kMaxSystemTags) tags.resize(kMaxSystemTags);
  for (const auto& t : tags)
    if (auto l = lang_from_tag(t)) return *l;
  return Lang::english();
}

}  // namespace folimo::ui
