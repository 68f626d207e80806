#include "layout/styleref.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/numfmt.h"
#include "layout/fields.h"
#include "layout/placed.h"

namespace folimo::layout::styleref {

namespace {

constexpr size_t kMaxLevels = 9;

bool is_alnum_at(std::string_view s, size_t i, size_t& len) {
  auto d = base::utf8::decode(s, i);
  len = d ? d->len : 1;
  return d && u_isalnum(UChar32(d->cp));
}

// The text with characters that are neither letters nor digits trimmed.
std::string_view trim_non_alnum(std::string_view s) {
  size_t a = 0, len = 0;
  while (a < s.size() && !is_alnum_at(s, a, len)) a += len;
  size_t b = s.size();
  while (b > a) {
    size_t p = base::utf8::prev_char_start(s, b);
    if (is_alnum_at(s, p, len)) break;
    b = p;
  }
  return s.substr(a, b - a);
}

std::string lower(std::string_view s) { return base::ascii_lower(s); }

std::string without_anchors(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.substr(i, doc::kAnchorLen) == doc::kAnchor) {
      i += doc::kAnchorLen;
      continue;
    }
    out.push_back(s[i++]);
  }
  return out;
}

}  // namespace

size_t PathHash::operator()(const doc::Path& p) const {
  size_t h = p.ix.size();
  for (uint32_t v : p.ix) h = h * 1000003u ^ v;
  return h;
}

StyleIndex StyleIndex::build(const doc::Document& doc) {
  StyleIndex out;
  for (const auto& s : doc.styles.styles) {
    bool is_char = s.kind == doc::StyleKind::character;
    out.names.try_emplace(lower(s.name), s.id, is_char);
  }
  for (const auto& s : doc.styles.styles)
    out.names.insert_or_assign(lower(s.id), std::pair{s.id, s.kind == doc::StyleKind::character});
  std::vector<doc::Path> paths;
  std::vector<uint32_t> prefix;
  doc::walk(doc.body, prefix, paths, 0);
  doc::Counters counters;
  std::unordered_map<std::string, uint32_t> ordinals;
  for (const auto& path : paths) {
    if (path.size() % 3 != 1) continue;
    const doc::Paragraph* p = doc.para(doc::StoryRef::body(), path);
    if (!p) continue;
    Entry e;
    e.path = path;
    e.style = p->props.style.value_or("Normal");
    uint32_t& ord = ordinals[e.style];
    if (ord < UINT32_MAX) ++ord;
    e.ordinal = ord;
    auto ref = p->props.numbering;
    if (!ref) ref = doc.styles.resolve_para_in(p->props, nullptr).numbering;
    if (ref && ref->num != 0) {
      auto label = counters.next_label(doc.numbering, ref->num, ref->level);
      if (label && label->second.format != doc::NumFormat::bullet) e.label = label->first;
      if (label) {
        const doc::Level own = label->second;
        auto values = counters.values(doc.numbering, ref->num);
        for (uint8_t lv = 0; values && lv <= ref->level && lv < kMaxLevels; ++lv) {
          auto def = doc.numbering.level(ref->num, lv);
          if (!def || def->format == doc::NumFormat::bullet || def->format == doc::NumFormat::none) continue;
          uint32_t n = (*values)[lv] == 0 ? def->start : (*values)[lv];
          doc::NumFormat f =
              own.legal && def->format != doc::NumFormat::decimalZero ? doc::NumFormat::decimal : def->format;
          bool shown = own.text.find("%" + std::to_string(lv + 1)) != std::string::npos;
          e.levels.emplace_back(doc::format(f, n), shown);
        }
      }
    }
    size_t at = 0;
    for (const auto& r : p->runs) {
      size_t len = size_t(std::min<uint64_t>(r.len, p->text.size() - std::min(at, p->text.size())));
      if (r.props.style) {
        std::string text = without_anchors(std::string_view(p->text).substr(at, len));
        if (!e.runs.empty() && e.runs.back().first == *r.props.style)
          e.runs.back().second += text;
        else
          e.runs.emplace_back(*r.props.style, std::move(text));
      }
      at += len;
    }
    e.text = clean(p->plain_text());
    out.by_path.emplace(path, out.entries.size());
    out.entries.push_back(std::move(e));
  }
  return out;
}

