#pragma once
// Runs frames of a small interface with chosen events and times.

#include <functional>
#include <vector>

#include "toolkit/ui.h"
#include "toolkit/window.h"

namespace folimo::toolkit::testing {

struct Harness {
  Context ctx;
  std::function<void(Ui&)> body;
  double time = 0;
  Vec2 size{600, 400};

  Harness() { gui_app(); }
  explicit Harness(std::function<void(Ui&)> b) : body(std::move(b)) { gui_app(); }

  FullOutput frame(std::vector<Event> events = {}, double dt = 1.0 / 60) {
    RawInput in;
    in.screen_rect = Rect::from_min_size({0, 0}, size);
    in.events = std::move(events);
    time += dt;
    in.time = time;
    return ctx.run(std::move(in), [&](Context& c) { central_panel(c, [&](Ui& ui) { body(ui); }); });
  }
  FullOutput click(Pos2 p) {
    frame({event::PointerMoved{p}});
    return frame({event::PointerButtonEv{p, PointerButton::Primary, true, {}},
                  event::PointerButtonEv{p, PointerButton::Primary, false, {}}});
  }
  static Event key(Key k, Modifiers m = {}) { return event::KeyEv{k, std::nullopt, true, false, m}; }
  static Event text(const char* t) { return event::Text{t}; }
};

inline Modifiers shift() {
  Modifiers m;
  m.shift = true;
  return m;
}

}  // namespace folimo::toolkit::testing
