// The commands the interface answers itself: ribbon tab and File view,
// appearance, interface size and language, dialogs and the Save Changes prompt.

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "ui/app.h"
#include "ui/i18n/i18n.h"
#include "ui/i18n/lang.h"
#include "ui/links.h"

namespace folimo::ui {

using Json = nlohmann::json;
using Fail = std::unexpected<std::string>;

namespace {

constexpr std::string_view kDefaultAppRefusal =
    "making Nuvex Viduv the default app needs a click in File › Options › General; scripts and agents can't "
    "change system defaults";
constexpr std::string_view kProductPage = "https://nuvex.app";
constexpr std::string_view kFormatKeepsLess =
    "That format doesn't keep everything, so the document is still open. Save it as a Word document (.docx) to go on.";
constexpr std::string_view kCouldNotSave = "Couldn't save {name}, so it is still open and nothing was lost: {error}";
constexpr std::string_view kRecoveryUnavailable =
    "Local recovery is unavailable; leave the document open or save it first.";

// Commands other parts of the interface answer; they are not in this build yet.
constexpr std::string_view kDelegated[] = {
    "ui.accent",         "ui.colorTheme",        "ui.recovery",      "ui.recent",        "ui.fileBrowser",
    "ui.openFileDialog", "ui.openRecipientList", "ui.changePicture", "ui.linkTextBox",   "ui.crop",
    "ui.print",          "ui.printSubmit",       "ui.printSettings", "ui.exportBilevel", "ui.textFromImage",
    "review.translate",  "ui.recoveryDiscard"};

const Json* member(const Json& p, std::string_view key) {
  if (!p.is_object()) return nullptr;
  auto it = p.find(key);
  return it == p.end() ? nullptr : &*it;
}

std::optional<std::string> string_member(const Json& p, std::string_view key) {
  const Json* m = member(p, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

// A boolean "value": missing leaves the setting; anything but a boolean is refused.
std::expected<std::optional<bool>, std::string> bool_value(const Json& p, std::string_view refusal) {
  const Json* m = member(p, "value");
  if (!m) return std::nullopt;
  if (!m->is_boolean()) return Fail(std::string(refusal));
  return m->get<bool>();
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

constexpr const char* kLayouts[] = {"workspace", "classic", "menu"};

// The interface size a "percent" or "value" member asks for: automatic, a percent, or a refusal.
std::expected<InterfaceSize, std::string> parse_size(const Json& v) {
  auto refusal = [] {
    return Fail(
        fmt::format("`percent` must be \"auto\" or a number from {} to {}", InterfaceSize::kMin, InterfaceSize::kMax));
  };
  double d = 0;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    std::string s = trimmed(v.get<std::string>());
    if (lower(s) == "auto") return InterfaceSize{};
    while (!s.empty() && s.back() == '%') s.pop_back();
    s = trimmed(s);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return refusal();
  } else {
    return refusal();
  }
  if (!std::isfinite(d)) return refusal();
  d = std::clamp(std::round(d), double(InterfaceSize::kMin), double(InterfaceSize::kMax));
  return InterfaceSize{static_cast<uint16_t>(d)};
}

}  // namespace

bool WordApp::ui_is_dark() const {
  switch (ui_state.theme) {
    case Appearance::Dark:
      return true;
    case Appearance::Light:
      return false;
    default:
      break;
  }
  if (system_dark) return *system_dark;
  return desktop_dark == Tri::yes;
}

CommandResult WordApp::answer_save_changes(SaveChoice choice) {
  std::optional<Dialog> open = std::exchange(dialog, std::nullopt);
  auto* prompt = open ? std::get_if<SaveChangesPrompt>(&open->kind) : nullptr;
  if (!prompt) return Fail("no Save Changes prompt is open");
  if (prompt->tab != workspace.active_tab) return Fail("the document the prompt asked about has been replaced");
  SaveChangesPrompt held = std::move(*prompt);

  auto run_held = [&]() -> CommandResult {
    auto r = execute_user(held.command, held.params);
    if (!r) return r;
    return Json{{"done", true}, {"result", std::move(*r)}};
  };
  auto failed = [&](const std::string& error) -> CommandResult {
    std::string message = i18n::fmt(i18n::t(kCouldNotSave), {{"name", prompt_name()}, {"error", error}});
    status(message);
    if (held.tab == workspace.active_tab) {
      held.message = message;
      held.name = prompt_name();
      dialog = Dialog{held};
    }
    return Fail(message);
  };

  switch (choice) {
    case SaveChoice::save: {
      // Saving under a new name needs the file picker, which is not in this build.
      if (!session().path) return Fail("not available: saving under a new name is not available yet");
      auto r = execute("file.save", Json::object());
      if (!r) return failed(r.error());
      if (!r->is_object() || r->empty() || r->value("saved", Json()) != Json(true)) return Json{{"done", false}};
      if (session().changed) {
        status(std::string(i18n::t(kFormatKeepsLess)));
        return Json{{"done", false}};
      }
      return run_held();
    }
    case SaveChoice::saveAs:
      return Fail("not available: saving under a new name is not available yet");
    case SaveChoice::later: {
      auto kept = preserve_for_later();
      if (!kept) return failed(kept.error());
      return run_held();
    }
    case SaveChoice::dontSave:
      return run_held();
    case SaveChoice::cancel:
      return Json{{"done", false}};
  }
  return Json{{"done", false}};
}

std::expected<void, std::string> WordApp::preserve_for_later() {
  // Keeping changes for a later decision needs the local recovery store.
  return Fail(std::string(i18n::t(kRecoveryUnavailable)));
}

bool WordApp::open_link(std::string_view url) {
  if (!links::may_open(url)) return false;
  pending_link = std::string(url);
  return true;
}

std::optional<CommandResult> WordApp::ui_command(std::string_view id, const Json& p) {
  UiState& s = ui_state;
  auto toggle_setting = [&](bool& setting, const char* key) -> CommandResult {
    auto v = bool_value(p, "`value` must be true or false");
    if (!v) return Fail(v.error());
    if (*v) setting = **v;
    return Json{{key, setting}};
  };

  if (id == "ui.tab") {
    std::string tab = string_member(p, "tab").value_or("Home");
    if (tab == "File")
      s.backstage = true;
    else {
      s.tab = tab;
      s.backstage = false;
    }
    return Json{{"tab", s.tab}};
  }
  if (id == "ui.backstage") {
    const Json* v = member(p, "value");
    s.backstage = v && v->is_boolean() ? v->get<bool>() : !s.backstage;
    if (auto page = string_member(p, "page")) s.backstagePage = *page;
    if (auto pane = string_member(p, "pane")) backstage_pane = *pane;
    return Json{{"backstage", s.backstage}};
  }
  if (id == "ui.collapseRibbon") {
    s.ribbonCollapsed = !s.ribbonCollapsed;
    return Json{{"collapsed", s.ribbonCollapsed}};
  }
  if (id == "ui.keytips") {
    auto v = bool_value(p, "`value` must be a boolean");
    if (!v) return Fail(v.error());
    if (*v) s.keytipsEnabled = **v;
    if (!s.keytipsEnabled) {
      s.keytip_mode = 0;
      s.keytip_buffer.clear();
    }
    return Json{{"enabled", s.keytipsEnabled}};
  }
  if (id == "ui.caretAnimation") return toggle_setting(s.caretAnimation, "caretAnimation");
  if (id == "ui.alignmentGuides") return toggle_setting(s.alignmentGuides, "alignmentGuides");
  if (id == "ui.startScreen") return toggle_setting(s.startScreen, "startScreen");
  if (id == "ui.theme") {
    if (auto v = string_member(p, "value")) {
      auto a = appearance_from_code(*v);
      if (!a) return Fail(fmt::format("unknown theme {}; use light, dark or system", Json(*v).dump()));
      s.theme = *a;
    }
    return Json{{"theme", ui_state::appearance_code(s.theme)}, {"dark", ui_is_dark()}};
  }
  if (id == "ui.dark") {
    const Json* v = member(p, "value");
    bool dark = v && v->is_boolean() ? v->get<bool>() : !ui_is_dark();
    s.theme = dark ? Appearance::Dark : Appearance::Light;
    return Json{{"dark", dark}, {"theme", ui_state::appearance_code(s.theme)}};
  }
  if (id == "ui.animations") {
    if (auto v = string_member(p, "value")) {
      auto a = animations_from_code(*v);
      if (!a) return Fail(fmt::format("unknown animations setting {}; use system, on or off", Json(*v).dump()));
      s.animations = *a;
    }
    system_animations =
        services.animations_allowed ? (services.animations_allowed() ? Tri::yes : Tri::no) : Tri::unknown;
    bool enabled = s.animations == Animations::On    ? true
                   : s.animations == Animations::Off ? false
                                                     : system_animations != Tri::no;
    Json system = system_animations == Tri::unknown ? Json(nullptr) : Json(system_animations == Tri::yes);
    return Json{{"animations", ui_state::animations_code(s.animations)}, {"enabled", enabled}, {"system", system}};
  }
  if (id == "ui.layout") {
    if (auto v = string_member(p, "value")) {
      std::string code = lower(trimmed(*v));
      auto it = std::find(std::begin(kLayouts), std::end(kLayouts), code);
      if (it == std::end(kLayouts))
        return Fail(fmt::format("unknown layout {}; use workspace, classic or menu", Json(*v).dump()));
      s.nuWorkspace.layout = static_cast<WorkspaceLayout>(it - std::begin(kLayouts));
      canvas_focus_request = true;
    }
    return Json{{"layout", kLayouts[static_cast<size_t>(s.nuWorkspace.layout)]}};
  }
  if (id == "ui.language") {
    if (auto v = string_member(p, "value")) {
      auto pref = normalize_pref(*v);
      if (!pref) {
        std::string codes;
        for (const auto& l : Lang::all()) codes += (codes.empty() ? "" : ", ") + std::string(l.code);
        return Fail(fmt::format("unknown language `{}`; use auto or one of {}", *v, codes));
      }
      s.language = *pref;
    }
    Json available = Json::array();
    for (const auto& l : Lang::all()) available.push_back(Json{{"code", l.code}, {"name", l.native_name}});
    return Json{{"language", s.language},
                {"effective", std::string(Lang::from_pref(s.language).code())},
                {"available", std::move(available)}};
  }
  if (id == "ui.interfaceSize") {
    const Json* v = member(p, "percent");
    if (!v) v = member(p, "value");
    if (v) {
      auto size = parse_size(*v);
      if (!size) return Fail(size.error());
      s.uiScale = *size;
      pending_interface_size.reset();
    }
    double scale = native_ppp > 0 && std::isfinite(native_ppp) ? native_ppp : 1.0;
    double shown = s.uiScale.percent ? *s.uiScale.percent : std::clamp(std::round(scale * 100), 0.0, 65535.0);
    return Json{{"auto", s.uiScale.automatic()}, {"percent", static_cast<uint32_t>(shown)}};
  }
  if (id == "ui.dialog") {
    std::string name = string_member(p, "name").value_or("");
    if (name == "colors") return Fail("not available: the colour dialog is not available yet");
    dialog = name.empty() ? std::nullopt : std::optional<Dialog>(Dialog::open(name));
    return Json{{"dialog", dialog ? Json(dialog->name()) : Json(nullptr)}};
  }
  if (id == "ui.closeDialog") {
    dialog.reset();
    return Json::object();
  }
  if (id == "ui.contextMenu") {
    context_menu_request = true;
    canvas_focus_request = true;
    return Json{{"pending", "contextMenu"}};
  }
  if (id == "ui.saveChanges") {
    auto answer = string_member(p, "answer");
    auto choice = answer ? parse_save_choice(*answer) : std::nullopt;
    if (!choice) return Fail("`answer` must be save, saveAs, later, dontSave or cancel");
    return answer_save_changes(*choice);
  }
  if (id == "ui.makeDefaultApp") return Fail(std::string(kDefaultAppRefusal));
  if (id == "ui.discord") {
    open_link(kProductPage);
    return Json::object();
  }
  for (std::string_view d : kDelegated)
    if (id == d) return Fail(fmt::format("not available: {} is not available yet", id));
  return std::nullopt;
}

std::optional<SaveChoice> parse_save_choice(std::string_view code) {
  if (code == "save") return SaveChoice::save;
  if (code == "saveAs") return SaveChoice::saveAs;
  if (code == "later") return SaveChoice::later;
  if (code == "dontSave") return SaveChoice::dontSave;
  if (code == "cancel") return SaveChoice::cancel;
  return std::nullopt;
}

}  // namespace folimo::ui
