// The RTF reader: one pass over the bytes, a group-state stack, destinations
// that decide where text goes, and structure built at the words that end a
// paragraph, cell, row or section.

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include <fmt/core.h>

#include "base/utf8.h"
#include "doc/encoding.h"
#include "formats/model/build.h"
#include "formats/model/util.h"
#include "formats/rtf.h"

namespace folimo::formats::rtf {

namespace {

using model::Fmt;
using model::Para;

constexpr size_t kMaxGroups = 512;
constexpr size_t kMaxWordLetters = 32;
constexpr size_t kMaxParamDigits = 10;
constexpr size_t kMaxPictureBytes = 67'108'864;
constexpr size_t kMaxTable = 4096;
constexpr size_t kMaxAuthors = 10'000;
constexpr size_t kMaxFields = 100'000;
constexpr size_t kMaxFieldText = 4095;
constexpr size_t kMaxBookmark = 255;
constexpr size_t kMaxAuthorName = 256;
constexpr size_t kMaxCells = 63;
constexpr size_t kMaxRows = 32'767;
constexpr size_t kMaxGridEdges = 63;
constexpr size_t kMaxSections = 9'999;
constexpr size_t kMaxStories = 16;
constexpr float kMaxLen = 1584;

enum class Dest : uint8_t {
  Text,
  Skip,
  FontTable,
  ColorTable,
  StyleSheet,
  InfoField,
  ListTable,
  ListOverrides,
  FieldInst,
  Picture,
  BookmarkName,
  RevTable
};
enum class Info : uint8_t { Title, Author, Subject, Keywords, Comments };
enum class Merge : uint8_t { None, First, Cont };

using Slots = std::array<std::optional<doc::Border>, 6>;

bool any_visible(const Slots& s) {
  return std::any_of(s.begin(), s.end(), [](const auto& b) { return b && b->visible(); });
}

doc::Borders to_borders(const Slots& s) { return doc::Borders{s[0], s[1], s[2], s[3], s[4], s[5]}; }

int side_index(char side) {
  switch (side) {
    case 't':
      return 0;
    case 'l':
      return 1;
    case 'b':
      return 2;
    case 'r':
      return 3;
    default:
      return -1;
  }
}

// The group state, saved at "{" and restored at "}".
struct St {
  std::optional<size_t> field;
  Fmt fmt;
  std::optional<int32_t> ls, sb, sa, li, ri, fi;
  Slots borders;
  char border_side = 0;
  int32_t sl = 0;
  bool slmult = false;
  int32_t style = 0;
  std::optional<uint8_t> outline;
  std::optional<doc::Align> align;
  std::optional<bool> rtl;
  bool pagebb = false, intbl = false, hidden = false;
  uint8_t ilvl = 0;
  std::optional<uint16_t> cp;
  bool ins = false, del = false;
  int32_t ins_auth = 0, del_auth = 0, ins_date = 0, del_date = 0;
  uint8_t uc = 1;
  Dest dest = Dest::Text;
  Info info = Info::Title;

  void reset_para() {
    ls = sb = sa = li = ri = fi = std::nullopt;
    borders = {};
    border_side = 0;
    sl = 0;
    slmult = false;
    style = 0;
    outline.reset();
    align.reset();
    rtl.reset();
    pagebb = intbl = false;
    ilvl = 0;
    cp.reset();
  }
};

struct CellDef {
  std::optional<doc::Rgb> shading;
  Slots borders;
  int32_t right = 0;
  Merge v = Merge::None, h = Merge::None;
};

// Where body content goes; a header or footer swaps in a fresh one.
struct Output {
  std::vector<model::FBlock> blocks;
  Para para;
  std::vector<std::vector<model::Cell>> rows;
  std::vector<model::Cell> cells;
  std::vector<model::FBlock> cell_blocks;
  std::vector<std::vector<int32_t>> row_edges;
  std::vector<CellDef> defs;
  CellDef pending;
  char cell_side = 0;
  bool has_content = false, header_row = false, hrule = false;
};

// Page settings as written, in twips.
struct SecFmt {
  std::optional<int32_t> w, h, ml, mr, mt, mb, hy, fy, cols, colsx, pgnstart;
  std::optional<bool> landscape;
  bool linebet = false, restart = false, titlepg = false;
  doc::SectionStart start = doc::SectionStart::nextPage;
  doc::NumFormat numfmt = doc::NumFormat::decimal;

