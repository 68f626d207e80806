#pragma once
// The editing preferences and the view state of a session, with their JSON
// forms: written in declaration order with every key present, preferences
// read back from an in-memory value.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "geom/geom.h"
#include "layout/display/markup.h"
#include "layout/options.h"
#include "layout/outline_view.h"

namespace folimo::engine {

enum class IrabLayer : uint8_t { parts, roles, both };
enum class PlainColumn : uint8_t { full, comfortable, narrow };

// Display of the grammatical analysis of Arabic sentences.
struct IrabPrefs {
  bool on = false;
  IrabLayer layer = IrabLayer::parts;
  bool legend = true;
  bool panel = true;
  bool operator==(const IrabPrefs&) const = default;
};

struct Prefs {
  bool countNotes = true;
  layout::display::MarkupOptions markup;
  bool printMarkup = false;
  bool detectLanguage = true;
  bool autoPageDirection = true;
  bool autoParagraphDirection = false;
  bool detectVariety = true;
  std::string languageDefaultMode = "auto";
  bool typingReplacesSelection = true;
  bool insertKeyOvertype = false;
  bool overtype = false;
  std::optional<geom::Unit> measurementUnits;
  std::optional<std::string> region;
  std::optional<std::string> dictionariesFolder;
  layout::display::FormattingMarks marks;
  bool markGrammar = true;
  bool grammarEnglish = true;
  bool grammarArabic = true;
  std::vector<std::string> grammarRulesOff;
  bool markAmbiguous = false;
  bool ignoreUppercase = true;
  bool ignoreNumbers = true;
  bool ignoreInternet = true;
  // The AutoCorrect settings as stored; the AutoCorrect commands own their
  // record and read it from here. An empty object stands for the defaults.
  nlohmann::json autocorrect = nlohmann::json::object();
  float plainZoom = 1;
  PlainColumn plainColumn = PlainColumn::full;
  IrabPrefs irab;
  bool meaningsShowRareClassical = false;
  bool operator==(const Prefs&) const = default;
};

// The view settings of a session.
struct ViewState {
  float zoom = 1;
  layout::ViewMode mode = layout::ViewMode::print;
  bool readMode = false;
  bool focusMode = false;
  bool marks = false;
  bool ruler = true;
  bool gridlines = false;
  bool tableGridlines = true;
  bool navPane = false;
  bool stylesPane = false;
  bool styleInspector = false;
  bool commentsPane = false;
  bool clipboardPane = false;
  bool smartArtPane = false;
  bool accessibilityPane = false;
  bool altTextPane = false;
  bool multiPage = false;
  bool singleColumn = false;
  // "onePage", "pageWidth", "textWidth", "multiplePages", or empty for a plain percentage.
  std::string fit;
  float webWidth = 800;
  bool darkMode = false;
  bool showMarkup = true;
  bool trackChangesPane = false;
  bool proofing = true;
  layout::NumeralMode numeral = layout::NumeralMode::arabic;
  bool hideInk = false;
  // The drawing tools' state, owned by the drawing commands.
  nlohmann::json draw = nlohmann::json::object();
  bool fieldCodes = false;
  bool hideWhiteSpace = false;
  // The outline view's collapsed paragraphs and display switches.
  layout::OutlineView outline;
  bool designMode = false;
  bool fullScreen = false;

  // Not stored: reading and plain-view sizes, fresh in every session.
  std::optional<float> read_width;
  std::optional<float> read_spacing;
  float plain_width = 800;
  float plain_margin = 18;
  float read_page_width = 300;
  float read_page_height = 500;
  float read_text_scale = 1;
  bool operator==(const ViewState&) const = default;
};

// The stored form of the preferences: all 28 keys in order.
nlohmann::ordered_json to_json(const Prefs& p);
// Reads preferences from a JSON object (or an array of values in key
// order); a value of the wrong type fails the whole read.
std::expected<Prefs, std::string> prefs_from_json(const nlohmann::json& v);
// Sets the dictionaries folder from a command: the path must name an
// existing folder (none clears it). The folder is only ever read for
// dictionary files, never run.
std::expected<void, std::string> set_dictionaries_folder(Prefs& p, std::optional<std::string> folder);
// The view state for the view-state query; never read back.
nlohmann::ordered_json to_json(const ViewState& v);
// A float as the double of its shortest decimal text, so 0.1f is written 0.1.
double shortest(float f);

}  // namespace folimo::engine
