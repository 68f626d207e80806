// The road from a control, key, menu or automation request to a command.

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/registry.h"
#include "ui/app.h"
#include "ui/i18n/i18n.h"
#include "ui/names.h"

namespace folimo::ui {

using Json = nlohmann::json;
using Fail = std::unexpected<std::string>;

namespace {

constexpr std::string_view kWaitForClose = "Wait for the current operation to finish.";
constexpr std::string_view kNoDocument = "No document is open. Create a document or open one first.";
constexpr std::string_view kPasswordError = "this document is protected with a password";
// Document tabs need the workspace, which is not part of this build yet.
constexpr std::string_view kTabsUnavailable = "not available: document tabs are not available yet";

bool no_params(const Json& p) { return !p.is_object() || p.empty(); }
bool has_member(const Json& p, std::string_view key) { return p.is_object() && p.contains(key); }
// Absent, or present with a null value.
bool absent_or_null(const Json& p, std::string_view key) {
  if (!p.is_object()) return true;
  auto it = p.find(key);
  return it == p.end() || it->is_null();
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

enum class When : uint8_t { NoParams, AllAbsentOrNull, AllAbsent, Always };

struct DialogRule {
  std::string_view id;
  When when;
  std::array<std::string_view, 4> members;
  std::string_view dialog;
};

constexpr DialogRule kDialogRules[] = {
    {"para.tabs", When::NoParams, {}, "tabs"},
    {"chart.type", When::AllAbsentOrNull, {"type"}, "changeChartType"},
    {"table.sort", When::NoParams, {}, "tableSort"},
    {"file.rename", When::AllAbsentOrNull, {"name"}, "renameDocument"},
    {"list.define", When::AllAbsent, {"levels"}, "defineList"},
    {"insert.field", When::AllAbsentOrNull, {"instr"}, "field"},
    {"insert.chart", When::AllAbsentOrNull, {"type", "data"}, "insertChart"},
    {"para.borders", When::NoParams, {}, "borders"},
    {"file.encrypt", When::AllAbsent, {"password"}, "encryptPassword"},
    {"file.protect", When::NoParams, {}, "restrictEditing"},
    {"table.altText", When::AllAbsentOrNull, {"text", "title", "decorative"}, "altText"},
    {"object.altText", When::AllAbsentOrNull, {"text", "title", "decorative"}, "altText"},
    {"picture.altText", When::AllAbsentOrNull, {"text", "title", "decorative"}, "altText"},
    {"insert.symbol", When::AllAbsentOrNull, {"char"}, "symbol"},
    {"table.formula", When::AllAbsentOrNull, {"formula"}, "tableFormula"},
    {"fields.setCode", When::AllAbsentOrNull, {"code"}, "editFieldCode"},
    {"chart.editData", When::AllAbsentOrNull, {"data", "categories", "series"}, "chartData"},
    {"review.compare", When::AllAbsentOrNull, {"path", "text"}, "compare"},
    {"review.combine", When::AllAbsentOrNull, {"path", "text"}, "combine"},
    {"format.enclose", When::AllAbsent, {"shape"}, "enclose"},
    {"insert.smartArt", When::AllAbsentOrNull, {"layout", "items"}, "insertSmartArt"},
    {"review.restrict", When::NoParams, {}, "restrictEditing"},
    {"insert.bookmark", When::AllAbsentOrNull, {"name"}, "bookmark"},
    {"insert.deleteBookmark", When::AllAbsentOrNull, {"name"}, "bookmark"},
    {"tools.templates", When::Always, {}, "templates"},
    {"review.language", When::NoParams, {}, "language"},
    {"mailings.labels", When::NoParams, {}, "labels"},
    {"table.properties", When::NoParams, {}, "tableProperties"},
    {"review.wordCount", When::NoParams, {}, "wordCount"},
    {"references.index", When::NoParams, {}, "index"},
    {"styles.organizer", When::AllAbsentOrNull, {"path"}, "organizer"},
    {"table.cellMargins", When::NoParams, {}, "cellMargins"},
    {"tools.autocorrect", When::NoParams, {}, "autoCorrect"},
    {"design.pageBorders", When::NoParams, {}, "pageBorders"},
    {"references.caption", When::NoParams, {}, "caption"},
    {"references.sources", When::NoParams, {}, "sourceManager"},
    {"mailings.envelopes", When::NoParams, {}, "envelopes"},
    {"mailings.recipients", When::AllAbsentOrNull, {"csv", "path", "data", "rows"}, "recipientList"},
    {"references.citation", When::AllAbsentOrNull, {"tag", "source"}, "createSource"},
    {"mailings.insertField", When::AllAbsentOrNull, {"field"}, "insertMergeField"},
    {"developer.properties", When::NoParams, {}, "controlProperties"},
    {"references.markEntry", When::AllAbsentOrNull, {"entry"}, "markEntry"},
    {"insert.crossReference", When::AllAbsentOrNull, {"target"}, "crossReference"},
    {"mailings.findRecipient", When::AllAbsentOrNull, {"text"}, "findRecipient"},
    {"review.trackingOptions", When::NoParams, {}, "trackChangesOptions"},
    {"references.noteOptions", When::NoParams, {}, "noteOptions"},
    {"layout.pageNumberFormat", When::NoParams, {}, "pageNumberFormat"},
    {"mailings.editRecipients", When::AllAbsentOrNull, {"rows"}, "recipientList"},
};

bool rule_holds(const DialogRule& r, const Json& p) {
  switch (r.when) {
    case When::NoParams:
      return no_params(p);
    case When::Always:
      return true;
    case When::AllAbsentOrNull:
      return std::all_of(r.members.begin(), r.members.end(),
                         [&](std::string_view m) { return m.empty() || absent_or_null(p, m); });
    case When::AllAbsent:
      return std::all_of(r.members.begin(), r.members.end(),
                         [&](std::string_view m) { return m.empty() || !has_member(p, m); });
  }
  return false;
}

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

constexpr std::array<std::string_view, 42> kWithoutDocument = {"ui.tab",
                                                               "ui.dark",
                                                               "ui.theme",
                                                               "ui.accent",
                                                               "ui.layout",
                                                               "ui.recent",
                                                               "ui.dialog",
                                                               "ui.keytips",
                                                               "ui.discord",
                                                               "ui.backstage",
                                                               "ui.documents",
                                                               "ui.recovery",
                                                               "ui.language",
                                                               "ui.animations",
                                                               "ui.colorTheme",
                                                               "ui.closeDialog",
                                                               "ui.startScreen",
                                                               "ui.fileBrowser",
                                                               "ui.saveChanges",
                                                               "ui.interfaceSize",
                                                               "ui.collapseRibbon",
                                                               "ui.openFileDialog",
                                                               "ui.makeDefaultApp",
                                                               "ui.caretAnimation",
                                                               "ui.recoveryDiscard",
                                                               "file.new",
                                                               "file.open",
                                                               "file.close",
                                                               "file.recover",
                                                               "file.options",
                                                               "file.setAuthor",
                                                               "font.add",
                                                               "font.list",
                                                               "font.remove",
                                                               "view.marks",
                                                               "view.ruler",
                                                               "view.numeral",
                                                               "view.darkMode",
                                                               "readAloud.speed",
                                                               "readAloud.skipCitations",
                                                               "tools.customizeRibbon",
                                                               "tools.customizeKeyboard"};

constexpr std::array<std::string_view, 8> kKeepEverything = {"odt",  "rtf",  "xml",  "docx",
                                                             "docm", "dotx", "dotm", "json"};

}  // namespace

namespace road {

bool keeps_everything(std::string_view path) {
  auto name = names::file_name_of(path);
  if (!name) return false;
  auto dot = names::extension_dot(*name);
  if (!dot) return false;
  std::string ext = names::ascii_lower(name->substr(*dot + 1));
  return std::find(kKeepEverything.begin(), kKeepEverything.end(), ext) != kKeepEverything.end();
}

bool works_without_document(std::string_view id) {
  if (id.size() >= 5 && starts_with(id, "help.")) return true;
  return std::find(kWithoutDocument.begin(), kWithoutDocument.end(), id) != kWithoutDocument.end();
}

std::optional<std::string> dialog_for_missing(std::string_view id, const Json& params) {
  if (id == "mailings.rules") {
    if (!absent_or_null(params, "field")) return std::nullopt;
    const Json* rule = params.is_object() && params.contains("rule") ? &params["rule"] : nullptr;
    if (!rule || !rule->is_string()) return "ruleIf";
    std::string up = upper_ascii(rule->get<std::string>());
    if (up == "IF") return "ruleIf";
    if (up == "SKIPIF") return "ruleSkipIf";
    return std::nullopt;
  }
  for (const auto& r : kDialogRules)
    if (r.id == id && rule_holds(r, params)) return std::string(r.dialog);
  return std::nullopt;
}

bool held_for_unsaved(std::string_view id, const Json& params) {
  if (id == "file.new" || id == "file.close" || id == "mailings.labels") return true;
  if (id == "file.open") return has_member(params, "path");
  if (id == "file.recover") return has_member(params, "restore");
  if (id == "mailings.finish") return !(params.is_object() && params.contains("path") && params["path"].is_string());
  if (id == "mailings.envelopes") return !(params.is_object() && params.value("add", Json()) == Json(true));
  return false;
}

}  // namespace road

namespace {

// The widgets' availability test: the command exists and its record allows it now.
bool available(const engine::Session& s, std::string_view id) {
  if (!s.registry) return false;
  const engine::CommandSpec* spec = s.registry->get(id);
  if (!spec) return false;
  return !spec->enabled || !spec->enabled(s);
}

}  // namespace

CommandResult WordApp::run(std::string_view id, Json params) {
  // Moving the caret or the selection ends the word being typed.
  if (id.size() >= 6 && (starts_with(id, "caret.") || starts_with(id, "select."))) spell_typing = false;

  if (workspace.closing) {
    bool passes = (id.size() >= 12 && starts_with(id, "ui.documents")) || id == "file.save" || id == "file.saveAs";
    if (!passes) return Fail(std::string(i18n::t(kWaitForClose)));
  }

  if (workspace.tabs) {
    if (id == "file.new" || (id == "file.open" && has_member(params, "path")) || id == "file.close" ||
        (id == "file.recover" && has_member(params, "restore")))
      return Fail(std::string(kTabsUnavailable));
  }

  if (id == "file.recover" && no_params(params)) {
    if (workspace.tabs) return Fail(std::string(kTabsUnavailable));
    ui_state.backstage = true;
    ui_state.backstagePage = "recover";
  }

  if (auto name = road::dialog_for_missing(id, params); name && available(session(), id)) {
    dialog = Dialog::open(*name);
    return Json{{"pending", *name}};
  }

  if (session().changed && road::held_for_unsaved(id, params)) {
    dialog = Dialog{SaveChangesPrompt{prompt_name(), std::string(id), "", std::move(params), workspace.active_tab}};
    return Json{{"pending", "saveChanges"}};
  }

  CommandResult r = execute_user(id, std::move(params));

  if (id == "file.accessibility" && r) accessibility_pane = true;
  return r;
}

CommandResult WordApp::execute_user(std::string_view id, Json params) {
  std::optional<Json> kept;
  if (id == "file.open") kept = params;
  CommandResult r = execute(id, std::move(params));
  if (!r && kept && r.error().find(kPasswordError) != std::string::npos) {
    std::string file;
    if (kept->is_object() && kept->contains("path") && (*kept)["path"].is_string()) {
      std::string path = (*kept)["path"].get<std::string>();
      file = names::file_name_of(path).value_or(path);
    }
    dialog = Dialog{PasswordPrompt{std::move(file), "", "", std::move(*kept)}};
    return Json{{"pending", "password"}};
  }
  return r;
}

CommandResult WordApp::execute(std::string_view id, Json params) {
  if (workspace.tabs && starts_with(id, "ui.documents")) return Fail(std::string(kTabsUnavailable));

  if (id != "ui.changePicture" && id != "picture.change" && id != "insert.picture") change_picture_target.reset();
  if (id != "ui.openRecipientList" && id != "mailings.recipients") recipient_pick = false;

  if (shows_placeholder() && !road::works_without_document(id)) {
    std::string text(i18n::t(kNoDocument));
    status(text);
    return Fail(text);
  }

  if (auto r = ui_command(id, params)) return std::move(*r);

  if (irab_notice && starts_with(id, "irab.")) return Fail(*irab_notice);

  engine::CmdResult r = session().run(id, params);
  // The session's notice goes to the status line once; errors of session
  // commands are shown there too.
  if (!session().status_text.empty()) status(std::exchange(session().status_text, std::string()));
  if (!r) {
    std::string text = r.error().message();
    status(text);
    return Fail(std::move(text));
  }
  return std::move(*r);
}

void WordApp::raw_input_hook(toolkit::RawInput& raw) {
  for (auto& ev : raw.events) {
    auto* b = std::get_if<toolkit::event::PointerButtonEv>(&ev);
    if (!b || b->button != toolkit::PointerButton::Primary) continue;
    if (b->pressed) ctrl_click_secondary_ = b->modifiers.ctrl && !b->modifiers.mac_cmd;
    if (ctrl_click_secondary_) b->button = toolkit::PointerButton::Secondary;
    if (!b->pressed) ctrl_click_secondary_ = false;
  }

  if (synthetic_events.empty()) return;
  const toolkit::Event& first = synthetic_events.front();
  size_t take = 0;
  if (auto* b = std::get_if<toolkit::event::PointerButtonEv>(&first)) {
    raw.events.push_back(toolkit::event::PointerMoved{b->pos});
    take = 1;
  } else if (auto* m = std::get_if<toolkit::event::PointerMoved>(&first)) {
    raw.events.push_back(toolkit::event::PointerMoved{m->pos});
    take = 1;
  } else {
    take = synthetic_events.size();
    for (size_t i = 0; i < synthetic_events.size(); ++i) {
      auto* k = std::get_if<toolkit::event::KeyEv>(&synthetic_events[i]);
      if (k && !k->pressed) {
        take = i + 1;
        break;
      }
    }
  }
  raw.events.insert(raw.events.end(), synthetic_events.begin(), synthetic_events.begin() + take);
  synthetic_events.erase(synthetic_events.begin(), synthetic_events.begin() + take);
}

}  // namespace folimo::ui
