#include "engine/prefs.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/num.h"
#include "doc/json/unit_json.h"
#include "json/value.h"
#include "layout/display/markup_json.h"
#include "layout/options_json.h"

namespace folimo::engine {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

namespace {

constexpr std::string_view kIrabLayers[] = {"parts", "roles", "both"};
constexpr std::string_view kPlainColumns[] = {"full", "comfortable", "narrow"};

template <class E, size_t N>
std::string_view enum_name(E e, const std::string_view (&names)[N]) {
  return names[static_cast<size_t>(e)];
}

OJson irab_json(const IrabPrefs& i) {
  OJson o = OJson::object();
  o["on"] = i.on;
  o["layer"] = enum_name(i.layer, kIrabLayers);
  o["legend"] = i.legend;
  o["panel"] = i.panel;
  return o;
}

// A record of the document JSON form as an ordered value.
template <class T>
OJson codec_json(const T& v) {
  return OJson::parse(json::to_text(v, json::Layout::Compact));
}

using Fail = std::unexpected<std::string>;

std::string type_error(std::string_view key, const Json& v, std::string_view want) {
  return fmt::format("invalid type: {} for `{}`, expected {}", v.type_name(), key, want);
}

// An enumeration by its name, or in the one-key object form {"name": null}.
template <class E, size_t N>
std::expected<E, std::string> read_enum(std::string_view key, const Json& v, const std::string_view (&names)[N]) {
  const Json* name = &v;
  if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
    for (size_t i = 0; i < N; ++i)
      if (v.begin().key() == names[i]) return static_cast<E>(i);
  } else if (name->is_string()) {
    for (size_t i = 0; i < N; ++i)
      if (name->get_ref<const std::string&>() == names[i]) return static_cast<E>(i);
  } else {
    return Fail(type_error(key, v, "a name"));
  }
  std::string list;
  for (size_t i = 0; i < N; ++i) list += fmt::format("{}`{}`", i ? ", " : "", names[i]);
  std::string found = v.is_string() ? v.get<std::string>() : v.begin().key();
  return Fail(fmt::format("unknown variant `{}`, expected one of {}", found, list));
}

std::expected<IrabPrefs, std::string> read_irab(const Json& v) {
  if (!v.is_object()) return Fail(type_error("irab", v, "struct IrabPrefs"));
  IrabPrefs i;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    if (k == "layer") {
      auto l = read_enum<IrabLayer>(k, *it, kIrabLayers);
      if (!l) return Fail(l.error());
      i.layer = *l;
      continue;
    }
    bool* b = k == "on" ? &i.on : k == "legend" ? &i.legend : k == "panel" ? &i.panel : nullptr;
    if (!b) continue;
    if (!it->is_boolean()) return Fail(type_error(k, *it, "a boolean"));
    *b = it->get<bool>();
  }
  return i;
}

template <class T>
std::expected<T, std::string> read_codec(std::string_view key, const Json& v) {
  auto r = json::from_value<T>(v);
  if (!r) return Fail(fmt::format("`{}`: {}", key, r.error().message()));
  return std::move(*r);
}

// The keys in table order.
constexpr std::string_view kKeys[] = {"countNotes",
                                      "markup",
                                      "printMarkup",
                                      "detectLanguage",
                                      "autoPageDirection",
                                      "autoParagraphDirection",
                                      "detectVariety",
                                      "languageDefaultMode",
                                      "typingReplacesSelection",
                                      "insertKeyOvertype",
                                      "overtype",
                                      "measurementUnits",
                                      "region",
                                      "dictionariesFolder",
                                      "marks",
                                      "markGrammar",
                                      "grammarEnglish",
                                      "grammarArabic",
                                      "grammarRulesOff",
                                      "markAmbiguous",
                                      "ignoreUppercase",
                                      "ignoreNumbers",
                                      "ignoreInternet",
                                      "autocorrect",
                                      "plainZoom",
                                      "plainColumn",
                                      "irab",
                                      "meaningsShowRareClassical"};

