#include "toolkit/window.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <map>
#include <unordered_map>

#include "toolkit/render.h"

namespace folimo::toolkit {

QGuiApplication& gui_app() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "nuwrite";
  static char* argv[] = {name, nullptr};
  // A widgets application, so that the file panels (widgets) can open too.
  static QGuiApplication* app = new QApplication(argc, argv);
  return *app;
}

namespace {

std::string utf8(const QString& s) {
  QByteArray b = s.toUtf8();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

std::optional<Key> key_of(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<Key>(static_cast<int>(Key::A) + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Down:
      return Key::ArrowDown;
    case Qt::Key_Left:
      return Key::ArrowLeft;
    case Qt::Key_Right:
      return Key::ArrowRight;
    case Qt::Key_Up:
      return Key::ArrowUp;
    case Qt::Key_Escape:
      return Key::Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return Key::Tab;
    case Qt::Key_Backspace:
      return Key::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::Enter;
    case Qt::Key_Space:
      return Key::Space;
    case Qt::Key_Insert:
      return Key::Insert;
    case Qt::Key_Delete:
      return Key::Delete;
    case Qt::Key_Home:
      return Key::Home;
    case Qt::Key_End:
      return Key::End;
    case Qt::Key_PageUp:
      return Key::PageUp;
    case Qt::Key_PageDown:
      return Key::PageDown;
    case Qt::Key_Comma:
      return Key::Comma;
    case Qt::Key_Period:
      return Key::Period;
    case Qt::Key_Minus:
      return Key::Minus;
    case Qt::Key_Plus:
      return Key::Plus;
    case Qt::Key_Equal:
      return Key::Equals;
    case Qt::Key_Semicolon:
      return Key::Semicolon;
    case Qt::Key_Slash:
      return Key::Slash;
    case Qt::Key_Backslash:
      return Key::Backslash;
    case Qt::Key_BracketLeft:
      return Key::OpenBracket;
    case Qt::Key_BracketRight:
      return Key::CloseBracket;
    case Qt::Key_QuoteLeft:
      return Key::Backtick;
    case Qt::Key_Apostrophe:
      return Key::Quote;
    case Qt::Key_Copy:
      return Key::Copy;
    case Qt::Key_Cut:
      return Key::Cut;
    case Qt::Key_Paste:
      return Key::Paste;
    default:
      return std::nullopt;
  }
}

// A modifier key on its own, told left from right by its X11 key code.
std::optional<Key> modifier_key_of(int k, quint32 scancode) {
  switch (k) {
    case Qt::Key_Shift:
      return scancode == 62 ? Key::ShiftRight : Key::ShiftLeft;
    case Qt::Key_Control:
      return scancode == 105 ? Key::ControlRight : Key::ControlLeft;
    case Qt::Key_Alt:
      return scancode == 108 ? Key::AltRight : Key::AltLeft;
    case Qt::Key_AltGr:
      return Key::AltRight;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return scancode == 134 ? Key::SuperRight : Key::SuperLeft;
    case Qt::Key_Super_R:
      return Key::SuperRight;
    default:
      return std::nullopt;
  }
}

// The key at a position of a US keyboard, from the X11 key code (evdev + 8).
std::optional<Key> physical_of(quint32 scancode) {
  if (scancode < 8) return std::nullopt;
  static const std::map<quint32, Key> table = [] {
    std::map<quint32, Key> t;
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const quint32 starts[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
      for (int i = 0; rows[r][i]; ++i)
        t[starts[r] + i] = static_cast<Key>(static_cast<int>(Key::A) + (rows[r][i] - 'A'));
    for (int d = 1; d <= 9; ++d) t[1 + d] = static_cast<Key>(static_cast<int>(Key::Num0) + d);
    t[11] = Key::Num0;
    t[12] = Key::Minus;
    t[13] = Key::Equals;
    t[26] = Key::OpenBracket;
    t[27] = Key::CloseBracket;
    t[39] = Key::Semicolon;
    t[40] = Key::Quote;
    t[41] = Key::Backtick;
    t[43] = Key::Backslash;
    t[51] = Key::Comma;
    t[52] = Key::Period;
    t[53] = Key::Slash;
    t[57] = Key::Space;
    t[28] = Key::Enter;
    t[14] = Key::Backspace;
    t[15] = Key::Tab;
    t[1] = Key::Escape;
    return t;
  }();
  auto it = table.find(scancode - 8);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

Modifiers mods_of(Qt::KeyboardModifiers m) {
  Modifiers out;
  out.alt = m & Qt::AltModifier;
  out.ctrl = m & Qt::ControlModifier;
  out.shift = m & Qt::ShiftModifier;
  out.mac_cmd = false;
  out.command = out.ctrl;
  return out;
}

std::optional<PointerButton> button_of(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return PointerButton::Primary;
    case Qt::RightButton:
      return PointerButton::Secondary;
    case Qt::MiddleButton:
      return PointerButton::Middle;
    case Qt::BackButton:
      return PointerButton::Extra1;
    case Qt::ForwardButton:
      return PointerButton::Extra2;
    default:
      return std::nullopt;
  }
}

Qt::CursorShape cursor_of(CursorIcon c) {
  switch (c) {
    case CursorIcon::Default:
      return Qt::ArrowCursor;
    case CursorIcon::PointingHand:
      return Qt::PointingHandCursor;
    case CursorIcon::Text:
      return Qt::IBeamCursor;
    case CursorIcon::Grab:
      return Qt::OpenHandCursor;
    case CursorIcon::Grabbing:
      return Qt::ClosedHandCursor;
    case CursorIcon::ResizeHorizontal:
      return Qt::SizeHorCursor;
    case CursorIcon::ResizeVertical:
      return Qt::SizeVerCursor;
    case CursorIcon::Move:
      return Qt::SizeAllCursor;
    case CursorIcon::NotAllowed:
      return Qt::ForbiddenCursor;
    case CursorIcon::Wait:
      return Qt::WaitCursor;
  }
  return Qt::ArrowCursor;
}

QAccessible::Role qrole(Role r) {
  switch (r) {
    case Role::Window:
      return QAccessible::Window;
    case Role::Group:
      return QAccessible::Grouping;
    case Role::Label:
      return QAccessible::StaticText;
    case Role::Button:
      return QAccessible::Button;
    case Role::CheckBox:
      return QAccessible::CheckBox;
    case Role::RadioButton:
      return QAccessible::RadioButton;
    case Role::TextInput:
    case Role::MultilineTextInput:
      return QAccessible::EditableText;
    case Role::ComboBox:
      return QAccessible::ComboBox;
    case Role::Menu:
    case Role::PopupMenu:
      return QAccessible::PopupMenu;
    case Role::MenuItem:
      return QAccessible::MenuItem;
    case Role::MenuBar:
      return QAccessible::MenuBar;
    case Role::Dialog:
      return QAccessible::Dialog;
    case Role::Tooltip:
      return QAccessible::ToolTip;
    case Role::ScrollArea:
      return QAccessible::Pane;
    case Role::Grid:
      return QAccessible::Table;
    case Role::Slider:
      return QAccessible::Slider;
    case Role::SpinBox:
      return QAccessible::SpinBox;
    case Role::ProgressBar:
      return QAccessible::ProgressBar;
    case Role::Separator:
      return QAccessible::Separator;
    case Role::Image:
      return QAccessible::Graphic;
    case Role::Tab:
      return QAccessible::PageTab;
    case Role::TabList:
      return QAccessible::PageTabList;
    case Role::Link:
      return QAccessible::Link;
    case Role::Heading:
      return QAccessible::Heading;
    case Role::Unknown:
      return QAccessible::NoRole;
  }
  return QAccessible::NoRole;
}

class FrameWindow;

// The accessibility tree of one window, as QAccessible interfaces.
class Bridge {
 public:
  Bridge(QWindow* w, std::function<void(Event)> push) : window_(w), push_(std::move(push)) {}
  void update(std::shared_ptr<const AccessTree> tree);
  // Hands a request of assistive technology to the next frame.
  void request(Id target, AccessAction action, std::string value = {}) {
    push_(event::AccessRequest{target, action, std::move(value)});
  }
  const AccessTree* tree() const { return tree_.get(); }
  QWindow* window() const { return window_; }
  QAccessibleInterface* node(Id id);
  QAccessibleInterface* root() const { return QAccessible::queryAccessibleInterface(window_); }

 private:
  QWindow* window_;
  std::function<void(Event)> push_;
  std::shared_ptr<const AccessTree> tree_;
  std::unordered_map<Id, QAccessible::Id> ifaces_;
  std::optional<Id> last_focus_;
};

class NodeIface : public QAccessibleInterface, public QAccessibleActionInterface, public QAccessibleValueInterface {
 public:
  NodeIface(Bridge* b, Id id) : bridge_(b), id_(id) {}
  void* interface_cast(QAccessible::InterfaceType t) override {
    const AccessNode* n = node();
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (t == QAccessible::ValueInterface && n && n->numeric_value) return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
  }
  bool has_action(AccessAction a) const {
    const AccessNode* n = node();
    return n && std::find(n->actions.begin(), n->actions.end(), a) != n->actions.end();
  }
  // Actions.
  QStringList actionNames() const override {
    QStringList out;
    if (has_action(AccessAction::Click)) out << pressAction();
    if (has_action(AccessAction::Focus)) out << setFocusAction();
    if (has_action(AccessAction::Increment)) out << increaseAction();
    if (has_action(AccessAction::Decrement)) out << decreaseAction();
    return out;
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && has_action(AccessAction::Click)) bridge_->request(id_, AccessAction::Click);
    if (name == setFocusAction() && has_action(AccessAction::Focus)) bridge_->request(id_, AccessAction::Focus);
    if (name == increaseAction() && has_action(AccessAction::Increment)) bridge_->request(id_, AccessAction::Increment);
    if (name == decreaseAction() && has_action(AccessAction::Decrement)) bridge_->request(id_, AccessAction::Decrement);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  // Values.
  QVariant currentValue() const override {
    const AccessNode* n = node();
    return n && n->numeric_value ? QVariant(*n->numeric_value) : QVariant();
  }
  void setCurrentValue(const QVariant& v) override {
    if (has_action(AccessAction::SetValue)) bridge_->request(id_, AccessAction::SetValue, v.toString().toStdString());
  }
  QVariant maximumValue() const override {
    const AccessNode* n = node();
    return n && n->max_value ? QVariant(*n->max_value) : QVariant();
  }
  QVariant minimumValue() const override {
    const AccessNode* n = node();
    return n && n->min_value ? QVariant(*n->min_value) : QVariant();
  }
  QVariant minimumStepSize() const override { return QVariant(); }
  const AccessNode* node() const { return bridge_->tree() ? bridge_->tree()->find(id_) : nullptr; }
  bool isValid() const override { return node() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bridge_->window(); }
  QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    const AccessNode* n = node();
    if (!n || n->parent.is_null() || !bridge_->tree()->find(n->parent)) return bridge_->root();
    return bridge_->node(n->parent);
  }
  QAccessibleInterface* child(int index) const override {
    auto kids = bridge_->tree() ? bridge_->tree()->children_of(id_) : std::vector<const AccessNode*>{};
    if (index < 0 || index >= static_cast<int>(kids.size())) return nullptr;
    return bridge_->node(kids[static_cast<size_t>(index)]->id);
  }
  int childCount() const override {
    return bridge_->tree() ? static_cast<int>(bridge_->tree()->children_of(id_).size()) : 0;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (int i = 0; i < childCount(); ++i)
      if (child(i) == c) return i;
    return -1;
  }
  QString text(QAccessible::Text t) const override {
    const AccessNode* n = node();
    if (!n) return {};
    if (t == QAccessible::Name) return QString::fromStdString(n->name);
    if (t == QAccessible::Value) return QString::fromStdString(n->value);
    if (t == QAccessible::Description) return QString::fromStdString(n->description);
    return {};
  }
  void setText(QAccessible::Text t, const QString& value) override {
    if (t == QAccessible::Value && has_action(AccessAction::SetValue))
      bridge_->request(id_, AccessAction::SetValue, value.toStdString());
  }
  QRect rect() const override {
    const AccessNode* n = node();
    if (!n) return {};
    QPoint tl =
        bridge_->window()->mapToGlobal(QPoint(static_cast<int>(n->bounds.min.x), static_cast<int>(n->bounds.min.y)));
    return QRect(tl, QSize(static_cast<int>(n->bounds.width()), static_cast<int>(n->bounds.height())));
  }
  QAccessible::Role role() const override {
    const AccessNode* n = node();
    return n ? qrole(n->role) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const AccessNode* n = node();
    if (!n) {
      s.invalid = true;
      return s;
    }
    s.focusable = n->role != Role::Label;
    s.focused = n->focused;
    s.disabled = n->disabled;
    s.checkable = n->toggled.has_value();
    s.checked = n->toggled.value_or(false);
    s.selected = n->selected;
    s.expandable = n->expanded.has_value();
    s.expanded = n->expanded.value_or(false);
    s.collapsed = n->expanded.has_value() && !*n->expanded;
    s.editable = n->role == Role::TextInput || n->role == Role::MultilineTextInput;
    s.multiLine = n->role == Role::MultilineTextInput;
    return s;
  }

 private:
  Bridge* bridge_;
  Id id_;
};

QAccessibleInterface* Bridge::node(Id id) {
  auto it = ifaces_.find(id);
  if (it != ifaces_.end()) return QAccessible::accessibleInterface(it->second);
  auto* iface = new NodeIface(this, id);
  QAccessible::Id qid = QAccessible::registerAccessibleInterface(iface);
  ifaces_[id] = qid;
  return iface;
}

void Bridge::update(std::shared_ptr<const AccessTree> tree) {
  tree_ = std::move(tree);
  // Interfaces of nodes that are gone are dropped.
  for (auto it = ifaces_.begin(); it != ifaces_.end();) {
    if (!tree_->find(it->first)) {
      QAccessible::deleteAccessibleInterface(it->second);
      it = ifaces_.erase(it);
    } else {
      ++it;
    }
  }
  if (tree_->focus != last_focus_) {
    last_focus_ = tree_->focus;
    if (last_focus_ && tree_->find(*last_focus_) && QAccessible::isActive()) {
      QAccessibleEvent ev(node(*last_focus_), QAccessible::Focus);
      QAccessible::updateAccessibility(&ev);
    }
  }
}

class RootIface : public QAccessibleInterface {
 public:
  RootIface(QWindow* w, Bridge* b) : window_(w), bridge_(b) {}
  bool isValid() const override { return window_ != nullptr; }
  QObject* object() const override { return window_; }
  QWindow* window() const override { return window_; }
  QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override {
    auto* t = bridge_->tree();
    return t && t->focus && t->find(*t->focus) ? bridge_->node(*t->focus) : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
  std::vector<const AccessNode*> kids() const {
    std::vector<const AccessNode*> out;
    if (auto* t = bridge_->tree())
      for (const auto& n : t->nodes)
        if (n.parent.is_null() || !t->find(n.parent)) out.push_back(&n);
    return out;
  }
  QAccessibleInterface* child(int i) const override {
    auto k = kids();
    if (i < 0 || i >= static_cast<int>(k.size())) return nullptr;
    return bridge_->node(k[static_cast<size_t>(i)]->id);
  }
  int childCount() const override { return static_cast<int>(kids().size()); }
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (int i = 0; i < childCount(); ++i)
      if (child(i) == c) return i;
    return -1;
  }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? window_->title() : QString(); }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return window_->geometry(); }
  QAccessible::Role role() const override { return QAccessible::Window; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.active = window_->isActive();
    return s;
  }

