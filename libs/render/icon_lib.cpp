#include "render/icon_lib.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <mutex>

#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "render/raster.h"

namespace folimo::render {

namespace {
constexpr const char* kIconTarget = "folimo_render::icon_lib";
constexpr float kGrid = 24;
}  // namespace

std::string_view display_name(IconCategory c) {
  static constexpr std::string_view names[] = {"Arrows",  "Communication", "Office",  "People",     "Nature",
                                               "Weather", "Shapes",        "Symbols", "Technology", "Transport"};
  return names[size_t(c)];
}

namespace icon_lib {

const std::vector<Icon>& icons() {
  using C = IconCategory;
  static const std::vector<Icon> table = {
      // Arrows
      {"arrow-right",
       "Arrow Right",
       {"next", "forward", "east"},
       C::Arrows,
       {{false, "M3.5 12 L20 12 M14 6 L20 12 L14 18"}}},
      {"arrow-left",
       "Arrow Left",
       {"back", "previous", "west"},
       C::Arrows,
       {{false, "M20.5 12 L4 12 M10 6 L4 12 L10 18"}}},
      {"arrow-up",
       "Arrow Up",
       {"north", "upload", "increase", "top"},
       C::Arrows,
       {{false, "M12 20.5 L12 4 M6 10 L12 4 L18 10"}}},
      {"arrow-down",
       "Arrow Down",
       {"south", "download", "decrease", "bottom"},
       C::Arrows,
       {{false, "M12 3.5 L12 20 M6 14 L12 20 L18 14"}}},
      {"refresh",
       "Refresh",
       {"reload", "repeat", "cycle", "rotate"},
       C::Arrows,
       {{false, "A12 12 7.5 -45 225"}, {false, "M2.7 6.7 L6.7 6.7 L6.7 10.7"}}},
      {"swap",
       "Swap",
       {"exchange", "switch", "trade", "transfer"},
       C::Arrows,
       {{false, "M4 8 L20 8 M16 4 L20 8 L16 12 M20 16 L4 16 M8 12 L4 16 L8 20"}}},
      // Communication
      {"mail",
       "Mail",
       {"email", "letter", "envelope", "message"},
       C::Communication,
       {{false, "R3 5 18 14 2 M3.5 6.5 L12 13 L20.5 6.5"}}},
      {"chat",
       "Chat",
       {"talk", "conversation", "message", "speech", "comment"},
       C::Communication,
       {{false, "R3 4 18 13 2 M8 17 L8 21 L13 17"}}},
      {"megaphone",
       "Megaphone",
       {"announce", "broadcast", "loud", "promotion", "shout"},
       C::Communication,
       {{false, "M3 10 L3 14 L7 14 L17 19 L17 5 L7 10 Z M7 14 L8.5 20 L11 20 L10 15.5 M20 9.5 Q22 12 20 14.5"}}},
      {"bell",
       "Bell",
       {"notification", "alert", "alarm", "ring", "reminder"},
       C::Communication,
       {{false, "M6 17 L6 11 A12 11 6 180 360 L18 17 L20 19 L4 19 Z M10 21.5 L14 21.5"}}},
      {"inbox",
       "Inbox",
       {"tray", "received", "incoming", "messages"},
       C::Communication,
       {{false, "M3 13 L3 19 L21 19 L21 13 L18 5 L6 5 Z M3 13 L8 13 L9.5 16 L14.5 16 L16 13 L21 13"}}},
      // Office
      {"document",
       "Document",
       {"file", "page", "paper", "text"},
       C::Office,
       {{false, "M6 3 L14 3 L19 8 L19 21 L6 21 Z M14 3 L14 8 L19 8 M9 13 L16 13 M9 17 L16 17"}}},
      {"folder",
       "Folder",
       {"directory", "files", "archive", "organize"},
       C::Office,
       {{false, "M3 5 L10 5 L12 8 L21 8 L21 19 L3 19 Z"}}},
      {"calendar",
       "Calendar",
       {"date", "schedule", "month", "event"},
       C::Office,
       {{false, "R3 5 18 16 2 M3 10 L21 10 M8 3 L8 7 M16 3 L16 7"},
        {true, "O8 13.8 1.1 O12 13.8 1.1 O16 13.8 1.1 O8 17.4 1.1 O12 17.4 1.1"}}},
      {"clipboard",
       "Clipboard",
       {"paste", "checklist", "notes", "tasks"},
       C::Office,
       {{false, "R5 4 14 18 2 M9 2.5 L15 2.5 L15 6 L9 6 Z M9 12 L15 12 M9 16 L15 16"}}},
      {"pencil",
       "Pencil",
       {"edit", "write", "draw", "pen"},
       C::Office,
       {{false, "M4 20 L5 15 L16 4 L20 8 L9 19 Z M14 6 L18 10"}}},
      {"briefcase",
       "Briefcase",
       {"work", "business", "job", "bag", "portfolio"},
       C::Office,
       {{false, "R3 7 18 13 2 M9 7 L9 4 L15 4 L15 7 M3 13 L21 13"}}},
      {"bar-chart",
       "Bar Chart",
       {"graph", "statistics", "data", "analytics", "report"},
       C::Office,
       {{false, "M4 20 L20 20 M7 20 L7 12 M12 20 L12 5 M17 20 L17 9"}}},
      // People
      {"person",
       "Person",
       {"user", "profile", "account", "avatar", "human"},
       C::People,
       {{false, "O12 8 4 M4 21 Q4 14 12 14 Q20 14 20 21"}}},
      {"group",
       "Group",
       {"team", "people", "users", "community", "crowd"},
       C::People,
       {{false, "O9 8 3.5 M2.5 20 Q2.5 14 9 14 Q15.5 14 15.5 20 O17 8.5 2.5 M17.5 13.5 Q21.5 14 21.5 19"}}},
      {"smiley",
       "Smiley",
       {"happy", "face", "emoji", "smile", "joy"},
       C::People,
       {{false, "O12 12 9.5 M8 14.5 Q12 18 16 14.5"}, {true, "O9 9.5 1.2 O15 9.5 1.2"}}},
      {"person-add",
       "Add Person",
       {"invite", "join", "register", "signup", "follow"},
       C::People,
       {{false, "O10 8 4 M2.5 21 Q2.5 14 10 14 Q14 14 16 16 M19 8 L19 14 M16 11 L22 11"}}},
      {"badge",
       "Name Badge",
       {"identity", "id", "card", "employee", "pass"},
       C::People,
       {{false,
         "R3 6 18 14 2 M10 3 L14 3 L14 8 L10 8 Z O8.5 11.5 1.8 M5.5 17.5 Q5.5 15 8.5 15 Q11.5 15 11.5 17.5 "
         "M14 12 L18 12 M14 16 L18 16"}}},
      // Nature
      {"leaf",
       "Leaf",
       {"plant", "green", "eco", "organic", "foliage"},
       C::Nature,
       {{false, "M5 19 Q5 5 20 4 Q19 19 5 19 Z M5 19 L13 11"}}},
      {"tree",
       "Pine Tree",
       {"pine", "forest", "woods", "christmas", "evergreen"},
       C::Nature,
       {{false, "M12 2.5 L18 10 L15 10 L20 16 L4 16 L9 10 L6 10 Z M12 16 L12 21.5"}}},
      {"flower",
       "Tulip",
       {"tulip", "blossom", "garden", "bloom", "spring"},
       C::Nature,
       {{false,
         "M7 5 L9.5 7.5 L12 4 L14.5 7.5 L17 5 L17 9 Q17 14 12 14 Q7 14 7 9 Z M12 14 L12 21.5 "
         "M12 19 Q8.5 19 6.5 15.5 M12 19 Q15.5 19 17.5 15.5"}}},
      {"mountain",
       "Mountain",
       {"hill", "peak", "landscape", "hiking", "outdoors"},
       C::Nature,
       {{false, "M2.5 20 L9 8 L13 14.5 L15.5 11 L21.5 20 Z"}}},
      {"paw",
       "Paw Print",
       {"pet", "animal", "dog", "cat"},
       C::Nature,
       {{true, "O12 16.5 3.6 O6.5 11 1.9 O10 7 1.9 O14 7 1.9 O17.5 11 1.9"}}},
      // Weather
      {"sun",
       "Sun",
       {"sunny", "bright", "day", "summer", "clear"},
       C::Weather,
       {{false,
         "O12 12 4 M12 2 L12 4.5 M12 19.5 L12 22 M2 12 L4.5 12 M19.5 12 L22 12 M4.9 4.9 L6.7 6.7 "
         "M17.3 17.3 L19.1 19.1 M4.9 19.1 L6.7 17.3 M17.3 6.7 L19.1 4.9"}}},
      {"cloud",
       "Cloud",
       {"cloudy", "overcast", "storage"},
       C::Weather,
       {{false, "M7 18 A7 14.5 3.5 90 270 A12 11 5 180 360 A17 14.5 3.5 270 450 Z"}}},
      {"rain",
       "Rain",
       {"rainy", "shower", "drizzle", "umbrella", "wet"},
       C::Weather,
       {{false,
         "M7 15 A7 11.5 3.5 90 270 A12 8 5 180 360 A17 11.5 3.5 270 450 Z M8 18 L7 21 M12 18 L11 21 "
         "M16 18 L15 21"}}},
      {"lightning",
       "Lightning",
       {"bolt", "thunder", "storm", "electric", "flash"},
       C::Weather,
       {{false, "M13 2.5 L5 13.5 L11.5 13.5 L10.5 21.5 L19 10 L12.5 10 Z"}}},
      {"moon",
       "Moon",
       {"night", "lunar", "dark", "crescent", "sleep"},
       C::Weather,
       {{false, "M20.5 14 Q19 20.5 12 20.5 Q3.5 20.5 3.5 12 Q3.5 5 10 3.5 Q7 9 10.5 13 Q14.5 17 20.5 14 Z"}}},
      {"snowflake",
       "Snowflake",
       {"snow", "winter", "cold", "frost", "ice"},
       C::Weather,
       {{false,
         "M12 2.5 L12 21.5 M3.8 7.25 L20.2 16.75 M3.8 16.75 L20.2 7.25 M9.5 3.5 L12 6 L14.5 3.5 "
         "M9.5 20.5 L12 18 L14.5 20.5"}}},
      {"droplet",
       "Droplet",
       {"water", "drop", "liquid", "humidity"},
       C::Weather,
       {{false,
         "M12 2.5 C12 2.5 18.5 10 18.5 14.5 C18.5 18.5 15.5 21.5 12 21.5 C8.5 21.5 5.5 18.5 5.5 14.5 "
         "C5.5 10 12 2.5 12 2.5 Z"}}},
      // Shapes
      {"circle", "Circle", {"round", "ring", "dot", "oval"}, C::Shapes, {{false, "O12 12 9"}}},
      {"square", "Square", {"box", "block", "rectangle", "tile"}, C::Shapes, {{false, "R3.5 3.5 17 17 1.5"}}},
      {"triangle", "Triangle", {"delta", "pyramid", "polygon"}, C::Shapes, {{false, "M12 3.5 L21 19.5 L3 19.5 Z"}}},
      {"star",
       "Star",
       {"favorite", "rating", "bookmark", "featured"},
       C::Shapes,
       {{false, "M12 2.5 L14.8 8.8 L21.5 9.3 L16.4 13.7 L18 20.5 L12 16.9 L6 20.5 L7.6 13.7 L2.5 9.3 L9.2 8.8 Z"}}},
      {"hexagon",
       "Hexagon",
       {"polygon", "honeycomb", "six", "cell"},
       C::Shapes,
       {{false, "M12 2.5 L20.2 7.25 L20.2 16.75 L12 21.5 L3.8 16.75 L3.8 7.25 Z"}}},
      // Symbols
      {"heart",
       "Heart",
       {"love", "like", "favorite", "romance", "valentine"},
       C::Symbols,
       {{false,
         "M12 20.5 C5 16 2.5 12 2.5 8.5 C2.5 5.5 4.8 3.5 7.5 3.5 C9.5 3.5 11 4.6 12 6.3 C13 4.6 14.5 3.5 16.5 3.5 "
         "C19.2 3.5 21.5 5.5 21.5 8.5 C21.5 12 19 16 12 20.5 Z"}}},
      {"check",
       "Check Mark",
       {"done", "ok", "tick", "complete", "yes", "success"},
       C::Symbols,
       {{false, "M4 12.5 L9.5 18 L20 6.5"}}},
      {"plus",
       "Plus",
       {"add", "new", "create", "more", "positive"},
       C::Symbols,
       {{false, "M12 4 L12 20 M4 12 L20 12"}}},
      {"info",
       "Information",
       {"about", "details", "help", "tip"},
       C::Symbols,
       {{false, "O12 12 9.5 M12 11 L12 17"}, {true, "O12 7.6 1.2"}}},
      {"warning",
       "Warning",
       {"alert", "caution", "danger", "error", "attention"},
       C::Symbols,
       {{false, "M12 3 L22 20.5 L2 20.5 Z M12 9.5 L12 14"}, {true, "O12 17.3 1.2"}}},
      {"question",
       "Question",
       {"help", "ask", "faq", "unknown"},
       C::Symbols,
       {{false, "O12 12 9.5 M9.3 9.3 Q9.3 6.8 12 6.8 Q14.7 6.8 14.7 9.3 Q14.7 11 12 12.3 L12 13.6"},
        {true, "O12 16.8 1.2"}}},
      {"flag",
       "Flag",
       {"report", "mark", "country", "goal", "milestone"},
       C::Symbols,
       {{false, "M5 21.5 L5 3.5 M5 4 L19 4 L16 8.5 L19 13 L5 13"}}},
      {"lightbulb",
       "Light Bulb",
       {"idea", "bulb", "lamp", "insight", "creative"},
       C::Symbols,
       {{false,
         "M9 18 L15 18 M10 21.5 L14 21.5 M9 18 L9 15.5 Q5.5 13.5 5.5 9.5 A12 9.5 6.5 180 360 Q18.5 13.5 15 15.5 "
         "L15 18"}}},
      // Technology
      {"laptop",
       "Laptop",
       {"computer", "notebook", "pc", "portable"},
       C::Technology,
       {{false, "R4.5 5 15 10.5 1.5 M2 19 L22 19"}}},
      {"mobile",
       "Mobile Phone",
       {"phone", "cell", "smartphone", "device", "call"},
       C::Technology,
       {{false, "R7 2.5 10 19 2 M11 18.5 L13 18.5"}}},
      {"wifi",
       "Wireless",
       {"wifi", "signal", "network", "internet"},
       C::Technology,
       {{false, "A12 19.5 4.5 225 315"},
        {false, "A12 19.5 9 225 315"},
        {false, "A12 19.5 13.5 225 315"},
        {true, "O12 19.5 1.4"}}},
      {"monitor",
       "Monitor",
       {"screen", "display", "desktop", "computer"},
       C::Technology,
       {{false, "R2.5 4 19 13 1.5 M8.5 21 L15.5 21 M12 17 L12 21"}}},
      {"battery",
       "Battery",
       {"charge", "energy", "level", "capacity"},
       C::Technology,
       {{false, "R2.5 7 17 10 1.5 M21.5 10.5 L21.5 13.5"}, {true, "R5 9.5 8 5 0.5"}}},
      {"code",
       "Code",
       {"programming", "developer", "html", "source", "brackets"},
       C::Technology,
       {{false, "M8 7 L3 12 L8 17 M16 7 L21 12 L16 17 M13.5 4.5 L10.5 19.5"}}},
      {"power",
       "Power",
       {"shutdown", "standby", "switch", "toggle"},
       C::Technology,
       {{false, "A12 13 8 -60 240 M12 3 L12 12"}}},
      // Transport
      {"car",
       "Car",
       {"auto", "vehicle", "drive", "automobile", "road"},
       C::Transport,
       {{false, "M2.5 16.5 L2.5 12 L5 6 L19 6 L21.5 12 L21.5 16.5 Z M2.5 12 L21.5 12 O7 16.5 2 O17 16.5 2"}}},
      {"bicycle",
       "Bicycle",
       {"bike", "cycle", "cycling", "ride", "pedal"},
       C::Transport,
       {{false,
         "O6 16 4 O18 16 4 M6 16 L9.5 8.5 L15.5 8.5 L18 16 M12 16 L9.5 8.5 M12 16 L15.5 8.5 M8 6 L11 6 "
         "M15.5 8.5 L14.5 5.5 L17 5.5"}}},
      {"airplane",
       "Airplane",
       {"plane", "flight", "travel", "airport", "fly"},
       C::Transport,
       {{false,
         "M12 2.5 Q13.5 2.5 13.5 5 L13.5 9.5 L21.5 14 L21.5 16 L13.5 13.5 L13.5 18 L16 20 L16 21.5 L12 20.5 "
         "L8 21.5 L8 20 L10.5 18 L10.5 13.5 L2.5 16 L2.5 14 L10.5 9.5 L10.5 5 Q10.5 2.5 12 2.5 Z"}}},
      {"bus",
       "Bus",
       {"coach", "public", "transit", "commute", "school"},
       C::Transport,
       {{false, "R4.5 3 15 15 2 M4.5 11 L19.5 11 M7 18 L7 21 M17 18 L17 21"}, {true, "O8 14.5 1.1 O16 14.5 1.1"}}},
      {"sailboat",
       "Sailboat",
       {"boat", "sail", "sea", "yacht", "ship", "ocean"},
       C::Transport,
       {{false, "M12 3 L12 16 M12 3 L19 14 L12 14 M10 6 L5 14 L10 14 Z M3 17 L21 17 L18 20.5 L6 20.5 Z"}}},
      {"map-pin",
       "Map Pin",
       {"location", "place", "marker", "map", "travel"},
       C::Transport,
       {{false, "M12 21.5 Q5 14 5 9.5 A12 9.5 7 180 360 Q19 14 12 21.5 Z O12 9.5 2.5"}}},
  };
  return table;
}

const Icon* find(std::string_view name) {
  for (const auto& icon : icons())
    if (icon.name == name) return &icon;
  return nullptr;
}

namespace {

bool is_separator(char32_t c) { return c == U',' || base::is_white_space(c); }
bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// The text in double quotes with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    auto d = base::utf8::decode(s, i);
    char32_t c = d ? d->cp : U'\uFFFD';
    size_t len = d ? d->len : 1;
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += char(c);
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\t') {
      out += "\\t";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out += fmt::format("\\u{{{:x}}}", uint32_t(c));
    } else {
      base::utf8::append(out, c);
    }
    i += len;
  }
  return out + "\"";
}

