#include "ui/ui_state.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "ui/json_read.h"

namespace folimo::ui {
namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;
using json_read::Fail;
using json_read::Field;
using json_read::Status;

// ---- writers -----------------------------------------------------------

OJson put(bool v) { return v; }
OJson put(const std::string& v) { return v; }
OJson put(float v) { return engine::shortest(v); }
OJson put(uint8_t v) { return v; }
OJson put(uint32_t v) { return v; }
OJson put(uint64_t v) { return v; }
OJson put(const Json& v) { return OJson(v); }
// The nested records and codes, defined below.
#define DECLARE(T)     \
  OJson put(const T&); \
  Status get(T&, const Json&);
DECLARE(SaveSettings)
DECLARE(RevisionOptions)
DECLARE(AiProfiles)
DECLARE(RecentPreferences)
DECLARE(DocumentTabsPreferences)
DECLARE(WorkspacePreferences)
DECLARE(TypographyPreferences)
DECLARE(TashkeelPreferences)
DECLARE(OcrSettings)
DECLARE(AuthorIdentity)
DECLARE(SavedView)
DECLARE(RecentSymbol)
DECLARE(LanguageVoice)
DECLARE(KeyMap)
DECLARE(RibbonLayout)
DECLARE(nu_theme::Preferences)
DECLARE(WindowGeometry)
DECLARE(engine::Prefs)
#undef DECLARE
template <class T>
OJson put(const std::optional<T>& v);
template <class T>
OJson put(const std::vector<T>& v);
template <class T>
OJson put(const std::map<std::string, T>& v);
template <class T>
Status get(std::optional<T>& v, const Json& j);
template <class T>
Status get(std::vector<T>& v, const Json& j);
template <class T>
Status get(std::map<std::string, T>& v, const Json& j);

template <class T>
OJson put(const std::optional<T>& v) {
  return v ? put(*v) : OJson(nullptr);
}
template <class T>
OJson put(const std::vector<T>& v) {
  OJson a = OJson::array();
  for (const auto& e : v) a.push_back(put(e));
  return a;
}
template <class T>
OJson put(const std::map<std::string, T>& v) {
  OJson o = OJson::object();
  for (const auto& [k, e] : v) o[k] = put(e);
  return o;
}

// ---- readers -----------------------------------------------------------

Status get(bool& v, const Json& j) { return json_read::read(v, j); }
Status get(std::string& v, const Json& j) { return json_read::read(v, j); }
Status get(float& v, const Json& j) { return json_read::read(v, j); }
Status get(uint8_t& v, const Json& j) { return json_read::read(v, j); }
Status get(uint32_t& v, const Json& j) { return json_read::read(v, j); }
Status get(uint64_t& v, const Json& j) { return json_read::read(v, j); }
template <class T>
Status get(std::optional<T>& v, const Json& j) {
  if (j.is_null()) {
    v.reset();
    return {};
  }
  T t{};
  if (auto s = get(t, j); !s) return s;
  v = std::move(t);
  return {};
}
template <class T>
Status get(std::vector<T>& v, const Json& j) {
  if (!j.is_array()) return Fail(json_read::invalid_type(j, "a sequence"));
  std::vector<T> r(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (auto s = get(r[i], j[i]); !s) return s;
  v = std::move(r);
  return {};
}
template <class T>
Status get(std::map<std::string, T>& v, const Json& j) {
  if (!j.is_object()) return Fail(json_read::invalid_type(j, "a map"));
  std::map<std::string, T> r;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (auto s = get(r[it.key()], *it); !s) return s;
  v = std::move(r);
  return {};
}

// ---- code words of the nested records ------------------------------------

constexpr std::array<const char*, 2> kRevisionStyles = {"rev", "vDot"};
constexpr std::array<const char*, 3> kRecentViews = {"list", "thumbnails", "details"};
constexpr std::array<const char*, 5> kRecentSorts = {"recent", "name", "modified", "opened", "created"};
constexpr std::array<const char*, 3> kTabsModes = {"auto", "horizontal", "vertical"};
constexpr std::array<const char*, 3> kWorkspaceLayouts = {"workspace", "classic", "menu"};
constexpr std::array<const char*, 2> kOptionsDocks = {"top", "bottom"};
constexpr std::array<const char*, 3> kTashkeelModes = {"ambiguous", "partial", "full"};
constexpr std::array<const char*, 4> kNumerals = {"arabic", "hindi", "context", "system"};

std::span<const char* const> codes_of(RevisionStyle) { return kRevisionStyles; }
std::span<const char* const> codes_of(RecentView) { return kRecentViews; }
std::span<const char* const> codes_of(RecentSort) { return kRecentSorts; }
std::span<const char* const> codes_of(TabsMode) { return kTabsModes; }
std::span<const char* const> codes_of(WorkspaceLayout) { return kWorkspaceLayouts; }
std::span<const char* const> codes_of(OptionsDock) { return kOptionsDocks; }
std::span<const char* const> codes_of(TashkeelMode) { return kTashkeelModes; }
std::span<const char* const> codes_of(layout::NumeralMode) { return kNumerals; }

template <class E>
requires std::is_enum_v<E> OJson put(E e) { return codes_of(e)[static_cast<size_t>(e)]; }
template <class E>
requires std::is_enum_v<E> Status get(E& e, const Json& j) {
  uint8_t i = 0;
  if (auto s = json_read::read_code(i, j, codes_of(E{})); !s) return s;
  e = static_cast<E>(i);
  return {};
}

// Kept as stored, with only the JSON type checked.
struct Array {
  Json& v;
};
struct Object {
  Json& v;
};
Status get(Array a, const Json& j) { return json_read::read_array(a.v, j); }
Status get(Object o, const Json& j) { return json_read::read_object(o.v, j); }

#define FIELD(R, name)                                                                                           \
  Field<R> {                                                                                                     \
#name, [](const R& r) { return put(r.name); }, [](R & r, const Json& j) -> Status { return get(r.name, j); } \
  }
#define KEPT(R, name, Kind)                                                                                            \
  Field<R> {                                                                                                           \
#name, [](const R& r) { return put(r.name); }, [](R & r, const Json& j) -> Status { return get(Kind{r.name}, j); } \
  }

template <class R, size_t N>
Status get_record(R& out, const Json& j, const std::array<Field<R>, N>& fields, std::string_view name) {
  auto r = json_read::read_fields(j, R{}, fields, name);
  if (!r) return Fail(r.error());
  out = std::move(*r);
  return {};
}

// Declares put and get of a nested record from its field table.
#define RECORD(R, ...)                                                     \
  const std::array kFields##R = std::array{__VA_ARGS__};                   \
  OJson put(const R& r) { return json_read::write_fields(r, kFields##R); } \
  Status get(R& r, const Json& j) { return get_record(r, j, kFields##R, #R); }

RECORD(SaveSettings, FIELD(SaveSettings, autoSaveEnabled), FIELD(SaveSettings, autoSaveSeconds),
       FIELD(SaveSettings, recoverySeconds), FIELD(SaveSettings, revisionsEnabled), FIELD(SaveSettings, location),
       FIELD(SaveSettings, besideFile), FIELD(SaveSettings, retainCount), FIELD(SaveSettings, retainDays),
       FIELD(SaveSettings, quotaMb), FIELD(SaveSettings, backupEnabled), FIELD(SaveSettings, backupSuffix),
       FIELD(SaveSettings, backupFolder), FIELD(SaveSettings, knownRoots))
RECORD(RevisionOptions, FIELD(RevisionOptions, style), FIELD(RevisionOptions, minDigits))
RECORD(AiProfiles, FIELD(AiProfiles, version), KEPT(AiProfiles, profiles, Array), FIELD(AiProfiles, defaultProfile),
       FIELD(AiProfiles, nextId))
RECORD(RecentPreferences, FIELD(RecentPreferences, version), FIELD(RecentPreferences, view),
       FIELD(RecentPreferences, sort), FIELD(RecentPreferences, descending), KEPT(RecentPreferences, records, Array),
       KEPT(RecentPreferences, lastGroup, Object), KEPT(RecentPreferences, hidden, Array),
       KEPT(RecentPreferences, undoBatches, Array))
RECORD(DocumentTabsPreferences, FIELD(DocumentTabsPreferences, mode), FIELD(DocumentTabsPreferences, autoHide))
RECORD(WorkspacePreferences, FIELD(WorkspacePreferences, layout), FIELD(WorkspacePreferences, railExpanded),
       FIELD(WorkspacePreferences, optionsDock), FIELD(WorkspacePreferences, propsOpen),
       FIELD(WorkspacePreferences, docStack))
RECORD(TypographyPreferences, FIELD(TypographyPreferences, recentFonts))
RECORD(TashkeelPreferences, FIELD(TashkeelPreferences, compact), FIELD(TashkeelPreferences, mode),
       FIELD(TashkeelPreferences, fullCaseEndings))
RECORD(OcrSettings, FIELD(OcrSettings, language), FIELD(OcrSettings, quality), FIELD(OcrSettings, enginePath),
       FIELD(OcrSettings, confidence))
RECORD(AuthorIdentity, FIELD(AuthorIdentity, explicitName))
RECORD(SavedView, FIELD(SavedView, proofing), FIELD(SavedView, marks), FIELD(SavedView, ruler),
       FIELD(SavedView, numeral))
RECORD(RecentSymbol, FIELD(RecentSymbol, ch), FIELD(RecentSymbol, font))
RECORD(LanguageVoice, FIELD(LanguageVoice, voice), FIELD(LanguageVoice, rate))
RECORD(KeyMap, FIELD(KeyMap, assigned), FIELD(KeyMap, removed))
RECORD(RibbonLayout, KEPT(RibbonLayout, tabs, Array), FIELD(RibbonLayout, qat))

// The theme record's codes are checked against the theme's own words.
constexpr std::array<const char*, 2> kThemeWords = {nu_theme::kThemeSpectrum, nu_theme::kThemePaper};
constexpr std::array<const char*, 6> kAccentWords = {"amber", "blue", "coral", "lime", "mint", "cyan"};
Status get_word(std::string& out, const Json& j, std::span<const char* const> words) {
  uint8_t i = 0;
  if (auto s = json_read::read_code(i, j, words); !s) return s;
  out = words[i];
  return {};
}
using ThemePrefs = nu_theme::Preferences;
RECORD(ThemePrefs,
       (Field<ThemePrefs>{"theme", [](const ThemePrefs& r) { return put(r.theme); },
                          [](ThemePrefs& r, const Json& j) { return get_word(r.theme, j, kThemeWords); }}),
       (Field<ThemePrefs>{"accent", [](const ThemePrefs& r) { return put(r.accent); },
                          [](ThemePrefs& r, const Json& j) { return get_word(r.accent, j, kAccentWords); }}))

OJson put(const WindowGeometry& g) { return window_geometry::to_json(g); }
Status get(WindowGeometry& g, const Json& j) {
  auto r = window_geometry::from_json(j);
  if (!r) return Fail(r.error());
  g = *r;
  return {};
}

OJson put(const engine::Prefs& p) { return engine::to_json(p); }
Status get(engine::Prefs& p, const Json& j) {
  auto r = engine::prefs_from_json(j);
  if (!r) return Fail(r.error());
  p = std::move(*r);
  return {};
}

// The two codes of the top record read leniently: a word trimmed and
// compared without case; an unknown word is the first code.
OJson put(Appearance a) { return std::string(ui_state::appearance_code(a)); }
Status get(Appearance& a, const Json& j) {
  if (!j.is_string()) return Fail(json_read::invalid_type(j, "a string"));
  a = appearance_from_code(j.get<std::string>()).value_or(Appearance::Light);
  return {};
}
OJson put(Animations a) { return std::string(ui_state::animations_code(a)); }
Status get(Animations& a, const Json& j) {
  if (!j.is_string()) return Fail(json_read::invalid_type(j, "a string"));
  a = animations_from_code(j.get<std::string>()).value_or(Animations::System);
  return {};
}
OJson put(InterfaceSize s) { return OJson(ui_state::to_json(s)); }
Status get(InterfaceSize& s, const Json& j) {
  s = ui_state::interface_size_from_json(j);
  return {};
}

// The older interface size is any value, kept as it is.
Status get_any(std::optional<Json>& v, const Json& j) {
  if (j.is_null())
    v.reset();
  else
    v = j;
  return {};
}

using S = UiState;
const std::array<Field<S>, ui_state::kMembers> kStateFields = {
    FIELD(S, nuvexSave),
    FIELD(S, nuRevision),
    FIELD(S, nuAiProfiles),
    FIELD(S, nuRecent),
    FIELD(S, nuHunspellEngine),
    FIELD(S, nuDocumentTabs),
    FIELD(S, nuTheme),
    FIELD(S, nuWorkspace),
    FIELD(S, nuTypography),
    FIELD(S, nuTashkeel),
    FIELD(S, nuJbig2Encoder),
    FIELD(S, nuvexOcr),
    FIELD(S, tab),
    FIELD(S, backstage),
    FIELD(S, backstagePage),
    FIELD(S, ribbonCollapsed),
    FIELD(S, recent),
    FIELD(S, recentSymbols),
    FIELD(S, recentColors),
    FIELD(S, theme),
    FIELD(S, uiScale),
    Field<S>{"interfaceSize", [](const S&) { return OJson(nullptr); },
             [](S& s, const Json& j) { return get_any(s.interfaceSize, j); }},
    FIELD(S, animations),
    Field<S>{"dark", [](const S&) { return OJson(nullptr); }, [](S& s, const Json& j) { return get(s.dark, j); }},
    FIELD(S, navTab),
    FIELD(S, showDiscord),
    FIELD(S, author),
    FIELD(S, nuvexAuthorIdentity),
    FIELD(S, window),
    FIELD(S, language),
    FIELD(S, editing),
    FIELD(S, nuSavedView),
    FIELD(S, readAloudRate),
    FIELD(S, readAloudSkipCitations),
    FIELD(S, readAloudLanguages),
    FIELD(S, readAloudFollow),
    FIELD(S, keytipsEnabled),
    FIELD(S, darkPage),
    FIELD(S, caretAnimation),
    FIELD(S, keyboard),
    FIELD(S, ribbon),
    FIELD(S, captionLabels),
    KEPT(S, inkPens, Array),
    FIELD(S, initials),
    FIELD(S, optionsPane),
    FIELD(S, recentCount),
    FIELD(S, miniToolbar),
    FIELD(S, alignmentGuides),
    FIELD(S, startScreen),
    FIELD(S, printBackgrounds),
    FIELD(S, updateFieldsBeforePrint),
    FIELD(S, dictionary),
};

bool written(const Field<S>& f) {
  std::string_view k = f.key;
  return k != "interfaceSize" && k != "dark";
}

OJson to_ordered(const UiState& s) {
  OJson o = OJson::object();
  for (const auto& f : kStateFields)
    if (written(f)) o[f.key] = f.put(s);
  return o;
}

const UiState& default_state() {
  static const UiState* d = new UiState();
  return *d;
}

// Old files kept the unit as "units"; inches was the old default and the
// new member's absence already means that.
void migrate_units(Json& top) {
  auto e = top.find("editing");
  if (e == top.end() || !e->is_object()) return;
  if (e->contains("measurementUnits")) return;
  auto u = e->find("units");
  if (u == e->end() || !u->is_string() || *u == "inches") return;
  (*e)["measurementUnits"] = *u;
}

// Whether a stored value may stand at `path` + `key`. Every reader takes a
// missing member from its defaults and reads each member on its own, so the
// value is tried in an object holding only it: the cost is the value's own
// size, and the whole reading stays linear in the size of the file.
bool readable_at(const std::vector<std::string>& path, const std::string& key, const Json& value) {
  Json probe = Json::object();
  probe[key] = value;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    Json outer = Json::object();
    outer[*it] = std::move(probe);
    probe = std::move(outer);
  }
  return ui_state::read(probe).has_value();
}

Json* at_path(Json& root, const std::vector<std::string>& path) {
  Json* cur = &root;
  for (const auto& k : path) {
    if (!cur->is_object()) return nullptr;
    auto it = cur->find(k);
    if (it == cur->end()) return nullptr;
    cur = &*it;
  }
  return cur->is_object() ? cur : nullptr;
}

void overlay(Json& root, const Json& stored, std::vector<std::string>& path) {
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    Json* cur = at_path(root, path);
    if (!cur) return;
    const std::string& key = it.key();
    auto there = cur->find(key);
    if (static_cast<int>(path.size()) < ui_state::kOverlayDepth && it->is_object() && there != cur->end() &&
        there->is_object()) {
      path.push_back(key);
      overlay(root, *it, path);
      path.pop_back();
      continue;
    }
    if (readable_at(path, key, *it)) (*cur)[key] = *it;
  }
}

}  // namespace

namespace ui_state {

std::string_view appearance_code(Appearance a) {
  switch (a) {
    case Appearance::Dark:
      return "dark";
    case Appearance::System:
      return "system";
    default:
      return "light";
  }
}

std::string_view animations_code(Animations a) {
  switch (a) {
    case Animations::On:
      return "on";
    case Animations::Off:
      return "off";
    default:
      return "system";
  }
}

nlohmann::json to_json(InterfaceSize s) {
  if (!s.percent) return "auto";
  return *s.percent;
}

InterfaceSize interface_size_from_json(const nlohmann::json& v) {
  if (!v.is_number()) return {};
  double d = v.get<double>();
  if (!std::isfinite(d)) return {};
  // Halves away from zero, then into range.
  d = std::clamp(std::round(d), double(InterfaceSize::kMin), double(InterfaceSize::kMax));
  return InterfaceSize{static_cast<uint16_t>(d)};
}

std::string to_pretty(const UiState& s) { return to_ordered(s).dump(2); }

nlohmann::json to_value(const UiState& s) { return nlohmann::json(to_ordered(s)); }

std::expected<UiState, std::string> read(const nlohmann::json& v) {
  return json_read::read_fields(v, default_state(), kStateFields, "UiState");
}

std::optional<UiState> from_json(std::string_view bytes) {
  Json stored = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (stored.is_discarded() || !stored.is_object()) return std::nullopt;
  migrate_units(stored);
  Json merged = to_value(default_state());
  std::vector<std::string> path;
  overlay(merged, stored, path);
  auto r = read(merged);
  return r ? std::move(*r) : default_state();
}

}  // namespace ui_state
}  // namespace folimo::ui
