// Reading OpenDocument text packages: the page-layout and metadata passes,
// the body reader with its paragraph, list, table, frame and section
// handling, and the tracked changes.

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "formats/model/build.h"
#include "formats/model/util.h"
#include "formats/odt.h"
#include "formats/odt/styles.h"
#include "formats/xml_pull.h"
#include "formats/zip.h"

namespace folimo::formats::odt {

namespace {

using model::Cell;
using model::FBlock;
using model::Fmt;
using model::FTable;
using model::Inline;
using model::Para;
using model::ParaKind;
using model::RevMark;

constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxLists = 64;
constexpr size_t kMaxTables = 8;
constexpr size_t kMaxRowCells = 63;
constexpr size_t kMaxRows = 32'767;
constexpr uint32_t kMaxSpaces = 1000;
constexpr size_t kMaxBreaks = 9'999;
constexpr size_t kMaxRegions = 10'000;
constexpr size_t kMaxMarks = 64;
constexpr size_t kMaxInfoChars = 256;
constexpr size_t kMaxLayouts = 10'000;
constexpr float kMinPageSide = 36;
constexpr float kMaxPageSide = 1584;
constexpr float kMinTextExtent = 72;

std::optional<uint64_t> unsigned_of(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::string> read_entry(const zip::Archive& a, std::string_view name) {
  auto r = a.read(name, kMaxEntryBytes);
  if (!r) return std::nullopt;
  return std::move(*r);
}

// ---- Page layouts and master pages ----

struct Pages {
  std::optional<std::string> open;
  std::map<std::string, std::pair<Attrs, std::optional<doc::Columns>>, std::less<>> layouts;
  std::vector<std::pair<std::string, std::string>> masters;

  void on(const Ev& e) {
    if (e.kind == Ev::Kind::Text) return;
    std::string_view ln = local(e.name);
    if (e.kind == Ev::Kind::End) {
      if (ln == "page-layout") open.reset();
      return;
    }
    const Attrs& a = *e.attrs;
    if (ln == "page-layout" && e.name.starts_with("style:")) {
      auto n = get(a, "style:name");
      open = n ? std::optional<std::string>(std::string(*n)) : std::nullopt;
    } else if (ln == "page-layout-properties") {
      if (open && layouts.size() < kMaxLayouts) layouts[*open] = {a, std::nullopt};
    } else if (ln == "columns" && e.name.starts_with("style:")) {
      if (open)
        if (auto it = layouts.find(*open); it != layouts.end()) it->second.second = columns_of(a);
    } else if (ln == "column-sep") {
      if (open)
        if (auto it = layouts.find(*open); it != layouts.end() && it->second.second)
          it->second.second->separator = column_sep(a);
    } else if (ln == "master-page") {
      auto n = get(a, "style:name");
      auto l = get(a, "style:page-layout-name");
      if (masters.size() < kMaxLayouts && n && l) masters.emplace_back(std::string(*n), std::string(*l));
    }
  }
};

doc::SectionProps page_of(const Attrs& a, const std::optional<doc::Columns>& cols) {
  doc::SectionProps s = default_page();
  auto w = get(a, "fo:page-width").and_then(length);
  auto h = get(a, "fo:page-height").and_then(length);
  if (w && h && *w >= kMinPageSide && *h >= kMinPageSide) {
    s.pageW = std::min(*w, kMaxPageSide);
    s.pageH = std::min(*h, kMaxPageSide);
  }
  if (auto m = writing_mode(get(a, "style:writing-mode"))) s.rtl = *m;
  auto orient = get(a, "style:print-orientation");
  if (orient == "landscape")
    s.landscape = true;
  else if (orient == "portrait")
    s.landscape = false;
  else
    s.landscape = s.pageW > s.pageH;
  float cap = std::max(s.pageW, s.pageH);
  auto margin = [&](std::string_view key, float& field) {
    auto v = get(a, key).and_then(length);
    if (v && *v >= 0) field = std::min(*v, cap);
  };
  margin("fo:margin-top", s.marginTop);
  margin("fo:margin-bottom", s.marginBottom);
  margin("fo:margin-left", s.marginLeft);
  margin("fo:margin-right", s.marginRight);
  // Margins that leave no room for text are refused, as the RTF reader does.
  if (s.pageW - s.marginLeft - s.marginRight < kMinTextExtent ||
      s.pageH - s.marginTop - s.marginBottom < kMinTextExtent)
    s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 72;
  if (cols && cols->count >= 2) s.columns = *cols;
  return s;
}

// ---- Metadata ----

struct MetaPass {
  std::optional<std::string> current;
  std::string title, subject, description, creator, created;
  std::vector<std::string> keywords;
  bool creator_open = false;  // dc:creator taken: the creator was empty at its start

  void on(const Ev& e) {
    if (e.kind == Ev::Kind::Start) {
      current = std::string(e.name);
      creator_open = e.name == "dc:creator" && creator.empty();
      return;
    }
    if (e.kind == Ev::Kind::End) {
      current.reset();
      creator_open = false;
      return;
    }
    if (!current) return;
    const std::string& n = *current;
    if (n == "dc:title")
      title += e.text;
    else if (n == "dc:subject")
      subject += e.text;
    else if (n == "dc:description")
      description += e.text;
    else if (n == "meta:initial-creator")
      creator += e.text;
    else if (n == "dc:creator" && creator_open)
      creator += e.text;
    else if (n == "meta:creation-date")
      created += e.text;
    else if (n == "meta:keyword")
      keywords.emplace_back(e.text);
  }
};

// Whether a date-time text names its time zone ("Z" or an offset after the time).
bool has_zone(std::string_view d) {
  if (d.ends_with('Z')) return true;
  size_t t = d.find('T');
  if (t == std::string_view::npos) return false;
  return d.find_first_of("+-", t) != std::string_view::npos;
}

model::Meta build_meta(MetaPass& m) {
  model::Meta out;
  out.title = m.title;
  out.subject = m.subject;
  out.description = m.description;
  out.author = m.creator;
  for (size_t i = 0; i < m.keywords.size(); ++i) {
    if (i) out.keywords += ", ";
    out.keywords += m.keywords[i];
  }
  // A local time is read as UTC; a time with its zone, an offset included, is kept as written.
  std::string d = m.created;
  if (!d.empty() && !has_zone(d)) {
    d = d.substr(0, d.find('.'));
    d += 'Z';
  }
  out.created = d;
  return out;
}

// ---- Body ----

std::string normalize_style_name(std::string_view name) {
  std::string n = base::ascii_lower(name);
  for (size_t at; (at = n.find("_20_")) != std::string::npos;) n.replace(at, 4, " ");
  return n;
}

struct KindOf {
  ParaKind kind;
  uint8_t heading;
};

std::optional<KindOf> kind_of_name(std::string_view n) {
  if (n.starts_with("heading ")) {
    std::string_view rest = base::trim_white(n.substr(8));
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    if (auto v = unsigned_of(rest); v && *v <= 255)
      return KindOf{ParaKind::Heading, static_cast<uint8_t>(*v == 0 ? 1 : std::min<uint64_t>(*v, 6))};
    return std::nullopt;
  }
  if (n == "title") return KindOf{ParaKind::Title, 0};
  if (n == "quote" || n == "quotations") return KindOf{ParaKind::Quote, 0};
  if (n == "code" || n == "source text" || n == "preformatted text") return KindOf{ParaKind::Code, 0};
  return std::nullopt;
}

using MarkStack = std::vector<std::pair<std::string, RevMark>>;
using ListState = std::vector<std::pair<std::optional<std::string>, bool>>;

enum class ChangeKind : uint8_t { insertion, deletion, format };

struct Region {
  std::string creator, date;
  std::vector<FBlock> deleted;
  uint32_t seq = 0;
  std::optional<ChangeKind> kind;
  RevMark mark() const {
    return RevMark{std::string(base::trim_white(creator)), std::string(base::trim_white(date)), seq};
  }
};

struct DelState {
  ListState lists;
  std::vector<bool> items;
  MarkStack marks;
  size_t containers = 0, tables = 0, cells = 0, saved = 0, fmts = 0;
};

struct TableB {
  std::vector<std::vector<Cell>> rows;
  std::vector<Cell> row;
  uint32_t skip = 0;
  bool rtl = false;
};

struct Frame {
  std::optional<float> w, h;
  std::optional<std::string> picture;
  std::string text;
};

class Loader {
 public:
  explicit Loader(const zip::Archive& a) : a_(a) {}
  std::optional<std::string> operator()(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) {
      if (!it->second || it->second->size() > budget_) return std::nullopt;
      budget_ -= it->second->size();
      return it->second;
    }
    if (budget_ == 0) return std::nullopt;
    std::optional<std::string> got;
    auto declared = a_.declared_size(path);
    if (declared && *declared <= budget_) {
      auto r = a_.read(path, budget_);
      if (r) {
        budget_ -= r->size();
        got = std::move(*r);
      } else if (r.error().kind == zip::ReadError::too_large) {
        budget_ = 0;  // it read past what was left
      }
    }
    cache_[path] = got;
    return got;
  }

 private:
  const zip::Archive& a_;
  std::unordered_map<std::string, std::optional<std::string>> cache_;
  uint64_t budget_ = kPictureBudget;
};

class Body {
 public:
  Body(const Styles& styles, const std::map<std::string, doc::SectionProps, std::less<>>& pages,
       const doc::SectionProps& initial, Loader& load)
      : styles_(styles), pages_(pages), load_(load), base_section_(initial), section_(initial) {
    containers_.emplace_back();
  }

