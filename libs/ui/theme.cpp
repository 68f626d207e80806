#include "ui/theme.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/folders.h"
#include "ui/i18n/lang.h"

namespace folimo::ui {

using namespace toolkit;

namespace {

constexpr const char* kLogTarget = "folimo_ui::theme";
const FontFamily kMedium = FontFamily::named("medium");
const FontFamily kSemibold = FontFamily::named("semibold");

std::string trimmed_lower(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n\v\f"), b = s.find_last_not_of(" \t\r\n\v\f");
  std::string out = a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

class NoFontDatabase : public InterfaceFontSource {
 public:
  std::vector<CjkFont> ui_cjk_fonts_for(bool, bool) const override { return {}; }
  std::vector<char32_t> ui_uncovered_cjk(const std::vector<std::string>&, const std::vector<CjkFont>&) const override {
    return {};
  }
  std::optional<SystemFont> system_cjk_ui_font_for(bool, bool, const std::vector<char32_t>&) const override {
    return std::nullopt;
  }
  std::optional<UiFace> fallback_styled(char32_t) const override { return std::nullopt; }
  bool covers(const UiFace&, char32_t) const override { return false; }
};

std::shared_ptr<const std::vector<uint8_t>> read_font(const char* file) {
  auto dir = platform::data_dir();
  if (!dir) return nullptr;
  std::ifstream f(*dir / "fonts" / file, std::ios::binary);
  if (!f) return nullptr;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return nullptr;
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

void append_to_interface_families(FontDefinitions& defs, const std::string& name) {
  for (const FontFamily& fam : {FontFamily::proportional(), FontFamily::monospace(), kMedium, kSemibold}) {
    auto it = defs.families.find(fam);
    if (it != defs.families.end()) it->second.push_back(name);
  }
}

// The system East Asian font of a language group, found once per process.
const std::optional<SystemFont>& system_cjk_font(bool chinese, bool korean, const InterfaceFontSource& source) {
  static std::once_flag once[3];
  static std::optional<SystemFont> value[3];
  int group = chinese ? 0 : korean ? 1 : 2;
  std::call_once(once[group], [&] {
    bool zh = group == 0, ko = group == 1;
    auto fonts = source.ui_cjk_fonts_for(zh, ko);
    auto [group_names, all_names] = Lang::cjk_font_text_for(zh, ko);
    auto missing = source.ui_uncovered_cjk({group_names}, fonts);
    if (missing.empty()) missing = source.ui_uncovered_cjk({all_names}, fonts);
    if (missing.empty()) return;
    base::log::debug(kLogTarget, fmt::format("interface: {} CJK characters lack an embedded glyph", missing.size()));
    value[group] = source.system_cjk_ui_font_for(zh, ko, missing);
  });
  return value[group];
}

bool is_white_space(char32_t c) {
  return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

const InterfaceFontSource& no_font_database() {
  static const NoFontDatabase* db = new NoFontDatabase;
  return *db;
}

std::optional<Appearance> appearance_from_code(std::string_view code) {
  std::string c = trimmed_lower(code);
  if (c == "light") return Appearance::Light;
  if (c == "dark") return Appearance::Dark;
  if (c == "system") return Appearance::System;
  return std::nullopt;
}

std::optional<Animations> animations_from_code(std::string_view code) {
  std::string c = trimmed_lower(code);
  if (c == "system") return Animations::System;
  if (c == "on") return Animations::On;
  if (c == "off") return Animations::Off;
  return std::nullopt;
}

Visuals visuals(const Tokens& t) {
  Visuals v = t.dark ? Visuals::dark() : Visuals::light();
  v.panel_fill = t.panel_fill();
  v.window_fill = t.window_fill();
  v.extreme_bg_color = t.field_fill();
  v.faint_bg_color = t.faint_bg();
  v.window_stroke = {1, t.border()};
  v.window_rounding = 8;
  v.menu_rounding = 6;
  v.selection.bg_fill = t.selection_bg();
  v.selection.stroke = {1, t.dark ? t.text() : t.accent()};
  v.hyperlink_color = t.accent();
  auto& w = v.widgets;
  w.noninteractive.bg_stroke = {1, t.border_weak()};
  w.noninteractive.fg_stroke = {1, t.text()};
  w.inactive.bg_stroke = {1, t.field_border()};
  w.inactive.fg_stroke = {1, t.text()};
  w.inactive.bg_fill = w.inactive.weak_bg_fill = t.field_fill();
  w.inactive.rounding = 4;
  w.hovered.bg_stroke = {1, t.border()};
  w.hovered.fg_stroke = {1, t.text()};
  w.hovered.bg_fill = w.hovered.weak_bg_fill = t.hover_fill();
  w.hovered.rounding = 4;
  w.active.bg_stroke.width = 1;
  w.active.fg_stroke = {1, t.text()};
  w.active.bg_fill = w.active.weak_bg_fill = t.active_fill();
  w.active.rounding = 4;
  w.open.bg_stroke.width = 1;
  w.open.fg_stroke.width = 1;
  w.open.bg_fill = w.open.weak_bg_fill = t.active_fill();
  v.window_shadow = {{0, 8}, 28, 0, Color32::premultiplied(0, 0, 0, t.dark ? 140 : 50)};
  v.popup_shadow = {{0, 4}, 16, 0, Color32::premultiplied(0, 0, 0, t.dark ? 120 : 40)};
  return v;
}

namespace theme {

void apply(Context& ctx, Appearance appearance) {
  nu_theme::Preferences p = nu_theme::Preferences::load(ctx);
  ctx.style_of(Theme::Light).visuals = visuals(nu_theme::tokens(p.paper(), p.accent_value(), false));
  ctx.style_of(Theme::Dark).visuals = visuals(nu_theme::tokens(p.paper(), p.accent_value(), true));
  ctx.all_styles_mut([](Style& s) {
    s.spacing.item_spacing = {6, 4};
    s.spacing.button_padding = {8, 3};
    s.spacing.interact_size = {24, 22};
    s.interaction.tooltip_delay = 0.45f;
    s.text_styles[TextStyle::Body] = {12.5f, FontFamily::proportional()};
    s.text_styles[TextStyle::Button] = {12.5f, FontFamily::proportional()};
    s.text_styles[TextStyle::Small] = {10.5f, FontFamily::proportional()};
    s.text_styles[TextStyle::Heading] = semibold(17);
  });
  ctx.set_fallback_theme(Theme::Light);
  ctx.set_theme_preference(appearance == Appearance::Light  ? ThemePreference::Light
                           : appearance == Appearance::Dark ? ThemePreference::Dark
                                                            : ThemePreference::System);
}

}  // namespace theme

FontId semibold(float size) { return {size, kSemibold}; }

FontDefinitions font_definitions_language(bool chinese, bool korean, bool system_cjk,
                                          const InterfaceFontSource& source) {
  FontDefinitions defs = FontDefinitions::defaults();
  struct Embedded {
    const char* name;
    const char* file;
  };
  for (Embedded e : {Embedded{"Inter", "Inter-Regular.ttf"}, Embedded{"InterMedium", "Inter-Medium.ttf"},
                     Embedded{"InterSemiBold", "Inter-SemiBold.ttf"}, Embedded{"SourceSans", "SourceSans3-Regular.ttf"},
                     Embedded{"Mono", "JetBrainsMono-Regular.ttf"}}) {
    if (auto bytes = read_font(e.file)) defs.font_data[e.name] = FontData{bytes, 0, {}};
  }
  auto& prop = defs.families[FontFamily::proportional()];
  prop.insert(prop.begin(), "Inter");
  prop.push_back("SourceSans");
  auto& mono = defs.families[FontFamily::monospace()];
  mono.insert(mono.begin(), "Mono");
  defs.families[kMedium] = {"InterMedium", "Inter", "SourceSans"};
  defs.families[kSemibold] = {"InterSemiBold", "Inter", "SourceSans"};
  for (const CjkFont& f : source.ui_cjk_fonts_for(chinese, korean)) {
    std::string name = f.name1 + " " + f.name2;
    defs.font_data[name] = FontData{f.bytes, 0, {}};
    append_to_interface_families(defs, name);
  }
  if (system_cjk) {
    if (const auto& sys = system_cjk_font(chinese, korean, source)) {
      std::string name = "system " + sys->name;
      defs.font_data[name] = FontData{sys->bytes, sys->index, {}};
      append_to_interface_families(defs, name);
    }
  }
  if (auto arabic = source.fallback_styled(U'\u0639')) add_fallback_faces(defs, {*arabic});
  return defs;
}

void add_fallback_faces(FontDefinitions& defs, const std::vector<UiFace>& faces) {
  for (const UiFace& f : faces) {
    std::string name = fmt::format("fallback {} {} {}", f.family, f.second, f.index);
    defs.font_data[name] = FontData{f.bytes, f.index, {}};
    append_to_interface_families(defs, name);
  }
}

std::vector<UiFace> faces_for_preedit(std::string_view text, const std::vector<UiFace>& in_use,
                                      const InterfaceFontSource& source) {
  std::vector<UiFace> found;
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    i += d ? d->len : 1;
    if (!d) continue;
    char32_t c = d->cp;
    if (is_white_space(c) || c < 0x0250) continue;
    auto covered = [&](const std::vector<UiFace>& faces) {
      return std::any_of(faces.begin(), faces.end(), [&](const UiFace& f) { return source.covers(f, c); });
    };
    if (covered(in_use) || covered(found)) continue;
    auto face = source.fallback_styled(c);
    if (!face || !face->bytes || face->bytes->size() > kMaxPreeditFaceBytes) continue;
    bool known = std::any_of(in_use.begin(), in_use.end(), [&](const UiFace& f) { return f.same_face(*face); }) ||
                 std::any_of(found.begin(), found.end(), [&](const UiFace& f) { return f.same_face(*face); });
    if (!known) found.push_back(*face);
  }
  return found;
}

bool definitions_bind_interface_families(const FontDefinitions& defs) {
  auto binds = [&](const FontFamily& fam) {
    auto it = defs.families.find(fam);
    if (it == defs.families.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const std::string& n) { return defs.font_data.count(n) > 0; });
  };
  return binds(kMedium) && binds(kSemibold);
}

bool interface_families_bound(Context& ctx) { return definitions_bind_interface_families(ctx.fonts().definitions()); }

LayoutJob tracked_job(const std::string& text, const FontId& font, Color32 color, float tracking) {
  LayoutJob j;
  TextFormat f;
  f.font_id = font;
  f.color = color;
  f.extra_letter_spacing = tracking;
  j.append(text, f);
  return j;
}

Rect paint_text(const Painter& painter, Align2 anchor, Pos2 pos, const std::string& text, const FontId& font,
                Color32 color, float tracking) {
  if (std::abs(tracking) <= kTrackingEpsilon) return painter.text(pos, anchor, text, font, color);
  GalleyRef g = painter.ctx().fonts().layout_job(tracked_job(text, font, color, tracking));
  Rect r = anchor.anchor_size(pos, g->size());
  if (g->num_rows() >= 1) painter.galley(r.min, g, color);
  return r;
}

float text_width(Context& ctx, const std::string& text, const FontId& font, Color32 color, float tracking) {
  if (text.empty()) return 0;
  if (std::abs(tracking) <= kTrackingEpsilon) return ctx.fonts().layout(text, font)->size().x;
  return ctx.fonts().layout_job(tracked_job(text, font, color, tracking))->size().x;
}

}  // namespace folimo::ui
