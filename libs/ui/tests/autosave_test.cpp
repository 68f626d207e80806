#include "ui/autosave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "doc/document.h"
#include "ui/app.h"

using namespace folimo;
using namespace folimo::ui;
namespace fs = std::filesystem;

namespace {

struct AutoSave : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("nuwrite-autosave-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs frames until the worker's outcome is taken.
  void settle(double now) {
    for (int i = 0; i < 500 && app.autosave_run; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      autosave::step(app, now, 0);
    }
  }
  fs::path dir;
  WordApp app{std::make_unique<engine::Session>(doc::Document::make()), {}};
};

}  // namespace

TEST_F(AutoSave, Blocks) {
  auto reason = [&] { return autosave::block(app).transform([](const AutoSaveBlock& b) { return b.reason(); }); };
  EXPECT_EQ(reason(), "Save the document to turn on AutoSave");
  app.session().path = (dir / "notes.txt").string();
  EXPECT_EQ(reason(),
            "AutoSave only keeps .docx, .odt and .rtf files; notes.txt can't keep all formatting. Save as .docx to "
            "turn on AutoSave.");
  app.session().path = (dir / "report.docx").string();
  EXPECT_EQ(reason(),
            "Save the document to turn on AutoSave (a file you have only opened isn't rewritten until you save it)");
  app.saved_here = app.session().path;
  EXPECT_EQ(reason(), std::nullopt);
}

TEST_F(AutoSave, SavesOffTheInterfaceThreadWhenDue) {
  std::string path = (dir / "report.json").string();
  app.session().path = path;
  app.saved_here = path;
  app.history.autoSaveSeconds = 60;
  app.session().changed = true;

  double now = 1e12;
  // Typing within the last 1.5 s postpones it.
  EXPECT_TRUE(autosave::step(app, now, now - 1000));
  EXPECT_FALSE(app.autosave_run);
  EXPECT_TRUE(autosave::step(app, now, now - 2000));
  EXPECT_TRUE(app.autosave_run);
  settle(now);
  EXPECT_FALSE(app.autosave_run);
  EXPECT_TRUE(fs::exists(path)) << app.status_shown(WordApp::now_ms()).value_or("");
  EXPECT_FALSE(app.session().changed);
  // Nothing to save: no frame asked for.
  EXPECT_FALSE(autosave::step(app, now + 120000, 0));

  // Within the interval nothing is saved again.
  app.session().changed = true;
  autosave::step(app, now + 30000, 0);
  EXPECT_FALSE(app.autosave_run);
  autosave::step(app, now + 61000, 0);
  EXPECT_TRUE(app.autosave_run);
  settle(now + 61000);
}

TEST_F(AutoSave, AFailedSaveStopsAutoSave) {
  std::string path = (dir / "missing-folder" / "report.docx").string();
  app.session().path = path;
  app.saved_here = path;
  app.session().changed = true;
  autosave::step(app, 1e12, 0);
  settle(1e12);
  EXPECT_FALSE(app.saved_here);
  EXPECT_TRUE(app.session().changed);
  auto shown = app.status_shown(WordApp::now_ms());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->rfind("AutoSave failed: ", 0), 0u);
  EXPECT_TRUE(autosave::block(app).has_value());
}