  void on(const Ev& e) {
    switch (e.kind) {
      case Ev::Kind::Start:
        on_start(e.name, *e.attrs);
        break;
      case Ev::Kind::End:
        on_end(e.name);
        break;
      case Ev::Kind::Text:
        on_text(e.text);
        break;
    }
  }

  Parsed finish(model::Meta meta) {
    end_para();
    while (containers_.size() > 1) {
      auto top = std::move(containers_.back());
      containers_.pop_back();
      for (auto& b : top) containers_.back().push_back(std::move(b));
    }
    std::vector<FBlock> blocks = std::move(containers_[0]);
    for (TableB& t : tables_)
      if (!t.rows.empty()) blocks.push_back(FBlock{FTable{std::move(t.rows), {}, false, t.rtl}});
    doc::SectionProps last = section_;
    if (!blocks.empty() && blocks.size() <= break_at_)
      if (Para* p = blocks.back().para(); p && p->section) {
        last = *p->section;
        p->section.reset();
      }
    if (blocks.empty()) blocks.push_back(FBlock{Para{}});
    return Parsed{model::Flow{std::move(blocks), std::move(meta)}, last, track_changes_};
  }

 private:
  // ---- Paragraphs ----

  MarkStack& active_marks() { return del_ ? del_->marks : marks_; }