  doc::SectionProps props(const SecFmt& d) const;
};

float within(float v, float lo, float hi, float fallback) { return (v >= lo && v <= hi) ? v : fallback; }

doc::SectionProps SecFmt::props(const SecFmt& d) const {
  doc::SectionProps p;
  auto pick = [](std::optional<int32_t> a, std::optional<int32_t> b) { return a ? a : b; };
  auto len = [](std::optional<int32_t> v, float lo, float hi, float def) {
    return v ? within(float(*v) / 20, lo, hi, def) : def;
  };
  float width = len(pick(w, d.w), 72, kMaxLen, 612);
  float height = len(pick(h, d.h), 72, kMaxLen, 792);
  bool land = (w || h) ? landscape.value_or(false) : (landscape.value_or(false) || d.landscape.value_or(false));
  if (land && width < height) std::swap(width, height);
  p.pageW = width;
  p.pageH = height;
  p.marginLeft = len(pick(ml, d.ml), 0, 720, 72);
  p.marginRight = len(pick(mr, d.mr), 0, 720, 72);
  p.marginTop = len(pick(mt, d.mt), 0, 720, 72);
  p.marginBottom = len(pick(mb, d.mb), 0, 720, 72);
  if (width - p.marginLeft - p.marginRight < 72 || height - p.marginTop - p.marginBottom < 72)
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 72;
  p.header = len(hy, 0, 720, 36);
  p.footer = len(fy, 0, 720, 36);
  p.columns.count = (cols && *cols >= 2) ? uint32_t(std::min<int32_t>(*cols, int32_t(doc::kMaxColumns))) : 1;
  p.columns.space = colsx ? std::clamp(float(*colsx) / 20, 0.f, kMaxLen) : 36;
  p.columns.separator = linebet;
  p.titlePage = titlepg;
  p.start = start;
  p.pageNumFormat = numfmt;
  if (restart) p.pageNumStart = pgnstart ? uint32_t(std::clamp(*pgnstart, 0, 32767)) : 1;
  p.landscape = width > height;
  return p;
}

struct Picture {
  bool open = false;
  size_t depth = 0;
  std::vector<uint8_t> data;
  std::optional<uint8_t> nibble;
  std::string_view kind;
  std::optional<float> w, h;
  int32_t sx = 0, sy = 0;
};

struct CreateDate {
  int32_t yr = 0, mo = 1, dy = 1, hr = 0, mi = 0;
};

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
uint8_t hex_val(char c) { return uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view s) {
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string lower_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
  return r;
}

// A heading level from a style name such as "Heading 2".
std::optional<uint8_t> heading_by_name(std::string_view lower) {
  if (!lower.starts_with("heading")) return std::nullopt;
  std::string rest = trimmed(lower.substr(7));
  std::string_view r = rest;
  if (!r.empty() && r.front() == '+') r.remove_prefix(1);
  if (r.empty() || r.size() > 3 || !std::all_of(r.begin(), r.end(), is_digit)) return std::nullopt;
  int v = 0;
  std::from_chars(r.data(), r.data() + r.size(), v);
  if (v > 255) return std::nullopt;
  return uint8_t(std::clamp(v, 1, 6));
}

std::optional<uint16_t> charset_cp(int32_t n) {
  switch (n) {
    case 77:
      return 10000;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    default:
      return std::nullopt;
  }
}

std::optional<doc::BorderStyle> border_word(std::string_view w) {
  using B = doc::BorderStyle;
  static const std::unordered_map<std::string_view, B> table = {
      {"brdrs", B::single},       {"brdrsh", B::single},      {"brdrhair", B::single},    {"brdrdb", B::double_},
      {"brdrthtnsg", B::double_}, {"brdrtnthsg", B::double_}, {"brdrthtnmg", B::double_}, {"brdrtnthmg", B::double_},
      {"brdrwavydb", B::double_}, {"brdrdot", B::dotted},     {"brdrdash", B::dashed},    {"brdrdashsm", B::dashed},
      {"brdrth", B::thick},       {"brdrtriple", B::triple},  {"brdrdashd", B::dotDash},  {"brdrdashdd", B::dotDash},
      {"brdrwavy", B::wave},      {"brdrnone", B::none},      {"brdrnil", B::none},       {"brdrtbl", B::none}};
  auto it = table.find(w);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<char32_t> special_char(std::string_view w) {
  static const std::unordered_map<std::string_view, char32_t> table = {
      {"tab", 0x9},        {"line", 0xA},       {"page", 0xC},       {"emdash", 0x2014},    {"endash", 0x2013},
      {"bullet", 0x2022},  {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
      {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005}, {"zwj", 0x200D},       {"zwnj", 0x200C}};
  auto it = table.find(w);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

bool skip_destination(std::string_view w) {
  static const std::unordered_map<std::string_view, bool> table = [] {
    std::unordered_map<std::string_view, bool> t;
    for (std::string_view s : {"xe",         "tc",         "do",          "sp",           "pn",
                               "txe",        "vern",       "falt",        "atnid",        "pntext",
                               "object",     "buptim",     "edmins",      "docvar",       "panose",
                               "pgptbl",     "private",    "bkmkend",     "comment",      "shpinst",
                               "company",    "manager",    "revtime",     "printim",      "version",
                               "rsidtbl",    "mmathPr",    "filetbl",     "objdata",      "fontemb",
                               "htmltag",    "footnote",   "listtext",    "operator",     "category",
                               "nofpages",   "nofwords",   "nofchars",    "xmlnstbl",     "pgdsctbl",
                               "fontfile",   "mhtmltag",   "pnseclvl",    "atnauthor",    "hlinkbase",
                               "themedata",  "datastore",  "generator",   "userprops",    "annotation",
                               "nonshppict", "background", "listpicture", "latentstyles", "colorschememapping"})
      t.emplace(s, true);
    return t;
  }();
  return table.contains(w);
}

bool toggle(bool has, int32_t n) { return !has || n != 0; }

class Reader {
 public:
  std::expected<Parsed, std::string> run(std::string_view in);

 private:
  void open_group();
  void close_group();
  void word(std::string_view w, bool has, int32_t n, bool ignorable, bool first);
  bool destination_word(std::string_view w, bool has, int32_t n);
  void text_word(std::string_view w, bool has, int32_t n);
  bool section_word(std::string_view w, bool has, int32_t n);
  void text(std::string_view utf8);
  void ch(char32_t c);
  char32_t byte_char(uint8_t b) const;
  void unicode(int32_t n);

  void end_para(bool in_cell);
  void end_cell();
  void end_row();
  void close_table();
  void end_section();
  void start_header_footer(bool footer, Pages pages);
  void end_header_footer();
  std::optional<doc::Border>* cell_border_slot();

  void commit_font();
  void commit_style();
  void commit_author();
  void commit_color();
  void finish_picture();
  void finish_bookmark();
  void start_field();
  model::RevMark rev_mark(int32_t author, int32_t date) const;
  size_t depth() const { return stack_.size(); }

  St st_;
  std::vector<St> stack_;
  size_t overflow_ = 0;
  Output out_;

  std::unordered_map<int32_t, std::string> fonts_;
  std::unordered_map<int32_t, uint16_t> font_cps_;
  std::vector<std::optional<doc::Rgb>> colors_;
  std::unordered_map<int32_t, std::string> styles_;
  std::unordered_map<int32_t, std::vector<bool>> lists_;
  std::unordered_map<int32_t, int32_t> overrides_;
  std::vector<std::string> authors_;
  std::vector<std::string> fields_;

  // Entry buffers of the tables.
  std::string name_buf_;
  int32_t font_no_ = 0;
  std::optional<uint16_t> font_cp_;
  int32_t style_no_ = 0;
  std::array<int32_t, 3> rgb_{};
  bool rgb_given_ = false;
  std::vector<bool> list_levels_;
  int32_t list_id_ = 0;
  int32_t override_list_id_ = 0;
  std::string info_buf_;
  std::string bookmark_;
  size_t bookmark_depth_ = 0;

  uint16_t doc_cp_ = 0;
  int32_t deff_ = 0;
  SecFmt doc_sec_, sec_;
  std::vector<Story> stories_;
  std::vector<std::vector<Story>> ended_;
  size_t sections_ended_ = 0;
  bool in_story_ = false;
  size_t story_depth_ = 0;
  HeaderFooter story_;
  Output body_;

  model::Meta meta_;
  std::optional<CreateDate> created_;
  bool info_on_ = false, creatim_on_ = false;
  size_t info_depth_ = 0, creatim_depth_ = 0;

  Picture pict_;
  size_t uc_pending_ = 0;
  std::optional<uint16_t> high_;
};

char32_t Reader::byte_char(uint8_t b) const {
  uint16_t cp = 1252;
  if (st_.cp) {
    cp = *st_.cp;
  } else if (auto it = font_cps_.find(deff_); it != font_cps_.end()) {
    cp = it->second;
  } else if (doc_cp_ != 0) {
    cp = doc_cp_;
  }
  return doc::encoding::code_page_byte(cp, b);
}

void Reader::ch(char32_t c) {
  if (uc_pending_ > 0) {
    --uc_pending_;
    return;
  }
  // An escaped ";" is part of a table entry's name, not its end.
  if (c == ';' && (st_.dest == Dest::FontTable || st_.dest == Dest::StyleSheet || st_.dest == Dest::RevTable)) {
    if (st_.dest != Dest::RevTable || name_buf_.size() < kMaxAuthorName) name_buf_.push_back(';');
    return;
  }
  std::string s;
  base::utf8::append(s, c);
  text(s);
}

void Reader::unicode(int32_t n) {
  int32_t m = n % 65536;
  if (m < 0) m += 65536;
  auto unit = uint16_t(m);
  std::optional<char32_t> c;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
  } else {
    auto high = std::exchange(high_, std::nullopt);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      c = high ? char32_t(0x10000 + ((*high - 0xD800) << 10) + (unit - 0xDC00)) : char32_t(0xFFFD);
    } else {
      c = unit;
    }
  }
  if (c) ch(*c);
  uc_pending_ = st_.uc;
}

model::RevMark Reader::rev_mark(int32_t author, int32_t date) const {
  model::RevMark m;
  m.author = (author >= 0 && size_t(author) < authors_.size()) ? authors_[size_t(author)] : "Unknown";
  if (auto iso = dttm_to_iso(uint32_t(date))) m.date = *iso;
  return m;
}

void Reader::text(std::string_view s) {
  switch (st_.dest) {
    case Dest::Text: {
      if (st_.hidden) return;
      if (!st_.ins && !st_.del) {
        out_.para.push_text(s, st_.fmt);
      } else {
        Fmt f = st_.fmt;
        if (st_.ins) f.ins = rev_mark(st_.ins_auth, st_.ins_date);
        if (st_.del) f.del = rev_mark(st_.del_auth, st_.del_date);
        out_.para.push_text(s, f);
      }
      out_.has_content = true;
      return;
    }
    case Dest::FontTable:
    case Dest::StyleSheet:
      for (char c : s) {
        if (c != ';') {
          name_buf_.push_back(c);
        } else if (st_.dest == Dest::FontTable) {
          commit_font();
        } else {
          commit_style();
        }
      }
      return;
    case Dest::ColorTable:
      for (char c : s)
        if (c == ';') commit_color();
      return;
    case Dest::InfoField:
      info_buf_ += s;
      return;
    case Dest::FieldInst:
      if (st_.field && fields_[*st_.field].size() <= kMaxFieldText) fields_[*st_.field] += s;
      return;
    case Dest::Picture:
      for (char c : s) {
        if (!is_hex(c)) continue;
        if (!pict_.nibble) {
          pict_.nibble = hex_val(c);
        } else {
          if (pict_.data.size() < kMaxPictureBytes) pict_.data.push_back(uint8_t(*pict_.nibble << 4 | hex_val(c)));
          pict_.nibble.reset();
        }
      }
      return;
    case Dest::BookmarkName:
      if (bookmark_.size() <= kMaxBookmark) bookmark_ += s;
      return;
    case Dest::RevTable:
      for (char c : s) {
        if (c == ';') {
          commit_author();
        } else if (name_buf_.size() < kMaxAuthorName) {
          name_buf_.push_back(c);
        }
      }
      return;
    default:
      return;
  }
}

void Reader::commit_font() {
  std::string name = trimmed(std::exchange(name_buf_, {}));
  if (!name.empty() && fonts_.size() < kMaxTable) fonts_[font_no_] = name;
  if (!name.empty() && font_cp_ && font_cps_.size() < kMaxTable) font_cps_[font_no_] = *font_cp_;
  font_cp_.reset();
}

void Reader::commit_style() {
  std::string name = trimmed(std::exchange(name_buf_, {}));
  while (!name.empty() && name.back() == ';') name = trimmed(name.substr(0, name.size() - 1));
  if (styles_.size() < kMaxTable) styles_[style_no_] = name;
}

void Reader::commit_author() {
  std::string name = trimmed(std::exchange(name_buf_, {}));
  if (authors_.size() < kMaxAuthors) authors_.push_back(name);
}

void Reader::commit_color() {
  if (colors_.size() < kMaxTable) {
    colors_.push_back(rgb_given_ ? std::optional(doc::Rgb{uint8_t(rgb_[0]), uint8_t(rgb_[1]), uint8_t(rgb_[2])})
                                 : std::nullopt);
  }
  rgb_ = {};
  rgb_given_ = false;
}

void Reader::finish_picture() {
  Picture p = std::exchange(pict_, {});
  if (p.kind.empty() || p.data.empty()) return;
  std::optional<float> w = p.w, h = p.h;
  if (w && p.sx > 0) *w *= float(p.sx) / 100;
  if (h && p.sy > 0) *h *= float(p.sy) / 100;
  if (auto img = model::make_img(std::move(p.data), w, h, "")) {
    out_.para.inlines.push_back(model::Inline{std::move(*img)});
    out_.has_content = true;
  }
}

void Reader::finish_bookmark() {
  std::string name = trimmed(std::exchange(bookmark_, {}));
  bookmark_depth_ = 0;
  if (name.empty()) return;
  out_.para.inlines.push_back(model::Inline{model::Inline::Bookmark{std::move(name)}});
  out_.has_content = true;
}

void Reader::start_field() {
  if (fields_.size() >= kMaxFields) return;
  fields_.emplace_back();
  st_.field = fields_.size() - 1;
}

void Reader::open_group() {
  uc_pending_ = 0;
  if (stack_.size() < kMaxGroups) {
    stack_.push_back(st_);
  } else {
    ++overflow_;
  }
}

void Reader::close_group() {
  uc_pending_ = 0;
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  switch (st_.dest) {
    case Dest::FontTable:
      if (!name_buf_.empty()) commit_font();
      break;
    case Dest::StyleSheet:
      if (!name_buf_.empty()) commit_style();
      break;
    case Dest::InfoField: {
      std::string v = trimmed(info_buf_);
      switch (st_.info) {
        case Info::Title:
          meta_.title = v;
          break;
        case Info::Author:
          meta_.author = v;
          break;
        case Info::Subject:
          meta_.subject = v;
          break;
        case Info::Keywords:
          meta_.keywords = v;
          break;
        case Info::Comments:
          meta_.description = v;
          break;
      }
      break;
    }
    case Dest::RevTable:
      if (!trimmed(name_buf_).empty()) commit_author();
      break;
    default:
      break;
  }
  St popped = st_;
  if (!stack_.empty()) {
    popped = std::move(stack_.back());
    stack_.pop_back();
  }
  if (pict_.open && depth() < pict_.depth) finish_picture();
  if (bookmark_depth_ > 0 && depth() < bookmark_depth_) finish_bookmark();
  st_ = std::move(popped);
  if (in_story_ && depth() < story_depth_) end_header_footer();
  if (info_on_ && depth() < info_depth_) info_on_ = false;
  if (creatim_on_ && depth() < creatim_depth_) creatim_on_ = false;
}

std::optional<doc::Border>* Reader::cell_border_slot() {
  int i = side_index(out_.cell_side);
  if (i >= 0) return &out_.pending.borders[size_t(i)];
  i = side_index(st_.border_side);
  if (i >= 0) return &st_.borders[size_t(i)];
  return nullptr;
}

// Stage 1: words that open a destination or a story.
bool Reader::destination_word(std::string_view w, bool, int32_t) {
  if (st_.dest == Dest::Skip) {
    if (info_on_) {
      std::optional<Info> which;
      if (w == "title") which = Info::Title;
      if (w == "author") which = Info::Author;
      if (w == "subject") which = Info::Subject;
      if (w == "keywords") which = Info::Keywords;
      if (w == "doccomm") which = Info::Comments;
      if (which) {
        st_.dest = Dest::InfoField;
        st_.info = *which;
        info_buf_.clear();
        return true;
      }
      if (w == "creatim") {
        creatim_on_ = true;
        creatim_depth_ = depth();
        return true;
      }
    }
    return false;
  }
  auto to = [&](Dest d) {
    st_.dest = d;
    return true;
  };
  if (w == "fonttbl") return to(Dest::FontTable);
  if (w == "colortbl") return to(Dest::ColorTable);
  if (w == "stylesheet") return to(Dest::StyleSheet);
  if (w == "listtable") return to(Dest::ListTable);
  if (w == "listoverridetable") return to(Dest::ListOverrides);
  if (w == "revtbl") return to(Dest::RevTable);
  if (w == "pict") {
    pict_ = {};
    pict_.open = true;
    pict_.depth = depth();
    return to(Dest::Picture);
  }
  if (w == "bkmkstart") {
    bookmark_.clear();
    bookmark_depth_ = depth();
    return to(Dest::BookmarkName);
  }
  if (w == "fldinst") {
    if (!st_.field) start_field();
    return to(Dest::FieldInst);
  }
  if (w == "info") return to(Dest::Skip);
  if (info_on_) {
    std::optional<Info> which;
    if (w == "author") which = Info::Author;
    if (w == "subject") which = Info::Subject;
    if (w == "keywords") which = Info::Keywords;
    if (w == "doccomm") which = Info::Comments;
    if (which) {
      st_.info = *which;
      info_buf_.clear();
      return to(Dest::InfoField);
    }
    if (w == "creatim") {
      creatim_on_ = true;
      creatim_depth_ = depth();
      return to(Dest::Skip);
    }
  }
  std::optional<std::pair<bool, Pages>> story;
  if (w == "header" || w == "headerr") story = {false, Pages::All};
  if (w == "footer" || w == "footerr") story = {true, Pages::All};
  if (w == "headerf") story = {false, Pages::First};
  if (w == "footerf") story = {true, Pages::First};
  if (w == "headerl") story = {false, Pages::Even};
  if (w == "footerl") story = {true, Pages::Even};
  if (story) {
    if (!in_story_ && st_.dest == Dest::Text && !st_.intbl) {
      start_header_footer(story->first, story->second);
    } else {
      st_.dest = Dest::Skip;
    }
    return true;
  }
  if (w == "shppict") return true;
  if (skip_destination(w)) return to(Dest::Skip);
  return false;
}

void Reader::word(std::string_view w, bool has, int32_t n, bool ignorable, bool first) {
  if (destination_word(w, has, n)) return;
  if (st_.dest == Dest::Skip) {
    if (creatim_on_) {
      int32_t v = std::clamp(n, 0, 9999);
      auto date = [&]() -> CreateDate& {
        if (!created_) created_ = CreateDate{};
        return *created_;
      };
      if (w == "yr") date().yr = v;
      if (w == "mo") date().mo = v;
      if (w == "dy") date().dy = v;
      if (w == "hr") date().hr = v;
      if (w == "min") date().mi = v;
    }
    return;
  }
  if (ignorable && first && w != "bkmkstart" && w != "fldinst") {
    st_.dest = Dest::Skip;
    return;
  }
  switch (st_.dest) {
    case Dest::FontTable:
      if (w == "f") {
        font_no_ = n;
        name_buf_.clear();
        font_cp_.reset();
      } else if (w == "fcharset") {
        font_cp_ = charset_cp(n);
      } else if (w == "cpg") {
        if (n >= 0 && n < 65536 && doc::encoding::is_byte_code_page(uint16_t(n))) font_cp_ = uint16_t(n);
      } else if (w == "u") {
        unicode(n);
      } else if (w == "uc") {
        st_.uc = uint8_t(std::clamp(n, 0, 8));
      }
      return;
    case Dest::ColorTable: {
      int i = w == "red" ? 0 : w == "green" ? 1 : w == "blue" ? 2 : -1;
      if (i >= 0) {
        rgb_[size_t(i)] = std::clamp(n, 0, 255);
        rgb_given_ = true;
      }
      return;
    }
    case Dest::StyleSheet:
      if (w == "s") {
        style_no_ = n;
        name_buf_.clear();
      } else if (w == "cs" || w == "ds" || w == "ts") {
        style_no_ = -int32_t(std::min<int64_t>(std::abs(int64_t(n)), INT32_MAX)) - 1;
        name_buf_.clear();
      }
      return;
    case Dest::ListTable:
      if (w == "list") {
        list_levels_.clear();
        list_id_ = 0;
      } else if (w == "listlevel") {
        if (list_levels_.size() < 9) list_levels_.push_back(true);
      } else if (w == "levelnfc" || w == "levelnfcn") {
        if (!list_levels_.empty()) list_levels_.back() = n != 23 && n != 255;
      } else if (w == "listid") {
        list_id_ = n;
        if (lists_.size() < kMaxTable) lists_[n] = list_levels_;
      }
      return;
    case Dest::ListOverrides:
      if (w == "listid") {
        override_list_id_ = n;
      } else if (w == "ls") {
        if (overrides_.size() < kMaxTable) overrides_[n] = override_list_id_;
      }
      return;
    case Dest::Picture: {
      auto goal = [](int32_t v) { return float(std::clamp(v, 1, 31680)) / 20; };
      if (w == "pngblip") pict_.kind = "png";
      if (w == "jpegblip") pict_.kind = "jpeg";
      if (w == "picwgoal") pict_.w = goal(n);
      if (w == "pichgoal") pict_.h = goal(n);
      if (w == "picscalex") pict_.sx = std::clamp(n, 1, 1000);
      if (w == "picscaley") pict_.sy = std::clamp(n, 1, 1000);
      return;
    }
    case Dest::InfoField:
    case Dest::FieldInst:
    case Dest::BookmarkName:
    case Dest::RevTable:
      if (w == "u") unicode(n);
      if (w == "uc") st_.uc = uint8_t(std::clamp(n, 0, 8));
      return;
    case Dest::Text:
      text_word(w, has, n);
      return;
    default:
      return;
  }
}

std::optional<doc::Rgb> color_entry(const std::vector<std::optional<doc::Rgb>>& colors, int32_t n) {
  size_t i = n < 0 ? 0 : size_t(n);
  return i < colors.size() ? colors[i] : std::nullopt;
}

void Reader::text_word(std::string_view w, bool has, int32_t n) {
  Fmt& f = st_.fmt;
  const bool on = toggle(has, n);
  // Character formatting.
  if (w == "plain") {
    f.font.reset();
    f.size.reset();
    f.color.reset();
    f.background.reset();
    f.bold = f.italic = f.underline = f.strike = f.mono = f.sup = f.sub = false;
    st_.hidden = false;
    st_.ins = st_.del = false;
    st_.ins_auth = st_.del_auth = st_.ins_date = st_.del_date = 0;
    return;
  }
  if (w == "b") return void(f.bold = on);
  if (w == "i") return void(f.italic = on);
  if (w.starts_with("ul") && w != "ulnone" &&
      (w == "ul" || w == "uld" || w == "ulw" || w == "uldb" || w == "ulth" || w == "ulthd" || w == "uldash" ||
       w == "ulwave" || w == "uldashd" || w == "ulhwave" || w == "ulldash" || w == "uldashdd"))
    return void(f.underline = on);
  if (w == "ulnone") return void(f.underline = false);
  if (w == "strike" || w == "striked") return void(f.strike = on);
  if (w == "super" || w == "up") {
    f.sup = on;
    f.sub = false;
    return;
  }
  if (w == "sub" || w == "dn") {
    f.sub = on;
    f.sup = false;
    return;
  }
  if (w == "nosupersub") {
    f.sup = f.sub = false;
    return;
  }
  if (w == "v") return void(st_.hidden = on);
  if (w == "fs") {
    if (n >= 1) {
      f.size = std::clamp(float(n) / 2, 1.f, 1638.f);
    } else {
      f.size.reset();
    }
    return;
  }
  if (w == "f") {
    if (auto it = fonts_.find(n); it != fonts_.end()) {
      if (model::is_mono(it->second)) {
        f.mono = true;
        f.font.reset();
      } else {
        f.mono = false;
        f.font = it->second;
      }
    }
    auto cp = font_cps_.find(n);
    st_.cp = cp != font_cps_.end() ? std::optional(cp->second) : std::nullopt;
    return;
  }
  if (w == "cf") return void(f.color = color_entry(colors_, n));
  if (w == "cb" || w == "chcbpat" || w == "highlight") return void(f.background = color_entry(colors_, n));
  if (w == "u") return unicode(n);
  if (w == "uc") return void(st_.uc = uint8_t(std::clamp(n, 0, 8)));
  // Paragraph formatting.
  if (w == "pard") {
    st_.reset_para();
    return;
  }
  if (w == "s") return void(st_.style = n);
  if (w == "ql") return void(st_.align = doc::Align::left);
  if (w == "qc") return void(st_.align = doc::Align::center);
  if (w == "qr") return void(st_.align = doc::Align::right);
  if (w == "qj" || w == "qd") return void(st_.align = doc::Align::justify);
  if (w == "li" || w == "lin") return void(st_.li = n);
  if (w == "ri" || w == "rin") return void(st_.ri = n);
  if (w == "fi") return void(st_.fi = n);
  if (w == "sb") return void(st_.sb = n);
  if (w == "sa") return void(st_.sa = n);
  if (w == "sl") return void(st_.sl = n);
  if (w == "slmult") return void(st_.slmult = on);
  if (w == "pagebb") return void(st_.pagebb = on);
  if (w == "intbl") return void(st_.intbl = true);
  if (w == "ls") return void(st_.ls = n);
  if (w == "ilvl") return void(st_.ilvl = uint8_t(std::clamp(n, 0, 8)));
  if (w == "outlinelevel") return void(st_.outline = uint8_t(std::clamp(n, 0, 9)));
  // Direction: paragraphs keep theirs; run direction follows the text itself.
  if (w == "rtlpar") return void(st_.rtl = true);
  if (w == "ltrpar") return void(st_.rtl = false);
  if (w == "brdrt" || w == "brdrl" || w == "brdrb" || w == "brdrr") {
    if (out_.cell_side == 0) {
      st_.border_side = w[4];
      if (w == "brdrb") out_.hrule = true;
    }
    return;
  }
  if (auto style = border_word(w)) {
    if (auto* slot = cell_border_slot()) {
      *slot =
          *style == doc::BorderStyle::none ? std::nullopt : std::optional(doc::Border{*style, 0.5f, std::nullopt, 0});
    }
    return;
  }
  if (w == "brdrw" || w == "brdrcf") {
    auto* slot = cell_border_slot();
    if (slot && *slot) {
      if (w == "brdrw") (*slot)->width = std::clamp(float(n) / 20, 0.25f, 6.f);
      if (w == "brdrcf") (*slot)->color = color_entry(colors_, n);
    }
    return;
  }
  if (auto c = special_char(w)) return ch(*c);
  // Structure.
  if (w == "par") return end_para(false);
  if (w == "cell") return end_cell();
  if (w == "nestcell") return end_para(true);
  if (w == "row") return end_row();
  if (w == "sect") return end_section();
  if (w == "trowd") {
    out_.defs.clear();
    out_.pending = {};
    out_.cell_side = 0;
    out_.header_row = false;
    return;
  }
  if (w == "trhdr") return void(out_.header_row = true);
  if (w == "clmgf") return void(out_.pending.h = Merge::First);
  if (w == "clmrg") return void(out_.pending.h = Merge::Cont);
  if (w == "clvmgf") return void(out_.pending.v = Merge::First);
  if (w == "clvmrg") return void(out_.pending.v = Merge::Cont);
  if (w == "clcbpat") return void(out_.pending.shading = color_entry(colors_, n));
  if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") return void(out_.cell_side = w[6]);
  // Document.
  if (w == "ansicpg") {
    if (n >= 0 && n < 65536 && doc::encoding::is_byte_code_page(uint16_t(n))) doc_cp_ = uint16_t(n);
    return;
  }
  if (w == "mac" || w == "pc" || w == "pca") {
    if (doc_cp_ == 0) doc_cp_ = w == "mac" ? 10000 : w == "pc" ? 437 : 850;
    return;
  }
  if (w == "deff") return void(deff_ = n);
  if (w == "paperw") return void(doc_sec_.w = n);
  if (w == "paperh") return void(doc_sec_.h = n);
  if (w == "margl") return void(doc_sec_.ml = n);
  if (w == "margr") return void(doc_sec_.mr = n);
  if (w == "margt") return void(doc_sec_.mt = n);
  if (w == "margb") return void(doc_sec_.mb = n);
  if (w == "landscape") return void(doc_sec_.landscape = on);
  // Revisions.
  if (w == "revised") return void(st_.ins = on);
  if (w == "deleted") return void(st_.del = on);
  if (w == "revauth") return void(st_.ins_auth = n);
  if (w == "revauthdel") return void(st_.del_auth = n);
  if (w == "revdttm") return void(st_.ins_date = n);
  if (w == "revdttmdel") return void(st_.del_date = n);
  if (section_word(w, has, n)) return;
  if (w == "cellx") {
    if (out_.defs.size() < kMaxCells) {
      CellDef d = out_.pending;
      d.right = n;
      out_.defs.push_back(d);
    }
    out_.pending = {};
    out_.cell_side = 0;
    return;
  }
  if (w == "field") return start_field();
  if (w == "fldrslt") {
    if (st_.field) {
      if (auto target = hyperlink(fields_[*st_.field])) f.link = *target;
    }
    return;
  }
}

bool Reader::section_word(std::string_view w, bool has, int32_t n) {
  using NF = doc::NumFormat;
  using SS = doc::SectionStart;
  static const std::unordered_map<std::string_view, int> words = {
      {"sectd", 0},       {"pgwsxn", 1},     {"pghsxn", 2},    {"marglsxn", 3}, {"margrsxn", 4},  {"margtsxn", 5},
      {"margbsxn", 6},    {"headery", 7},    {"footery", 8},   {"cols", 9},     {"colsx", 10},    {"linebetcol", 11},
      {"titlepg", 12},    {"lndscpsxn", 13}, {"sbkpage", 14},  {"sbknone", 15}, {"sbkeven", 16},  {"sbkodd", 17},
      {"sbkcol", 18},     {"pgndec", 19},    {"pgnucrm", 20},  {"pgnlcrm", 21}, {"pgnucltr", 22}, {"pgnlcltr", 23},
      {"pgnrestart", 24}, {"pgncont", 25},   {"pgnstarts", 26}};
  auto it = words.find(w);
  if (it == words.end()) return false;
  if (in_story_) return true;
  SecFmt& s = sec_;
  const bool on = toggle(has, n);
  switch (it->second) {
    case 0:
      s = {};
      break;
    case 1:
      s.w = n;
      break;
    case 2:
      s.h = n;
      break;
    case 3:
      s.ml = n;
      break;
    case 4:
      s.mr = n;
      break;
    case 5:
      s.mt = n;
      break;
    case 6:
      s.mb = n;
      break;
    case 7:
      s.hy = n;
      break;
    case 8:
      s.fy = n;
      break;
    case 9:
      s.cols = n;
      break;
    case 10:
      s.colsx = n;
      break;
    case 11:
      s.linebet = on;
      break;
    case 12:
      s.titlepg = on;
      break;
    case 13:
      s.landscape = on;
      break;
    case 14:
      s.start = SS::nextPage;
      break;
    case 15:
      s.start = SS::continuous;
      break;
    case 16:
      s.start = SS::evenPage;
      break;
    case 17:
      s.start = SS::oddPage;
      break;
    case 18:
      s.start = SS::nextColumn;
      break;
    case 19:
      s.numfmt = NF::decimal;
      break;
    case 20:
      s.numfmt = NF::upperRoman;
      break;
    case 21:
      s.numfmt = NF::lowerRoman;
      break;
    case 22:
      s.numfmt = NF::upperLetter;
      break;
    case 23:
      s.numfmt = NF::lowerLetter;
      break;
    case 24:
      s.restart = true;
      break;
    case 25:
      s.restart = false;
      break;
    case 26:
      s.pgnstart = n;
      break;
    default:
      break;
  }
  return true;
}

void Reader::end_para(bool in_cell) {
  Para p = std::exchange(out_.para, {});
  // Kind.
  std::optional<std::string> name;
  if (auto it = styles_.find(st_.style); it != styles_.end()) name = lower_ascii(it->second);
  std::optional<uint8_t> heading = name ? heading_by_name(*name) : std::nullopt;
  if (heading) {
    p.kind = model::ParaKind::Heading;
    p.heading = *heading;
  } else if (name && st_.style != 0 && (*name == "code" || *name == "plain text" || *name == "html preformatted")) {
    p.kind = model::ParaKind::Code;
  } else if (name && st_.style != 0 && *name == "title") {
    p.kind = model::ParaKind::Title;
  } else if (name && st_.style != 0 && (*name == "quote" || *name == "intense quote")) {
    p.kind = model::ParaKind::Quote;
  } else if (st_.outline && *st_.outline <= 8) {
    p.kind = model::ParaKind::Heading;
    p.heading = uint8_t(std::min(*st_.outline + 1, 6));
  } else if (p.inlines.empty() && out_.hrule) {
    p.kind = model::ParaKind::Rule;
  }
  // List membership.
  if (st_.ls) {
    bool numbered = false;
    if (auto o = overrides_.find(*st_.ls); o != overrides_.end()) {
      if (auto l = lists_.find(o->second); l != lists_.end())
        numbered = st_.ilvl < l->second.size() && l->second[st_.ilvl];
    }
    p.list = numbered;
    p.level = st_.ilvl;
  }
  p.align = st_.align;
  p.page_break = st_.pagebb;
  p.rtl = st_.rtl;
  if (st_.sl < 0) {
    p.line_spacing = doc::LineSpacing{doc::LineRule::exactly, std::clamp(-float(st_.sl) / 20, 1.f, kMaxLen)};
  } else if (st_.sl > 0 && st_.slmult) {
    p.line_spacing = doc::LineSpacing{doc::LineRule::multiple, std::clamp(float(st_.sl) / 240, 0.06f, 132.f)};
  } else if (st_.sl > 0) {
    p.line_spacing = doc::LineSpacing{doc::LineRule::atLeast, std::min(float(st_.sl) / 20, kMaxLen)};
  }
  auto pts = [](std::optional<int32_t> v, float lo) -> std::optional<float> {
    if (!v) return std::nullopt;
    return std::clamp(float(*v) / 20, lo, kMaxLen);
  };
  p.space_before = pts(st_.sb, 0);
  p.space_after = pts(st_.sa, 0);
  p.indent_left = pts(st_.li, -kMaxLen);
  p.indent_right = pts(st_.ri, -kMaxLen);
  p.indent_first = pts(st_.fi, -kMaxLen);
  if (any_visible(st_.borders)) p.borders = to_borders(st_.borders);
  // The kind supplies these.
  for (auto& in : p.inlines) {
    auto* t = in.as<model::Inline::Text>();
    if (!t) continue;
    switch (p.kind) {
      case model::ParaKind::Heading:
        t->fmt.size.reset();
        t->fmt.bold = false;
        break;
      case model::ParaKind::Title:
        t->fmt.size.reset();
        break;
      case model::ParaKind::Code:
        t->fmt.size.reset();
        t->fmt.bold = t->fmt.mono = false;
        t->fmt.font.reset();
        break;
      case model::ParaKind::Quote:
        t->fmt.italic = false;
        break;
      default:
        break;
    }
  }
  out_.has_content = false;
  out_.hrule = false;
  if (in_cell || st_.intbl) {
    out_.cell_blocks.push_back(model::FBlock{std::move(p)});
  } else {
    close_table();
    out_.blocks.push_back(model::FBlock{std::move(p)});
  }
}

void Reader::end_cell() {
  end_para(true);
  auto blocks = std::exchange(out_.cell_blocks, {});
  if (out_.cells.size() < kMaxCells) {
    model::Cell c;
    c.blocks = std::move(blocks);
    out_.cells.push_back(std::move(c));
  }
}

void Reader::end_row() {
  if (out_.has_content) end_cell();
  auto cells = std::exchange(out_.cells, {});
  std::vector<model::Cell> row;
  std::vector<int32_t> edges;
  for (size_t i = 0; i < cells.size(); ++i) {
    CellDef d = i < out_.defs.size() ? out_.defs[i] : CellDef{};
    if (d.h == Merge::Cont && !row.empty()) {
      row.back().colspan = std::min<uint32_t>(row.back().colspan + 1, model::kMaxColSpan);
      edges.back() = d.right;
      continue;
    }
    model::Cell c = std::move(cells[i]);
    edges.push_back(d.right);
    c.shading = d.shading;
    if (any_visible(d.borders)) c.borders = to_borders(d.borders);
    if (d.v == Merge::First) c.rowspan = 2;
    if (d.v == Merge::Cont) c.covered = true;
    c.header = out_.header_row;
    row.push_back(std::move(c));
  }
  if (!row.empty() && out_.rows.size() < kMaxRows) {
    out_.rows.push_back(std::move(row));
    out_.row_edges.push_back(std::move(edges));
  }
}

void Reader::close_table() {
  if (!out_.cells.empty() || !out_.cell_blocks.empty()) {
    if (!out_.cell_blocks.empty()) {
      model::Cell c;
      c.blocks = std::exchange(out_.cell_blocks, {});
      if (out_.cells.size() < kMaxCells) out_.cells.push_back(std::move(c));
    }
    end_row();
  }
  if (out_.rows.empty()) return;
  model::FTable t;
  t.rows = std::exchange(out_.rows, {});
  auto edges = std::exchange(out_.row_edges, {});
  std::vector<int32_t> grid;
  for (const auto& r : edges)
    for (int32_t e : r)
      if (e > 0) grid.push_back(e);
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  bool regular = !grid.empty() && grid.size() <= kMaxGridEdges;
  for (size_t r = 0; regular && r < t.rows.size(); ++r) {
    if (edges[r].size() != t.rows[r].size()) regular = false;
    for (size_t i = 0; regular && i < edges[r].size(); ++i)
      if (edges[r][i] < 1 || (i > 0 && edges[r][i] <= edges[r][i - 1])) regular = false;
  }
  if (regular) {
    for (size_t r = 0; r < t.rows.size(); ++r) {
      int32_t prev = 0;
      for (size_t i = 0; i < t.rows[r].size(); ++i) {
        auto n = std::count_if(grid.begin(), grid.end(), [&](int32_t g) { return g > prev && g <= edges[r][i]; });
        t.rows[r][i].colspan = uint32_t(std::max<ptrdiff_t>(n, 1));
        prev = edges[r][i];
      }
    }
    int32_t prev = 0;
    for (int32_t g : grid) {
      t.widths.push_back(float(g - prev) / 20);
      prev = g;
    }
  }
  out_.blocks.push_back(model::FBlock{std::move(t)});
}

void Reader::end_section() {
  end_para(false);
  if (in_story_ || st_.intbl || sections_ended_ >= kMaxSections) return;
  ++sections_ended_;
  if (out_.blocks.empty() || !out_.blocks.back().para()) return;
  out_.blocks.back().para()->section = sec_.props(doc_sec_);
  ended_.push_back(std::exchange(stories_, {}));
}

void Reader::start_header_footer(bool footer, Pages pages) {
  std::swap(out_, body_);
  out_ = {};
  in_story_ = true;
  story_depth_ = depth();
  story_ = {footer, pages};
  st_.intbl = false;
}

void Reader::end_header_footer() {
  if (out_.has_content || !out_.para.inlines.empty()) end_para(false);
  close_table();
  std::swap(out_, body_);
  in_story_ = false;
  std::vector<model::FBlock> blocks = std::exchange(body_.blocks, {});
  body_ = {};
  std::erase_if(stories_,
                [&](const Story& s) { return s.which.footer == story_.footer && s.which.pages == story_.pages; });
  if (stories_.size() < kMaxStories) stories_.push_back(Story{story_, std::move(blocks)});
}

std::expected<Parsed, std::string> Reader::run(std::string_view in) {
  size_t i = 0;
  while (i < in.size() && (in[i] == ' ' || in[i] == '\t' || in[i] == '\n' || in[i] == '\f' || in[i] == '\r')) ++i;
  if (in.substr(i, 5) != "{\\rtf") return std::unexpected(std::string(kNotRtf));
  bool ignorable = false, first = false;
  while (i < in.size()) {
    char c = in[i];
    if (c == 0 || c == '\n' || c == '\r') {
      ++i;
    } else if (c == '{') {
      ++i;
      open_group();
      first = true;
      ignorable = false;
    } else if (c == '}') {
      ++i;
      ignorable = false;
      close_group();
      first = false;
    } else if (c == '\\') {
      if (i + 1 >= in.size()) break;
      char d = in[i + 1];
      if (is_letter(d)) {
        size_t s = i + 1, e = s;
        while (e < in.size() && e - s < kMaxWordLetters && is_letter(in[e])) ++e;
        std::string_view w = in.substr(s, e - s);
        bool has = false;
        int64_t v = 0;
        size_t p = e;
        bool neg = p < in.size() && in[p] == '-' && p + 1 < in.size() && is_digit(in[p + 1]);
        if (neg) ++p;
        size_t ds = p;
        while (p < in.size() && p - ds < kMaxParamDigits && is_digit(in[p])) v = v * 10 + (in[p++] - '0');
        if (p > ds) {
          has = true;
          e = p;
          if (neg) v = -v;
          if ((w == "revdttm" || w == "revdttmdel") && v >= 2'147'483'648LL && v <= 4'294'967'295LL)
            v -= 4'294'967'296LL;
          v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
        }
        if (e < in.size() && in[e] == ' ') ++e;
        i = e;
        auto n = int32_t(v);
        if (w == "bin") {
          size_t count = has && n > 0 ? std::min<size_t>(size_t(n), in.size() - i) : 0;
          if (st_.dest == Dest::Picture) {
            size_t room = kMaxPictureBytes - std::min(pict_.data.size(), kMaxPictureBytes);
            if (count <= room)
              pict_.data.insert(pict_.data.end(), in.begin() + ptrdiff_t(i), in.begin() + ptrdiff_t(i + count));
          }
          i += count;
          first = ignorable = false;
          continue;
        }
        if (w == "info") {
          info_on_ = true;
          info_depth_ = depth();
        }
        bool counted_dest = st_.dest == Dest::Text || st_.dest == Dest::FontTable || st_.dest == Dest::InfoField ||
                            st_.dest == Dest::FieldInst || st_.dest == Dest::BookmarkName;
        if (uc_pending_ > 0 && counted_dest && w != "par" && w != "pard" && w != "cell" && w != "row") {
          --uc_pending_;
        } else {
          word(w, has, n, ignorable, first);
        }
        first = ignorable = false;
        continue;
      }
      i += 2;
      switch (d) {
        case '\n':
        case '\r':
          word("par", false, 0, false, false);
          break;
        case '\'': {
          std::optional<uint8_t> byte;
          if (i + 2 <= in.size()) {
            char a = in[i], b = in[i + 1];
            if (a == '+' && is_hex(b)) {
              byte = hex_val(b);
            } else if (is_hex(a) && is_hex(b)) {
              byte = uint8_t(hex_val(a) << 4 | hex_val(b));
            }
          }
          if (!byte) break;
          i += 2;
          if (st_.dest == Dest::Picture) {
            if (pict_.data.size() < kMaxPictureBytes) pict_.data.push_back(*byte);
          } else {
            ch(byte_char(*byte));
          }
          break;
        }
        case '*':
          ignorable = true;
          continue;
        case '-':
          ch(0xAD);
          break;
        case '\\':
        case '{':
        case '}':
          ch(char32_t(d));
          break;
        case '_':
          ch(0x2011);
          break;
        case '~':
          ch(0xA0);
          break;
        default:
          break;
      }
      first = false;
    } else {
      size_t s = i;
      while (i < in.size() && in[i] != 0 && in[i] != '\n' && in[i] != '\r' && in[i] != '\\' && in[i] != '{' &&
             in[i] != '}')
        ++i;
      std::string_view run = in.substr(s, i - s);
      first = false;
      if (uc_pending_ == 0 && std::all_of(run.begin(), run.end(), [](char b) { return uint8_t(b) < 0x80; })) {
        text(run);
      } else {
        for (char b : run) ch(byte_char(uint8_t(b)));
      }
    }
  }
  if (in_story_) end_header_footer();
  if (out_.has_content || !out_.para.inlines.empty()) end_para(false);
  close_table();

  Parsed r;
  r.last_section = sec_.props(doc_sec_);
  auto& blocks = out_.blocks;
  if (!blocks.empty() && blocks.back().para() && blocks.back().para()->section) {
    r.last_section = *blocks.back().para()->section;
    blocks.back().para()->section.reset();
  } else {
    ended_.push_back(std::move(stories_));
  }
  if (blocks.empty()) blocks.push_back(model::FBlock{Para{}});
  r.flow.blocks = std::move(blocks);
  if (auto it = fonts_.find(deff_); it != fonts_.end() && !model::is_mono(it->second)) r.default_font = it->second;
  if (created_) {
    auto c = *created_;
    meta_.created = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:00Z", c.yr, std::clamp(c.mo, 1, 12),
                                std::clamp(c.dy, 1, 31), std::min(c.hr, 23), std::min(c.mi, 59));
  }
  r.flow.meta = meta_;
  r.sections = std::move(ended_);
  return r;
}

}  // namespace

std::expected<Parsed, std::string> parse_full(std::string_view bytes) {
  Reader r;
  return r.run(bytes);
}

std::expected<doc::Document, std::string> import(std::string_view bytes) {
  auto parsed = parse_full(bytes);
  if (!parsed) return std::unexpected(parsed.error());
  doc::Document d = model::to_doc_in(parsed->flow, parsed->last_section);
  // Header and footer stories, one set per section in order.
  std::vector<std::pair<doc::HeaderSet, doc::HeaderSet>> sets;
  for (const auto& stories : parsed->sections) {
    std::pair<doc::HeaderSet, doc::HeaderSet> set;
    for (const auto& s : stories) {
      doc::Blocks blocks = model::part_blocks(d, s.blocks);
      auto id = d.try_add_part(s.which.footer ? doc::PartKind::footer : doc::PartKind::header, std::move(blocks));
      if (!id) continue;
      doc::HeaderSet& hs = s.which.footer ? set.second : set.first;
      (s.which.pages == Pages::All ? hs.default_ : s.which.pages == Pages::First ? hs.first : hs.even) = *id;
    }
    sets.push_back(std::move(set));
  }
  size_t next = 0;
  for (auto& b : d.body) {
    const doc::Paragraph* p = b->para();
    if (!p || !p->section) continue;
    if (next < sets.size()) {
      auto* mp = b.make_mut().para();
      mp->section->headers = sets[next].first;
      mp->section->footers = sets[next].second;
    }
    ++next;
  }
  if (next < sets.size()) {
    d.lastSection.headers = sets[next].first;
    d.lastSection.footers = sets[next].second;
  }
  d.styles.defaultPara.spaceBefore = 0;
  d.styles.defaultPara.spaceAfter = 0;
  d.styles.defaultPara.lineSpacing = doc::LineSpacing{doc::LineRule::multiple, 1};
  if (parsed->default_font) d.styles.defaultChr.font = *parsed->default_font;
  return d;
}

}  // namespace folimo::formats::rtf