std::optional<float> read_number(std::string_view text) {
  std::string_view t = text;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || t.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  size_t dot = t.find('.');
  if (dot != std::string_view::npos && t.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
  if (t == ".") return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (end != t.data() + t.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is no finite number.
    size_t int_digits = dot == std::string_view::npos ? t.size() : dot;
    size_t first = t.find_first_not_of("0.");
    if (first != std::string_view::npos && first < int_digits) return std::nullopt;
    v = 0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

using Points = std::vector<std::pair<float, float>>;
using SubPaths = std::vector<std::pair<Points, bool>>;

int count_of(char32_t c) {
  switch (c) {
    case U'M':
    case U'L':
      return 2;
    case U'Q':
      return 4;
    case U'C':
      return 6;
    case U'A':
    case U'R':
      return 5;
    case U'O':
      return 3;
    case U'Z':
      return 0;
  }
  return -1;
}

constexpr float kDegToRad = 0.017453292f;

}  // namespace

std::expected<std::vector<Tok>, std::string> tokens(std::string_view source) {
  std::vector<Tok> out;
  size_t i = 0;
  auto at = [&](size_t k) -> std::pair<char32_t, size_t> {
    auto d = base::utf8::decode(source, k);
    return d ? std::pair{d->cp, d->len} : std::pair{U'\uFFFD', size_t(1)};
  };
  while (i < source.size()) {
    auto [c, len] = at(i);
    if (is_separator(c)) {
      i += len;
      continue;
    }
    if (is_ascii_letter(c)) {
      out.push_back({Tok::Cmd{c}});
      i += len;
      continue;
    }
    size_t start = i;
    i += len;
    while (i < source.size()) {
      char ch = source[i];
      if ((ch >= '0' && ch <= '9') || ch == '.')
        ++i;
      else
        break;
    }
    std::string_view text = source.substr(start, i - start);
    auto v = read_number(text);
    if (!v) return std::unexpected("bad number " + quoted(text));
    out.push_back({Tok::Num{*v}});
  }
  return out;
}

std::expected<SubPaths, std::string> parse_source(std::string_view source) {
  auto toks = tokens(source);
  if (!toks) return std::unexpected(toks.error());
  SubPaths out;
  Points cur;
  auto flush = [&] {
    if (cur.size() >= 2) out.emplace_back(std::move(cur), false);
    cur.clear();
  };
  std::optional<char32_t> last;
  size_t i = 0;
  const auto& t = *toks;
  while (i < t.size()) {
    char32_t cmd;
    if (const auto* c = std::get_if<Tok::Cmd>(&t[i].v)) {
      if (count_of(c->c) < 0) {
        std::string letter;
        base::utf8::append(letter, c->c);
        return std::unexpected("unknown command '" + letter + "'");
      }
      cmd = c->c;
      ++i;
    } else if (last == U'L' || last == U'Q' || last == U'C') {
      cmd = *last;
    } else if (last == U'M') {
      cmd = U'L';
    } else {
      return std::unexpected(std::string("number without a command"));
    }
    int n = count_of(cmd);
    float a[6] = {};
    for (int k = 0; k < n; ++k) {
      if (i >= t.size() || !std::holds_alternative<Tok::Num>(t[i].v))
        return std::unexpected(fmt::format("{} needs {} numbers", char(cmd), n));
      a[k] = std::get<Tok::Num>(t[i].v).v;
      ++i;
    }
    last = cmd;
    switch (cmd) {
      case U'M':
        flush();
        cur.emplace_back(a[0], a[1]);
        break;
      case U'L':
        if (cur.empty()) return std::unexpected(std::string("L without a current point"));
        cur.emplace_back(a[0], a[1]);
        break;
      case U'Q': {
        if (cur.empty()) return std::unexpected(std::string("Q without a current point"));
        auto [x0, y0] = cur.back();
        for (int k = 1; k <= 12; ++k) {
          float s = float(k) / 12.0f, u = 1 - s;
          cur.emplace_back(u * u * x0 + 2 * u * s * a[0] + s * s * a[2], u * u * y0 + 2 * u * s * a[1] + s * s * a[3]);
        }
        break;
      }
      case U'C': {
        if (cur.empty()) return std::unexpected(std::string("C without a current point"));
        auto [x0, y0] = cur.back();
        for (int k = 1; k <= 16; ++k) {
          float s = float(k) * 0.0625f, u = 1 - s;
          cur.emplace_back(u * u * u * x0 + 3 * u * u * s * a[0] + 3 * u * s * s * a[2] + s * s * s * a[4],
                           u * u * u * y0 + 3 * u * u * s * a[1] + 3 * u * s * s * a[3] + s * s * s * a[5]);
        }
        break;
      }
      case U'A': {
        float r = a[2], sweep = a[4] - a[3];
        if (!(r > 0) || std::abs(sweep) > 720) return std::unexpected(std::string("bad arc"));
        int steps = std::max(int(std::ceil(std::abs(sweep) / 7.5f)), 2);
        for (int k = 0; k <= steps; ++k) {
          float th = (a[3] + float(k) * sweep / float(steps)) * kDegToRad;
          cur.emplace_back(a[0] + r * std::cos(th), a[1] + r * std::sin(th));
        }
        break;
      }
      case U'O': {
        flush();
        float r = a[2];
        if (!(r > 0)) return std::unexpected(std::string("bad circle"));
        Points circle;
        for (int k = 0; k < 48; ++k) {
          float th = float(k) * 7.5f * kDegToRad;
          circle.emplace_back(a[0] + r * std::cos(th), a[1] + r * std::sin(th));
        }
        out.emplace_back(std::move(circle), true);
        break;
      }
      case U'R': {
        flush();
        float x = a[0], y = a[1], w = a[2], h = a[3];
        if (!(w > 0) || !(h > 0)) return std::unexpected(std::string("bad rectangle"));
        float q = std::clamp(a[4], 0.0f, std::min(w, h) / 2);
        std::pair<float, float> centres[4] = {
            {x + w - q, y + q}, {x + w - q, y + h - q}, {x + q, y + h - q}, {x + q, y + q}};
        float starts[4] = {-90, 0, 90, 180};
        Points rect;
        for (int c = 0; c < 4; ++c)
          for (int k = 0; k <= 6; ++k) {
            float th = (starts[c] + float(k) * 15.0f) * kDegToRad;
            std::pair<float, float> p{centres[c].first + q * std::cos(th), centres[c].second + q * std::sin(th)};
            if (rect.empty() || rect.back() != p) rect.push_back(p);
          }
        out.emplace_back(std::move(rect), true);
        break;
      }
      case U'Z':
        if (cur.size() >= 2) out.emplace_back(std::move(cur), true);
        cur.clear();
        break;
    }
  }
  flush();
  return out;
}

}  // namespace icon_lib

std::expected<std::vector<Piece>, std::string> Icon::parse() const {
  std::vector<Piece> pieces;
  for (const auto& layer : layers) {
    auto subs = icon_lib::parse_source(layer.path);
    if (!subs) return std::unexpected(fmt::format("{}: {}", name, subs.error()));
    for (auto& [points, closed] : *subs) pieces.push_back(Piece{std::move(points), closed || layer.fill, layer.fill});
  }
  return pieces;
}

const std::vector<std::vector<Piece>>& Icon::pieces() {
  static const std::vector<std::vector<Piece>>* all = [] {
    auto* v = new std::vector<std::vector<Piece>>();
    for (const auto& icon : icon_lib::icons()) {
      auto p = icon.parse();
      if (!p) {
        base::log::error(kIconTarget, fmt::format("icon library: {}", p.error()));
        v->emplace_back();
      } else {
        v->push_back(std::move(*p));
      }
    }
    return v;
  }();
  return *all;
}

namespace icon_lib {

Rendered render(const Icon& icon, uint32_t size, doc::Rgb color) {
  size = std::clamp(size, 8u, 4096u);
  Canvas canvas(size, size, default_workers());
  canvas.set_transform(Transform::scale(size / kGrid, size / kGrid));
  canvas.set_paint(Color{color.r / 255.0, color.g / 255.0, color.b / 255.0, 1});
  canvas.set_stroke(Stroke{2, Join::Round, Cap::Round, 4, {}, 0});
  const auto& table = icons();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].name != icon.name) continue;
    for (const auto& piece : Icon::pieces()[i]) {
      if (piece.points.empty()) continue;
      Path path;
      using K = fonts::PathEl::Kind;
      for (size_t k = 0; k < piece.points.size(); ++k)
        path.push_back({k == 0 ? K::MoveTo : K::LineTo, {{piece.points[k].first, piece.points[k].second}}});
      if (piece.closed) path.push_back({K::Close, {}});
      piece.fill ? canvas.fill_path(path) : canvas.stroke_path(path);
    }
    break;
  }
  return canvas.finish();
}

namespace {
std::string lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}
}  // namespace

std::vector<const Icon*> search(std::string_view query, std::optional<IconCategory> category) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < query.size();) {
    auto d = base::utf8::decode(query, i);
    size_t len = d ? d->len : 1;
    if (d && base::is_white_space(d->cp)) {
      if (!word.empty()) words.push_back(lower(word));
      word.clear();
    } else {
      word.append(query.substr(i, len));
    }
    i += len;
  }
  if (!word.empty()) words.push_back(lower(word));
  std::vector<const Icon*> out;
  for (const auto& icon : icons()) {
    if (category && icon.category != *category) continue;
    std::string label = lower(icon.label), cat = lower(display_name(icon.category));
    bool all = true;
    for (const auto& w : words) {
      bool hit = icon.name.find(w) != std::string_view::npos || label.find(w) != std::string::npos ||
                 cat.find(w) != std::string::npos;
      for (auto k : icon.keywords) hit = hit || k.find(w) != std::string_view::npos;
      if (!hit) {
        all = false;
        break;
      }
    }
    if (all) out.push_back(&icon);
  }
  return out;
}

}  // namespace icon_lib
}  // namespace folimo::render