  std::vector<FBlock>& container() {
    if (containers_.empty()) containers_.emplace_back();
    return containers_.back();
  }

  Fmt cur_fmt() const { return fmts_.empty() ? Fmt{} : fmts_.back(); }

  void start_para(std::optional<std::string_view> style, bool heading, uint32_t level) {
    end_para();
    Para p;
    Fmt fmt;
    bool border = false;
    if (style) {
      auto chain = styles_.chain(*style);
      size_t k = chain.size();
      for (size_t i = 0; i < chain.size(); ++i) {
        const auto& [name, info] = chain[i];
        std::optional<KindOf> found;
        std::string shown = normalize_style_name(info->display ? std::string_view(*info->display) : name);
        found = kind_of_name(shown);
        if (auto by_name = kind_of_name(normalize_style_name(name))) found = by_name;
        if (!found && info->outline && *info->outline >= 1 && *info->outline <= 10)
          found = KindOf{ParaKind::Heading, static_cast<uint8_t>(std::min<int>(*info->outline, 6))};
        if (found) {
          p.kind = found->kind;
          p.heading = found->heading;
          k = i;
          break;
        }
      }
      for (const auto& [n, info] : chain)
        if (info->align) {
          p.align = info->align;
          break;
        }
      for (const auto& [n, info] : chain) {
        if (!info->auto_) break;
        if (info->break_before) {
          p.page_break = true;
          break;
        }
      }
      for (const auto& [n, info] : chain) border |= info->border_bottom;
      for (size_t i = k; i-- > 0;) {
        const auto& [n, info] = chain[i];
        if (!info->auto_ && n == "Standard") continue;
        info->fmt.apply(fmt);
      }
      if (auto props = page_section(*style))
        if (break_section(std::move(*props))) p.page_break = false;
    }
    if (heading) {
      p.kind = ParaKind::Heading;
      p.heading = level == 0 ? 1 : static_cast<uint8_t>(std::min<uint32_t>(level, 6));
    }
    if (style) p.rtl = styles_.bidi(*style);
    if (!p.rtl && section_.rtl) p.rtl = true;
    if (!lists_.empty() && lists_.back().second) {
      size_t depth = lists_.size();
      p.level = static_cast<uint8_t>(std::min<size_t>(depth - 1, 8));
      bool numbered = false;
      for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if (it->first) {
          if (auto l = styles_.lists.find(*it->first); l != styles_.lists.end())
            numbered = l->second[std::min<size_t>(depth - 1, kListLevels - 1)];
          break;
        }
      p.list = numbered;
      item_continued_ = items_.empty() ? false : items_.back();
      if (!items_.empty()) items_.back() = true;
    } else {
      item_continued_ = false;
    }
    if (p.kind == ParaKind::Normal && border) p.kind = ParaKind::Rule;
    fmts_.push_back(fmt);
    para_ = std::move(p);
    soft_tail_ = false;
  }

  void end_para() {
    if (!para_) return;
    Para p = std::move(*para_);
    para_.reset();
    if (!fmts_.empty()) fmts_.pop_back();
    if (!p.inserted && !active_marks().empty()) p.inserted = active_marks().back().second;
    finish_para(std::move(p), soft_tail_);
    soft_tail_ = false;
  }

