#include "fonts/word.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "fonts/text.h"

namespace folimo::fonts::word {
namespace {

using List = std::vector<std::string_view>;

const List kSerif = {"Caladea",    "Times New Roman", "Liberation Serif", "Georgia",
                     "Noto Serif", "DejaVu Serif",    "Source Serif 4"};
const List kSans = {"Carlito",   "Helvetica Neue", "Arial",        "Liberation Sans",
                    "Noto Sans", "DejaVu Sans",    "Source Sans 3"};
const List kMono = {"Courier New", "Liberation Mono", "Menlo", "Consolas", "DejaVu Sans Mono", "JetBrains Mono"};
const List kSymbol = {"Apple Symbols",     "Segoe UI Symbol",     "DejaVu Sans",
                      "Noto Sans Symbols", "Noto Sans Symbols 2", "Source Sans 3"};
const List kTimes = {"Liberation Serif", "Times", "Tinos", "Source Serif 4"};
const List kArial = {"Liberation Sans", "Helvetica", "Helvetica Neue", "Arimo", "Source Sans 3"};
const List kPalatino = [] {
  List l = {"Palatino Linotype", "Palatino", "Book Antiqua", "TeX Gyre Pagella", "P052", "URW Palladio L", "Palladio"};
  l.insert(l.end(), kSerif.begin(), kSerif.end());
  return l;
}();
const List kArabicText = {"Noto Naskh Arabic", "XB Zar",           "XB Niloofar", "Amiri",
                          "Vazirmatn",         "Noto Sans Arabic", "DejaVu Sans", "Source Serif 4"};
const List kPersianSans = {"Vazirmatn",         "Sahel",       "Shabnam",      "Samim", "Noto Sans Arabic",
                           "Noto Naskh Arabic", "DejaVu Sans", "Source Sans 3"};
const List kHebrew = {"Helvetica", "Noto Sans Hebrew", "Arial", "Tahoma", "Geeza Pro", "DejaVu Sans", "Source Sans 3"};

const List kArabicNames = {"b nazanin",
                           "b lotus",
                           "b zar",
                           "b mitra",
                           "b badr",
                           "b yagut",
                           "b roya",
                           "b compset",
                           "b nazanin bold",
                           "b lotus bold",
                           "nazanin",
                           "lotus",
                           "zar",
                           "mitra",
                           "badr",
                           "yagut",
                           "roya",
                           "ir nazanin",
                           "ir lotus",
                           "ir zar",
                           "ir mitra",
                           "ir badr",
                           "irnazanin",
                           "irlotus",
                           "irzar",
                           "irmitra",
                           "irbadr",
                           "traditional arabic",
                           "simplified arabic",
                           "arabic typesetting",
                           "sakkal majalla",
                           "adobe arabic",
                           "andalus"};
const List kPersianNames = {"b yekan",
                            "b titr",
                            "b homa",
                            "b koodak",
                            "b traffic",
                            "b jadid",
                            "b elham",
                            "b kamran",
                            "b davat",
                            "b ferdosi",
                            "yekan",
                            "titr",
                            "homa",
                            "koodak",
                            "traffic",
                            "ir titr",
                            "ir homa",
                            "irtitr",
                            "irhoma",
                            "iransans",
                            "iransansweb",
                            "iran sans",
                            "iranyekan",
                            "iran yekan",
                            "iranyekanweb",
                            "dana",
                            "estedad",
                            "dubai",
                            "aldhabi",
                            "urdu typesetting",
                            "arabic transparent"};

struct OfficeNames {
  List names;
  const List* list;
};
const std::vector<OfficeNames>& office_names() {
  static const auto* t = new std::vector<OfficeNames>{
      {{"arial", "arial nova", "helvetica"}, &kArial},
      {{"times", "times new roman"}, &kTimes},
      {{"palatino", "palatino linotype", "book antiqua"}, &kPalatino},
      {{"courier", "courier new", "consolas", "cascadia code", "cascadia mono", "lucida console"}, &kMono},
      {{"symbol", "webdings", "wingdings", "wingdings 2", "wingdings 3", "segoe ui symbol"}, &kSymbol},
      {{"sitka", "sitka text", "cambria", "cambria math", "georgia", "century", "garamond", "constantia", "aptos serif",
        "bookman old style", "century schoolbook", "baskerville old face"},
       &kSerif},
  };
  return *t;
}

constexpr std::string_view kSuffixes[] = {" cyr",    " ce",       " greek",    " tur",
                                          " baltic", " (arabic)", " (hebrew)", " (vietnamese)"};

bool contains(const List& l, std::string_view s) { return std::find(l.begin(), l.end(), s) != l.end(); }

const List& classify(const std::string& l) {
  if (l == "david" || l == "miriam" || l.find("hebrew") != std::string::npos) return kHebrew;
  if (contains(kArabicNames, l)) return kArabicText;
  if (contains(kPersianNames, l)) return kPersianSans;
  if (l.starts_with("iransans") || l.starts_with("iranyekan")) return kPersianSans;
  for (const OfficeNames& o : office_names())
    if (contains(o.names, l)) return *o.list;
  if (l.find("mono") != std::string::npos || l.find("code") != std::string::npos) return kMono;
  if (l.find("serif") != std::string::npos && l.find("sans") == std::string::npos) return kSerif;
  return kSans;
}

std::string_view rtrim(std::string_view s) {
  while (!s.empty() && text::is_ws(uint8_t(s.back()))) s.remove_suffix(1);
  return s;
}

struct Key {
  std::string name;
  bool bold, italic;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    return std::hash<std::string>()(k.name) ^ (size_t(k.bold) << 1) ^ (size_t(k.italic) << 2);
  }
};
struct ResolveCache {
  std::mutex lock;
  uint64_t generation = 0;
  std::unordered_map<Key, Resolved, KeyHash> map;
};
ResolveCache& resolve_cache() {
  static auto* c = new ResolveCache();
  return *c;
}

struct MetricsCache {
  std::mutex lock;
  std::unordered_map<uint32_t, std::pair<double, double>> map;
};
MetricsCache& metrics_cache() {
  static auto* c = new MetricsCache();
  return *c;
}

}  // namespace

