#include "toolkit/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <functional>
#include <unordered_map>

#include "base/utf8.h"
#include "toolkit/script.h"

namespace folimo::toolkit {

namespace {

// Qt sizes fonts in points of its default resolution; the toolkit's points
// are logical pixels. The factor from ours to Qt's, found once.
double qt_points_per_point() {
  static const double factor = [] {
    QFont f;
    f.setPointSizeF(72);
    int dpi = QFontInfo(f).pixelSize();
    return dpi > 0 ? 72.0 / dpi : 1.0;
  }();
  return factor;
}

constexpr char16_t kLro = 0x202D, kPdf = 0x202C, kRli = 0x2067, kPdi = 0x2069, kLineSep = 0x2028;

void append_u16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

// Decodes one character at `i` (valid UTF-8 assumed; a bad byte reads as U+FFFD).
char32_t decode_at(std::string_view s, size_t i, size_t& len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      len = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  len = n;
  return cp;
}

bool joins_arabic_run(char32_t c) { return c == 0x200C || c == 0x200D; }

// Builds Qt's string for a job, with the UTF-16 index of every byte offset.
std::u16string build_string(const LayoutJob& job, std::vector<int>& u16) {
  const std::string& t = job.text;
  std::u16string out;
  out.reserve(t.size() + 4);
  u16.assign(t.size() + 1, 0);
  bool in_run = false;
  if (job.display_order) out.push_back(kLro);
  for (size_t i = 0; i < t.size();) {
    size_t len = 1;
    char32_t c = decode_at(t, i, len);
    if (job.display_order) {
      bool arabic = in_arabic_script_ranges(c) || (in_run && joins_arabic_run(c));
      if (arabic && !in_run) out.push_back(kRli);
      if (!arabic && in_run) out.push_back(kPdi);
      in_run = arabic;
    }
    for (size_t k = 0; k < len; ++k) u16[i + k] = static_cast<int>(out.size());
    append_u16(out, c == U'\n' ? char32_t(kLineSep) : c);
    i += len;
  }
  if (in_run) out.push_back(kPdi);
  u16[t.size()] = static_cast<int>(out.size());
  if (job.display_order) out.push_back(kPdf);
  return out;
}

bool first_strong_rtl(const QString& s) {
  for (QChar ch : s) {
    switch (ch.direction()) {
      case QChar::DirL:
        return false;
      case QChar::DirR:
      case QChar::DirAL:
        return true;
      default:
        break;
    }
  }
  return false;
}

void hash_combine(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

size_t hash_job(const LayoutJob& j) {
  size_t h = std::hash<std::string_view>{}(j.text);
  auto hf = std::hash<float>{};
  hash_combine(h, hf(j.wrap_width));
  hash_combine(h, j.halign ? static_cast<size_t>(*j.halign) + 1 : 0);
  hash_combine(h, j.display_order);
  hash_combine(h, j.rtl ? static_cast<size_t>(*j.rtl) + 1 : 0);
  for (const auto& s : j.sections) {
    hash_combine(h, s.byte_start);
    hash_combine(h, s.byte_end);
    hash_combine(h, hf(s.format.font_id.size));
    hash_combine(h, static_cast<size_t>(s.format.font_id.family.kind));
    hash_combine(h, std::hash<std::string>{}(s.format.font_id.family.name));
    hash_combine(h, hf(s.format.extra_letter_spacing));
    if (s.format.color) {
      const Color32& c = *s.format.color;
      hash_combine(h, (size_t(c.r) << 24) | (size_t(c.g) << 16) | (size_t(c.b) << 8) | c.a);
    }
    hash_combine(h, s.format.underline * 1 + s.format.strikethrough * 2 + s.format.italics * 4);
  }
  return h;
}

QColor qcolor(Color32 c) {
  // Qt wants straight alpha.
  if (c.a == 0) return QColor(0, 0, 0, 0);
  auto un = [&](uint8_t v) { return std::min(255, (v * 255 + c.a / 2) / c.a); };
  return QColor(un(c.r), un(c.g), un(c.b), c.a);
}

}  // namespace

std::u16string utf16_of(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    append_u16(out, decode_at(text, i, len));
    i += len;
  }
  return out;
}

// ----- definitions and jobs

FontDefinitions FontDefinitions::defaults() {
  FontDefinitions d;
  d.families[FontFamily::proportional()] = {};
  d.families[FontFamily::monospace()] = {};
  return d;
}

void FontDefinitions::add_fallback(const std::string& name, FontData data) {
  font_data[name] = std::move(data);
  for (auto& [family, names] : families)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

LayoutJob LayoutJob::simple(std::string text, FontId font, std::optional<Color32> color, float wrap_width) {
  LayoutJob j;
  j.sections.push_back({0, text.size(), TextFormat{std::move(font), 0, color, false, false, false, std::nullopt}});
  j.text = std::move(text);
  j.wrap_width = wrap_width;
  return j;
}

void LayoutJob::append(std::string_view more, TextFormat format) {
  size_t start = text.size();
  text.append(more);
  sections.push_back({start, text.size(), std::move(format)});
}

// ----- galley

struct Galley::Runs {
  QList<QGlyphRun> runs;
};

Galley::~Galley() = default;

const QList<QGlyphRun>* Galley::plain_glyph_runs() const {
  if (!plain_) return nullptr;
  if (!runs_) runs_ = std::make_shared<Runs>(Runs{layout_->glyphRuns()});
  return &runs_->runs;
}

void Galley::draw(QPainter& painter, Pos2 pos) const {
  const QList<QGlyphRun>* runs = plain_glyph_runs();
  if (!runs) {
    layout_->draw(&painter, QPointF(pos.x, pos.y));
    return;
  }
  for (const QGlyphRun& r : *runs) painter.drawGlyphRun(QPointF(pos.x, pos.y), r);
}

int Galley::u16_of_byte(size_t byte) const {
  if (byte >= u16_.size()) return u16_.empty() ? 0 : u16_.back();
  return u16_[byte];
}

size_t Galley::byte_of_u16(int u) const {
  auto it = std::lower_bound(u16_.begin(), u16_.end(), u);
  if (it == u16_.end()) return job_.text.size();
  return static_cast<size_t>(it - u16_.begin());
}

Rect Galley::pos_from_byte(size_t byte) const {
  int u = u16_of_byte(byte);
  QTextLine line = layout_->lineForTextPosition(u);
  if (!line.isValid()) {
    if (layout_->lineCount() == 0) return Rect::from_min_size({0, 0}, {0, size_.y});
    line = layout_->lineAt(layout_->lineCount() - 1);
  }
  float x = static_cast<float>(line.cursorToX(u));
  return Rect::from_min_size({x, static_cast<float>(line.y())}, {0, static_cast<float>(line.height())});
}

size_t Galley::byte_from_pos(Vec2 pos) const {
  int n = layout_->lineCount();
  if (n == 0) return 0;
  int li = 0;
  for (int i = 0; i < n; ++i) {
    QTextLine l = layout_->lineAt(i);
    if (pos.y >= l.y()) li = i;
  }
  QTextLine line = layout_->lineAt(li);
  return byte_of_u16(line.xToCursor(pos.x));
}

size_t Galley::visual_left(size_t byte) const { return byte_of_u16(layout_->leftCursorPosition(u16_of_byte(byte))); }
size_t Galley::visual_right(size_t byte) const { return byte_of_u16(layout_->rightCursorPosition(u16_of_byte(byte))); }
size_t Galley::next_char(size_t byte) const {
  return byte_of_u16(layout_->nextCursorPosition(u16_of_byte(byte), QTextLayout::SkipCharacters));
}
size_t Galley::prev_char(size_t byte) const {
  return byte_of_u16(layout_->previousCursorPosition(u16_of_byte(byte), QTextLayout::SkipCharacters));
}
size_t Galley::next_word(size_t byte) const {
  return byte_of_u16(layout_->nextCursorPosition(u16_of_byte(byte), QTextLayout::SkipWords));
}
size_t Galley::prev_word(size_t byte) const {
  return byte_of_u16(layout_->previousCursorPosition(u16_of_byte(byte), QTextLayout::SkipWords));
}

size_t Galley::row_start(size_t byte) const {
  QTextLine line = layout_->lineForTextPosition(u16_of_byte(byte));
  if (!line.isValid()) return byte;
  return byte_of_u16(line.textStart());
}

size_t Galley::row_end(size_t byte) const {
  QTextLine line = layout_->lineForTextPosition(u16_of_byte(byte));
  if (!line.isValid()) return byte;
  size_t end = byte_of_u16(line.textStart() + line.textLength());
  if (end > 0 && end <= job_.text.size() && job_.text[end - 1] == '\n') --end;
  return end;
}

size_t Galley::row_up(size_t byte, float x) const {
  QTextLine line = layout_->lineForTextPosition(u16_of_byte(byte));
  if (!line.isValid() || line.lineNumber() == 0) return 0;
  return byte_of_u16(layout_->lineAt(line.lineNumber() - 1).xToCursor(x));
}

size_t Galley::row_down(size_t byte, float x) const {
  QTextLine line = layout_->lineForTextPosition(u16_of_byte(byte));
  if (!line.isValid() || line.lineNumber() + 1 >= layout_->lineCount()) return job_.text.size();
  return byte_of_u16(layout_->lineAt(line.lineNumber() + 1).xToCursor(x));
}

// ----- fonts

struct Fonts::Impl {
  struct Registered {
    QString family;
    int weight = QFont::Normal;
    bool italic = false;
    bool ok = false;
  };
  std::map<std::string, Registered> registered;
  std::map<FontFamily, QStringList> family_lists;
  std::map<FontFamily, int> family_weight;
  struct Entry {
    GalleyRef galley;
    uint64_t used = 0;
  };
  std::unordered_multimap<size_t, Entry> cache;
  uint64_t generation = 1;
  std::unordered_map<size_t, float> row_heights;
};

Fonts::Fonts() : impl_(std::make_unique<Impl>()) { set_definitions(FontDefinitions::defaults()); }
Fonts::~Fonts() = default;

void Fonts::set_definitions(FontDefinitions defs) {
  defs_ = std::move(defs);
  // Register what is new with Qt's font database; registered data stays
  // registered for the process (fonts are few and small).
  for (const auto& [name, data] : defs_.font_data) {
    auto& reg = impl_->registered[name];
    if (reg.ok || !data.bytes || data.bytes->empty()) continue;
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes->data()), static_cast<qsizetype>(data.bytes->size()));
    int app_id = QFontDatabase::addApplicationFontFromData(bytes);
    if (app_id < 0) continue;
    QStringList fams = QFontDatabase::applicationFontFamilies(app_id);
    if (fams.isEmpty()) continue;
    reg.family = fams.value(static_cast<qsizetype>(std::min<size_t>(data.index, fams.size() - 1)));
    if (data.index == 0) {
      QRawFont raw(bytes, 12);
      if (raw.isValid()) {
        reg.weight = raw.weight();
        reg.italic = raw.style() != QFont::StyleNormal;
      }
    }
    reg.ok = true;
  }
  impl_->family_lists.clear();
  impl_->family_weight.clear();
  for (const auto& [family, names] : defs_.families) {
    QStringList list;
    int weight = -1;
    for (const auto& n : names) {
      auto it = impl_->registered.find(n);
      if (it == impl_->registered.end() || !it->second.ok) continue;
      if (!list.contains(it->second.family)) list.push_back(it->second.family);
      if (weight < 0) weight = it->second.weight;
    }
    impl_->family_lists[family] = list;
    impl_->family_weight[family] = weight < 0 ? int(QFont::Normal) : weight;
  }
  impl_->cache.clear();
  impl_->row_heights.clear();
}

