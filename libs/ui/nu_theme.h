#pragma once
// The colour theme and accent the user chose, and the colour set (tokens)
// of every theme, accent and light or dark mode.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/context.h"

namespace folimo::ui {

inline constexpr size_t kTokenSlots = 46;

enum class Accent { Amber, Blue, Coral, Lime, Mint, Cyan };

// The interface colours of one theme, accent and mode: 46 slots of
// premultiplied RGBA, and whether they are the dark set.
struct Tokens {
  std::array<toolkit::Color32, kTokenSlots> colours{};
  bool dark = false;

  toolkit::Color32 panel_fill() const { return colours[1]; }
  toolkit::Color32 faint_bg() const { return colours[4]; }
  toolkit::Color32 border_weak() const { return colours[5]; }
  toolkit::Color32 border() const { return colours[6]; }
  toolkit::Color32 text() const { return colours[7]; }
  toolkit::Color32 hover_fill() const { return colours[11]; }
  toolkit::Color32 active_fill() const { return colours[12]; }
  toolkit::Color32 accent_fill() const { return colours[14]; }
  toolkit::Color32 accent() const { return colours[15]; }
  toolkit::Color32 on_accent() const { return colours[18]; }
  toolkit::Color32 field_fill() const { return colours[19]; }
  toolkit::Color32 field_border() const { return colours[20]; }
  toolkit::Color32 selection_bg() const { return colours[26]; }
  toolkit::Color32 window_fill() const { return colours[34]; }

  // The tokens in force: the stored preferences and the toolkit's style.
  static Tokens get(const toolkit::Context& ctx);
  bool operator==(const Tokens&) const = default;
};

namespace nu_theme {

inline constexpr const char* kThemeSpectrum = "spectrum";
inline constexpr const char* kThemePaper = "paper";

// The stored colour-theme choice, kept in the toolkit's memory.
struct Preferences {
  std::string theme = kThemeSpectrum;
  std::string accent = "amber";
  // The preferences stored in the context; the defaults when none are.
  static Preferences load(const toolkit::Context& ctx);
  void store(toolkit::Context& ctx) const;
  bool paper() const { return theme == kThemePaper; }
  bool operator==(const Preferences&) const = default;
  Accent accent_value() const;
};

// The accent of a code ("amber" … "cyan").
std::optional<Accent> accent_from_code(std::string_view code);
// The tokens of a theme (paper or spectrum), an accent and a mode.
Tokens tokens(bool paper, Accent accent, bool dark);

}  // namespace nu_theme

}  // namespace folimo::ui
