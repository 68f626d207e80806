#pragma once
// The interface state kept between runs ("ui.json"): the options the user
// chose, the state of panes and lists, the sessions' editing preferences, the
// key map, the ribbon customisation and the window geometry. Read leniently
// over the defaults; written in full as pretty JSON.

#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs.h"
#include "ui/nu_theme.h"
#include "ui/theme.h"
#include "ui/window_geometry.h"

namespace folimo::ui {

// The interface size: automatic, or a whole percentage from 50 to 300.
struct InterfaceSize {
  std::optional<uint16_t> percent;
  static constexpr uint16_t kMin = 50;
  static constexpr uint16_t kMax = 300;
  bool automatic() const { return !percent; }
  bool operator==(const InterfaceSize&) const = default;
};

// The nested records below are stored here in the form this record needs;
// the parts of the program that use them read and change their members.

// Automatic saving, recovery, revision history and backups.
struct SaveSettings {
  bool autoSaveEnabled = true;
  uint64_t autoSaveSeconds = 3;
  uint64_t recoverySeconds = 10;
  bool revisionsEnabled = true;
  std::optional<std::string> location;
  bool besideFile = false;
  uint32_t retainCount = 50;
  uint32_t retainDays = 30;
  uint64_t quotaMb = 2048;
  bool backupEnabled = false;
  std::string backupSuffix = ".bak";
  std::optional<std::string> backupFolder;
  std::vector<std::string> knownRoots;
  bool operator==(const SaveSettings&) const = default;
};

enum class RevisionStyle : uint8_t { rev, vDot };
struct RevisionOptions {
  RevisionStyle style = RevisionStyle::rev;
  uint8_t minDigits = 2;
  bool operator==(const RevisionOptions&) const = default;
};

// Assistant profiles; the profile entries are kept as stored.
struct AiProfiles {
  uint32_t version = 1;
  nlohmann::json profiles = nlohmann::json::array();
  std::optional<uint64_t> defaultProfile;
  uint64_t nextId = 1;
  bool operator==(const AiProfiles&) const = default;
};

enum class RecentView : uint8_t { list, thumbnails, details };
enum class RecentSort : uint8_t { recent, name, modified, opened, created };
// The recent-work page; its entries are kept as stored.
struct RecentPreferences {
  uint32_t version = 1;
  RecentView view = RecentView::thumbnails;
  RecentSort sort = RecentSort::recent;
  bool descending = true;
  nlohmann::json records = nlohmann::json::array();
  nlohmann::json lastGroup = nlohmann::json::object();
  nlohmann::json hidden = nlohmann::json::array();
  nlohmann::json undoBatches = nlohmann::json::array();
  bool operator==(const RecentPreferences&) const = default;
};

enum class TabsMode : uint8_t { automatic, horizontal, vertical };
struct DocumentTabsPreferences {
  TabsMode mode = TabsMode::automatic;
  bool autoHide = false;
  bool operator==(const DocumentTabsPreferences&) const = default;
};

enum class WorkspaceLayout : uint8_t { workspace, classic, menu };
enum class OptionsDock : uint8_t { top, bottom };
struct WorkspacePreferences {
  WorkspaceLayout layout = WorkspaceLayout::classic;
  bool railExpanded = false;
  OptionsDock optionsDock = OptionsDock::top;
  bool propsOpen = true;
  bool docStack = true;
  bool operator==(const WorkspacePreferences&) const = default;
};

struct TypographyPreferences {
  std::vector<std::string> recentFonts;
  bool operator==(const TypographyPreferences&) const = default;
};

enum class TashkeelMode : uint8_t { ambiguous, partial, full };
struct TashkeelPreferences {
  bool compact = false;
  TashkeelMode mode = TashkeelMode::ambiguous;
  bool fullCaseEndings = false;
  bool operator==(const TashkeelPreferences&) const = default;
};

// Text recognition from images.
struct OcrSettings {
  std::string language = "ara+eng";
  std::string quality = "best";
  std::string enginePath;
  float confidence = 60;
  bool operator==(const OcrSettings&) const = default;
};

struct AuthorIdentity {
  std::optional<std::string> explicitName;
  bool operator==(const AuthorIdentity&) const = default;
};

// The view switches copied into a session's view state at start.
struct SavedView {
  bool proofing = true;
  bool marks = false;
  bool ruler = true;
  layout::NumeralMode numeral = layout::NumeralMode::arabic;
  bool operator==(const SavedView&) const = default;
};

struct RecentSymbol {
  std::string ch;
  std::string font;
  bool operator==(const RecentSymbol&) const = default;
};

struct LanguageVoice {
  std::optional<std::string> voice;
  float rate = 1;
  bool operator==(const LanguageVoice&) const = default;
};

// The user's key assignments: shortcut text to command, and removed defaults.
struct KeyMap {
  std::map<std::string, std::string> assigned;
  std::vector<std::string> removed;
  bool operator==(const KeyMap&) const = default;
};

// The ribbon and quick-access customisation; the tab entries are kept as stored.
struct RibbonLayout {
  nlohmann::json tabs = nlohmann::json::array();
  std::optional<std::vector<std::string>> qat;
  bool operator==(const RibbonLayout&) const = default;
};

struct UiState {
  SaveSettings nuvexSave;
  RevisionOptions nuRevision;
  AiProfiles nuAiProfiles;
  RecentPreferences nuRecent;
  std::optional<std::string> nuHunspellEngine;
  DocumentTabsPreferences nuDocumentTabs;
  nu_theme::Preferences nuTheme;
  WorkspacePreferences nuWorkspace;
  TypographyPreferences nuTypography;
  TashkeelPreferences nuTashkeel;
  std::optional<std::string> nuJbig2Encoder;
  OcrSettings nuvexOcr;
  std::string tab = "Home";
  bool backstage = false;
  std::string backstagePage = "home";
  bool ribbonCollapsed = false;
  std::vector<std::string> recent;
  std::vector<RecentSymbol> recentSymbols;
  std::vector<std::string> recentColors;
  Appearance theme = Appearance::Light;
  InterfaceSize uiScale;
  std::optional<nlohmann::json> interfaceSize;  // older form; read, never written
  Animations animations = Animations::System;
  std::optional<bool> dark;  // older form; read, never written
  std::string navTab = "headings";
  bool showDiscord = true;
  std::string author;
  std::optional<AuthorIdentity> nuvexAuthorIdentity;
  std::optional<WindowGeometry> window;
  std::string language = "auto";
  engine::Prefs editing = default_editing();
  SavedView nuSavedView;
  float readAloudRate = 1;
  bool readAloudSkipCitations = true;
  std::map<std::string, LanguageVoice> readAloudLanguages;
  bool readAloudFollow = true;
  bool keytipsEnabled = true;
  bool darkPage = false;
  bool caretAnimation = true;
  KeyMap keyboard;
  RibbonLayout ribbon;
  std::vector<std::string> captionLabels;
  nlohmann::json inkPens = nlohmann::json::array();  // the pens, kept as stored
  std::string initials;
  std::string optionsPane = "general";
  uint64_t recentCount = 12;
  bool miniToolbar = true;
  bool alignmentGuides = true;
  bool startScreen = true;
  bool printBackgrounds = false;
  bool updateFieldsBeforePrint = false;
  std::vector<std::string> dictionary;

