#include "engine/cmd/view.h"

#include <cmath>

#include "engine/cmd/mod.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine::cmd::view {

namespace {

constexpr float kMinPercent = 10, kMaxPercent = 500;
constexpr float kMinPlainPercent = 25, kMaxPlainPercent = 500;

bool plain_view(const Session& s) { return s.view.mode == layout::ViewMode::plain && !s.view.readMode; }

Json zoom_value(float z) { return std::isfinite(z) ? Json(static_cast<double>(z)) : Json(nullptr); }

CmdResult set_switch(Session& s, const Json& params, bool ViewState::*field) {
  bool& f = s.view.*field;
  auto v = p::boolean(params, "value");
  f = v ? *v : !f;
  return Json{{"value", f}};
}

template <bool ViewState::*F>
CmdResult switch_cmd(Session& s, const Json& params) {
  return set_switch(s, params, F);
}

CmdResult marks_cmd(Session& s, const Json& params) {
  auto r = set_switch(s, params, &ViewState::marks);
  s.relayout();
  return r;
}

template <int Percent>
CmdResult zoom_to(Session& s, const Json&) {
  return zoom(s, Json{{"value", Percent}});
}
template <const char* Fit>
CmdResult fit_to(Session& s, const Json&) {
  return zoom(s, Json{{"value", Fit}});
}
constexpr char kOnePage[] = "onePage";
constexpr char kMultiplePages[] = "multiplePages";
constexpr char kPageWidth[] = "pageWidth";

CmdResult zoom_step(Session& s, int dir) {
  if (plain_view(s))
    return std::unexpected(CmdError::not_available("the plain view's zoom steps are not available yet"));
  float z = s.view.zoom;
  float r = std::trunc(z * 10.0f + (z < 0 ? -0.49999997f : 0.49999997f)) / 10.0f;
  float p = dir > 0 ? std::min(r + 0.1f, 5.0f) * 100.0f : std::max(r - 0.1f, 0.1f) * 100.0f;
  return zoom(s, Json{{"value", std::isfinite(p) ? Json(static_cast<double>(p)) : Json(nullptr)}});
}
CmdResult zoom_in(Session& s, const Json&) { return zoom_step(s, 1); }
CmdResult zoom_out(Session& s, const Json&) { return zoom_step(s, -1); }

CmdResult new_window(Session& s, const Json&) {
  s.ui_requests.push_back(Json{{"open", "newWindow"}});
  return sel_result(s);
}
CmdResult split(Session& s, const Json&) {
  s.ui_requests.push_back(Json{{"toggle", "split"}});
  return sel_result(s);
}

CmdResult state(Session& s, const Json&) {
  try {
    return Json::parse(to_json(s.view).dump());
  } catch (const std::exception& e) {
    return std::unexpected(CmdError::failed(e.what()));
  }
}

CmdResult numeral(Session& s, const Json& params) {
  if (const Json* v = p::get(params, "value")) {
    auto mode = v->is_string() ? layout::numeral_mode::parse(v->get<std::string>()) : std::nullopt;
    if (!mode) return std::unexpected(CmdError::bad_params("numeral mode: arabic|hindi|context|system"));
    s.view.numeral = *mode;
    s.relayout();
  }
  return Json{{"value", doc::enum_text(s.view.numeral)}};
}

using layout::ViewMode;

}  // namespace

CmdResult zoom(Session& s, const Json& params) {
  const Json* v = p::get(params, "value");
  if (plain_view(s)) {
    if (!v) {
      s.ui_requests.push_back(Json{{"open", "zoom"}});
    } else if (v->is_number()) {
      float f = static_cast<float>(v->get<double>());
      s.prefs.plainZoom = std::clamp(f, kMinPlainPercent, kMaxPlainPercent) / 100.0f;
    } else if (!v->is_string()) {
      return std::unexpected(CmdError::bad_params("zoom percent"));
    }
    float z = s.prefs.plainZoom;
    return Json{{"zoom", std::isfinite(z) ? static_cast<double>(std::clamp(z, 0.25f, 5.0f)) : 1.0}, {"fit", ""}};
  }
  if (!v) {
    s.ui_requests.push_back(Json{{"open", "zoom"}});
  } else if (v->is_number()) {
    float f = static_cast<float>(v->get<double>());
    if (!(f >= kMinPercent && f <= kMaxPercent)) return std::unexpected(CmdError::bad_params("zoom must be 10–500%"));
    s.view.zoom = f / 100.0f;
    s.view.fit.clear();
    s.view.multiPage = false;
  } else if (v->is_string() && (*v == "onePage" || *v == "pageWidth" || *v == "textWidth" || *v == "multiplePages")) {
    std::string fit = v->get<std::string>();
    s.view.multiPage = fit == "multiplePages";
    s.view.singleColumn = fit == "pageWidth" || fit == "onePage";
    s.view.fit = std::move(fit);
  } else {
    return std::unexpected(CmdError::bad_params("zoom percent or fit mode"));
  }
  return Json{{"zoom", zoom_value(s.view.zoom)}, {"fit", s.view.fit}};
}

