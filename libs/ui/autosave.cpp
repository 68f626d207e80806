#include "ui/autosave.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "engine/io.h"
#include "ui/app.h"
#include "ui/i18n/i18n.h"
#include "ui/names.h"

namespace folimo::ui {

std::string AutoSaveBlock::reason() const {
  if (auto* l = std::get_if<LosesFormatting>(&kind))
    return i18n::fmt(i18n::t("AutoSave only keeps .docx, .odt and .rtf files; {name} can't keep all formatting. Save "
                             "as .docx to turn on AutoSave."),
                     {{"name", l->name}});
  if (std::holds_alternative<NoPath>(kind)) return std::string(i18n::t("Save the document to turn on AutoSave"));
  return std::string(
      i18n::t("Save the document to turn on AutoSave (a file you have only opened isn't rewritten until you save it)"));
}

namespace autosave {

std::optional<AutoSaveBlock> block(const WordApp& app) {
  const auto& path = app.session().path;
  if (!path) return AutoSaveBlock{AutoSaveBlock::NoPath{}};
  if (road::keeps_everything(*path)) {
    if (app.saved_here && (*app.saved_here == *path || std::filesystem::path(*app.saved_here).lexically_normal() ==
                                                           std::filesystem::path(*path).lexically_normal()))
      return std::nullopt;
    return AutoSaveBlock{AutoSaveBlock::NotSavedHere{}};
  }
  return AutoSaveBlock{AutoSaveBlock::LosesFormatting{names::file_name_of(*path).value_or("")}};
}

namespace {

// The outcome of a save on the worker.
void finish(WordApp& app, std::expected<void, std::string> outcome) {
  WordApp::AutoSaveRun run = std::move(*app.autosave_run);
  app.autosave_run.reset();
  if (run.worker.joinable()) run.worker.join();
  engine::Session& s = app.session();
  if (!outcome) {
    app.saved_here.reset();
    app.status(i18n::fmt(i18n::t("AutoSave failed: {error}. Save the document to turn AutoSave back on."),
                         {{"error", outcome.error()}}));
    return;
  }
  // Edits made while the file was written keep the document modified.
  if (s.doc_generation == run.doc_generation && s.edit_count == run.edit_count) {
    s.changed = false;
    s.take_clean_baseline();
  }
}

}  // namespace

bool step(WordApp& app, double now, double last_edit) {
  if (app.autosave_run) {
    auto got = app.autosave_run->done.try_recv();
    if (auto* r = std::get_if<std::expected<void, std::string>>(&got)) {
      finish(app, std::move(*r));
    } else if (std::get<base::RecvError>(got) == base::RecvError::Disconnected) {
      finish(app, std::unexpected(std::string("the saving worker stopped")));
    }
  }
  engine::Session& s = app.session();
  bool wanted = app.autosave_enabled && !block(app) && s.changed;
  if (!wanted) return false;
  double interval = static_cast<double>(app.history.autoSaveSeconds) * 1000;
  if (!app.autosave_run && !app.workspace.closing && now - app.last_autosave_ms > interval &&
      now - last_edit > kAutoSaveQuietMs) {
    app.last_autosave_ms = now;
    s.stamp_save();
    auto [tx, rx] = base::Channel<std::expected<void, std::string>>::make();
    // The document shares its blocks, so the copy for the worker is cheap.
    std::jthread worker([tx = std::move(tx), path = *s.path, doc = s.doc, password = s.password]() mutable {
      auto outcome = engine::io::save_path_with(path, doc, password, engine::io::ExportOptions{});
      if (password) std::fill(password->begin(), password->end(), '\0');
      tx.send(std::move(outcome));
    });
    app.autosave_run = WordApp::AutoSaveRun{std::move(rx), s.doc_generation, s.edit_count, std::move(worker)};
  }
  return true;
}

}  // namespace autosave
}  // namespace folimo::ui