 private:
  QPointer<QWindow> window_;
  Bridge* bridge_;
};

class FrameWindow : public QRasterWindow {
 public:
  FrameWindow(Context& ctx, Window::Build build)
      : ctx_(ctx), build_(std::move(build)), bridge_(this, [this](Event e) { push(std::move(e)); }) {
    setFlag(Qt::WindowType::Window);
    QPointer<FrameWindow> self(this);
    ctx_.set_request_repaint_callback([self](double delay) {
      // Any thread: hop to the window's thread.
      QMetaObject::invokeMethod(
          qApp,
          [self, delay] {
            if (self) self->schedule(delay);
          },
          Qt::QueuedConnection);
    });
  }
  ~FrameWindow() override { ctx_.set_request_repaint_callback(nullptr); }

  Bridge& bridge() { return bridge_; }
  uint64_t frames = 0;
  bool pending = true;
  QImage last;
  Modifiers last_mods_;

  void schedule(double delay) {
    if (!std::isfinite(delay)) return;
    if (delay <= 0) {
      pending = true;
      update();
    } else {
      QTimer::singleShot(static_cast<int>(std::ceil(delay * 1000)), this, [this] {
        pending = true;
        update();
      });
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    pending = false;
    RawInput in;
    QSize s = size();
    in.screen_rect = Rect::from_min_size({0, 0}, {static_cast<float>(s.width()), static_cast<float>(s.height())});
    in.pixels_per_point = static_cast<float>(devicePixelRatio());
    in.events = std::move(events_);
    events_.clear();
    in.modifiers = mods_of(QGuiApplication::keyboardModifiers());
    in.focused = isActive();
    FullOutput out = ctx_.run(std::move(in), build_);
    ++frames;
    QPainter p(this);
    const Visuals& v = ctx_.style().visuals;
    paint_frame(p, ctx_, out.shapes, 1.0f, QRect(QPoint(0, 0), s), v.window_fill);
    p.end();
    apply(out);
  }

  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(e);
        if (!im->commitString().isEmpty()) push(event::Ime{event::Ime::Kind::Commit, utf8(im->commitString())});
        push(event::Ime{event::Ime::Kind::Preedit, utf8(im->preeditString())});
        return true;
      }
      case QEvent::InputMethodQuery: {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, ime_.has_value());
        if (q->queries() & Qt::ImCursorRectangle && ime_)
          q->setValue(Qt::ImCursorRectangle,
                      QRectF(ime_->cursor_rect.min.x, ime_->cursor_rect.min.y,
                             std::max(1.0f, ime_->cursor_rect.width()), ime_->cursor_rect.height()));
        q->accept();
        return true;
      }
      case QEvent::Leave:
        push(event::PointerGone{});
        break;
      case QEvent::FocusIn:
        push(event::WindowFocused{true});
        break;
      case QEvent::FocusOut:
        push(event::WindowFocused{false});
        break;
      default:
        break;
    }
    return QRasterWindow::event(e);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    push(event::PointerMoved{{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())}});
  }
  void mousePressEvent(QMouseEvent* e) override { button(e, true); }
  void mouseReleaseEvent(QMouseEvent* e) override { button(e, false); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { button(e, true); }
  void wheelEvent(QWheelEvent* e) override {
    event::MouseWheel w;
    w.modifiers = mods_of(e->modifiers());
    if (!e->pixelDelta().isNull()) {
      w.unit = WheelUnit::Point;
      w.delta = {static_cast<float>(e->pixelDelta().x()), static_cast<float>(e->pixelDelta().y())};
    } else {
      w.unit = WheelUnit::Line;
      w.delta = {e->angleDelta().x() / 120.0f, e->angleDelta().y() / 120.0f};
    }
    switch (e->phase()) {
      case Qt::ScrollBegin:
        w.phase = TouchPhase::Start;
        break;
      case Qt::ScrollUpdate:
      case Qt::ScrollMomentum:
        w.phase = TouchPhase::Move;
        break;
      case Qt::ScrollEnd:
        w.phase = TouchPhase::End;
        break;
      default:
        w.phase = TouchPhase::None;
    }
    push(w);
  }
  void keyPressEvent(QKeyEvent* e) override { key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { key(e, false); }
  void resizeEvent(QResizeEvent*) override { schedule(0); }

 private:
  void push(Event e) {
    events_.push_back(std::move(e));
    if (!pending) schedule(0);
  }
  void button(QMouseEvent* e, bool pressed) {
    auto b = button_of(e->button());
    if (!b) return;
    push(event::PointerButtonEv{{static_cast<float>(e->position().x()), static_cast<float>(e->position().y())},
                                *b,
                                pressed,
                                mods_of(e->modifiers())});
  }
  void key(QKeyEvent* e, bool pressed) {
    if (pressed) {
      if (e->matches(QKeySequence::Copy)) return push(event::Copy{});
      if (e->matches(QKeySequence::Cut)) return push(event::Cut{});
      if (e->matches(QKeySequence::Paste)) {
        // Without text on the clipboard (a picture, say) no paste arrives;
        // the key's release is then the page's cue.
        QString text = QGuiApplication::clipboard()->text();
        if (!text.isEmpty()) push(event::Paste{utf8(text)});
        return;
      }
    }
    Modifiers m = mods_of(e->modifiers());
    if (auto k = key_of(e->key())) {
      push(event::KeyEv{*k, physical_of(e->nativeScanCode()), pressed, e->isAutoRepeat(), m});
    } else if (auto mk = modifier_key_of(e->key(), e->nativeScanCode())) {
      push(event::KeyEv{*mk, std::nullopt, pressed, e->isAutoRepeat(), m});
    }
    if (m != last_mods_) {
      last_mods_ = m;
      push(event::ModifiersChanged{m});
    }
    if (pressed && !m.ctrl && !e->text().isEmpty()) {
      std::string t = utf8(e->text());
      bool printable =
          std::none_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
      if (printable) push(event::Text{t});
    }
  }
  void apply(const FullOutput& out) {
    setCursor(QCursor(cursor_of(out.platform.cursor_icon)));
    if (!out.platform.copied_text.empty())
      QGuiApplication::clipboard()->setText(QString::fromStdString(out.platform.copied_text));
    if (out.platform.open_url) QDesktopServices::openUrl(QUrl(QString::fromStdString(*out.platform.open_url)));
    bool had_ime = ime_.has_value();
    ime_ = out.platform.ime;
    if (had_ime != ime_.has_value() || ime_) QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    if (out.accessibility) bridge_.update(out.accessibility);
    schedule(out.repaint_after);
  }

  Context& ctx_;
  Window::Build build_;
  std::vector<Event> events_;
  std::optional<PlatformOutput::Ime> ime_;
  Bridge bridge_;
};

QAccessibleInterface* accessibility_factory(const QString&, QObject* object) {
  if (auto* w = dynamic_cast<FrameWindow*>(object)) return new RootIface(w, &w->bridge());
  return nullptr;
}

}  // namespace