RefPlace StyleIndex::page_at(const std::vector<Placed>& items, size_t first_block) const {
  std::optional<size_t> lo, hi;
  for (const auto& it : items) {
    const auto* l = std::get_if<Lines>(&it.v);
    if (!l || !l->story.is_body()) continue;
    auto f = by_path.find(l->path);
    if (f == by_path.end()) continue;
    lo = lo ? std::min(*lo, f->second) : f->second;
    hi = hi ? std::max(*hi, f->second) : f->second;
  }
  if (lo) return OnPage{*lo, *hi};
  size_t next = entries.size();
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].path.ix.empty() && entries[i].path.ix[0] >= first_block) {
      next = i;
      break;
    }
  return Gap{next};
}

Parsed parse(std::string_view instr) {
  Parsed out;
  std::vector<std::pair<std::string, bool>> words;  // (word, quoted)
  for (size_t i = 0; i < instr.size();) {
    auto d = base::utf8::decode(instr, i);
    if (d && base::is_white_space(d->cp)) {
      i += d->len;
      continue;
    }
    if (instr[i] == '"') {
      size_t end = instr.find('"', i + 1);
      if (end == std::string_view::npos) end = instr.size();
      words.emplace_back(std::string(instr.substr(i + 1, end - i - 1)), true);
      i = end + 1;
      continue;
    }
    size_t j = i;
    while (j < instr.size()) {
      auto e = base::utf8::decode(instr, j);
      if (e && base::is_white_space(e->cp)) break;
      j += e ? e->len : 1;
    }
    words.emplace_back(std::string(instr.substr(i, j - i)), false);
    i = j;
  }
  bool have_style = false;
  for (size_t k = 1; k < words.size(); ++k) {
    const auto& [w, quoted] = words[k];
    if (!quoted && !w.empty() && w[0] == '\\') {
      std::string sw = lower(w.substr(1));
      if (sw == "l")
        out.from_bottom = true;
      else if (sw == "p")
        out.position = true;
      else if (sw == "t")
        out.numbers_only = true;
      else if (sw == "n")
        out.number = 1;
      else if (sw == "r" || sw == "w")
        out.number = 2;
      else if (sw == "s")
        out.number = 3;
      else if (sw == "#" || sw == "*" || sw == "@")
        ++k;
      continue;
    }
    if (!have_style) {
      out.style = w;
      have_style = true;
    } else if (!quoted) {
      out.style += " " + w;
    }
  }
  return out;
}

