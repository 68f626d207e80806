#include "ui/control.h"

#include "ui/app.h"

namespace folimo::ui::control {

using Json = nlohmann::json;

namespace {

std::optional<std::string> string_param(const Json& p, std::string_view key) {
  if (!p.is_object()) return std::nullopt;
  auto it = p.find(key);
  if (it == p.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<float> number_param(const Json& p, std::string_view key) {
  if (!p.is_object()) return std::nullopt;
  auto it = p.find(key);
  if (it == p.end() || !it->is_number()) return std::nullopt;
  return static_cast<float>(it->get<double>());
}

bool forced(const Json& params) {
  return params.is_object() && params.contains("force") && params["force"] == Json(true);
}

// Commands from automation never close or replace a document with unsaved
// changes unless asked to with "force": the interface's prompt is not there.
bool guarded(const WordApp& app, std::string_view id, const Json& params) {
  if (!app.session().changed || forced(params)) return false;
  if (id == "file.close" || id == "file.new") return true;
  bool has = params.is_object() &&
             ((id == "file.open" && params.contains("path")) || (id == "file.recover" && params.contains("restore")));
  return has;
}

Json run_command(WordApp& app, std::string_view id, Json params) {
  if (guarded(app, id, params)) return err(kUnsavedRefusal);
  auto r = app.execute(id, std::move(params));
  return r ? ok(std::move(*r)) : err(r.error());
}

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

Json list_commands(const WordApp& app, const Json& params) {
  Json out = Json::array();
  const auto& session = app.session();
  if (!session.registry) return out;
  std::string search = ascii_lower(string_param(params, "search").value_or(""));
  for (const auto& spec : session.registry->records()) {
    Json rec{{"id", spec.name},           {"label", spec.title},
             {"location", spec.location}, {"shortcut", spec.shortcut},
             {"params", spec.params},     {"enabled", !spec.enabled || !spec.enabled(session)}};
    if (!search.empty()) {
      bool found = false;
      for (const char* key : {"id", "label", "location", "params"})
        found |= ascii_lower(rec[key].get<std::string>()).find(search) != std::string::npos;
      if (!found) continue;
    }
    out.push_back(std::move(rec));
  }
  return out;
}

// Automation methods whose parts are not in this build.
constexpr std::string_view kNotYet[] = {"ui.inspect", "ui.render",    "ui.screenshot", "ui.key",
                                        "ui.click",   "ui.clickText", "ui.press",      "ui.release",
                                        "ui.drag",    "ui.wheel",     "ui.parity"};

}  // namespace

Json ok(Json value) { return Json{{"ok", true}, {"result", std::move(value)}}; }
Json err(std::string_view text) { return Json{{"ok", false}, {"error", text}}; }

Outcome handle(WordApp& app, const ControlRequest& request) {
  const std::string& m = request.method;
  const Json& p = request.params;

  if (m == "command" || m == "engine.execute") {
    auto id = string_param(p, "command");
    if (!id) id = string_param(p, "id");
    if (!id) return err("missing `command`");
    Json params = p.is_object() && p.contains("params") && !p["params"].is_null() ? p["params"] : Json::object();
    return run_command(app, *id, std::move(params));
  }
  if (m == "engine.commands") return ok(list_commands(app, p));
  if (m == "document.inspect") {
    if (app.shows_placeholder()) return err(kNoDocument);
    auto r = app.session().run("document.inspect", p);
    return r ? ok(std::move(*r)) : err(r.error().message());
  }
  if (m == "ui.text") {
    auto text = string_param(p, "text");
    if (!text) return err("missing text");
    app.synthetic_events.push_back(toolkit::event::Text{*text});
    return ok(Json{{"queued", true}});
  }
  if (m == "ui.move") {
    auto x = number_param(p, "x");
    auto y = number_param(p, "y");
    if (!x || !y) return err("missing x/y");
    app.synthetic_events.push_back(toolkit::event::PointerMoved{{*x, *y}});
    return ok(Json{{"queued", true}});
  }
  if (m == "ui.focus") {
    app.window_focus_request = true;
    app.canvas_focus_request = true;
    return ok(Json::object());
  }
  if (m == "ui.resize") {
    auto w = number_param(p, "width");
    auto h = number_param(p, "height");
    if (!w || !h) return err("missing width/height");
    app.window_size_request = toolkit::Vec2{*w, *h};
    return ok(Json::object());
  }
  if (m == "app.quit") {
    if (app.workspace.tabs) {
      auto r = app.execute("ui.documents.closeAll", Json::object());
      return r ? ok(std::move(*r)) : err(r.error());
    }
    if (app.session().changed && !app.shows_placeholder() && !forced(p)) return err(kUnsavedRefusal);
    app.quit_confirmed = true;
    return ok(Json::object());
  }
  for (std::string_view name : kNotYet)
    if (m == name) return err("not available: " + m + " is not available yet");
  return run_command(app, m, p);
}

}  // namespace folimo::ui::control
