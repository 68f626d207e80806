#include "layout/fields.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "base/text.h"
#include "base/utf8.h"
#include "layout/key.h"

namespace folimo::layout::fields {

namespace {

std::string shown(const std::shared_ptr<const std::string>& s) { return s ? *s : std::string(); }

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

std::pair<std::string, bool> field_text_on(std::string_view instr, std::string_view result, const FieldCtx& ctx,
                                           uint32_t page) {
  std::string name = field_name(instr);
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
