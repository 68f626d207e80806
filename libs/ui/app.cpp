#include "ui/app.h"

#include <chrono>

#include "platform/locale.h"
#include "ui/i18n/i18n.h"
#include "ui/names.h"

namespace folimo::ui {

WordApp::WordApp(std::unique_ptr<engine::Session> session, Services svc)
    : services(std::move(svc)), session_(std::move(session)) {
  session_->prefs.autoParagraphDirection = true;
  if (auto tag = platform::preferred_locale()) engine::session::set_system_locale(*tag);
}

void WordApp::status(std::string text) { status_line = std::pair{std::move(text), now_ms()}; }

std::optional<std::string_view> WordApp::status_shown(double now) const {
  if (!status_line || now - status_line->second >= kStatusShowMs) return std::nullopt;
  return std::string_view(status_line->first);
}

void WordApp::report_startup_open_error(std::string message) {
  status(message);
  startup_errors.push_back(std::move(message));
}

CommandResult WordApp::open_startup_document(nlohmann::json params) {
  auto r = run("file.open", std::move(params));
  if (!r) report_startup_open_error(r.error());
  return r;
}

double WordApp::now_ms() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  double ms = std::chrono::duration<double, std::milli>(d).count();
  return ms > 0 ? ms : 0;
}

bool WordApp::shows_placeholder() const {
  return placeholder_document && *placeholder_document == session_->doc_generation;
}

std::string WordApp::title_stem() const {
  const auto& s = *session_;
  if (s.path) {
    if (auto name = names::file_name_of(*s.path)) return names::stem(*name);
  }
  if (s.display_name) return *s.display_name;
  if (!s.doc.core.title.empty()) return s.doc.core.title;
  return std::string(i18n::t("Document1"));
}

std::string WordApp::prompt_name() const {
  if (session_->path)
    if (auto name = names::file_name_of(*session_->path)) return *name;
  return title_stem();
}

std::string WordApp::default_save_name() const {
  if (session_->path) {
    if (auto name = names::file_name_of(*session_->path)) {
      if (auto dot = names::extension_dot(*name)) {
        std::string ext = name->substr(*dot + 1);
        std::string lower = names::ascii_lower(ext);
        if (lower == "docx" || lower == "docm" || lower == "dotx" || lower == "dotm") return title_stem() + "." + ext;
      }
    }
  }
  return title_stem() + ".docx";
}

}  // namespace folimo::ui
