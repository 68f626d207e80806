#include "engine/catalog.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace folimo::engine::catalog {

namespace {

struct Entry {
  std::string_view tab, group, label, id;
};

std::vector<Entry> read(std::string_view text) {
  std::vector<Entry> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::string_view f[4];
    size_t n = 0;
    for (; n < 3; ++n) {
      size_t bar = line.find('|');
      if (bar == std::string_view::npos) break;
      f[n] = line.substr(0, bar);
      line.remove_prefix(bar + 1);
    }
    if (n < 3) continue;
    f[3] = line;
    out.push_back(Entry{f[0], f[1], f[2], f[3]});
  }
  return out;
}

bool one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
  for (auto i : ids)
    if (i == id) return true;
  return false;
}

}  // namespace

Json parity_of(const Registry& registry, std::string_view catalogue) {
  struct Tab {
    std::string name;
    uint64_t live = 0, total = 0;
    Json missing = Json::array();
  };
  std::vector<Tab> tabs;
  uint64_t live = 0, total = 0;
  for (const Entry& e : read(catalogue)) {
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const Tab& t) { return t.name == e.tab; });
    if (it == tabs.end()) {
      tabs.push_back(Tab{std::string(e.tab)});
      it = tabs.end() - 1;
    }
    ++it->total;
    ++total;
    if (registry.get(e.id)) {
      ++it->live;
      ++live;
    } else {
      it->missing.push_back(fmt::format("{} › {} (`{}`)", e.group, e.label, e.id));
    }
  }
  Json list = Json::array();
  for (Tab& t : tabs)
    list.push_back(Json{{"tab", t.name}, {"live", t.live}, {"total", t.total}, {"missing", std::move(t.missing)}});
  double percent = total == 0 ? 0.0 : std::round(double(live) * 1000.0 / double(total)) / 10.0;
  return Json{{"live", live}, {"total", total}, {"percent", percent}, {"tabs", std::move(list)}};
}

std::string_view description(std::string_view id) {
  constexpr std::string_view kUse = "Use {action}.", kOpen = "Open {action}.", kSet = "Set {action} for this document.",
                             kChange = "Change {action}.", kInsert = "Insert {action}.";
  if (one_of(id, {"ui.theme", "ui.accent", "ui.layout", "ui.colorTheme"})) return kChange;
  if (id == "tools.dictate") return "Viduv text using your voice.";
  if (id == "review.translate") return "Translate the selected text.";
  if (id.size() <= 2) return kUse;
  if (id.size() == 5 || id.size() == 6) {
    if (id.starts_with("para.")) return kChange;
    if (id.starts_with("view.")) return kSet;
  }
  if (id.size() >= 7) {
    if (id.starts_with("insert.")) return kInsert;
    for (std::string_view p : {"format.", "para.", "layout.", "design."})
      if (id.starts_with(p)) return kChange;
    if (id.starts_with("view.")) return kSet;
  }
  if (id.starts_with("ui.")) return kOpen;
  if (id.ends_with("Dialog") || id.ends_with("Pane")) return kOpen;
  return kUse;
}

}  // namespace folimo::engine::catalog
