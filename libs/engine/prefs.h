#pragma once
// The editing preferences and the view state of a session.

#include <optional>
#include <string>

#include "layout/options.h"

namespace folimo::engine {

struct Prefs {
  std::optional<std::string> region;
  bool operator==(const Prefs&) const = default;
};

struct ViewState {
  float zoom = 1;
  layout::ViewMode mode = layout::ViewMode::print;
  bool readMode = false;
  bool marks = false;
  bool showMarkup = true;
  bool proofing = true;
  std::string fit;
  float webWidth = 0;
  bool operator==(const ViewState&) const = default;
};

}  // namespace folimo::engine