std::expected<void, std::string> read_key(Prefs& p, std::string_view key, const Json& v) {
  auto boolean = [&](bool& out) -> std::expected<void, std::string> {
    if (!v.is_boolean()) return Fail(type_error(key, v, "a boolean"));
    out = v.get<bool>();
    return {};
  };
  auto text = [&](std::optional<std::string>& out) -> std::expected<void, std::string> {
    if (v.is_null()) {
      out.reset();
      return {};
    }
    if (!v.is_string()) return Fail(type_error(key, v, "a string"));
    out = v.get<std::string>();
    return {};
  };
  if (key == "countNotes") return boolean(p.countNotes);
  if (key == "printMarkup") return boolean(p.printMarkup);
  if (key == "detectLanguage") return boolean(p.detectLanguage);
  if (key == "autoPageDirection") return boolean(p.autoPageDirection);
  if (key == "autoParagraphDirection") return boolean(p.autoParagraphDirection);
  if (key == "detectVariety") return boolean(p.detectVariety);
  if (key == "typingReplacesSelection") return boolean(p.typingReplacesSelection);
  if (key == "insertKeyOvertype") return boolean(p.insertKeyOvertype);
  if (key == "overtype") return boolean(p.overtype);
  if (key == "markGrammar") return boolean(p.markGrammar);
  if (key == "grammarEnglish") return boolean(p.grammarEnglish);
  if (key == "grammarArabic") return boolean(p.grammarArabic);
  if (key == "markAmbiguous") return boolean(p.markAmbiguous);
  if (key == "ignoreUppercase") return boolean(p.ignoreUppercase);
  if (key == "ignoreNumbers") return boolean(p.ignoreNumbers);
  if (key == "ignoreInternet") return boolean(p.ignoreInternet);
  if (key == "meaningsShowRareClassical") return boolean(p.meaningsShowRareClassical);
  if (key == "region") return text(p.region);
  if (key == "dictionariesFolder") return text(p.dictionariesFolder);
  if (key == "languageDefaultMode") {
    if (!v.is_string()) return Fail(type_error(key, v, "a string"));
    p.languageDefaultMode = v.get<std::string>();
    return {};
  }
  if (key == "measurementUnits") {
    if (v.is_null()) {
      p.measurementUnits.reset();
      return {};
    }
    auto u = read_codec<geom::Unit>(key, v);
    if (!u) return Fail(u.error());
    p.measurementUnits = *u;
    return {};
  }
  if (key == "markup") {
    auto m = read_codec<layout::display::MarkupOptions>(key, v);
    if (!m) return Fail(m.error());
    p.markup = *m;
    return {};
  }
  if (key == "marks") {
    auto m = read_codec<layout::display::FormattingMarks>(key, v);
    if (!m) return Fail(m.error());
    p.marks = *m;
    return {};
  }
  if (key == "grammarRulesOff") {
    if (!v.is_array()) return Fail(type_error(key, v, "a sequence"));
    std::vector<std::string> rules;
    for (const Json& e : v) {
      if (!e.is_string()) return Fail(type_error(key, e, "a string"));
      rules.push_back(e.get<std::string>());
    }
    p.grammarRulesOff = std::move(rules);
    return {};
  }
  if (key == "autocorrect") {
    // Never fails the read: anything but an object stands for the defaults.
    p.autocorrect = v.is_object() ? v : Json::object();
    return {};
  }
  if (key == "plainZoom") {
    if (!v.is_number()) return Fail(type_error(key, v, "f32"));
    p.plainZoom = static_cast<float>(v.get<double>());
    return {};
  }
  if (key == "plainColumn") {
    auto c = read_enum<PlainColumn>(key, v, kPlainColumns);
    if (!c) return Fail(c.error());
    p.plainColumn = *c;
    return {};
  }
  if (key == "irab") {
    auto i = read_irab(v);
    if (!i) return Fail(i.error());
    p.irab = *i;
    return {};
  }
  return {};  // unknown keys are skipped
}

}  // namespace

