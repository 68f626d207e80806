#include "docx/write/shared.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/xml.h"

namespace folimo::docx::write {

bool durable_id_ok(std::string_view t) {
  if (t.empty() || t.size() > 8) return false;
  if (t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  uint64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  return v >= 1 && v <= 2'147'483'646;
}

std::string from_source_type(std::string_view type) {
  std::string_view t = base::trim_white(type);
  if (t.empty()) return "book";
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"Misc", "other"},
      {"BookSection", "bookSection"},
      {"InternetSite", "website"},
      {"DocumentFromInternetSite", "website"},
      {"JournalArticle", "article"},
      {"ArticleInAPeriodical", "periodical"},
      {"ConferenceProceedings", "conference"},
  };
  for (const auto& [name, kind] : kTypes)
    if (t == name || t == base::ascii_lower(name)) return std::string(kind);
  return base::ascii_lower(t);
}

namespace settings_merge {

bool has_unowned(std::string_view bytes) {
  if (!base::utf8::is_valid(bytes)) return false;
  auto root = xml::parse_ns(bytes);
  if (!root) return false;
  for (const xml::El* c : root->els()) {
    if (writes(c->name) || c->name == "w:zoom") continue;
    if (c->name == "w:compat") {
      std::string text = c->to_xml();
      size_t count = 0;
      for (size_t p = 0; (p = text.find("<w:", p)) != std::string::npos; ++p) ++count;
      bool mode = text.find("w:name=\"compatibilityMode\"") != std::string::npos;
      if (count <= 1 || (count <= 2 && mode)) continue;
    }
    return true;
  }
  return false;
}

}  // namespace settings_merge

}  // namespace folimo::docx::write
