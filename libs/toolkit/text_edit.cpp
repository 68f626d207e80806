// Single- and multi-line text fields: caret and selection in byte offsets,
// moved by Qt's cursor positions so that right-to-left text moves the way it
// reads; typing, the input method's composition, and the clipboard events.
#include <algorithm>

#include "base/utf8.h"
#include "toolkit/ui.h"

namespace folimo::toolkit {

namespace {

size_t snap(const std::string& s, size_t i) {
  i = std::min(i, s.size());
  while (i > 0 && !base::utf8::is_char_boundary(s, i)) --i;
  return i;
}

std::string masked(const std::string& s) {
  std::string out;
  for (size_t n = base::utf8::char_count(s); n > 0; --n) out += "\u2022";
  return out;
}

// Byte offset in the masked text of a byte offset in the real one, and back.
size_t to_masked(const std::string& s, size_t byte) {
  return base::utf8::char_count(std::string_view(s).substr(0, byte)) * 3;
}
size_t from_masked(const std::string& s, size_t mbyte) {
  size_t chars = mbyte / 3, i = 0;
  while (chars-- > 0 && i < s.size()) i = base::utf8::next_char_start(s, i);
  return i;
}

bool has_control(std::string_view t) {
  return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

Response Ui::text_edit_singleline(std::string& text) { return text_edit(text, TextEditOptions{}).response; }

Response Ui::text_edit_multiline(std::string& text) {
  TextEditOptions o;
  o.multiline = true;
  return text_edit(text, o).response;
}

TextEditOutput Ui::text_edit(std::string& text, const TextEditOptions& o) {
  Id id = o.id.value_or(id_.with(++auto_id_));
  TextEditState& st = ctx_->data().get_temp_mut_or_default<TextEditState>(id);
  const Style& style = this->style();
  FontId font = o.font.value_or(style.font(TextStyle::Body));
  Fonts& fonts = ctx_->fonts();
  const Vec2 margin{4, 2};
  float width = o.desired_width < 0 ? style.spacing.text_edit_width : o.desired_width;
  if (available_width() > 0) width = std::min(width, available_width());
  width = std::max(width, 24.0f);
  float wrap = o.multiline ? std::max(10.0f, width - 2 * margin.x) : kInfinity;
  float row_h = fonts.row_height(font);

  auto layout_text = [&](const std::string& shown) {
    LayoutJob j = LayoutJob::simple(o.password ? masked(shown) : shown, font, std::nullopt, wrap);
    j.display_order = o.display_order;
    return fonts.layout_job(std::move(j));
  };
  GalleyRef g = layout_text(text);
  float height =
      (o.multiline ? std::max(row_h * static_cast<float>(o.desired_rows), g->size().y) : row_h) + 2 * margin.y;
  Rect rect = place({width, height});
  Response r = interact(rect, id, o.interactive ? Sense::click_and_drag() : Sense::hover());
  st.cursor = snap(text, st.cursor);
  st.anchor = snap(text, st.anchor);
  bool focused = o.interactive && r.has_focus();
  if (focused) ctx_->memory().set_focus_lock_filter(id, o.lock_focus && o.multiline);

  auto to_g = [&](size_t b) { return o.password ? to_masked(text, b) : b; };
  auto from_g = [&](size_t b) { return o.password ? from_masked(text, b) : b; };
  Rect text_rect = rect.expand2(-margin);
  Pos2 origin = text_rect.min;
  if (!o.multiline) {
    origin.y = rect.center().y - g->size().y * 0.5f;
    if (g->first_row_rtl() || (text.empty() && reads_rtl())) origin.x = text_rect.max.x - g->size().x;
  } else if (g->first_row_rtl()) {
    origin.x = text_rect.max.x - g->size().x;
  }
  origin.x -= st.scroll_x;

  auto replace_selection = [&](std::string_view with) {
    size_t a = st.sel_start(), b = st.sel_end();
    std::string w(with);
    if (!o.multiline) std::replace(w.begin(), w.end(), '\n', ' ');
    size_t room = o.char_limit == SIZE_MAX ? SIZE_MAX : o.char_limit;
    size_t now = base::utf8::char_count(text) - base::utf8::char_count(std::string_view(text).substr(a, b - a));
    if (room != SIZE_MAX) {
      size_t can = room > now ? room - now : 0;
      size_t i = 0, n = 0;
      while (i < w.size() && n < can) {
        i = base::utf8::next_char_start(w, i);
        ++n;
      }
      w.resize(i);
    }
    text.replace(a, b - a, w);
    st.cursor = st.anchor = a + w.size();
    g = layout_text(text);
    r.mark_changed();
  };

  if (focused) {
    InputState& in = input();
    std::vector<Event> rest;
    for (auto& e : in.events) {
      bool used = true;
      if (auto* t = std::get_if<event::Text>(&e)) {
        if (!has_control(t->text) && !t->text.empty()) replace_selection(t->text);
      } else if (std::holds_alternative<event::Copy>(e)) {
        if (st.has_selection() && !o.password)
          ctx_->copy_text(text.substr(st.sel_start(), st.sel_end() - st.sel_start()));
      } else if (std::holds_alternative<event::Cut>(e)) {
        if (st.has_selection() && !o.password) {
          ctx_->copy_text(text.substr(st.sel_start(), st.sel_end() - st.sel_start()));
          replace_selection("");
        }
      } else if (auto* p = std::get_if<event::Paste>(&e)) {
        replace_selection(base::utf8::to_valid_lossy(p->text));
      } else if (auto* ime = std::get_if<event::Ime>(&e)) {
        if (ime->kind == event::Ime::Kind::Preedit) st.preedit = ime->text;
        if (ime->kind == event::Ime::Kind::Commit) {
          st.preedit.clear();
          replace_selection(ime->text);
        }
        if (ime->kind == event::Ime::Kind::Disabled) st.preedit.clear();
      } else if (auto* k = std::get_if<event::KeyEv>(&e); k && k->pressed) {
        const Modifiers& m = k->modifiers;
        size_t gc = to_g(st.cursor);
        size_t moved = SIZE_MAX;
        switch (k->key) {
          case Key::ArrowLeft:
            moved = from_g(m.ctrl ? (g->first_row_rtl() ? g->next_word(gc) : g->prev_word(gc)) : g->visual_left(gc));
            break;
          case Key::ArrowRight:
            moved = from_g(m.ctrl ? (g->first_row_rtl() ? g->prev_word(gc) : g->next_word(gc)) : g->visual_right(gc));
            break;
          case Key::Home:
            moved = m.ctrl ? 0 : from_g(g->row_start(gc));
            break;
          case Key::End:
            moved = m.ctrl ? text.size() : from_g(g->row_end(gc));
            break;
          case Key::ArrowUp:
          case Key::ArrowDown:
            if (o.multiline) {
              if (st.desired_x < 0) st.desired_x = g->pos_from_byte(gc).min.x;
              moved = from_g(k->key == Key::ArrowUp ? g->row_up(gc, st.desired_x) : g->row_down(gc, st.desired_x));
            } else {
              used = false;
            }
            break;
          case Key::Backspace:
            if (!st.has_selection()) st.anchor = from_g(m.ctrl ? g->prev_word(gc) : g->prev_char(gc));
            replace_selection("");
            break;
          case Key::Delete:
            if (!st.has_selection()) st.anchor = from_g(m.ctrl ? g->next_word(gc) : g->next_char(gc));
            replace_selection("");
            break;
          case Key::Enter:
            if (o.multiline && !m.ctrl)
              replace_selection("\n");
            else
              ctx_->memory().surrender_focus(id);
            break;
          case Key::Tab:
            if (o.multiline && o.lock_focus) replace_selection("\t");
            break;
          case Key::Escape:
            ctx_->memory().surrender_focus(id);
            break;
          case Key::A:
            if (m.ctrl || m.command) {
              st.anchor = 0;
              st.cursor = text.size();
            } else {
              used = false;
            }
            break;
          default:
            used = false;
        }
        if (moved != SIZE_MAX) {
          st.cursor = snap(text, moved);
          if (!m.shift) st.anchor = st.cursor;
          if (k->key != Key::ArrowUp && k->key != Key::ArrowDown) st.desired_x = -1;
        }
      } else {
        used = false;
      }
      if (!used) rest.push_back(std::move(e));
    }
    in.events = std::move(rest);
  }

  if (o.interactive) {
    for (const auto& e : input().events) {
      auto* a = std::get_if<event::AccessRequest>(&e);
      if (a && a->target == id && a->action == AccessAction::SetValue) {
        text = base::utf8::to_valid_lossy(a->value);
        if (!o.multiline) std::replace(text.begin(), text.end(), '\n', ' ');
        st.cursor = st.anchor = text.size();
        g = layout_text(text);
        r.mark_changed();
      }
    }
  }
  focused = o.interactive && r.has_focus();  // Enter or Escape may have let go

  // The pointer places the caret and drags a selection.
  if (o.interactive && (r.is_pointer_button_down_on() || r.dragged())) {
    if (auto p = ctx_->input().pointer.latest_pos) {
      size_t at = snap(text, from_g(g->byte_from_pos(*p - origin)));
      st.cursor = at;
      if (ctx_->input().pointer.pressed[0] && !ctx_->input().modifiers.shift) st.anchor = at;
      st.desired_x = -1;
    }
  }
  if (r.double_clicked()) {
    size_t gc = to_g(st.cursor);
    st.anchor = from_g(g->prev_word(g->next_char(gc)));
    st.cursor = from_g(g->next_word(to_g(st.anchor)));
  }
  if (r.hovered() && o.interactive) {
    ctx_->set_cursor_icon(CursorIcon::Text);
    ctx_->output_mut().mutable_text_under_cursor = true;
  }

  // What is shown: the text with the composition in place, underlined.
  GalleyRef shown = g;
  size_t caret = to_g(st.cursor);
  if (focused && !st.preedit.empty()) {
    std::string base = o.password ? masked(text) : text;
    LayoutJob j;
    TextFormat f{font, 0, std::nullopt, false, false, false, std::nullopt};
    TextFormat u = f;
    u.underline = true;
    j.append(std::string_view(base).substr(0, caret), f);
    j.append(st.preedit, u);
    j.append(std::string_view(base).substr(caret), f);
    j.wrap_width = wrap;
    j.display_order = o.display_order;
    shown = fonts.layout_job(std::move(j));
    caret += st.preedit.size();
  }
  Rect caret_rect = shown->pos_from_byte(caret).translate(origin);
  if (!o.multiline && focused) {
    // Keep the caret in view.
    if (caret_rect.min.x > text_rect.max.x) st.scroll_x += caret_rect.min.x - text_rect.max.x;
    if (caret_rect.min.x < text_rect.min.x) st.scroll_x -= text_rect.min.x - caret_rect.min.x;
    st.scroll_x = std::max(0.0f, std::min(st.scroll_x, std::max(0.0f, shown->size().x - text_rect.width())));
  }

  if (is_rect_visible(rect)) {
    const Visuals& v = visuals();
    Stroke stroke = focused       ? v.selection.stroke
                    : r.hovered() ? v.widgets.hovered.bg_stroke
                                  : v.widgets.inactive.bg_stroke;
    if (stroke.is_none()) stroke = v.widgets.noninteractive.bg_stroke;
    painter_.rect(rect, v.widgets.inactive.rounding, v.extreme_bg_color, stroke);
    Painter clipped = painter_.with_clip_rect(rect.shrink(1));
    if (text.empty() && st.preedit.empty() && !o.hint_text.empty()) {
      GalleyRef hint = fonts.layout(o.hint_text, font, std::nullopt, wrap);
      Pos2 hp = text_rect.min;
      if (!o.multiline) hp.y = rect.center().y - hint->size().y * 0.5f;
      if (reads_rtl() || hint->first_row_rtl()) hp.x = text_rect.max.x - hint->size().x;
      clipped.galley(hp, hint, v.weak_text());
    } else {
      shape::Text t{origin, shown, v.text_color(), std::nullopt, v.selection.bg_fill, 1};
      if (focused && st.has_selection()) t.selection = std::pair{to_g(st.sel_start()), to_g(st.sel_end())};
      clipped.add(std::move(t));
    }
    if (focused) clipped.line_segment(caret_rect.min, caret_rect.max, {v.text_cursor_width, v.text_color()});
  }
  if (focused) ctx_->output_mut().ime = PlatformOutput::Ime{rect, caret_rect};

  AccessNode n;
  n.role = o.multiline ? Role::MultilineTextInput : Role::TextInput;
  n.name = o.hint_text;
  if (!o.password) {
    n.value = text;
    n.text_selection = std::pair{st.sel_start(), st.sel_end()};
  }
  if (o.interactive) n.actions = {AccessAction::SetValue};
  r.widget_info(std::move(n));
  TextEditOutput out{r, shown, text_rect, st};
  return out;
}

}  // namespace folimo::toolkit
