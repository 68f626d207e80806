// The stored preferences handed to their owners at start and gathered back.

#include <algorithm>
#include <cmath>

#include "ui/app.h"

namespace folimo::ui {

namespace {

constexpr size_t kInitialsChars = 9;
constexpr size_t kDictionaryEntries = 10000;
constexpr size_t kDictionaryWordChars = 64;

// Characters (code points) of UTF-8 text.
size_t char_count(std::string_view s) {
  return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The first `n` characters of UTF-8 text.
std::string first_chars(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) return std::string(s.substr(0, i));
  }
  return std::string(s);
}

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

template <class T>
void clamp_in(T& v, T lo, T hi) {
  v = std::clamp(v, lo, hi);
}

}  // namespace

void WordApp::apply_prefs(UiState state) {
  ui_state = std::move(state);
  UiState& s = ui_state;
  engine::Session& session = *session_;

  history = s.nuvexSave;
  clamp_in<uint64_t>(history.autoSaveSeconds, 1, 86400);
  clamp_in<uint64_t>(history.recoverySeconds, 1, 86400);
  clamp_in<uint32_t>(history.retainCount, 1, 1000);
  clamp_in<uint32_t>(history.retainDays, 1, 36500);
  clamp_in<uint64_t>(history.quotaMb, 1, 1048576);
  autosave_enabled = history.autoSaveEnabled;
  session.autosave = history.autoSaveEnabled;

  s.backstage = false;
  s.tab = "Home";

  if (s.dark) s.theme = *s.dark ? Appearance::Dark : Appearance::Light;
  s.dark.reset();

  std::optional<nlohmann::json> older = std::exchange(s.interfaceSize, std::nullopt);
  pending_interface_size.reset();
  if (older && s.uiScale.automatic() && older->is_number()) {
    double v = older->get<double>();
    if (std::isfinite(v) && std::fabs(v - 100) >= 0.5) pending_interface_size = v;
  }

  // The author identity: a name the user typed wins over the stored one.
  author_identity = std::exchange(s.nuvexAuthorIdentity, std::nullopt);
  std::string author = std::exchange(s.author, std::string());
  if (author_identity && author_identity->explicitName && !author_identity->explicitName->empty())
    session.author = *author_identity->explicitName;
  else if (!author.empty())
    session.author = author;
  if (!author.empty() && !author_identity) author_identity = AuthorIdentity{author};

  session.initials = first_chars(std::exchange(s.initials, std::string()), kInitialsChars);

  std::vector<std::string> words = std::exchange(s.dictionary, {});
  for (size_t i = 0; i < words.size() && i < kDictionaryEntries; ++i) {
    std::string_view w = trim(words[i]);
    if (w.empty() || char_count(w) > kDictionaryWordChars) continue;
    if (std::find(user_dictionary.begin(), user_dictionary.end(), w) == user_dictionary.end())
      user_dictionary.emplace_back(w);
  }

  session.prefs = std::exchange(s.editing, engine::Prefs{});

  engine::ViewState& view = session.view;
  const SavedView& saved = s.nuSavedView;
  if (view.proofing != saved.proofing || view.marks != saved.marks || view.ruler != saved.ruler ||
      view.numeral != saved.numeral) {
    view.proofing = saved.proofing;
    view.marks = saved.marks;
    view.ruler = saved.ruler;
    view.numeral = saved.numeral;
    session.relayout();
  }
  view.darkMode = s.darkPage;

  // Assignments to commands the registry does not know are dropped.
  key_map = std::exchange(s.keyboard, KeyMap{});
  auto known = [&](const std::string& id) { return session.registry && session.registry->get(id) != nullptr; };
  std::erase_if(key_map.assigned, [&](const auto& kv) { return !known(kv.second); });

  ribbon_layout = std::exchange(s.ribbon, RibbonLayout{});
  if (ribbon_layout.qat) std::erase_if(*ribbon_layout.qat, [&](const std::string& id) { return !known(id); });

  ink_pens = std::exchange(s.inkPens, nlohmann::json::array());
}

UiState WordApp::prefs() const {
  UiState s = ui_state;
  const engine::Session& session = *session_;
  s.backstage = false;
  s.nuvexSave = history;
  s.nuvexSave.autoSaveEnabled = autosave_enabled;
  s.author = session.author;
  s.nuvexAuthorIdentity = author_identity;
  s.initials = session.initials;
  s.dictionary = user_dictionary;
  s.editing = session.prefs;
  s.nuSavedView = SavedView{session.view.proofing, session.view.marks, session.view.ruler, session.view.numeral};
  s.darkPage = session.view.darkMode;
  s.keyboard = key_map;
  s.ribbon = ribbon_layout;
  s.inkPens = ink_pens;
  return s;
}

}  // namespace folimo::ui
