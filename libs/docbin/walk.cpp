#include "docbin/walk.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "base/utf8.h"
#include "docbin/bytes.h"
#include "docbin/fmt.h"

namespace folimo::docbin {

using doc::CharProps;
using doc::InlineObject;

namespace {

// Single-operand piece modifiers (Prm0) that the walk applies.
std::optional<uint16_t> prm0_sprm(uint8_t isprm) {
  switch (isprm) {
    case 0x4D:
      return 0x2A0C;
    case 0x55:
      return 0x0835;
    case 0x56:
      return 0x0836;
    case 0x57:
      return 0x0837;
    case 0x58:
      return 0x0838;
    case 0x59:
      return 0x0839;
    case 0x5A:
      return 0x083A;
    case 0x5B:
      return 0x083B;
    case 0x5C:
      return 0x083C;
    case 0x5E:
      return 0x2A3E;
    case 0x62:
      return 0x2A42;
    case 0x74:
      return 0x0854;
    case 0x75:
      return 0x0855;
    default:
      return std::nullopt;
  }
}

struct ParaBuild {
  std::string text;
  std::vector<doc::Run> runs;
  std::vector<InlineObject> objects;

  void push(char32_t c, const CharProps& props) {
    size_t before = text.size();
    base::utf8::append(text, c);
    uint64_t len = text.size() - before;
    if (!runs.empty() && runs.back().props == props)
      runs.back().len += len;
    else
      runs.push_back(doc::Run{len, props});
  }
  void object(InlineObject o) {
    push(0xFFFC, CharProps{});
    objects.push_back(std::move(o));
  }
  bool empty() const { return text.empty(); }
};

// One open field. Nested fields inside an instruction are folded into it;
// fields inside a result keep their own frame.
struct Frame {
  std::string instr;
  uint32_t folded = 0;
  bool has_result = false;
  bool hyperlink = false;
  std::string link;
  bool spilled = false;  // written as a field range (start, result, end)
  std::vector<std::pair<char32_t, CharProps>> buffered;
};

std::string_view trim_ws(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b) {
    auto d = base::utf8::decode(s, a);
    if (!d || !u_isUWhiteSpace(static_cast<UChar32>(d->cp))) break;
    a += d->len;
  }
  while (b > a) {
    size_t p = base::utf8::prev_char_start(s, b);
    auto d = base::utf8::decode(s, p);
    if (!d || !u_isUWhiteSpace(static_cast<UChar32>(d->cp))) break;
    b = p;
  }
  return s.substr(a, b - a);
}

std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size()) {
      auto d = base::utf8::decode(s, i);
      if (!d || !u_isUWhiteSpace(static_cast<UChar32>(d->cp))) break;
      i += d->len;
    }
    size_t start = i;
    while (i < s.size()) {
      auto d = base::utf8::decode(s, i);
      if (d && u_isUWhiteSpace(static_cast<UChar32>(d->cp))) break;
      i += d ? d->len : 1;
    }
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::string_view unquote(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

// The link of a HYPERLINK instruction, none for any other field.
std::optional<std::string> hyperlink_of(std::string_view instr) {
  std::string_view t = trim_ws(instr);
  std::string_view rest;
  if (t.starts_with("HYPERLINK"))
    rest = t.substr(9);
  else if (t.starts_with("hyperlink"))
    rest = t.substr(9);
  else
    return std::nullopt;
  if (rest.empty()) return std::nullopt;
  auto toks = tokens(rest);
  std::optional<std::string_view> anchor;
  std::optional<std::string_view> url;
  for (size_t i = 0; i < toks.size(); ++i) {
    std::string_view k = toks[i];
    if (k == "\\l") {
      anchor = i + 1 < toks.size() ? unquote(toks[++i]) : std::string_view{};
    } else if (k == "\\o" || k == "\\t") {
      ++i;
    } else if (k == "\\m" || k == "\\n") {
    } else if (!url) {
      url = unquote(k);
    }
  }
  if (anchor && !anchor->empty()) return "#" + std::string(*anchor);
  return std::string(url.value_or(""));
}

void append_object(doc::Paragraph& p, InlineObject o) {
  p.text += doc::kAnchor;
  p.runs.push_back(doc::Run{doc::kAnchorLen, CharProps{}});
  p.objects.push_back(std::move(o));
  p.normalize_runs_only();
}

class Walker {
 public:
  Walker(const WalkCtx& c, Pictures& pics) : ctx_(c), pics_(pics) {}

  std::vector<ParaOut> run(uint32_t cp, uint32_t end) {
    end = std::min(end, ctx_.pieces->end());
    size_t bm = static_cast<size_t>(std::lower_bound(ctx_.bookmarks.begin(), ctx_.bookmarks.end(), cp,
                                                     [](const auto& m, uint32_t v) { return m.first < v; }) -
                                    ctx_.bookmarks.begin());
    bm_ = bm;
    while (cp < end) {
      while (bm_ < ctx_.bookmarks.size() && ctx_.bookmarks[bm_].first <= cp) {
        const auto& [at, mark] = ctx_.bookmarks[bm_++];
        direct_object(mark.end ? InlineObject{doc::obj::BookmarkEnd{mark.name}}
                               : InlineObject{doc::obj::BookmarkStart{mark.name}});
      }
      PieceChar pc = ctx_.pieces->char_at(ctx_.word, cp);
      if (pc.gap) {
        if (!pc.next || *pc.next <= cp) break;
        cp = *pc.next;
        continue;
      }
      if (*ctx_.char_budget == 0) break;
      --*ctx_.char_budget;
      handle(pc.ch, cp);
      cp = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{cp} + pc.span, 0xFFFFFFFFu));
    }
    close_open_fields();
    if (!pb_.empty()) out_.push_back(ParaOut{doc::Paragraph(), RowInfo{}, end}), finish_into(out_.back().para);
    return std::move(out_);
  }

 private:
  void finish_into(doc::Paragraph& p) {
    p.text = std::move(pb_.text);
    p.runs = std::move(pb_.runs);
    p.objects = std::move(pb_.objects);
    pb_ = ParaBuild{};
  }

  // The formatting of a character; the last result is kept, since runs of
  // characters share their CHPX (a view into its disk page) and their piece.
  const CharProps& props_at(uint32_t cp) {
    uint32_t fc = ctx_.pieces->fc_of(cp);
    std::string_view chpx = ctx_.chp->chpx(ctx_.word, fc);
    auto k = ctx_.pieces->piece_of(cp);
    if (cache_ && cache_->chpx.data() == chpx.data() && cache_->chpx.size() == chpx.size() && cache_->piece == k)
      return cache_->props;
    cache_ = Cached{chpx, k, build_props(chpx, k)};
    return cache_->props;
  }

  CharProps build_props(std::string_view chpx, std::optional<size_t> k) const {
    CharProps p = fmt::char_props(chpx, *ctx_.fonts, CharProps{});
    if (!k) return p;
    uint16_t prm = ctx_.pieces->pieces[*k].prm;
    if (prm & 1) {
      size_t i = prm >> 1;
      if (i < ctx_.pieces->prcs.size() && ctx_.pieces->prcs[i].size() >= 2) {
        CharProps base = p;
        for (const Sprm& s : fmt::sprms(ctx_.pieces->prcs[i]))
          if (s.sgc() == fmt::kCharGroup) fmt::apply_char(p, s, base, *ctx_.fonts);
      }
    } else if (prm != 0) {
      if (auto op = prm0_sprm(static_cast<uint8_t>((prm >> 1) & 0x7F))) {
        char arg = static_cast<char>(prm >> 8);
        CharProps base = p;
        fmt::apply_char(p, Sprm{*op, std::string_view(&arg, 1)}, base, *ctx_.fonts);
      }
    }
    return p;
  }

  // Writes every buffered field result into the paragraph as a field range,
  // outermost first, so that what follows lands after it.
  void spill() {
    for (Frame& f : frames_) {
      if (!f.has_result || f.hyperlink || f.spilled) continue;
      pb_.object(InlineObject{doc::obj::FieldStart{std::string(trim_ws(f.instr)), false, false}});
      for (auto& [c, p] : f.buffered) pb_.push(c, p);
      f.buffered.clear();
      f.spilled = true;
    }
  }

  void direct_object(InlineObject o) {
    spill();
    pb_.object(std::move(o));
  }

  void place(char32_t c, CharProps props) {
    if (frames_.empty()) {
      pb_.push(c, props);
      return;
    }
    Frame& top = frames_.back();
    if (!top.has_result) {
      base::utf8::append(top.instr, c);
      return;
    }
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
      if (it->hyperlink && it->has_result) {
        props.link = it->link;
        break;
      }
    if (top.hyperlink || top.spilled)
      pb_.push(c, props);
    else
      top.buffered.emplace_back(c, std::move(props));
  }

  // An instruction cut off by a paragraph end or the story end was no field:
  // its text goes back into the story.
  void abandon_instruction() {
    if (frames_.empty() || frames_.back().has_result) return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    spill();
    for (size_t i = 0; i < f.instr.size();) {
      auto d = base::utf8::decode(f.instr, i);
      if (!d) break;
      pb_.push(d->cp, CharProps{});
      i += d->len;
    }
  }

  void close_open_fields() {
    while (!frames_.empty()) {
      Frame& f = frames_.back();
      if (!f.has_result) {
        abandon_instruction();
        continue;
      }
      if (f.spilled) {
        if (pb_.empty() && !out_.empty())
          append_object(out_.back().para, InlineObject{doc::obj::FieldEnd{}});
        else
          pb_.object(InlineObject{doc::obj::FieldEnd{}});
      } else {
        for (auto& [c, p] : f.buffered) pb_.push(c, p);
      }
      frames_.pop_back();
    }
  }

  void field_begin() {
    if (!frames_.empty() && !frames_.back().has_result) {
      frames_.back().folded = std::min<uint32_t>(frames_.back().folded + 1, 0xFFFFFFFEu);
      return;
    }
    if (frames_.size() >= kMaxFieldNesting) return;
    spill();
    frames_.push_back(Frame{});
  }

  void field_separator() {
    if (frames_.empty()) return;
    Frame& f = frames_.back();
    if (f.has_result || f.folded > 0) return;
    f.has_result = true;
    if (auto link = hyperlink_of(f.instr)) {
      f.hyperlink = true;
      f.link = *link;
    }
  }

  void field_end() {
    if (frames_.empty()) return;
    Frame& f = frames_.back();
    if (!f.has_result && f.folded > 0) {
      --f.folded;
      return;
    }
    Frame done = std::move(f);
    frames_.pop_back();
    std::string instr(trim_ws(done.instr));
    if (done.hyperlink) return;
    if (!done.has_result && hyperlink_of(instr)) return;
    if (done.spilled) {
      pb_.object(InlineObject{doc::obj::FieldEnd{}});
      return;
    }
    std::string result;
    for (auto& [c, p] : done.buffered) base::utf8::append(result, c);
    doc::obj::Field fld;
    fld.instr = std::move(instr);
    fld.result = std::move(result);
    direct_object(InlineObject{std::move(fld)});
  }

  void para_end(uint32_t cp, bool cell) {
    abandon_instruction();
    spill();
    uint32_t fc = ctx_.pieces->fc_of(cp);
    Papx px = ctx_.pap->papx(ctx_.word, fc);
    ParaOut po;
    doc::ParaProps& props = po.para.props;
    if (px.istd < ctx_.raw->size() && !(*ctx_.raw)[px.istd].name.empty())
      props.style = fmt::style_id((*ctx_.raw)[px.istd].name);
    po.row = table::decode(px.grpprl);
    po.row.cellEnd = cell;
    std::optional<uint8_t> level;
    std::optional<int16_t> lfo;
    for (const Sprm& s : fmt::sprms(px.grpprl)) {
      if (s.op == 0x260A) {
        if (auto b = bytes::u8(s.arg, 0)) level = std::min<uint8_t>(*b, 8);
      } else if (s.op == 0x460B) {
        if (auto v = bytes::i16(s.arg, 0)) lfo = *v;
      } else if (s.sgc() == fmt::kParaGroup) {
        fmt::apply_para(props, s);
      }
    }
    if (lfo) {
      int32_t a = std::abs(static_cast<int32_t>(*lfo));
      if (a >= 1 && a <= 2046) props.numbering = doc::NumRef{static_cast<uint32_t>(a), level.value_or(0)};
    }
    po.para.mark = fmt::char_props(ctx_.chp->chpx(ctx_.word, fc), *ctx_.fonts, CharProps{});
    po.cp_after = cp + 1;
    finish_into(po.para);
    out_.push_back(std::move(po));
  }

  void handle(char32_t c, uint32_t cp) {
    switch (c) {
      case 0x01:
        picture(cp);
        return;
      case 0x02: {
        auto it = std::lower_bound(ctx_.notes.begin(), ctx_.notes.end(), cp,
                                   [](const NoteLink& n, uint32_t v) { return n.cp < v; });
        if (it != ctx_.notes.end() && it->cp == cp)
          direct_object(InlineObject{doc::obj::NoteRef{it->kind, it->part, {}}});
        return;
      }
      case 0x05: {
        auto it = std::lower_bound(ctx_.comments.begin(), ctx_.comments.end(), cp,
                                   [](const auto& n, uint32_t v) { return n.first < v; });
        if (it != ctx_.comments.end() && it->first == cp) {
          direct_object(InlineObject{doc::obj::CommentStart{it->second}});
          direct_object(InlineObject{doc::obj::CommentEnd{it->second}});
        }
        return;
      }
      case 0x07:
        para_end(cp, true);
        return;
      case 0x08: {
        auto [a, b] = std::equal_range(ctx_.objects.begin(), ctx_.objects.end(), std::pair<uint32_t, int>{cp, 0},
                                       [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto it = a; it != b; ++it) direct_object(it->second);
        return;
      }
      case 0x0C:
        if (std::binary_search(ctx_.section_ends.begin(), ctx_.section_ends.end(), cp + 1)) {
          para_end(cp, false);
          return;
        }
        break;
      case 0x0D:
        para_end(cp, false);
        return;
      case 0x13:
        field_begin();
        return;
      case 0x14:
        field_separator();
        return;
      case 0x15:
        field_end();
        return;
      default:
        break;
    }
    char32_t shown = c;
    if (c == 0x0B)
      shown = 0x0A;
    else if (c == 0x1E)
      shown = 0x2011;
    else if (c == 0x1F)
      shown = 0x00AD;
    else if (c < 0x20 && c != 0x09 && c != 0x0C && c != 0x0E)
      return;
    place(shown, props_at(cp));
  }

  void picture(uint32_t cp) {
    uint32_t fc = ctx_.pieces->fc_of(cp);
    std::string_view chpx = ctx_.chp->chpx(ctx_.word, fc);
    // A 0x01 inside a field instruction, or one marked as field data
    // (sprmCFData), holds the field's data (such as a hyperlink's), no picture.
    auto data = fmt::find(chpx, 0x0806);
    if ((data && bytes::b8(data->arg, 0) != 0) || (!frames_.empty() && !frames_.back().has_result)) return;
    auto loc = fmt::find(chpx, 0x6A03);
    std::optional<Inline> in;
    if (loc && loc->arg.size() >= 4) in = pics_.get(ctx_.data, bytes::d32(loc->arg, 0));
    if (!in) {
      pics_.report_drop(cp);
      return;
    }
    doc::obj::Image img;
    img.media = in->name;
    img.alt = in->alt;
    img.crop = in->crop;
    img.w = in->w;
    img.h = in->h;
    direct_object(InlineObject{std::move(img)});
  }

  struct Cached {
    std::string_view chpx;
    std::optional<size_t> piece;
    CharProps props;
  };
  std::optional<Cached> cache_;
  const WalkCtx& ctx_;
  Pictures& pics_;
  ParaBuild pb_;
  std::vector<Frame> frames_;
  std::vector<ParaOut> out_;
  size_t bm_ = 0;
};

}  // namespace

std::vector<ParaOut> walk(const WalkCtx& ctx, uint32_t start, uint32_t end, Pictures& pictures) {
  return Walker(ctx, pictures).run(start, end);
}

}  // namespace folimo::docbin