bool Fonts::has_font(const std::string& name) const {
  auto it = impl_->registered.find(name);
  return it != impl_->registered.end() && it->second.ok && defs_.font_data.count(name);
}

QFont Fonts::qfont(const FontId& id, float extra_letter_spacing, bool italics) {
  QFont f;
  QStringList list;
  auto it = impl_->family_lists.find(id.family);
  if (it != impl_->family_lists.end()) list = it->second;
  bool mono = id.family.kind == FontFamily::Kind::Monospace;
  if (list.isEmpty() && id.family.kind == FontFamily::Kind::Name) {
    auto p = impl_->family_lists.find(FontFamily::proportional());
    if (p != impl_->family_lists.end()) list = p->second;
  }
  list.push_back(QFontDatabase::systemFont(mono ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont).family());
  f.setFamilies(list);
  f.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
  auto w = impl_->family_weight.find(id.family);
  f.setWeight(static_cast<QFont::Weight>(w != impl_->family_weight.end() ? w->second : int(QFont::Normal)));
  f.setPointSizeF(std::max(1.0, id.size * qt_points_per_point()));
  if (std::abs(extra_letter_spacing) > 0.000001f) f.setLetterSpacing(QFont::AbsoluteSpacing, extra_letter_spacing);
  if (italics) f.setItalic(true);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

float Fonts::row_height(const FontId& font) {
  size_t key = std::hash<float>{}(font.size);
  hash_combine(key, static_cast<size_t>(font.family.kind));
  hash_combine(key, std::hash<std::string>{}(font.family.name));
  auto it = impl_->row_heights.find(key);
  if (it != impl_->row_heights.end()) return it->second;
  QFontMetricsF m(qfont(font));
  float h = static_cast<float>(m.height());
  impl_->row_heights[key] = h;
  return h;
}

float Fonts::glyph_width(const FontId& font, char32_t c) {
  QFontMetricsF m(qfont(font));
  std::u16string s;
  append_u16(s, c);
  return static_cast<float>(m.horizontalAdvance(QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()))));
}

