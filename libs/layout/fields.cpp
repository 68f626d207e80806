#include "layout/fields.h"

#include <algorithm>
#include <array>
#include <span>

#include <unicode/uchar.h>

#include "base/text.h"
#include "base/utf8.h"
#include "layout/key.h"

namespace folimo::layout::fields {

namespace {

std::string shown(const std::shared_ptr<const std::string>& s) { return s ? *s : std::string(); }

constexpr std::array<std::string_view, 12> kMonths{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
// Word's pictures when the field has no date-time switch.
constexpr std::string_view kDefaultDate = "M/d/yyyy";
constexpr std::string_view kDefaultTime = "h:mm am/pm";

// The picture of the date-time switch \@: quoted, or the next word.
std::optional<std::string> date_picture(std::string_view instr) {
  size_t at = instr.find("\\@");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = base::trim_white(instr.substr(at + 2));
  if (rest.empty()) return std::nullopt;
  if (rest[0] == '"') {
    size_t end = rest.find('"', 1);
    return std::string(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  }
  size_t end = 0;
  while (end < rest.size() && !base::is_white_space(static_cast<unsigned char>(rest[end]))) ++end;
  return std::string(rest.substr(0, end));
}

// The bookmark name of a PAGEREF instruction, unless it keeps its result.
std::optional<std::string> pageref_name(std::string_view instr) {
  auto words = base::split_white(instr);
  if (words.size() < 2) return std::nullopt;
  std::string_view name = words[1];
  name = name.substr(0, name.find('\\'));
  while (!name.empty() && name.front() == '"') name.remove_prefix(1);
  while (!name.empty() && name.back() == '"') name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  // The position switch: "\p" ending the instruction or followed by a
  // character that is neither a letter nor a digit.
  for (size_t i = 0; i + 1 < instr.size(); ++i) {
    if (instr[i] != '\\' || (instr[i + 1] != 'p' && instr[i + 1] != 'P')) continue;
    if (i + 2 == instr.size()) return std::nullopt;
    auto d = base::utf8::decode(instr, i + 2);
    if (!d || !u_isalnum(UChar32(d->cp))) return std::nullopt;
  }
  return std::string(name);
}

}  // namespace

std::string field_name(std::string_view instr) {
  auto words = base::split_white(instr);
  if (words.empty()) return {};
  std::string_view w = words[0];
  while (!w.empty() && w.front() == '=') w.remove_prefix(1);
  return base::ascii_upper(w);
}

std::optional<doc::NumFormat> format_switch(std::string_view instr) {
  using doc::NumFormat;
  auto words = base::split_white(instr);
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != "\\*") continue;
    std::string_view w = words[i + 1];
    if (w == "roman") return NumFormat::lowerRoman;
    if (w == "ROMAN" || w == "Roman") return NumFormat::upperRoman;
    if (w == "Arabic" || w == "arabic") return NumFormat::decimal;
    if (w == "alphabetic") return NumFormat::lowerLetter;
    if (w == "ALPHABETIC" || w == "Alphabetic") return NumFormat::upperLetter;
    if (w == "Ordinal" || w == "ordinal") return NumFormat::ordinal;
    if (w == "OrdText" || w == "ordtext") return NumFormat::ordinalText;
    if (w == "CardText" || w == "cardtext") return NumFormat::cardinalText;
    if (base::eq_ignore_ascii_case(w, "ChineseNum1")) return NumFormat::chineseCountingThousand;
    if (base::eq_ignore_ascii_case(w, "ChineseNum2")) return NumFormat::chineseLegalSimplified;
    if (base::eq_ignore_ascii_case(w, "ChineseNum3")) return NumFormat::ideographDigital;
  }
  return std::nullopt;
}

std::string format_date_time(std::string_view pic, const std::tm& t) {
  std::string out;
  auto num = [&](int v, size_t width) {
    std::string d = std::to_string(v);
    if (d.size() < width) out.append(width - d.size(), '0');
    out += d;
  };
  // Four letters or more: the name; three: its first three letters; else the number.
  auto named = [&](std::span<const std::string_view> names, int index, int value, size_t n) {
    std::string_view name = names[size_t(std::clamp(index, 0, int(names.size()) - 1))];
    if (n >= 4)
      out += name;
    else if (n == 3)
      out += name.substr(0, 3);
    else
      num(value, n);
  };
  size_t i = 0;
  while (i < pic.size()) {
    char c = pic[i];
    if (c == '\'') {  // quoted literal text
      size_t end = pic.find('\'', i + 1);
      if (end == std::string_view::npos) end = pic.size();
      out.append(pic.substr(i + 1, end - i - 1));
      i = std::min(end + 1, pic.size());
      continue;
    }
    std::string_view rest = pic.substr(i);
    if (base::eq_ignore_ascii_case(rest.substr(0, std::min<size_t>(5, rest.size())), "am/pm")) {
      bool upper = rest[0] == 'A';
      out += t.tm_hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
      continue;
    }
    size_t n = 1;
    while (i + n < pic.size() && pic[i + n] == c) ++n;
    switch (c) {
      case 'd':
        named(kDays, t.tm_wday, t.tm_mday, n);
        break;
      case 'M':
        named(kMonths, t.tm_mon, t.tm_mon + 1, n);
        break;
      case 'y':
      case 'Y':
        if (n >= 3)
          num(t.tm_year + 1900, 4);
        else
          num((t.tm_year + 1900) % 100, 2);
        break;
      case 'h':
        num(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, std::min<size_t>(n, 2));
        break;
      case 'H':
        num(t.tm_hour, std::min<size_t>(n, 2));
        break;
      case 'm':
        num(t.tm_min, std::min<size_t>(n, 2));
        break;
      case 's':
      case 'S':
        num(t.tm_sec, std::min<size_t>(n, 2));
        break;
      default:
        out.append(pic.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::tm FieldCtx::now() const {
  auto tp = clock ? clock() : std::chrono::system_clock::now();
  std::time_t tt = std::chrono::system_clock::to_time_t(tp);
  std::tm t{};
  localtime_r(&tt, &t);
  return t;
}

std::pair<std::string, bool> field_text_on(std::string_view instr, std::string_view result, const FieldCtx& ctx,
                                           uint32_t page) {
  std::string name = field_name(instr);
  // DATE and TIME show the time of the layout, not the stored result.
  if (name == "DATE" || name == "TIME")
    return {format_date_time(date_picture(instr).value_or(std::string(name == "DATE" ? kDefaultDate : kDefaultTime)),
                             ctx.now()),
            false};
  auto f = format_switch(instr);
  auto num = [&](uint32_t n, doc::NumFormat dflt) { return std::pair{doc::format(f.value_or(dflt), n), true}; };
  if (name == "PAGE") return num(page, ctx.page_format);
  if (name == "NUMPAGES") return num(ctx.num_pages, doc::NumFormat::decimal);
  if (name == "SECTIONPAGES") return num(ctx.section_pages, doc::NumFormat::decimal);
  if (name == "SECTION") return num(ctx.section, doc::NumFormat::decimal);
  if (name == "PAGEREF") {
    auto bm = pageref_name(instr);
    if (bm && ctx.bookmarks) {
      auto it = ctx.bookmarks->find(*bm);
      if (it != ctx.bookmarks->end()) return num(it->second.first, it->second.second);
    }
    return {std::string(result), false};
  }
  if (name == "STYLEREF") {
    if (ctx.styleref && ctx.styleref->first) return {ctx.styleref->first->eval(instr, ctx.styleref->second), true};
    return {std::string(result), false};
  }
  if (result.empty()) {
    if (name == "TITLE") return {shown(ctx.title), false};
    if (name == "AUTHOR") return {shown(ctx.author), false};
    if (name == "FILENAME") return {shown(ctx.file_name), false};
  }
  return {std::string(result), false};
}

std::string field_code_text(std::string_view instr) { return "{ " + std::string(base::trim_white(instr)) + " }"; }

std::string FieldCtx::note_mark(uint32_t note, doc::NumFormat format) const {
  if (notes) {
    auto it = notes->find(note);
    if (it != notes->end()) return doc::format(it->second.format, it->second.number);
  }
  return doc::format(format, 1);
}

uint32_t FieldCtx::page_at(size_t offset) const {
  uint32_t p = page;
  for (const auto& [off, n] : page_starts) {
    if (off > offset) break;
    p = n;
  }
  return p;
}

uint64_t FieldCtx::styleref_key(const doc::Paragraph& p) const {
  if (!styleref || !styleref->first) return 0;
  Hasher h;
  for (const auto& o : p.objects) {
    const auto* f = o.as<doc::obj::Field>();
    if (!f || field_name(f->instr) != "STYLEREF") continue;
    h.str(styleref->first->eval(f->instr, styleref->second));
  }
  uint64_t v = h.finish();
  return v == 0 ? 1 : v;
}

}  // namespace folimo::layout::fields
