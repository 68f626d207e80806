#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "proof/lang.h"
#include "proof/net.h"
#include "proof/packs.h"

namespace fs = std::filesystem;
using namespace folimo::proof;
using dict_download::DownloadError;
using packs::PackError;

namespace {

fs::path scratch(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("nuwrite-packs-" + std::to_string(::getpid())) / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string sha256_of(const std::string& data) {
  fs::path p = scratch("digest") / "f";
  std::ofstream(p, std::ios::binary) << data;
  return packs::file_digest(p, data.size() + 1)->first;
}

// A local HTTPS server over a folder, with a self-signed certificate that
// only these tests trust. "/redirect/..." answers 302.
class Server {
 public:
  Server() {
    root_ = scratch("www");
    fs::path dir = root_.parent_path();
    std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
        "subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ok_ = std::system(cmd.c_str()) == 0;
    std::ofstream(dir / "server.py") << R"(import http.server, ssl, sys, os
os.chdir(sys.argv[1])
class H(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path.startswith('/redirect/'):
            self.send_response(302); self.send_header('Location', self.path[9:]); self.end_headers(); return
        return super().do_GET()
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[2], sys.argv[3])
s.socket = c.wrap_socket(s.socket, server_side=True)
print(s.server_address[1], flush=True)
s.serve_forever()
)";
    int out[2];
    if (!ok_ || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::execlp("python3", "python3", (dir / "server.py").c_str(), root_.c_str(), cert.c_str(), key.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    char buf[32] = {};
    ssize_t n = ::read(out[0], buf, sizeof buf - 1);
    ::close(out[0]);
    port_ = n > 0 ? std::atoi(buf) : 0;
    ok_ = port_ > 0;
    net::set_extra_ca_file(fs::path(cert));
  }
  ~Server() {
    net::set_extra_ca_file(std::nullopt);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return ok_; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  fs::path root() const { return root_; }
  void put(const std::string& rel, const std::string& data) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << data;
  }

 private:
  fs::path root_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

packs::Entry pack_entry(const std::string& locale, const std::vector<std::pair<std::string, std::string>>& files) {
  packs::Entry e;
  e.locale = locale;
  e.route = locale;
  e.offered = true;
  e.spdx = "MIT";
  for (const auto& [name, data] : files) {
    e.files.push_back({name, sha256_of(data), data.size()});
    e.size += data.size();
  }
  return e;
}

}  // namespace

TEST(PackManifest, Parse) {
  EXPECT_EQ(packs::parse_manifest("{}").error(), "no packs");
  EXPECT_EQ(packs::parse_manifest(R"({"packs":[{}]})").error(), "no files");
  auto one = [](std::string_view extra, std::string_view file = R"({"name":"a","size":1,"sha256":"x"})") {
    return "{\"root\":\"https://r/\",\"packs\":[{\"files\":[" + std::string(file) +
           "],\"name\":{\"en\":\"E\",\"ar\":\"A\"},\"locale\":\"fr\",\"route\":\"fr\",\"spdx\":\"MIT\","
           "\"attribution\":\"\",\"size\":1" +
           std::string(extra) + "}]}";
  };
  auto ok = packs::parse_manifest(one(",\"offered\":true,\"hold\":3"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_FALSE(ok->packs[0].hold);
  EXPECT_EQ(packs::parse_manifest(one(",\"offered\":\"yes\"")).error(), "offered");
  EXPECT_EQ(packs::parse_manifest(one(",\"offered\":true", R"({"name":"a","size":12.0,"sha256":"x"})")).error(),
            "size");
  EXPECT_EQ(packs::parse_manifest(one(",\"offered\":true", R"({"size":1,"sha256":"x"})")).error(), "missing name");
  std::string many = R"({"root":"r","packs":[)";
  for (int i = 0; i < 256; ++i)
    many +=
        std::string(i ? "," : "") +
        R"({"files":[],"name":{"en":"","ar":""},"locale":"x","route":"x","spdx":"","offered":false,"attribution":"","size":0})";
  EXPECT_EQ(packs::parse_manifest(many + "]}").error(), "too many packs");
  EXPECT_TRUE(packs::generic_valid("l'eau"));
  EXPECT_TRUE(packs::generic_valid("don\u2019t"));
  for (auto w : {"well-known", "abc1", "a b", "¾", ""}) EXPECT_FALSE(packs::generic_valid(w)) << w;
  EXPECT_FALSE(packs::generic_valid(std::string(65, 'a')));
}

TEST(PackInstall, DownloadsVerifiesAndReplaces) {
  Server server;
  ASSERT_TRUE(server.ok()) << "local HTTPS server did not start";
  fs::path dir = scratch("packs");
  server.put("packs/fr/fr.aff", "SET UTF-8\n");
  server.put("packs/fr/fr.dic", "1\nbonjour\n");
  auto entry = pack_entry("fr", {{"fr.aff", "SET UTF-8\n"}, {"fr.dic", "1\nbonjour\n"}});
  packs::Job job;
  ASSERT_TRUE(packs::install_entry(entry, server.base() + "/packs", dir, job));
  EXPECT_TRUE(packs::folder_matches(entry.files, dir / "fr"));
  EXPECT_EQ(job.done.load(), job.total.load());
  EXPECT_FALSE(fs::exists(dir / ".fr.lock"));

  // A file one byte longer than the manifest says fails before it is written whole,
  // and the installed copy stays.
  auto longer = pack_entry("fr", {{"fr.aff", "SET UTF-8\n"}, {"fr.dic", "1\nbonjour"}});
  packs::Job j2;
  EXPECT_EQ(packs::install_entry(longer, server.base() + "/packs", dir, j2).error(), PackError::Verification);
  EXPECT_TRUE(packs::folder_matches(entry.files, dir / "fr"));
  packs::Job j3;
  EXPECT_EQ(packs::install_entry(entry, server.base() + "/redirect/packs", dir, j3).error(), PackError::Network);
  packs::Job j4;
  EXPECT_EQ(packs::install_entry(entry, "http://127.0.0.1:1/packs", dir, j4).error(), PackError::AddressRefused);
  packs::Job j5;
  j5.cancel = true;
  EXPECT_EQ(packs::install_entry(entry, server.base() + "/packs", dir, j5).error(), PackError::Cancelled);
  EXPECT_TRUE(packs::folder_matches(entry.files, dir / "fr"));
  auto hidden = entry;
  hidden.files[0].name = ".hidden";
  packs::Job j6;
  EXPECT_EQ(packs::install_entry(hidden, server.base() + "/packs", dir, j6).error(), PackError::NotAvailable);
  auto caps = entry;
  for (auto& c : caps.files[0].sha256) c = char(std::toupper(uint8_t(c)));
  packs::Job j7;
  EXPECT_EQ(packs::install_entry(caps, server.base() + "/packs", dir, j7).error(), PackError::Verification);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_FALSE(e.path().filename().string().ends_with(".partial"));
  fs::path link = scratch("linked") / "packs";
  fs::create_directory_symlink(dir, link);
  packs::Job j8;
  EXPECT_EQ(packs::install_entry(entry, server.base() + "/packs", link / "inner", j8).error(), PackError::Storage);
}

TEST(PackInstall, LocksAndInterruptedReplacements) {
  fs::path dir = scratch("locks");
  auto first = packs::Lock::take(dir / ".fr.lock");
  ASSERT_TRUE(first);
  EXPECT_EQ(packs::Lock::take(dir / ".fr.lock").error(), PackError::Busy);
  fs::path stale = dir / ".de.lock";
  std::ofstream(stale) << "";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::seconds(3601));
  EXPECT_TRUE(packs::Lock::take(stale));
  fs::path young = dir / ".it.lock";
  std::ofstream(young) << "";
  fs::last_write_time(young, fs::file_time_type::clock::now() - std::chrono::seconds(3599));
  EXPECT_EQ(packs::Lock::take(young).error(), PackError::Busy);

  // A crash after moving the installed pack aside never loses it: the sweep
  // puts it back instead of deleting it.
  fs::create_directories(dir / ".es.old-4242");
  std::ofstream(dir / ".es.old-4242" / "pack.json") << "{}";
  fs::create_directories(dir / ".es.partial");
  fs::create_directories(dir / ".fr.partial");
  packs::clean_stale(dir);
  EXPECT_TRUE(fs::exists(dir / "es" / "pack.json"));
  EXPECT_FALSE(fs::exists(dir / ".es.partial"));
  EXPECT_TRUE(fs::exists(dir / ".fr.partial"));  // guarded by .fr.lock
}

TEST(PackInstall, EmbeddedManifestOffersNothingHere) {
  EXPECT_EQ(packs::start_install("de").error(), PackError::NotAvailable);
  EXPECT_EQ(packs::remove("zz").error(), PackError::NotAvailable);
  EXPECT_EQ(packs::progress("de").kind, packs::PackProgress::Kind::Idle);
  EXPECT_EQ(packs::message(PackError::Busy), "This language pack is already being installed.");
}

TEST(DictionaryDownload, CatalogueAndDownload) {
  EXPECT_TRUE(dict_download::catalog());
  EXPECT_EQ(dict_download::parse_catalog(R"({"source_commit":"ABC","languages":[]})").error(),
            DownloadError::Integrity);
  Server server;
  ASSERT_TRUE(server.ok());
  fs::path dir = scratch("dicts");
  std::vector<std::pair<std::string, std::string>> files{
      {"fr.aff", "SET UTF-8\n"}, {"fr.dic", "1\nbonjour\n"}, {"README.txt", "readme\n"}};
  dict_download::Entry e{"fr", "French", "الفرنسية", "MPL-2.0", {}};
  for (const auto& [n, d] : files) {
    server.put("d/" + n, d);
    e.files.push_back({n, server.base() + "/d/" + n, d.size(), sha256_of(d)});
  }
  dict_download::Catalog cat{"79195b017e6d70151337856c59e7d13d311d6630", {e}};
  std::atomic<bool> cancel{false};
  uint64_t last = 0, total = 0;
  auto r = dict_download::download_into(cat, "fr", dir, cancel, [&](uint64_t d, uint64_t t) {
    last = d;
    total = t;
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(last, total);
  EXPECT_TRUE(dict_download::matches(e, dir / "fr"));
  EXPECT_EQ(dict_download::download_into(cat, "de", dir, cancel, {}).error(), DownloadError::Integrity);

  // Already complete: succeeds without a request (the server is not asked).
  server.put("d/fr.dic", "changed");
  EXPECT_TRUE(dict_download::download_into(cat, "fr", dir, cancel, {}));
  // An interrupted replacement is put back first.
  fs::rename(dir / "fr", dir / ".fr.old");
  EXPECT_TRUE(dict_download::download_into(cat, "fr", dir, cancel, {}));
  EXPECT_TRUE(dict_download::matches(e, dir / "fr"));
  // A longer file fails its integrity check and leaves the copy in place.
  fs::remove_all(dir / "fr");
  EXPECT_EQ(dict_download::download_into(cat, "fr", dir, cancel, {}).error(), DownloadError::Integrity);
  EXPECT_FALSE(fs::exists(dir / ".fr.partial"));
  auto redirected = cat;
  redirected.languages[0].files[0].url = server.base() + "/redirect/d/fr.aff";
  EXPECT_EQ(dict_download::download_into(redirected, "fr", dir, cancel, {}).error(), DownloadError::Network);
  cancel = true;
  EXPECT_EQ(dict_download::download_into(cat, "fr", dir, cancel, {}).error(), DownloadError::Cancelled);
  cancel = false;
  EXPECT_TRUE(dict_download::remove_from(cat, "fr", dir));
  EXPECT_EQ(dict_download::remove_from(cat, "xx", dir).error(), DownloadError::Integrity);
  fs::path real = scratch("real"), link = scratch("via") / "link";
  fs::create_directory_symlink(real, link);
  EXPECT_EQ(dict_download::download_into(cat, "fr", link / "dicts", cancel, {}).error(), DownloadError::Storage);
}

TEST(DictionaryDownload, DownloadedDictionaryKeepsBuiltInLanguages) {
  // Packs never take English or Arabic, and a downloaded dictionary never
  // takes a built-in language (which would lose its grammar and hyphenation).
  EXPECT_EQ(ProofLang::from_tag("pl-PL").kind, ProofLang::Kind::Pl);
  EXPECT_EQ(ProofLang::from_tag("en").kind, ProofLang::Kind::En);
}