  void finish_para(Para p, bool soft_tail) {
    bool touched = p.inserted || p.deleted || std::any_of(p.inlines.begin(), p.inlines.end(), [](const Inline& in) {
                     auto* t = in.as<Inline::Text>();
                     return t && (t->fmt.ins || t->fmt.del);
                   });
    // Only the space that collapsing left at the end goes; spaces and tabs
    // the file wrote as elements are content.
    if (!del_ && !touched && p.kind != ParaKind::Code && soft_tail) p.trim_with(U"", U" ");
    if (p.kind == ParaKind::Heading || p.kind == ParaKind::Title || p.kind == ParaKind::Code)
      for (Inline& in : p.inlines)
        if (auto* t = in.as<Inline::Text>()) {
          t->fmt.size.reset();
          if (p.kind == ParaKind::Code) {
            t->fmt.mono = false;
            t->fmt.font.reset();
          }
        }
    if (p.kind == ParaKind::Rule && std::any_of(p.inlines.begin(), p.inlines.end(), [](const Inline& in) {
          auto* t = in.as<Inline::Text>();
          return !t || !t->text.empty();
        }))
      p.kind = ParaKind::Normal;
    bool cont = item_continued_;
    item_continued_ = false;
    auto& c = container();
    if (cont && !c.empty()) {
      Para* last = c.back().para();
      if (last && last->list && p.list && last->level == p.level) {
        last->push_text("\n", Fmt{});
        for (Inline& in : p.inlines) {
          if (auto* t = in.as<Inline::Text>())
            last->push_text(t->text, t->fmt);
          else
            last->inlines.push_back(std::move(in));
        }
        return;
      }
    }
    c.push_back(FBlock{std::move(p)});
  }

