#include "layout/styleref.h"

#include "base/text.h"
#include "base/utf8.h"
#include "layout/fields.h"
#include "layout/placed.h"

namespace folimo::layout::styleref {

size_t PathHash::operator()(const doc::Path& p) const {
  size_t h = p.ix.size();
  for (uint32_t v : p.ix) h = h * 1000003u ^ v;
  return h;
}

StyleIndex StyleIndex::build(const doc::Document&) { return {}; }

RefPlace StyleIndex::page_at(const std::vector<Placed>&, size_t) const { return Gap{entries.size()}; }

std::string StyleIndex::eval(std::string_view, const RefPlace&) const { return std::string(kNoParagraph); }

Parsed parse(std::string_view) { return {}; }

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