  // Transient: never stored.
  std::string keytip_buffer;
  uint8_t keytip_mode = 0;

  static engine::Prefs default_editing() {
    engine::Prefs p;
    p.autoParagraphDirection = true;
    return p;
  }
  bool operator==(const UiState&) const = default;
};

namespace ui_state {

// Number of members of the record, and of those that are written.
inline constexpr size_t kMembers = 52;
inline constexpr size_t kWrittenMembers = 50;
// Nested objects this deep below the top are taken whole or not at all.
inline constexpr int kOverlayDepth = 4;

// The record as the stored file text: every written member, in record order.
std::string to_pretty(const UiState& s);
// The record as a JSON value (members sorted by key), for inspection.
nlohmann::json to_value(const UiState& s);
// Reads a record from an object (keyed) or array (positional) value; a value
// of the wrong type fails the read.
std::expected<UiState, std::string> read(const nlohmann::json& v);
// The lenient reading of a stored file: nothing when the text is not JSON
// or not an object; else the stored members laid over the defaults, each
// member that does not read keeping its default.
std::optional<UiState> from_json(std::string_view bytes);

nlohmann::json to_json(InterfaceSize s);
InterfaceSize interface_size_from_json(const nlohmann::json& v);
std::string_view appearance_code(Appearance a);
std::string_view animations_code(Animations a);

}  // namespace ui_state
}  // namespace folimo::ui