  void push_text(std::string_view text, bool soft) {
    Fmt f = cur_fmt();
    f.ins = active_marks().empty() ? std::nullopt : std::optional<RevMark>(active_marks().back().second);
    if (!para_) {
      if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }))
        return;
      start_para(std::nullopt, false, 1);
    }
    para_->push_text(text, f);
    soft_tail_ = soft && text.ends_with(' ');
  }

  void push_inline(Inline in) {
    if (!para_) start_para(std::nullopt, false, 1);
    para_->inlines.push_back(std::move(in));
    soft_tail_ = false;
  }

  // ---- Sections ----

  bool at_body_top() const { return containers_.size() <= 1 && tables_.empty() && !frame_; }

  std::optional<doc::SectionProps> page_section(std::string_view style) {
    if (!at_body_top()) return std::nullopt;
    std::optional<std::string_view> master;
    std::optional<PageNumber> number;
    for (const auto& [n, info] : styles_.chain(style)) {
      if (!master && info->master) master = *info->master;
      if (!number && info->page_number) number = info->page_number;
    }
    if (!master || master->empty()) return std::nullopt;
    auto it = pages_.find(*master);
    if (it == pages_.end()) return std::nullopt;
    base_section_ = it->second;
    doc::SectionProps s = it->second;
    s.pageNumStart = number && number->restart ? std::optional<uint32_t>(number->start) : std::nullopt;
    s.start = doc::SectionStart::nextPage;
    return s;
  }

  bool break_section(doc::SectionProps props) {
    if (!at_body_top()) return false;
    auto& body = containers_[0];
    if (body.size() <= break_at_) {
      std::optional<uint32_t> keep = section_.pageNumStart;
      section_ = std::move(props);
      if (!section_.pageNumStart) section_.pageNumStart = keep;
      return breaks_ > 0;
    }
    if (breaks_ >= kMaxBreaks) return false;
    Para* last = body.back().para();
    if (!last || last->section) {
      body.push_back(FBlock{Para{}});
      last = body.back().para();
    }
    last->section = section_;
    section_ = std::move(props);
    break_at_ = body.size();
    ++breaks_;
    return true;
  }

  // ---- Tracked changes ----

  void change_mark(MarkStack& stack, bool start, const Attrs& a) {
    auto id = get(a, "text:change-id");
    if (!id) return;
    auto same = [&](const auto& e) { return e.first == *id; };
    if (!start) {
      if (auto it = std::find_if(stack.begin(), stack.end(), same); it != stack.end()) stack.erase(it);
      return;
    }
    auto r = regions_.find(std::string(*id));
    if (r == regions_.end() || r->second.kind != ChangeKind::insertion || stack.size() >= kMaxMarks ||
        std::any_of(stack.begin(), stack.end(), same))
      return;
    stack.emplace_back(std::string(*id), r->second.mark());
  }

  void tracked_start(std::string_view ln, const Attrs& a) {
    if (ln == "changed-region" && !region_ && region_count_ < kMaxRegions) {
      Region r;
      r.seq = static_cast<uint32_t>(region_count_++);
      region_.emplace(std::string(get(a, "text:id").value_or("")), std::move(r));
      return;
    }
    bool open_unset = region_ && !region_->second.kind;
    if (ln == "insertion" && open_unset) {
      region_->second.kind = ChangeKind::insertion;
    } else if (ln == "format-change" && open_unset) {
      region_->second.kind = ChangeKind::format;
    } else if (ln == "deletion" && open_unset) {
      region_->second.kind = ChangeKind::deletion;
      containers_.emplace_back();
      DelState d;
      d.lists = std::move(lists_);
      d.items = std::move(items_);
      lists_.clear();
      items_.clear();
      d.containers = containers_.size();
      d.tables = tables_.size();
      d.cells = cells_.size();
      d.saved = saved_lists_.size();
      d.fmts = fmts_.size();
      del_ = std::move(d);
    } else if (ln == "change-info" && region_) {
      change_info_ = depth_;
    } else {
      skip_ = 1;
    }
  }

  void close_deletion() {
    if (!del_) return;
    end_para();
    DelState d = std::move(*del_);
    del_.reset();
    std::vector<FBlock> content;
    size_t from = d.containers > 0 ? d.containers - 1 : 0;
    for (size_t i = from; i < containers_.size(); ++i)
      for (auto& b : containers_[i]) content.push_back(std::move(b));
    containers_.resize(std::min(containers_.size(), from));
    if (containers_.empty()) containers_.emplace_back();
    tables_.resize(std::min(tables_.size(), d.tables));
    cells_.resize(std::min(cells_.size(), d.cells));
    saved_lists_.resize(std::min(saved_lists_.size(), d.saved));
    fmts_.resize(std::min(fmts_.size(), d.fmts));
    lists_ = std::move(d.lists);
    items_ = std::move(d.items);
    frame_.reset();
    in_alt_ = false;
    item_continued_ = false;
    if (region_) region_->second.deleted = std::move(content);
  }

  void place_deletion(std::vector<FBlock> blocks, const RevMark& mark) {
    std::vector<Para> prepared;
    for (FBlock& b : blocks) {
      Para* p = b.para();
      if (!p) continue;
      Para q = std::move(*p);
      std::vector<Inline> kept;
      for (Inline& in : q.inlines) {
        if (auto* t = in.as<Inline::Text>()) {
          t->fmt.del = mark;
          kept.push_back(std::move(in));
        } else if (in.as<Inline::Bookmark>()) {
          kept.push_back(std::move(in));
        }
      }
      q.inlines = std::move(kept);
      prepared.push_back(std::move(q));
    }
    auto append_into = [](Para& to, std::vector<Inline>& from) {
      for (Inline& in : from) {
        if (auto* t = in.as<Inline::Text>())
          to.push_text(t->text, t->fmt);
        else
          to.inlines.push_back(std::move(in));
      }
    };
    if (!para_) {
      item_continued_ = false;
      for (Para& p : prepared) {
        p.deleted = mark;
        finish_para(std::move(p), false);
      }
      return;
    }
    if (prepared.empty()) return;
    append_into(*para_, prepared[0].inlines);
    soft_tail_ = false;
    if (prepared.size() == 1) return;
    Para c;
    c.list = para_->list;
    c.level = para_->level;
    c.align = para_->align;
    Para p = std::move(*para_);
    p.deleted = mark;
    p.inserted = prepared[0].inserted;
    para_.reset();
    finish_para(std::move(p), false);
    for (size_t i = 1; i + 1 < prepared.size(); ++i) {
      prepared[i].deleted = mark;
      finish_para(std::move(prepared[i]), false);
    }
    Para& last = prepared.back();
    append_into(c, last.inlines);
    c.kind = last.kind;
    c.heading = last.heading;
    if (last.align) c.align = last.align;
    para_ = std::move(c);
  }

  // ---- Events ----

  void on_start(std::string_view name, const Attrs& a) {
    if (depth_ >= kMaxDepth) {
      ++depth_;
      return;
    }
    ++depth_;
    if (name == "office:text") {
      in_body_ = true;
      return;
    }
    if (skip_) {
      ++skip_;
      return;
    }
    if (!in_body_) return;
    std::string_view ln = local(name);
    if (change_info_) {
      info_field_ = ln == "date" ? 1 : ln == "creator" ? 2 : 0;
      return;
    }
    if (in_tracked_) {
      if (!del_) {
        tracked_start(ln, a);
        return;
      }
      if (ln == "change-start" || ln == "change-end") {
        change_mark(del_->marks, ln == "change-start", a);
        return;
      }
      if (ln == "change" || ln == "deletion" || ln == "insertion" || ln == "format-change" || ln == "changed-region" ||
          ln == "tracked-changes") {
        skip_ = 1;
        return;
      }
      if (ln == "change-info" && region_) {
        change_info_ = depth_;
        return;
      }
    }
    body_start(name, ln, a);
  }

  void body_start(std::string_view name, std::string_view ln, const Attrs& a) {
    if (ln == "p" || ln == "h") {
      if (in_alt_) return;
      uint32_t level = 1;
      if (ln == "h")
        if (auto v = get(a, "text:outline-level").and_then(unsigned_of); v && *v <= 255)
          level = static_cast<uint32_t>(*v);
      start_para(get(a, "text:style-name"), ln == "h", level);
    } else if (ln == "span") {
      Fmt f = cur_fmt();
      if (auto s = get(a, "text:style-name")) f = styles_.text_fmt(*s, std::move(f));
      fmts_.push_back(std::move(f));
    } else if (ln == "a") {
      Fmt f = cur_fmt();
      if (auto h = get(a, "xlink:href")) f.link = std::string(*h);
      if (auto s = get(a, "text:style-name")) f = styles_.text_fmt(*s, std::move(f));
      fmts_.push_back(std::move(f));
    } else if (ln == "s") {
      uint64_t n = get(a, "text:c").and_then(unsigned_of).value_or(1);
      if (n == 0) n = 1;
      push_text(std::string(std::min<uint64_t>(n, kMaxSpaces), ' '), false);
    } else if (ln == "tab") {
      push_text("\t", false);
    } else if (ln == "line-break") {
      push_text("\n", false);
    } else if (ln == "list") {
      end_para();
      if (lists_.size() < kMaxLists) {
        auto s = get(a, "text:style-name");
        lists_.emplace_back(s ? std::optional<std::string>(std::string(*s)) : std::nullopt, false);
        items_.push_back(false);
      } else {
        skip_ = 1;
      }
    } else if (ln == "list-item" || ln == "list-header") {
      if (!lists_.empty()) lists_.back().second = true;
      if (!items_.empty()) items_.back() = false;
    } else if (ln == "table" && name.starts_with("table:")) {
      end_para();
      auto style = get(a, "table:style-name");
      if (style)
        if (auto props = page_section(*style)) break_section(std::move(*props));
      if (tables_.size() < kMaxTables) {
        TableB t;
        std::optional<bool> dir = style ? styles_.bidi(*style) : std::nullopt;
        t.rtl = dir.value_or(section_.rtl);
        tables_.push_back(std::move(t));
      } else {
        skip_ = 1;
      }
    } else if (ln == "table-row") {
      if (!tables_.empty()) {
        tables_.back().row.clear();
        tables_.back().skip = 0;
      }
    } else if (ln == "table-cell") {
      end_para();
      auto span = [&](std::string_view key, uint32_t cap) {
        uint64_t v = get(a, key).and_then(unsigned_of).value_or(1);
        if (v == 0 || v > UINT32_MAX) v = v == 0 ? 1 : cap;
        return static_cast<uint32_t>(std::min<uint64_t>(v, cap));
      };
      Cell c;
      c.colspan = span("table:number-columns-spanned", model::kMaxColSpan);
      c.rowspan = span("table:number-rows-spanned", model::kMaxRowSpan);
      if (auto s = get(a, "table:style-name")) c.shading = styles_.cell_background(*s);
      if (!tables_.empty()) tables_.back().skip = c.colspan - 1;
      cells_.push_back(std::move(c));
      containers_.emplace_back();
      saved_lists_.emplace_back(std::move(lists_), std::move(items_));
      lists_.clear();
      items_.clear();
    } else if (ln == "covered-table-cell") {
      if (!tables_.empty()) {
        TableB& t = tables_.back();
        if (t.skip > 0) {
          --t.skip;
        } else if (t.row.size() < kMaxRowCells) {
          Cell c;
          c.covered = true;
          t.row.push_back(std::move(c));
        }
      }
    } else if (ln == "frame") {
      Frame f;
      f.w = get(a, "svg:width").and_then(length);
      f.h = get(a, "svg:height").and_then(length);
      frame_ = std::move(f);
    } else if (ln == "image") {
      auto href = get(a, "xlink:href");
      if (href && frame_ && !frame_->picture) {
        std::string_view path = *href;
        while (path.starts_with("./")) path.remove_prefix(2);
        frame_->picture = load_(std::string(path));
      }
    } else if (ln == "title" || ln == "desc") {
      if (frame_) in_alt_ = true;
    } else if (ln == "bookmark" || ln == "bookmark-start") {
      if (auto n = get(a, "text:name")) push_inline(Inline{Inline::Bookmark{std::string(*n)}});
    } else if (ln == "section" && name.starts_with("text:")) {
      end_para();
      if (!col_section_ && at_body_top()) {
        auto style = get(a, "text:style-name");
        auto cols = style ? styles_.columns(*style) : std::nullopt;
        if (cols && cols->count >= 2) {
          doc::SectionProps s = base_section_;
          s.columns = *cols;
          s.start = doc::SectionStart::continuous;
          break_section(std::move(s));
          col_section_ = depth_;
        }
      }
    } else if (ln == "change-start" || ln == "change-end") {
      change_mark(active_marks(), ln == "change-start", a);
    } else if (ln == "change") {
      auto id = get(a, "text:change-id");
      if (!id) return;
      auto it = regions_.find(std::string(*id));
      if (it == regions_.end() || it->second.kind != ChangeKind::deletion) return;
      Region r = std::move(it->second);
      regions_.erase(it);
      place_deletion(std::move(r.deleted), r.mark());
    } else if (ln == "tracked-changes") {
      if (para_ || !tables_.empty() || !cells_.empty() || frame_) {
        skip_ = 1;
        return;
      }
      in_tracked_ = true;
      track_changes_ = get(a, "text:track-changes") != "false";
    } else if (ln == "note" || ln == "annotation" || ln == "text-box" || ln == "forms" || ln == "sequence-decls" ||
               ln == "variable-decls" || ln == "user-field-decls" || ln == "index-title-template" ||
               ln == "table-of-content-source") {
      skip_ = 1;
    } else if (name.starts_with("draw:") &&
               (ln == "rect" || ln == "line" || ln == "path" || ln == "circle" || ln == "polygon" || ln == "ellipse" ||
                ln == "caption" || ln == "measure" || ln == "polyline" || ln == "connector" || ln == "custom-shape" ||
                ln == "regular-polygon")) {
      skip_ = 1;
    }
  }

  void on_end(std::string_view name) {
    if (depth_ > kMaxDepth) {
      --depth_;
      return;
    }
    if (depth_ > 0) --depth_;
    if (name == "office:text") {
      close_deletion();
      in_tracked_ = false;
      region_.reset();
      change_info_.reset();
      end_para();
      in_body_ = false;
      return;
    }
    if (skip_) {
      --skip_;
      return;
    }
    if (!in_body_) return;
    std::string_view ln = local(name);
    if (change_info_) {
      info_field_ = 0;
      if (depth_ < *change_info_) change_info_.reset();
      return;
    }
    if (in_tracked_) {
      if (ln == "changed-region") {
        close_deletion();
        if (region_ && region_->second.kind) regions_.emplace(region_->first, std::move(region_->second));
        region_.reset();
        return;
      }
      if (ln == "deletion" && del_) {
        close_deletion();
        return;
      }
      if (ln == "tracked-changes") {
        close_deletion();
        in_tracked_ = false;
        region_.reset();
        return;
      }
      if (!del_) return;
    }
    body_end(name, ln);
  }

  void body_end(std::string_view name, std::string_view ln) {
    if (ln == "p" || ln == "h") {
      if (!in_alt_) end_para();
    } else if (ln == "span" || ln == "a") {
      size_t own = para_ ? 1 : 0;
      if (fmts_.size() > own) fmts_.pop_back();
    } else if (ln == "list") {
      end_para();
      if (!lists_.empty()) lists_.pop_back();
      if (!items_.empty()) items_.pop_back();
    } else if (ln == "list-item" || ln == "list-header") {
      end_para();
      if (!lists_.empty()) lists_.back().second = false;
    } else if (ln == "title" || ln == "desc") {
      in_alt_ = false;
    } else if (ln == "frame") {
      std::optional<Frame> f = std::move(frame_);
      frame_.reset();
      if (f && f->picture) {
        std::vector<uint8_t> bytes(f->picture->begin(), f->picture->end());
        if (auto img = model::make_img(std::move(bytes), f->w, f->h, base::trim_white(f->text)))
          push_inline(Inline{std::move(*img)});
      }
    } else if (ln == "table" && name.starts_with("table:")) {
      end_para();
      if (tables_.empty()) return;
      TableB t = std::move(tables_.back());
      tables_.pop_back();
      if (!t.rows.empty()) container().push_back(FBlock{FTable{std::move(t.rows), {}, false, t.rtl}});
    } else if (ln == "table-row") {
      if (tables_.empty()) return;
      TableB& t = tables_.back();
      std::vector<Cell> row = std::move(t.row);
      t.row.clear();
      if (!row.empty() && t.rows.size() < kMaxRows) t.rows.push_back(std::move(row));
    } else if (ln == "table-cell") {
      end_para();
      std::vector<FBlock> blocks;
      if (containers_.size() > 1) {
        blocks = std::move(containers_.back());
        containers_.pop_back();
      }
      if (!saved_lists_.empty()) {
        lists_ = std::move(saved_lists_.back().first);
        items_ = std::move(saved_lists_.back().second);
        saved_lists_.pop_back();
      } else {
        lists_.clear();
        items_.clear();
      }
      Cell c;
      if (!cells_.empty()) {
        c = std::move(cells_.back());
        cells_.pop_back();
      }
      c.blocks = std::move(blocks);
      if (!tables_.empty() && tables_.back().row.size() < kMaxRowCells) tables_.back().row.push_back(std::move(c));
    } else if (ln == "table-header-rows") {
      if (!tables_.empty())
        for (auto& row : tables_.back().rows)
          for (Cell& c : row) c.header = true;
    } else if (ln == "section" && name.starts_with("text:")) {
      if (col_section_ && depth_ + 1 == *col_section_) {
        end_para();
        col_section_.reset();
        doc::SectionProps s = base_section_;
        s.start = doc::SectionStart::continuous;
        break_section(std::move(s));
      }
    }
  }

  void on_text(std::string_view text) {
    if (skip_ || !in_body_) return;
    if (change_info_) {
      if (region_ && info_field_) {
        std::string& field = info_field_ == 1 ? region_->second.date : region_->second.creator;
        size_t have = base::utf8::char_count(field);
        for (size_t i = 0; i < text.size() && have < kMaxInfoChars; ++have) {
          size_t n = base::utf8::next_char_start(text, i);
          field.append(text, i, n - i);
          i = n;
        }
      }
      return;
    }
    if (in_tracked_ && !del_) return;
    if (in_alt_) {
      if (frame_) frame_->text += text;
      return;
    }
    if (!para_) return;
    bool after = true;
    if (!para_->inlines.empty()) {
      const auto* t = para_->inlines.back().as<Inline::Text>();
      after = t && !t->text.empty() && (t->text.back() == ' ' || t->text.back() == '\n' || t->text.back() == '\t');
      if (t && t->text.empty()) after = true;
    }
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (!after) out += ' ';
        after = true;
      } else {
        out += c;
        after = false;
      }
    }
    if (!out.empty()) push_text(out, true);
  }

  const Styles& styles_;
  const std::map<std::string, doc::SectionProps, std::less<>>& pages_;
  Loader& load_;
  std::optional<size_t> col_section_;
  std::optional<size_t> change_info_;
  std::vector<std::vector<FBlock>> containers_;
  std::vector<Fmt> fmts_;
  ListState lists_;
  std::vector<bool> items_;
  std::vector<std::pair<ListState, std::vector<bool>>> saved_lists_;
  std::vector<TableB> tables_;
  std::vector<Cell> cells_;
  doc::SectionProps base_section_;
  doc::SectionProps section_;
  MarkStack marks_;
  std::optional<Para> para_;
  bool soft_tail_ = false;
  std::optional<std::pair<std::string, Region>> region_;
  std::optional<DelState> del_;
  std::optional<Frame> frame_;
  std::unordered_map<std::string, Region> regions_;
  size_t skip_ = 0;
  size_t depth_ = 0;
  size_t break_at_ = 0;
  size_t breaks_ = 0;
  size_t region_count_ = 0;
  bool item_continued_ = false;
  bool in_body_ = false;
  bool in_alt_ = false;
  bool in_tracked_ = false;
  std::optional<bool> track_changes_;
  int info_field_ = 0;  // 1 date, 2 creator
};

}  // namespace