double shortest(float f) {
  if (!std::isfinite(f)) return f;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = f;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

OJson to_json(const Prefs& p) {
  auto opt = [](const std::optional<std::string>& s) { return s ? OJson(*s) : OJson(nullptr); };
  OJson o = OJson::object();
  o["countNotes"] = p.countNotes;
  o["markup"] = codec_json(p.markup);
  o["printMarkup"] = p.printMarkup;
  o["detectLanguage"] = p.detectLanguage;
  o["autoPageDirection"] = p.autoPageDirection;
  o["autoParagraphDirection"] = p.autoParagraphDirection;
  o["detectVariety"] = p.detectVariety;
  o["languageDefaultMode"] = p.languageDefaultMode;
  o["typingReplacesSelection"] = p.typingReplacesSelection;
  o["insertKeyOvertype"] = p.insertKeyOvertype;
  o["overtype"] = p.overtype;
  o["measurementUnits"] = p.measurementUnits ? OJson(geom::name(*p.measurementUnits)) : OJson(nullptr);
  o["region"] = opt(p.region);
  o["dictionariesFolder"] = opt(p.dictionariesFolder);
  o["marks"] = codec_json(p.marks);
  o["markGrammar"] = p.markGrammar;
  o["grammarEnglish"] = p.grammarEnglish;
  o["grammarArabic"] = p.grammarArabic;
  o["grammarRulesOff"] = p.grammarRulesOff;
  o["markAmbiguous"] = p.markAmbiguous;
  o["ignoreUppercase"] = p.ignoreUppercase;
  o["ignoreNumbers"] = p.ignoreNumbers;
  o["ignoreInternet"] = p.ignoreInternet;
  o["autocorrect"] = OJson::parse(p.autocorrect.dump());
  o["plainZoom"] = shortest(p.plainZoom);
  o["plainColumn"] = enum_name(p.plainColumn, kPlainColumns);
  o["irab"] = irab_json(p.irab);
  o["meaningsShowRareClassical"] = p.meaningsShowRareClassical;
  return o;
}

std::expected<Prefs, std::string> prefs_from_json(const Json& v) {
  Prefs p;
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      auto r = read_key(p, it.key(), *it);
      if (!r) return Fail(r.error());
    }
    return p;
  }
  if (v.is_array()) {
    if (v.size() > std::size(kKeys))
      return Fail(fmt::format("invalid length {}, expected struct Prefs with {} elements", v.size(), std::size(kKeys)));
    for (size_t i = 0; i < v.size(); ++i) {
      auto r = read_key(p, kKeys[i], v[i]);
      if (!r) return Fail(r.error());
    }
    return p;
  }
  return Fail(fmt::format("invalid type: {}, expected struct Prefs", v.type_name()));
}

std::expected<void, std::string> set_dictionaries_folder(Prefs& p, std::optional<std::string> folder) {
  if (folder) {
    std::error_code ec;
    std::filesystem::path path(*folder);
    if (folder->empty() || !path.is_absolute() || !std::filesystem::is_directory(path, ec))
      return Fail(fmt::format("the dictionaries folder \"{}\" is not an existing folder", *folder));
  }
  p.dictionariesFolder = std::move(folder);
  return {};
}

OJson to_json(const ViewState& v) {
  OJson o = OJson::object();
  o["zoom"] = std::isfinite(v.zoom) ? OJson(shortest(v.zoom)) : OJson(nullptr);
  o["mode"] = doc::enum_text(v.mode);
  o["readMode"] = v.readMode;
  o["focusMode"] = v.focusMode;
  o["marks"] = v.marks;
  o["ruler"] = v.ruler;
  o["gridlines"] = v.gridlines;
  o["tableGridlines"] = v.tableGridlines;
  o["navPane"] = v.navPane;
  o["stylesPane"] = v.stylesPane;
  o["styleInspector"] = v.styleInspector;
  o["commentsPane"] = v.commentsPane;
  o["clipboardPane"] = v.clipboardPane;
  o["smartArtPane"] = v.smartArtPane;
  o["accessibilityPane"] = v.accessibilityPane;
  o["altTextPane"] = v.altTextPane;
  o["multiPage"] = v.multiPage;
  o["singleColumn"] = v.singleColumn;
  o["fit"] = v.fit;
  o["webWidth"] = std::isfinite(v.webWidth) ? OJson(shortest(v.webWidth)) : OJson(nullptr);
  o["darkMode"] = v.darkMode;
  o["showMarkup"] = v.showMarkup;
  o["trackChangesPane"] = v.trackChangesPane;
  o["proofing"] = v.proofing;
  o["numeral"] = doc::enum_text(v.numeral);
  o["hideInk"] = v.hideInk;
  o["draw"] = OJson::parse(v.draw.dump());
  o["fieldCodes"] = v.fieldCodes;
  o["hideWhiteSpace"] = v.hideWhiteSpace;
  OJson outline = OJson::object();
  outline["collapsed"] = v.outline.collapsed;
  outline["showLevel"] = v.outline.show_level;
  outline["firstLineOnly"] = v.outline.first_line_only;
  outline["hideFormatting"] = v.outline.hide_formatting;
  o["outline"] = std::move(outline);
  o["designMode"] = v.designMode;
  o["fullScreen"] = v.fullScreen;
  return o;
}

}  // namespace folimo::engine