bool Fonts::has_glyph(const FontId& font, char32_t c) {
  QFont f = qfont(font);
  for (const QString& fam : f.families()) {
    QFont single(fam);
    if (QFontMetricsF(single).inFontUcs4(c)) return true;
  }
  return false;
}

GalleyRef Fonts::layout(std::string text, FontId font, std::optional<Color32> color, float wrap_width) {
  return layout_job(LayoutJob::simple(std::move(text), std::move(font), color, wrap_width));
}

GalleyRef Fonts::layout_job(LayoutJob job) {
  size_t h = hash_job(job);
  auto range = impl_->cache.equal_range(h);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.galley->job() == job) {
      it->second.used = impl_->generation;
      return it->second.galley;
    }
  }
  if (job.sections.empty()) job.sections.push_back({0, job.text.size(), TextFormat{}});
  auto g = std::shared_ptr<Galley>(new Galley());
  std::u16string s16 = build_string(job, g->u16_);
  QString s = QString::fromUtf16(s16.data(), static_cast<qsizetype>(s16.size()));
  const TextFormat& base = job.sections.front().format;
  g->layout_ = std::make_unique<QTextLayout>(s, qfont(base.font_id, base.extra_letter_spacing, base.italics));
  QTextLayout& L = *g->layout_;
  QTextOption opt;
  bool wrap = std::isfinite(job.wrap_width);
  opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  bool rtl = job.display_order ? false : job.rtl.value_or(first_strong_rtl(s));
  opt.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  opt.setUseDesignMetrics(true);
  L.setTextOption(opt);
  L.setCacheEnabled(true);
  bool plain = job.sections.size() == 1 && !base.color && !base.underline && !base.strikethrough && !base.background;
  if (!plain) {
    QList<QTextLayout::FormatRange> formats;
    for (const auto& sec : job.sections) {
      QTextLayout::FormatRange r;
      int a = g->u16_of_byte(sec.byte_start), b = g->u16_of_byte(sec.byte_end);
      r.start = a;
      r.length = b - a;
      r.format.setFont(qfont(sec.format.font_id, sec.format.extra_letter_spacing, sec.format.italics));
      if (sec.format.color) r.format.setForeground(qcolor(*sec.format.color));
      if (sec.format.underline) r.format.setFontUnderline(true);
      if (sec.format.strikethrough) r.format.setFontStrikeOut(true);
      if (sec.format.background) r.format.setBackground(qcolor(*sec.format.background));
      formats.push_back(r);
    }
    L.setFormats(formats);
  }
  L.beginLayout();
  float y = 0;
  float width = 0;
  while (true) {
    QTextLine line = L.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrap ? std::max(1.0f, job.wrap_width) : 1e7);
    line.setPosition(QPointF(0, y));
    y += static_cast<float>(line.height());
    width = std::max(width, static_cast<float>(line.naturalTextWidth()));
  }
  L.endLayout();
  if (L.lineCount() == 0) y = row_height(base.font_id);
  for (int i = 0; i < L.lineCount(); ++i) {
    QTextLine line = L.lineAt(i);
    float w = static_cast<float>(line.naturalTextWidth());
    Align a = job.halign.value_or(rtl ? Align::Max : Align::Min);
    float x = a == Align::Min ? 0 : a == Align::Center ? (width - w) * 0.5f : width - w;
    line.setPosition(QPointF(x, line.y()));
    g->rows_.push_back(Rect::from_min_size({x, static_cast<float>(line.y())}, {w, static_cast<float>(line.height())}));
  }
  g->size_ = {width, y};
  g->first_rtl_ = rtl;
  g->plain_ = plain;
  g->job_ = std::move(job);
  impl_->cache.emplace(h, Impl::Entry{g, impl_->generation});
  return g;
}

void Fonts::end_frame() {
  uint64_t gen = impl_->generation;
  std::erase_if(impl_->cache, [&](const auto& kv) { return kv.second.used + 1 < gen; });
  ++impl_->generation;
}

size_t Fonts::cache_size() const { return impl_->cache.size(); }

}  // namespace folimo::toolkit
