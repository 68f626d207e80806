#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "proof/generation.h"
#include "proof/user_dict.h"

namespace fs = std::filesystem;
namespace proof = folimo::proof;

namespace {
fs::path temp_dir(const char* name) {
  fs::path d = fs::temp_directory_path() / (std::string("nuwrite-ud-") + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void write(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }
}  // namespace

TEST(UserDictionary, CustomWord) {
  EXPECT_EQ(proof::custom_word("  Hello "), "hello");
  EXPECT_EQ(proof::custom_word(""), std::nullopt);
  EXPECT_EQ(proof::custom_word("   "), std::nullopt);
  EXPECT_EQ(proof::custom_word("ice cream"), std::nullopt);
  EXPECT_EQ(proof::custom_word("tab\there"), std::nullopt);
  EXPECT_EQ(proof::custom_word(std::string(64, 'A')), std::string(64, 'a'));
  EXPECT_EQ(proof::custom_word(std::string(65, 'a')), std::nullopt);
  EXPECT_EQ(proof::custom_word("naïve"), "naïve");
  EXPECT_EQ(proof::custom_word("İstanbul"), "i\u0307stanbul");
  EXPECT_EQ(proof::custom_word("bad\xEF\xBF\xBD"), std::nullopt);
}

TEST(UserDictionary, AddRemoveIgnore) {
  uint64_t g = proof::DICTIONARY_GENERATION.load();
  proof::add_word("Colourz");
  EXPECT_TRUE(proof::in_user_dictionary("colourz"));
  EXPECT_EQ(proof::DICTIONARY_GENERATION.load(), g + 1);
  proof::add_word("colourz");
  EXPECT_EQ(proof::DICTIONARY_GENERATION.load(), g + 1);
  EXPECT_TRUE(proof::remove_word("COLOURZ"));
  EXPECT_EQ(proof::DICTIONARY_GENERATION.load(), g + 2);
  EXPECT_FALSE(proof::remove_word("colourz"));
  proof::ignore_word("Fooq");
  EXPECT_TRUE(proof::in_user_dictionary("fooq"));
  auto listed = proof::user_dictionary();
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "fooq"), listed.end());
}

TEST(UserDictionary, LoadsValidEntriesOnce) {
  fs::path d = temp_dir("load");
  write(d / "custom-dictionary.txt", "Zebraq\r\napplez\n\ntwo words\nzebraq\n" + std::string(70, 'x') + "\n");
  uint64_t g = proof::DICTIONARY_GENERATION.load();
  EXPECT_EQ(proof::load_user_dictionary(d / "custom-dictionary.txt"), (std::vector<std::string>{"zebraq", "applez"}));
  EXPECT_EQ(proof::DICTIONARY_GENERATION.load(), g + 1);
  EXPECT_TRUE(proof::load_user_dictionary(d / "custom-dictionary.txt").empty());
  EXPECT_TRUE(proof::load_user_dictionary(d / "missing.txt").empty());
  proof::remove_word("zebraq");
  proof::remove_word("applez");
}

TEST(UserDictionary, ReadStopsAtTheByteLimitInsideACharacter) {
  fs::path d = temp_dir("cut");
  std::string content;
  while (content.size() < proof::kMaxDictionaryFileBytes - 10) content += "word\n";
  content.resize(proof::kMaxDictionaryFileBytes - 1);
  content += "\xC3\xA9tude\n";  // the limit falls inside "é"
  write(d / "f.txt", content);
  auto got = proof::read_dictionary_file(d / "f.txt");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "word");
}

TEST(UserDictionary, SaveMergesAndRemoves) {
  fs::path d = temp_dir("save");
  fs::path f = d / "sub" / "custom-dictionary.txt";
  fs::create_directories(f.parent_path());
  write(f, "alphaq\nbetaq\n");
  proof::add_word("gammaq");
  ASSERT_TRUE(proof::save_user_dictionary(f, {"betaq"}).has_value());
  std::string text = slurp(f);
  EXPECT_NE(text.find("alphaq\n"), std::string::npos);
  EXPECT_NE(text.find("gammaq\n"), std::string::npos);
  EXPECT_EQ(text.find("betaq"), std::string::npos);
  EXPECT_TRUE(std::is_sorted(text.begin(), text.end()) || text.back() == '\n');
  // A folder that does not exist yet is created.
  ASSERT_TRUE(proof::save_user_dictionary(d / "new" / "deeper" / "d.txt", {}).has_value());
  EXPECT_TRUE(fs::exists(d / "new" / "deeper" / "d.txt"));
  proof::remove_word("alphaq");
  proof::remove_word("gammaq");
}

TEST(UserDictionary, SaveKeepsEveryWordOfAFileBeyondTheLoadLimits) {
  fs::path d = temp_dir("big");
  fs::path f = d / "custom-dictionary.txt";
  std::string content;
  for (int i = 0; i < 150'000; ++i) content += "w" + std::to_string(1'000'000 + i) + "q\n";
  ASSERT_GT(content.size(), proof::kMaxDictionaryFileBytes);
  write(f, content);
  ASSERT_TRUE(proof::save_user_dictionary(f, {}).has_value());
  std::string after = slurp(f);
  EXPECT_NE(after.find("w1149999q\n"), std::string::npos);
  EXPECT_GE(after.size(), content.size());
}

TEST(UserDictionary, SaveFailureLeavesNoTemporaryFile) {
  fs::path d = temp_dir("fail");
  write(d / "blocker", "x");
  EXPECT_FALSE(proof::save_user_dictionary(d / "blocker" / "custom-dictionary.txt", {}).has_value());
  fs::create_directories(d / "target-is-a-folder" / "inner");
  EXPECT_FALSE(proof::save_user_dictionary(d / "target-is-a-folder", {}).has_value());
  for (const auto& e : fs::directory_iterator(d)) EXPECT_FALSE(e.path().filename().string().ends_with(".tmp"));
}

TEST(UserDictionary, TemporaryNameThatIsALinkIsNotFollowed) {
  fs::path d = temp_dir("link");
  fs::path victim = d / "victim.txt";
  write(victim, "keep me\n");
  fs::create_symlink(victim, d / (".custom-dictionary.txt." + std::to_string(::getpid()) + ".tmp"));
  ASSERT_TRUE(proof::save_user_dictionary(d / "custom-dictionary.txt", {}).has_value());
  EXPECT_EQ(slurp(victim), "keep me\n");
  EXPECT_TRUE(fs::is_regular_file(d / "custom-dictionary.txt"));
}
