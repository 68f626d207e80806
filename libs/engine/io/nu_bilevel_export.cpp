#include "engine/io/nu_bilevel_export.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "engine/file_access.h"
#include "engine/io_ext.h"
#include "layout/snapshot.h"
#include "platform/folders.h"
#include "render/render.h"

namespace folimo::engine::io::nu_bilevel_export {

namespace fs = std::filesystem;
using file_access::Fd;
using Clock = std::chrono::steady_clock;

namespace {

std::atomic<uint64_t> g_scratch_counter{0};
std::mutex g_encoder_mutex;
std::optional<fs::path> g_encoder;

using Fail = std::unexpected<std::string>;
Fail fail(std::string_view s) { return Fail(std::string(s)); }

// The private folder of one export, removed with its files when dropped.
class Scratch {
 public:
  explicit Scratch(fs::path p) : path_(std::move(p)) {}
  Scratch(const Scratch&) = delete;
  ~Scratch() {
    clear_files();
    ::rmdir(path_.c_str());
  }
  void clear_files() const {
    ::unlink(input().c_str());
    ::unlink(output().c_str());
  }
  fs::path input() const { return path_ / "input.pbm"; }
  fs::path output() const { return path_ / "page.jb2"; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::expected<std::unique_ptr<Scratch>, std::string> make_scratch() {
  const char* ai = std::getenv("AI_TEMP");
  fs::path base = ai && *ai ? fs::path(ai) : platform::temp_dir();
  auto since = std::chrono::system_clock::now().time_since_epoch();
  int64_t nanos = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path p = base / fmt::format("nuwrite-jbig2-{}-{}-{}", ::getpid(), nanos, g_scratch_counter.fetch_add(1));
    // Created owner-only from the start: no moment where others may enter.
    if (::mkdir(p.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return fail("Cannot create private JBIG2 scratch directory.");
    }
    if (::chmod(p.c_str(), 0700) != 0) {
      ::rmdir(p.c_str());
      return fail("Cannot restrict private JBIG2 scratch permissions.");
    }
    return std::make_unique<Scratch>(p);
  }
  return fail("Cannot reserve private JBIG2 scratch directory.");
}

bool usable_encoder(const fs::path& p) {
  if (p.empty() || !p.is_absolute()) return false;
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

bool write_all(int fd, std::string_view b) {
  while (!b.empty()) {
    ssize_t n = ::write(fd, b.data(), b.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    b.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

uint32_t be32(std::string_view s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint32_t(uint8_t(s[at + 3]));
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Runs the encoder on the scratch files, watching its output size and time.
std::expected<std::string, std::string> run_encoder(const fs::path& encoder, const Scratch& scratch,
                                                    const Limits& limits) {
  Fd out(::open(scratch.output().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!out) return fail("Cannot create private JBIG2 output scratch.");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, scratch.path().c_str());
  std::string prog = encoder.string(), flag = "-p", input = scratch.input().string();
  char* argv[] = {prog.data(), flag.data(), input.data(), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail("Cannot start the configured JBIG2 encoder.");
  const auto started = Clock::now();
  int status = 0;
  while (true) {
    struct stat st {};
    if (::fstat(out.get(), &st) != 0 || static_cast<uint64_t>(st.st_size) > limits.max_encoded_page ||
        Clock::now() - started > limits.encoder_time) {
      kill_and_reap(pid);
      return fail("JBIG2 encoding exceeded its output or time limit.");
    }
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      kill_and_reap(pid);
      return fail("Cannot monitor the JBIG2 encoder.");
    }
    if (done == pid) break;
    std::this_thread::sleep_for(limits.poll);  // resumes after interruptions
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("The JBIG2 encoder did not complete successfully.");
  Fd in(::open(scratch.output().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!in) return fail("Cannot read JBIG2 output.");
  std::string data;
  char buf[65536];
  while (data.size() <= limits.max_encoded_page) {
    ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("Cannot read JBIG2 output.");
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  if (data.size() > limits.max_encoded_page) return fail("JBIG2 output exceeded its size limit.");
  return data;
}

// The PDF being assembled, with its object numbers fixed in advance.
struct Pdf {
  std::string out;
  std::vector<size_t> offsets;
  void object(size_t n, std::string_view body) {
    offsets[n] = out.size();
    out += fmt::format("{} 0 obj\n", n);
    out += body;
    out += "\nendobj\n";
  }
  void stream(size_t n, std::string_view entries, std::string_view data) {
    std::string body = fmt::format("<< {} /Length {} >>\nstream\n", entries, data.size());
    body += data;
    body += "\nendstream";
    object(n, body);
  }
};

}  // namespace

bool set_encoder_path(fs::path path) {
  std::lock_guard lock(g_encoder_mutex);
  if (g_encoder) return false;
  g_encoder = std::move(path);
  return true;
}

fs::path encoder_path() {
  {
    std::lock_guard lock(g_encoder_mutex);
    if (g_encoder) return *g_encoder;
  }
  auto exe = platform::executable_path();
  return exe ? exe->parent_path() / "nuwrite-jbig2" : fs::path();
}

bool is_black(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto over_white = [a](uint8_t c) { return std::min<uint32_t>(uint32_t(c) + 255 - a, 255); };
  return 299 * over_white(r) + 587 * over_white(g) + 114 * over_white(b) < kLuminanceThreshold;
}

std::vector<uint8_t> pack_bits(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  const size_t stride = (width + 7) / 8;
  std::vector<uint8_t> rows(stride * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* px = rgba.data() + size_t(y) * width * 4;
    uint8_t* row = rows.data() + size_t(y) * stride;
    for (uint32_t x = 0; x < width; ++x, px += 4)
      if (is_black(px[0], px[1], px[2], px[3])) row[x / 8] |= uint8_t(0x80 >> (x % 8));
  }
  return rows;
}

std::optional<std::string> check_stream(std::string_view s, uint32_t w, uint32_t h) {
  if (s.size() < 27) return "The JBIG2 encoder returned a truncated page stream.";
  if (be32(s, 0) != 0 || uint8_t(s[4]) != 0x30 || s[5] != 0 || s[6] != 1 || be32(s, 7) != 19 || be32(s, 11) != w ||
      be32(s, 15) != h)
    return "The JBIG2 encoder returned unexpected page framing or dimensions.";
  if (s.size() < 67) return "The JBIG2 generic region is truncated.";
  if (be32(s, 30) != 1 || uint8_t(s[34]) != 0x26 || s[35] != 0 || s[36] != 1 || be32(s, 37) != s.size() - 41 ||
      be32(s, 41) != w || be32(s, 45) != h)
    return "The encoder did not return a single lossless generic JBIG2 region.";
  return std::nullopt;
}

std::expected<std::string, std::string> export_(const doc::Document& doc, bool markup, bool comments,
                                                const fs::path& encoder, const Limits& limits) {
  if (!usable_encoder(encoder)) return fail("The JBIG2 encoder is not configured or is unavailable.");
  const auto start = Clock::now();
  layout::LayoutCache cache;
  auto laid = layout::layout_snapshot(doc, cache, io_ext::export_layout_options(markup));
  const size_t n = laid->pages.size();
  if (n < 1 || n > limits.max_pages) return fail("Black-and-white export supports 1\u2013100 pages per copy.");
  auto scratch = make_scratch();
  if (!scratch) return std::unexpected(scratch.error());
  Pdf pdf;
  pdf.out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  pdf.offsets.assign(3 * n + 3, 0);
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (size_t i = 0; i < n; ++i) kids += fmt::format("{}{} 0 R", i ? " " : "", 3 * i + 3);
  pdf.object(2, fmt::format("<< /Type /Pages /Count {} /Kids [{}] >>", n, kids));
  uint64_t total_pixels = 0;
  render::RenderOptions ro;
  ro.display.show_markup = markup;
  (void)comments;  // the markup layout carries the comment balloons
  for (size_t i = 0; i < n; ++i) {
    if (Clock::now() - start > limits.export_time) return fail("Black-and-white PDF export exceeded its time limit.");
    const layout::Page& page = laid->pages[i];
    render::PageGeometry g = render::page_geometry(page);
    if (!std::isfinite(g.width) || !std::isfinite(g.height) || g.width <= 0 || g.height <= 0)
      return fail("The page has invalid dimensions.");
    float fw = std::ceil(g.width * kScale), fh = std::ceil(g.height * kScale);
    if (!(fw >= 1 && fh >= 1 && fw <= limits.max_side && fh <= limits.max_side) ||
        uint64_t(fw) * uint64_t(fh) > limits.max_page_pixels)
      return fail("The page exceeds the black-and-white export raster limit.");
    const uint32_t w = uint32_t(fw), h = uint32_t(fh);
    total_pixels += uint64_t(w) * h;
    if (total_pixels > limits.max_total_pixels) return fail("Black-and-white export exceeds the total pixel limit.");
    render::Rendered img = render::render_region(doc, page, w, h, render::Transform::scale(kScale, kScale), ro);
    if (img.width != w || img.height != h) return fail("The page renderer returned unexpected raster dimensions.");
    if (img.rgba.size() != uint64_t(w) * h * 4 || uint64_t(w) * h * 4 > limits.max_rgba_bytes)
      return fail("Invalid pixel buffer for black-and-white export.");
    std::vector<uint8_t> bits = pack_bits(img.rgba, w, h);
    img = {};
    {
      Fd pbm(::open((*scratch)->input().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
      std::string header = fmt::format("P4\n{} {}\n", w, h);
      if (!pbm || !write_all(pbm.get(), header) ||
          !write_all(pbm.get(), std::string_view(reinterpret_cast<const char*>(bits.data()), bits.size())) ||
          !pbm.close())
        return fail("Cannot write private JBIG2 input scratch.");
    }
    auto stream = run_encoder(encoder, **scratch, limits);
    if (!stream) return std::unexpected(stream.error());
    if (auto bad = check_stream(*stream, w, h)) return std::unexpected(*bad);
    pdf.object(3 * i + 3, fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {:.5f} {:.5f}] /Resources << "
                                      "/XObject << /Im0 {} 0 R >> >> /Contents {} 0 R >>",
                                      g.width, g.height, 3 * i + 4, 3 * i + 5));
    pdf.stream(3 * i + 4,
               fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceGray "
                           "/BitsPerComponent 1 /Filter /JBIG2Decode",
                           w, h),
               *stream);
    pdf.stream(3 * i + 5, "", fmt::format("q\n{:.5f} 0 0 {:.5f} 0 0 cm\n/Im0 Do\nQ\n", g.width, g.height));
    if (pdf.out.size() > limits.max_pdf) return fail("Black-and-white PDF exceeds its output size limit.");
    (*scratch)->clear_files();
  }
  for (size_t k = 1; k < 3 * n + 3; ++k)
    if (pdf.offsets[k] == 0) return fail("The PDF page tree is incomplete.");
  size_t xref = pdf.out.size();
  pdf.out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", 3 * n + 3);
  for (size_t k = 1; k < 3 * n + 3; ++k) pdf.out += fmt::format("{:010} 00000 n \n", pdf.offsets[k]);
  pdf.out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", 3 * n + 3, xref);
  return std::move(pdf.out);
}

}  // namespace folimo::engine::io::nu_bilevel_export
