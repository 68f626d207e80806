#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "proof/hp.h"
#include "proof/hunspell.h"

namespace fs = std::filesystem;
using namespace folimo::proof;

TEST(Hunspell, SearchDirsPutTheUserFolderFirst) {
  hunspell::set_dictionary_dir(fs::path("/x"));
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/u", 1);
  auto dirs = hunspell::search_dirs();
  EXPECT_EQ(dirs[0], fs::path("/x"));
  EXPECT_EQ(dirs[1], fs::path("/u/Library/Spelling"));
  ::setenv("HOME", "", 1);
  EXPECT_EQ(hunspell::search_dirs()[1], fs::path("/Library/Spelling"));
  ::setenv("HOME", home.c_str(), 1);
  hunspell::set_dictionary_dir(std::nullopt);
  auto named = hunspell::search_dirs({"dict-ru", "dict-ru-RU"});
  EXPECT_EQ(named.back().filename(), "dict-ru-RU");
}

TEST(Hunspell, FindNeedsBothFilesAndTriesTheNextLocale) {
  fs::path d = fs::temp_directory_path() / ("nuwrite-find-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  std::ofstream(d / "ru_RU.aff") << "";
  std::ofstream(d / "ru.aff") << "";
  std::ofstream(d / "ru.dic") << "1\nдом\n";
  auto p = hunspell::find_in(d, {"ru_RU", "ru"});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->dic, d / "ru.dic");
  hunspell::set_dictionary_dir(d);
  auto f = hunspell::find({"ru_RU", "ru"});
  hunspell::set_dictionary_dir(std::nullopt);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->dic, d / "ru.dic");  // the user's folder wins over the system's ru_RU
}

TEST(Hunspell, DownloadedDictionariesAreFound) {
  fs::path cfg = fs::temp_directory_path() / ("nuwrite-cfg-" + std::to_string(::getpid()));
  fs::create_directories(cfg / "NuWrite/proofing/dictionaries/zz");
  std::ofstream(cfg / "NuWrite/proofing/dictionaries/zz/zz.aff") << "";
  std::ofstream(cfg / "NuWrite/proofing/dictionaries/zz/zz.dic") << "1\nword\n";
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
  auto p = hunspell::find({"zz_ZZ", "zz"});
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->dic, cfg / "NuWrite/proofing/dictionaries/zz/zz.dic");
}

TEST(Hunspell, DecodeChoosesTheDeclaredCharacterSet) {
  auto koi = hunspell::decode("SET KOI8-R\n", "\xC1");
  ASSERT_TRUE(koi);
  EXPECT_EQ(koi->second, "а");
  auto cp = hunspell::decode("SET CP1251\n", "\xE0\x98");
  ASSERT_TRUE(cp);
  EXPECT_EQ(cp->second, "а\uFFFD");
  auto l2 = hunspell::decode("SET ISO8859-2\n", "\xA1\x80");
  ASSERT_TRUE(l2);
  EXPECT_EQ(l2->second, "Ą\u0080");
  EXPECT_EQ(hunspell::decode("SET ISO8859-1\n", "").error(), "unsupported encoding ISO8859-1");
  EXPECT_EQ(hunspell::decode("SET    \n", "").error(), "unsupported encoding ");
  EXPECT_TRUE(hunspell::decode("SET utf-8\n", "ok"));
  EXPECT_TRUE(hunspell::decode("set KOI8-R\n", "ok"));
  EXPECT_TRUE(hunspell::decode("SET\tKOI8-R\n", "ok"));
  EXPECT_TRUE(hunspell::decode(std::string(8200, '#') + "\nSET KOI8-R\n", "ok"));
  auto bad = hunspell::decode("SET UTF-8\n", "\xFF");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with(".dic: not UTF-8: ")) << bad.error();
}

TEST(Hunspell, LoadRefusesOversizedFiles) {
  fs::path d = fs::temp_directory_path() / ("nuwrite-size-" + std::to_string(::getpid()));
  fs::create_directories(d);
  fs::path aff = d / "x.aff", dic = d / "x.dic";
  std::ofstream(aff) << "";
  std::ofstream(dic) << "";
  fs::resize_file(aff, hunspell::kMaxFileBytes + 1);
  auto r = hunspell::load(aff, dic);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), aff.string() + ": too large (67108865 bytes)");
  fs::remove_all(d);
}

TEST(EnglishWorker, ValidWord) {
  for (auto w : {"don't", "rock'n'roll", "naïve"}) EXPECT_TRUE(en_hs::valid_word(w)) << w;
  for (auto w : {"'tis", "x2", "well-known", "", "''", "don\u2019t"}) EXPECT_FALSE(en_hs::valid_word(w)) << w;
  EXPECT_FALSE(en_hs::valid_word(std::string(65, 'a')));
  EXPECT_TRUE(en_hs::valid_word(std::string(64, 'a')));
}
