// A real window under Xvfb: the test starts its own X server, runs this
// program again against it (Qt's platform is fixed per process), and the
// child shows a window, clicks a button and checks the screen's pixels.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "toolkit/ui.h"
#include "toolkit/window.h"

extern char** environ;

using namespace folimo::toolkit;

namespace {

constexpr const char* kChildVar = "FOLIMO_TOOLKIT_XVFB_CHILD";
const Color32 kClickedFill = Color32::rgb(220, 20, 20);

std::optional<std::string> find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= p.size()) {
    size_t c = p.find(':', pos);
    std::string dir = p.substr(pos, c == std::string::npos ? std::string::npos : c - pos);
    std::filesystem::path f = std::filesystem::path(dir) / name;
    if (!dir.empty() && access(f.c_str(), X_OK) == 0) return f.string();
    if (c == std::string::npos) break;
    pos = c + 1;
  }
  return std::nullopt;
}

// Starts Xvfb on a free display; returns its pid and display number.
std::optional<std::pair<pid_t, int>> start_xvfb(const std::string& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                        "800x600x24", "-nolisten",  "tcp",      nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string num;
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') num += ch;
  close(fds[0]);
  if (num.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return std::pair{pid, std::stoi(num)};
}

bool near(QRgb p, Color32 c) {
  return std::abs(qRed(p) - c.r) < 12 && std::abs(qGreen(p) - c.g) < 12 && std::abs(qBlue(p) - c.b) < 12;
}

}  // namespace

TEST(Window, ShownUnderXvfb) {
  if (std::getenv(kChildVar)) GTEST_SKIP() << "running as the child";
  auto xvfb = find_program("Xvfb");
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
  auto server = start_xvfb(*xvfb);
  ASSERT_TRUE(server) << "Xvfb did not start";
  std::string display = "DISPLAY=:" + std::to_string(server->second);
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> env_strings = {display, "QT_QPA_PLATFORM=xcb", std::string(kChildVar) + "=1"};
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("DISPLAY=") || v.starts_with("QT_QPA_PLATFORM=") || v.starts_with(kChildVar)) continue;
    env_strings.emplace_back(v);
  }
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=WindowChild.*";
  const char* argv[] = {exe.c_str(), filter.c_str(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, exe.c_str(), nullptr, nullptr, const_cast<char**>(argv), envp.data()), 0);
  int status = 0;
  waitpid(child, &status, 0);
  kill(server->first, SIGTERM);
  waitpid(server->first, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the window checks failed in the child (see its output above)";
}

TEST(WindowChild, ArabicLabelAndClickOnScreen) {
  if (!std::getenv(kChildVar)) GTEST_SKIP() << "runs in the child under Xvfb";
  gui_app();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  Context ctx;
  ctx.set_right_to_left(true);
  bool clicked = false;
  Rect label_rect, button_rect;
  Window win(ctx,
             [&](Context& c) {
               central_panel(c, [&](Ui& ui) {
                 // Lam then tatweels: the tall letter comes first in logical order,
                 // so drawn right to left it stands at the right end.
                 label_rect = ui.label_colored("\u0644\u0640\u0640\u0640\u0640\u0640\u0640", Color32::black()).rect;
                 ButtonOptions o;
                 o.text = "Press";
                 o.min_size = {120, 40};
                 if (clicked) o.fill = kClickedFill;
                 Response r = ui.button_ex(o);
                 button_rect = r.rect;
                 if (r.clicked()) {
                   clicked = true;
                   c.request_repaint();
                 }
               });
             },
             "Toolkit window", {400, 300});
  ctx.style_mut().visuals.panel_fill = Color32::white();
  ctx.style_mut().text_styles[TextStyle::Body].size = 40;
  win.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.qwindow()));
  win.process_until_idle();
  ASSERT_GT(win.frames(), 0u);

  QImage shot = win.grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(label_rect.min.x, 150) << "an Arabic interface puts the label at the right";
  // Ink of the label: find the column where the ink reaches highest.
  int top_x = -1, top_y = shot.height(), min_x = shot.width(), max_x = -1;
  for (int y = static_cast<int>(label_rect.min.y); y < static_cast<int>(label_rect.max.y); ++y)
    for (int x = static_cast<int>(label_rect.min.x); x < static_cast<int>(label_rect.max.x); ++x)
      if (qGray(shot.pixel(x, y)) < 100) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        if (y < top_y) {
          top_y = y;
          top_x = x;
        }
      }
  ASSERT_GT(max_x, min_x) << "the label left no ink on the screen";
  EXPECT_GT(top_x, min_x + (max_x - min_x) * 3 / 4) << "the first letter is drawn at the right end";

  Pos2 c = button_rect.center();
  EXPECT_FALSE(near(shot.pixel(static_cast<int>(c.x), static_cast<int>(c.y) - 12), kClickedFill));
  QTest::mouseMove(win.qwindow(), QPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
  win.process_until_idle();
  QTest::mouseClick(win.qwindow(), Qt::LeftButton, {}, QPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
  win.process_until_idle();
  EXPECT_TRUE(clicked);
  QImage after = win.grab();
  EXPECT_TRUE(near(after.pixel(static_cast<int>(c.x), static_cast<int>(c.y) - 12), kClickedFill))
      << "the clicked button shows its new fill on the screen";

  // The window publishes its widgets to accessibility.
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(win.qwindow());
  ASSERT_NE(root, nullptr);
  bool found = false;
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* ch = root->child(i);
    if (ch && ch->role() == QAccessible::Button && ch->text(QAccessible::Name) == "Press") found = true;
  }
  EXPECT_TRUE(found);
}