std::vector<CommandSpec> specs() {
  constexpr std::string_view kValue = R"({"value"?: bool})";
  auto later = [](std::string_view id, std::string_view title, std::string_view loc, std::string_view keys,
                  std::string_view params) {
    return CommandSpec{id, title, loc, keys, params, not_built, refuse_not_built, false};
  };
  return {
      {"view.marks", "Show/Hide ¶", "Home › Paragraph", "Mod+Shift+8 / Mod+8", kValue, always, marks_cmd, false},
      later("view.printLayout", "Print Layout", "View › Views", "Mod+Alt+P", "{}"),
      later("view.webLayout", "Web Layout", "View › Views", "", "{}"),
      later("view.draft", "Draft", "View › Views", "Mod+Alt+N", "{}"),
      later("view.outline", "Outline", "View › Views", "Mod+Alt+O", "{}"),
      later("view.readMode", "Read Mode", "View › Views", "", "{}"),
      later("view.readColumnWidth", "Reading Column Width", "Reading › Layout", "", ""),
      later("view.readTextSize", "Reading Text Size", "Reading › Layout", "", ""),
      later("view.readLineSpacing", "Reading Line Spacing", "Reading › Layout", "", ""),
      {"view.hideWhiteSpace", "Hide White Space", "View › Show", "", kValue, always,
       switch_cmd<&ViewState::hideWhiteSpace>, false},
      {"view.focus", "Focus", "View › Immersive", "", kValue, always, switch_cmd<&ViewState::focusMode>, false},
      {"view.ruler", "Ruler", "View › Show", "", kValue, always, switch_cmd<&ViewState::ruler>, false},
      {"view.gridlines", "Gridlines", "View › Show", "", kValue, always, switch_cmd<&ViewState::gridlines>, false},
      {"table.viewGridlines", "View Gridlines", "Table Layout › Table", "", kValue, always,
       switch_cmd<&ViewState::tableGridlines>, false},
      {"view.navigationPane", "Navigation Pane", "View › Show", "", kValue, always, switch_cmd<&ViewState::navPane>,
       false},
      {"view.zoom", "Zoom", "View › Zoom", "",
       R"({"value"?: number (10–500) | "onePage" | "pageWidth" | "textWidth" | "multiplePages"})", always, zoom, false},
      {"view.zoom100", "100%", "View › Zoom", "", "{}", always, zoom_to<100>, false},
      {"view.zoomIn", "Zoom In", "View › Zoom", "", "{}", always, zoom_in, false},
      {"view.zoomOut", "Zoom Out", "View › Zoom", "", "{}", always, zoom_out, false},
      {"view.onePage", "One Page", "View › Zoom", "", "{}", always, fit_to<kOnePage>, false},
      {"view.multiplePages", "Multiple Pages", "View › Zoom", "", "{}", always, fit_to<kMultiplePages>, false},
      {"view.pageWidth", "Page Width", "View › Zoom", "", "{}", always, fit_to<kPageWidth>, false},
      {"view.darkMode", "Switch Modes", "View › Dark Mode", "", kValue, always, switch_cmd<&ViewState::darkMode>,
       false},
      {"view.stylesPane", "Styles Pane", "Home › Styles", "", kValue, always, switch_cmd<&ViewState::stylesPane>,
       false},
      {"view.commentsPane", "Comments Pane", "Review › Comments", "", kValue, always,
       switch_cmd<&ViewState::commentsPane>, false},
      {"view.accessibilityPane", "Accessibility Pane", "Review › Accessibility", "", kValue, always,
       switch_cmd<&ViewState::accessibilityPane>, false},
      {"view.altTextPane", "Alt Text Pane", "Review › Accessibility", "", kValue, always,
       switch_cmd<&ViewState::altTextPane>, false},
      {"view.newWindow", "New Window", "View › Window", "", "{}", always, new_window, false},
      {"view.split", "Split", "View › Window", "Mod+Alt+S", "{}", always, split, false},
      {"view.fullScreen", "Full Screen", "View › Window", "Mod+Ctrl+F / F11", kValue, always,
       switch_cmd<&ViewState::fullScreen>, false},
      {"view.state", "View State", "View", "", "{}", always, state, false},
      {"view.numeral", "Numerals", "File › Options › Advanced", "", R"({"value"?: "arabic|hindi|context|system"})",
       always, numeral, false},
  };
}

}  // namespace folimo::engine::cmd::view