std::string StyleIndex::eval(std::string_view instr, const RefPlace& at) const {
  const std::string error(kNoParagraph);
  Parsed p = parse(instr);
  std::string_view arg = base::trim_white(p.style);
  if (arg.empty()) return error;
  std::string id;
  bool is_char = false;
  std::string_view digits = arg.front() == '+' ? arg.substr(1) : arg;
  if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    uint32_t value = 0;
    for (char c : digits) value = std::min<uint32_t>(value * 10 + uint32_t(c - '0'), 100);
    if (value < 1 || value > 9) return error;
    std::string n = std::to_string(value);
    if (auto it = names.find("heading " + n); it != names.end())
      id = it->second.first;
    else if (auto jt = names.find("heading" + n); jt != names.end())
      id = jt->second.first;
    else
      id = "Heading" + n;
  } else {
    auto it = names.find(lower(arg));
    if (it == names.end()) return error;
    id = it->second.first;
    is_char = it->second.second;
  }
  // Candidates in search order, each with its direction.
  std::vector<std::pair<size_t, bool>> order;  // (entry, below)
  const size_t n = entries.size();
  if (const auto* ip = std::get_if<InPara>(&at)) {
    size_t i = std::min(ip->index, n ? n - 1 : 0);
    for (size_t j = i + 1; n && j-- > 0;) order.emplace_back(j, false);
    for (size_t j = i + 1; j < n; ++j) order.emplace_back(j, true);
  } else if (const auto* op = std::get_if<OnPage>(&at)) {
    size_t first = std::min(op->first, n), last = std::min(op->last, n ? n - 1 : 0);
    if (n) {
      if (p.from_bottom)
        for (size_t j = last + 1; j-- > first;) order.emplace_back(j, true);
      else
        for (size_t j = first; j <= last; ++j) order.emplace_back(j, true);
      for (size_t j = first; j-- > 0;) order.emplace_back(j, false);
      for (size_t j = last + 1; j < n; ++j) order.emplace_back(j, true);
    }
  } else if (const auto* gp = std::get_if<Gap>(&at)) {
    size_t next = std::min(gp->next, n);
    for (size_t j = next; j-- > 0;) order.emplace_back(j, false);
    for (size_t j = next; j < n; ++j) order.emplace_back(j, true);
  }
  for (const auto& [i, below] : order) {
    const Entry& e = entries[i];
    std::string text;
    if (is_char) {
      auto r = std::find_if(e.runs.begin(), e.runs.end(), [&](const auto& run) { return run.first == id; });
      if (r == e.runs.end()) continue;
      text = clean(r->second);
    } else {
      if (e.style != id) continue;
      text = e.text;
    }
    std::string result;
    if (p.number == 0) {
      result = p.position ? std::string() : text;
    } else if (p.number == 3) {
      if (e.label) {
        auto words = base::split_white(*e.label);
        if (!words.empty()) result = std::string(trim_non_alnum(words.back()));
      }
      if (result.empty()) result = std::to_string(e.ordinal);
    } else if (!e.label) {
      result = std::to_string(e.ordinal);
    } else {
      std::string label(base::trim_white(*e.label));
      if (p.numbers_only) {
        std::string kept;
        for (auto w : base::split_white(*e.label)) {
          bool has = std::any_of(e.levels.begin(), e.levels.end(),
                                 [&](const auto& lv) { return !lv.first.empty() && w.find(lv.first) != w.npos; });
          if (!has) continue;
          if (!kept.empty()) kept += ' ';
          kept += w;
        }
        if (!kept.empty()) label = kept;
      }
      while (!label.empty() && label.back() == '.') label.pop_back();
      result = label;
      if (p.number == 2) {
        std::string context;
        for (size_t k = 0; k + 1 < e.levels.size(); ++k) {
          if (e.levels[k].second) continue;
          if (!context.empty()) context += '.';
          context += e.levels[k].first;
        }
        if (!context.empty()) result = context + "." + result;
      }
    }
    if (p.position) result += result.empty() ? (below ? "below" : "above") : (below ? " below" : " above");
    return result;
  }
  return error;
}

std::string clean(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    size_t len = d ? d->len : 1;
    char32_t c = d ? d->cp : 0xFFFD;
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F))
      out.push_back(' ');
    else
      out.append(text.substr(i, len));
    i += len;
  }
  return std::string(base::trim_white(out));
}

bool has_styleref(const doc::Paragraph& p) {
  for (const auto& o : p.objects)
    if (const auto* f = o.as<doc::obj::Field>(); f && fields::field_name(f->instr) == "STYLEREF") return true;
  return false;
}

bool headers_use_styleref(const doc::Document& doc) {
  for (const auto& [n, part] : doc.parts) {
    bool found = false;
    for (const auto& b : part.blocks) {
      doc::edit::each_para(*b, [&](const doc::Paragraph& p) { found = found || has_styleref(p); });
      if (found) return true;
    }
  }
  return false;
}

}  // namespace folimo::layout::styleref