std::string_view charset_base_family(std::string_view name) {
  std::string_view t = rtrim(name);
  if (t.empty()) return name;
  for (std::string_view suf : kSuffixes) {
    if (t.size() <= suf.size()) continue;
    if (eq_ascii_ci(t.substr(t.size() - suf.size()), suf)) return rtrim(t.substr(0, t.size() - suf.size()));
  }
  return name;
}

Resolved resolve(std::string_view name, bool bold, bool italic) {
  FontDb& db = FontDb::global();
  uint64_t g = db.fonts_generation();
  ResolveCache& cache = resolve_cache();
  Key key{std::string(name), bold, italic};
  {
    std::lock_guard l(cache.lock);
    if (cache.generation != g) {
      cache.map = {};
      cache.generation = g;
    } else if (auto it = cache.map.find(key); it != cache.map.end()) {
      return it->second;
    }
  }
  std::string_view b = charset_base_family(name);
  std::string family;
  bool substituted = false;
  if (db.has_family(name)) {
    family = name;
  } else if (b != name && db.has_family(b)) {
    family = b;
  } else {
    std::string l(b);
    for (char& c : l)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    family = "Source Sans 3";
    for (std::string_view f : classify(l))
      if (db.has_family(f)) {
        family = f;
        break;
      }
    substituted = true;
  }
  const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
  Face face = db.face(family, style);
  Resolved r{FaceRef::of(face), bold && face->weight < 600.0f, italic && !face->italic, substituted};
  std::lock_guard l(cache.lock);
  if (cache.generation == g) cache.map.insert_or_assign(std::move(key), r);
  return r;
}

std::pair<double, double> line_metrics(const FontFace& face) {
  MetricsCache& cache = metrics_cache();
  {
    std::lock_guard l(cache.lock);
    if (auto it = cache.map.find(face.id); it != cache.map.end()) return it->second;
  }
  std::pair<double, double> m{std::max(face.ascent, 1.0), std::fabs(face.descent)};
  if (auto font = face.font()) {
    double upem = std::max(face.units_per_em, 1.0);
    auto hhea = font->table(sfnt::tag("hhea"));
    auto os2 = font->table(sfnt::tag("OS/2"));
    bool done = false;
    if (hhea && hhea->size() >= 36) {
      double gap = sfnt::i16(*hhea, 8);
      double a1 = sfnt::i16(*hhea, 4) + (gap > 0 ? gap : 0);
      double d1 = std::fabs(double(sfnt::i16(*hhea, 6)));
      if (a1 > 0 && a1 + d1 <= 2 * upem) {
        m = {a1, d1};
        done = true;
      }
    }
    if (!done && os2 && os2->size() >= 78) {
      double a2 = sfnt::u16(*os2, 74), d2 = sfnt::u16(*os2, 76);
      if (a2 > 0 && a2 + d2 <= 2 * upem) m = {a2, d2};
    }
  }
  std::lock_guard l(cache.lock);
  cache.map[face.id] = m;
  return m;
}

}  // namespace folimo::fonts::word