void install_accessibility() {
  static bool done = false;
  if (!done) {
    QAccessible::installFactory(accessibility_factory);
    done = true;
  }
}

class Window::Impl {
 public:
  FrameWindow* win = nullptr;
};

Window::Window(Context& ctx, Build build, const std::string& title, Vec2 size) : impl_(std::make_unique<Impl>()) {
  gui_app();
  install_accessibility();
  impl_->win = new FrameWindow(ctx, std::move(build));
  impl_->win->setTitle(QString::fromStdString(title));
  impl_->win->resize(static_cast<int>(size.x), static_cast<int>(size.y));
}

Window::~Window() { delete impl_->win; }

void Window::show() { impl_->win->show(); }
QWindow* Window::qwindow() const { return impl_->win; }
uint64_t Window::frames() const { return impl_->win->frames; }

void Window::process_until_idle(int timeout_ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeout_ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!impl_->win->pending && impl_->win->isExposed() && impl_->win->frames > 0) {
      // One more pass so queued repaints get their chance.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (!impl_->win->pending) break;
    }
  }
}

int Window::exec() { return QGuiApplication::exec(); }

QImage Window::grab() const {
  QScreen* screen = impl_->win->screen();
  if (!screen) return {};
  QPixmap pm = screen->grabWindow(impl_->win->winId());
  return pm.toImage();
}

QImage Window::last_frame() const { return impl_->win->last; }

}  // namespace folimo::toolkit