doc::SectionProps default_page() { return doc::SectionProps{}; }

std::expected<Parsed, std::string> parse_tracked(std::string_view bytes) {
  auto archive = zip::Archive::open(bytes);
  if (!archive) return std::unexpected(fmt::format("ODT: not a valid package ({})", archive.error()));
  const zip::Archive& a = *archive;
  if (auto mt = read_entry(a, "mimetype")) {
    std::string type(base::trim_white(xml::lossy(*mt)));
    if (!type.starts_with(kMediaType)) return std::unexpected(fmt::format("ODT: not a text document ({})", type));
  }
  auto content = read_entry(a, "content.xml");
  if (!content) return std::unexpected(std::string("ODT: content.xml is missing"));
  Styles styles;
  std::map<std::string, doc::SectionProps, std::less<>> masters;
  doc::SectionProps initial = default_page();
  if (auto st = read_entry(a, "styles.xml")) {
    styles.read(*st, false);
    Pages pages;
    event_pass(*st, [&](const Ev& e) { pages.on(e); });
    bool chosen = false;
    for (const auto& [name, layout] : pages.masters) {
      auto it = pages.layouts.find(layout);
      if (it == pages.layouts.end()) continue;
      doc::SectionProps s = page_of(it->second.first, it->second.second);
      if (!chosen) {
        initial = s;
        chosen = true;
      }
      masters.emplace(name, std::move(s));
    }
  }
  styles.read(*content, true);
  MetaPass meta;
  if (auto m = read_entry(a, "meta.xml")) event_pass(*m, [&](const Ev& e) { meta.on(e); });
  Loader loader(a);
  Body body(styles, masters, initial, loader);
  event_pass(*content, [&](const Ev& e) { body.on(e); });
  return body.finish(build_meta(meta));
}

std::expected<doc::Document, std::string> import(std::string_view bytes) {
  auto parsed = parse_tracked(bytes);
  if (!parsed) return std::unexpected(parsed.error());
  doc::Document d = model::to_doc_in(parsed->flow, default_page());
  d.lastSection = parsed->last_section;
  if (parsed->track_changes) d.settings.trackChanges = *parsed->track_changes;
  return d;
}

}  // namespace folimo::formats::odt
