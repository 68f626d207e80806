#pragma once
// Lengths and values of WordprocessingML attributes, read as points and
// numbers; points written as EMU. Every length is clamped to ±14400 points.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docx/xml.h"

namespace folimo::docx::units {

inline constexpr float kMaxPoints = 14400.0f;
inline constexpr double kEmuPerPoint = 12700.0;

// A length with an optional unit suffix; a bare number is divided by `divisor`.
std::optional<float> measure(std::string_view text, float divisor);
// An attribute in twentieths of a point.
std::optional<float> tw(const xml::El& el, std::string_view attr);
// Points as a whole number of EMU, in decimal.
std::string emu(float points);
std::optional<int64_t> int_(std::string_view text);
// An on/off property: no "w:val" means on.
bool on_off(const xml::El& el);
// The on/off state of the child named `name`, none without that child.
std::optional<bool> flag(const xml::El& el, std::string_view name);

}  // namespace folimo::docx::units
