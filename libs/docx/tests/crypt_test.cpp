#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "docx/base64.h"
#include "docx/cfb.h"
#include "docx/crypt.h"
#include "docx/package.h"

using namespace folimo::docx;
using namespace folimo::docx::crypt;

namespace {
// A fast spin count for tests that do not measure the hash itself.
constexpr uint32_t kSpin = 1000;

std::string bytes_of(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return s;
}

std::string message(const std::expected<Secret, DocxError>& r) { return r ? "ok" : r.error().message(); }

// Rewrites the EncryptionInfo stream of an encrypted file.
std::string with_info(const std::string& file, const std::string& info) {
  auto r = cfb::Reader::open(file);
  cfb::Writer w;
  EXPECT_TRUE(w.add_stream("/EncryptionInfo", info).has_value());
  EXPECT_TRUE(w.add_stream("/EncryptedPackage", *r->read("/EncryptedPackage", 1 << 30)).has_value());
  return *w.finish();
}

std::string info_text(const std::string& file) {
  auto r = cfb::Reader::open(file);
  return *r->read("/EncryptionInfo", 1 << 20);
}

void replace(std::string& s, std::string_view from, std::string_view to) {
  size_t i = s.find(from);
  ASSERT_NE(i, std::string::npos) << from;
  s.replace(i, from.size(), to);
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("docx-test-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string write(const std::string& name, const std::string& data) const {
    auto p = path / name;
    std::ofstream(p, std::ios::binary) << data;
    return p.string();
  }
  std::string read(const std::string& name) const {
    std::ifstream f(path / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

std::string unhex(std::string_view h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
  return out;
}

bool python_has(const char* module) {
  std::string cmd = std::string("/usr/bin/python3 -c 'import ") + module + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}
}  // namespace

TEST(Cfb, WriteAndReadBack) {
  cfb::Writer w;
  ASSERT_TRUE(w.add_stream("/a/b/small", "tiny").has_value());
  ASSERT_TRUE(w.add_stream("/a/big", bytes_of(70000)).has_value());
  ASSERT_TRUE(w.add_stream("/empty", "").has_value());
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(w.add_stream("/many/s" + std::to_string(i), bytes_of(i * 300)).has_value());
  EXPECT_FALSE(w.add_stream("/a/big", "again").has_value());
  EXPECT_FALSE(w.add_stream("/" + std::string(32, 'n'), "x").has_value());
  auto file = w.finish();
  ASSERT_TRUE(file.has_value());
  auto r = cfb::Reader::open(*file);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r->read("/A/B/SMALL", 100), "tiny");
  EXPECT_EQ(*r->read("/a/big", 70000), bytes_of(70000));
  EXPECT_EQ(r->read("/a/big", 69999).error(), "too large");
  EXPECT_EQ(*r->read("/empty", 0), "");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(*r->read("/many/s" + std::to_string(i), 1 << 20), bytes_of(i * 300));
  EXPECT_FALSE(r->is_stream("/a"));
  EXPECT_FALSE(r->is_stream("/missing"));
  EXPECT_EQ(r->streams().size(), 23u);
}

TEST(Cfb, RefusesDamage) {
  EXPECT_FALSE(cfb::Reader::open("short").has_value());
  cfb::Writer w;
  ASSERT_TRUE(w.add_stream("/s", bytes_of(9000)).has_value());
  std::string file = *w.finish();
  // Truncated: the big stream runs off the end.
  auto cut = cfb::Reader::open(file.substr(0, file.size() / 2));
  EXPECT_TRUE(!cut || !cut->read("/s", 1 << 20).has_value());
  // Sectors 0-17 hold the stream, 18 the directory, 19 the FAT. A FAT
  // entry that points back into its own chain is a loop, not a hang.
  std::string loop = file;
  size_t fat = (19 + 1) * 512;
  loop[fat + 5 * 4] = 2;
  loop[fat + 5 * 4 + 1] = loop[fat + 5 * 4 + 2] = loop[fat + 5 * 4 + 3] = 0;
  auto looped = cfb::Reader::open(loop);
  ASSERT_TRUE(looped.has_value());
  EXPECT_EQ(looped->read("/s", 1 << 20).error(), "broken sector chain");
}

// Storages whose child trees name each other: listing streams visits each
// entry once instead of walking the cycle to the depth limit.
TEST(Cfb, StorageCyclesAreListedOnce) {
  cfb::Writer w;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(w.add_stream("/s" + std::to_string(i) + "/x", "v").has_value());
  std::string file = *w.finish();
  auto entry_name = [&](size_t at) {
    std::string name;
    for (size_t k = 0; k + 1 < 64 && file[at + k] != 0; k += 2) name += file[at + k];
    return name;
  };
  auto rd32 = [&](size_t at) {
    return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 | uint32_t(uint8_t(file[at + 2])) << 16 |
           uint32_t(uint8_t(file[at + 3])) << 24;
  };
  uint32_t top = 0;
  std::vector<size_t> storages;
  for (size_t at = 512; at + 128 <= file.size(); at += 128) {
    if (file[at + 66] == 5 && entry_name(at) == "Root Entry") top = rd32(at + 76);
    if (file[at + 66] == 1) storages.push_back(at);
  }
  ASSERT_EQ(storages.size(), 10u);
  for (size_t at : storages) std::memcpy(&file[at + 76], &top, 4);  // every storage holds all of them
  auto r = cfb::Reader::open(file);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_LE(r->streams().size(), 10u);
}

TEST(Crypt, HashNamesAndBuildingBlocks) {
  EXPECT_EQ(hash::parse("sha-512"), Hash::Sha512);
  EXPECT_EQ(hash::parse("SHA1"), Hash::Sha1);
  EXPECT_EQ(hash::parse("Sha-384"), Hash::Sha384);
  EXPECT_EQ(hash::parse("MD5"), std::nullopt);
  EXPECT_EQ(padded(""), "");
  EXPECT_EQ(padded("a").size(), 16u);
  EXPECT_EQ(padded(std::string(32, 'a')).size(), 32u);
  EXPECT_EQ(make_iv(Hash::Sha1, "abc", std::nullopt, 6), "abc\x36\x36\x36");
  EXPECT_EQ(cbc_decrypt(std::string(16, 'k'), std::string(16, 'i'), "abc").error().message(),
            "encrypted document: encrypted data isn't a whole number of blocks");
  EXPECT_EQ(cbc_decrypt(std::string(16, 'k'), "short", std::string(16, 'd')).error().message(),
            "encrypted document: bad initialization vector");
  EXPECT_EQ(Aes::make("12345").error().message(), "encrypted document: unsupported AES key length 40 bits");
  EXPECT_EQ(random(300)->size(), 300u);
  EXPECT_EQ(bad().message(), "encrypted document: the document is damaged (its integrity check failed)");
  // Known-answer: AES-128-CBC of FIPS-197's example block with a zero IV.
  std::string key("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
  std::string plain("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);
  EXPECT_EQ(*cbc_encrypt(key, std::string(16, '\0'), plain),
            std::string("\x69\xc4\xe0\xd8\x6a\x7b\x04\x30\xd8\xcd\xb7\x80\x70\xb4\xc5\x5a", 16));
}

TEST(Crypt, KnownKeyDerivation) {
  // A published example of the agile key derivation (SHA-512, 100000 spins).
  std::string salt = unhex("4c725d45dc610f939412a04da7910466");
  std::string encrypted_key = unhex("a16cd5165a7ab9d271113ed386a78cf49692e8e527b0c5fc0055ed080b7cb94b");
  std::string expected = unhex("40206609d9faadf24b076aebf2c435b74292c8b8a7aa81bc679be89711b02ac2");
  Secret H = iterate(Hash::Sha512, salt, "Password1234_", 100000);
  Secret k = derive_key(Hash::Sha512, H.view(), std::string_view("\x14\x6e\x0b\xe7\xab\xac\xd0\xd6", 8), 32);
  EXPECT_EQ(*cbc_decrypt(k.view(), make_iv(Hash::Sha512, salt, std::nullopt, 16), encrypted_key), expected);
}

TEST(Crypt, DataSpaceStreams) {
  EXPECT_EQ(data_space_version().size(), 76u);
  EXPECT_EQ(data_space_map().size(), 112u);
  EXPECT_EQ(data_space_definition().size(), 64u);
  EXPECT_EQ(primary_transform().size(), 200u);
}

TEST(Crypt, RoundTripAtSegmentEdges) {
  for (size_t n : {0u, 1u, 15u, 16u, 4095u, 4096u, 4097u}) {
    std::string pkg = bytes_of(n);
    auto file = encrypt_with_spin_count(pkg, "secret", kSpin);
    ASSERT_TRUE(file.has_value()) << file.error().message();
    EXPECT_TRUE(is_encrypted(*file));
    auto plain = decrypt(*file, "secret");
    ASSERT_TRUE(plain.has_value()) << plain.error().message();
    EXPECT_EQ(plain->str(), pkg) << n;
  }
}

TEST(Crypt, PasswordsAndDamage) {
  std::string pkg = bytes_of(5000);
  auto file = *encrypt_with_spin_count(pkg, "secret", kSpin);
  auto again = *encrypt_with_spin_count(pkg, "secret", kSpin);
  EXPECT_NE(file, again);
  EXPECT_EQ(message(decrypt(file, std::nullopt)), "this document is protected with a password");
  EXPECT_EQ(message(decrypt(file, "Secret")), "the password is incorrect");
  EXPECT_EQ(message(decrypt(file, "")), "the password is incorrect");
  // One flipped byte anywhere in the stored package, the size field included.
  auto r = cfb::Reader::open(file);
  std::string stream = *r->read("/EncryptedPackage", 1 << 20);
  for (size_t at : {size_t{0}, size_t{100}, stream.size() - 1}) {
    std::string damaged = stream;
    damaged[at] ^= 1;
    cfb::Writer w;
    ASSERT_TRUE(w.add_stream("/EncryptionInfo", info_text(file)).has_value());
    ASSERT_TRUE(w.add_stream("/EncryptedPackage", damaged).has_value());
    EXPECT_EQ(message(decrypt(*w.finish(), "secret")),
              "encrypted document: the document is damaged (its integrity check failed)");
  }
  EXPECT_FALSE(is_encrypted("PK\x03\x04 not an encrypted file"));
  cfb::Writer only_info;
  ASSERT_TRUE(only_info.add_stream("/EncryptionInfo", "x").has_value());
  EXPECT_FALSE(is_encrypted(*only_info.finish()));
}

TEST(Crypt, PasswordLengthAndSpinCap) {
  std::string arabic;
  for (int i = 0; i < 255; ++i) arabic += "\xD8\xB3";
  EXPECT_TRUE(encrypt_with_spin_count("x", arabic, 1).has_value());
  EXPECT_EQ(encrypt_with_spin_count("x", arabic + "a", 1).error().message(),
            "encrypted document: passwords are at most 255 characters");
  EXPECT_EQ(encrypt_with_spin_count("x", "", 1).error().message(), "encrypted document: the password is empty");
  std::string file = *encrypt_with_spin_count("pkg", "p", 20'000'000);
  std::string info = info_text(file);
  EXPECT_TRUE(info.starts_with(std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) +
                               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption "));
  EXPECT_NE(info.find("spinCount=\"10000000\""), std::string::npos);
}

TEST(Crypt, DescriptorChecks) {
  std::string file = *encrypt_with_spin_count("package", "pw", 10);
  std::string info = info_text(file);
  auto with = [&](std::string_view from, std::string_view to) {
    std::string i = info;
    replace(i, from, to);
    return message(decrypt(with_info(file, i), "pw"));
  };
  auto version = [&](char major, char minor) {
    std::string i = info;
    i[0] = major;
    i[2] = minor;
    return message(decrypt(with_info(file, i), std::nullopt));
  };
  const std::string standard =
      "encrypted document: this file uses Standard encryption (Office 2007), which Nuvex Viduv can't open yet";
  EXPECT_EQ(version(2, 2), standard);
  EXPECT_EQ(version(3, 2), standard);
  EXPECT_EQ(version(4, 2), standard);
  EXPECT_EQ(version(3, 3), "encrypted document: this file uses extensible encryption, which Nuvex Viduv can't open");
  EXPECT_EQ(version(2, 3), "encrypted document: unknown encryption version 2.3");
  EXPECT_EQ(message(decrypt(with_info(file, "abc"), "pw")), "encrypted document: EncryptionInfo is truncated");

  EXPECT_EQ(with("spinCount=\"10\"", "spinCount=\"10000001\""),
            "encrypted document: spinCount 10000001 is over the allowed maximum");
  EXPECT_EQ(with("spinCount=\"10\"", "spinCount=\"+10\""), "ok");
  EXPECT_EQ(with("spinCount=\"10\"", "spinCount=\"-10\""), "encrypted document: bad spinCount");
  EXPECT_EQ(with("spinCount=\"10\"", "spinCount=\"\""), "encrypted document: bad spinCount");
  EXPECT_EQ(with("spinCount=\"10\"", ""),
            "encrypted document: this file isn't protected with a password (only certificate encryption is listed)");
  EXPECT_EQ(with("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"aes\""), "ok");
  EXPECT_EQ(with("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"DES\""),
            "encrypted document: the \"DES\" cipher isn't supported");
  EXPECT_EQ(with("cipherAlgorithm=\"AES\"", ""), "encrypted document: the \"\" cipher isn't supported");
  EXPECT_EQ(with("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"sha-512\""), "ok");
  EXPECT_EQ(with("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD\\5\""),
            "encrypted document: the \"MD\\\\5\" hash algorithm isn't supported");
  EXPECT_EQ(with("hashSize=\"64\"", "hashSize=\"32\""),
            "encrypted document: hashSize doesn't match the hash algorithm");
  EXPECT_EQ(with("blockSize=\"16\"", "blockSize=\"8\""), "encrypted document: AES needs a block size of 16, not 8");
  EXPECT_EQ(with("keyBits=\"256\"", "keyBits=\"100\""), "encrypted document: unsupported AES key size 100");
  EXPECT_EQ(with("saltSize=\"16\"", "saltSize=\"15\""), "encrypted document: the salt doesn't match saltSize");
  EXPECT_EQ(with("<keyData ", "<keyDatum "), "encrypted document: EncryptionInfo has no keyData");
  EXPECT_EQ(with("<keyEncryptors>", "<keyEncryptorz>").substr(0, 20), "malformed XML: misma");
  // No integrity block: decrypts without the check.
  size_t a = info.find("<dataIntegrity");
  size_t b = info.find("/>", a) + 2;
  std::string no_integrity = info;
  no_integrity.erase(a, b - a);
  EXPECT_EQ(message(decrypt(with_info(file, no_integrity), "pw")), "ok");
  // Base64 broken across lines still decodes.
  size_t s = info.find("saltValue=\"") + 11;
  std::string spaced = info;
  spaced.insert(s + 4, " \r\n\t");
  EXPECT_EQ(message(decrypt(with_info(file, spaced), "pw")), "ok");
  EXPECT_EQ(with("encryptedKeyValue=\"", "encryptedKeyValue=\"!"),
            "encrypted document: encryptedKeyValue isn't valid base64");
}

TEST(Crypt, IndependentReadersAgree) {
  if (!python_has("msoffcrypto") || !python_has("olefile"))
    GTEST_SKIP() << "python3-msoffcrypto-tool or olefile missing";
  TempDir dir;
  // The reader insists on a zip package inside.
  std::string pkg = *package::zip_entries({{"word/document.xml", bytes_of(10000)}});
  std::string enc = dir.write("enc.docx", *encrypt_with_spin_count(pkg, "p\xC3\xA4ss", 5000));
  std::string out = (dir.path / "out.bin").string();
  std::string cmd =
      "/usr/bin/python3 -c \"import msoffcrypto,sys; f=msoffcrypto.OfficeFile(open(sys.argv[1],'rb')); "
      "f.load_key(password=sys.argv[2]); f.decrypt(open(sys.argv[3],'wb'), verify_integrity=True)\" " +
      enc + " 'p\xC3\xA4ss' " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(dir.read("out.bin"), pkg);
  cmd =
      "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
      "print(sorted('/'.join(p) for p in o.listdir())); "
      "assert o.openstream('EncryptionInfo').read()[:4]==b'\\x04\\x00\\x04\\x00'\" " +
      enc + " > " + (dir.path / "ls.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(dir.read("ls.txt"),
            "['\\x06DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace', '\\x06DataSpaces/DataSpaceMap', "
            "'\\x06DataSpaces/TransformInfo/StrongEncryptionTransform/\\x06Primary', '\\x06DataSpaces/Version', "
            "'EncryptedPackage', 'EncryptionInfo']\n");
}

TEST(Protection, ModernHashes) {
  auto attrs = protection_hash("lock", 1000);
  ASSERT_TRUE(attrs.has_value());
  ASSERT_EQ(attrs->size(), 4u);
  EXPECT_EQ((*attrs)[0], (AttrList::value_type{"w:algorithmName", "SHA-512"}));
  EXPECT_EQ(check_protection_password(*attrs, "lock"), PasswordCheck::Match);
  EXPECT_EQ(check_protection_password(*attrs, "Lock"), PasswordCheck::Mismatch);
  EXPECT_EQ(check_protection_password(*attrs, ""), PasswordCheck::Mismatch);
  EXPECT_EQ(check_protection_password({}, "x"), PasswordCheck::NoHash);
  EXPECT_EQ(check_protection_password({{"w:edit", "readOnly"}}, "x"), PasswordCheck::NoHash);
  auto capped = *protection_hash("lock", 20'000'000);
  EXPECT_EQ(capped[3].second, "10000000");
  EXPECT_EQ(protection_hash("", 1).error().message(), "encrypted document: the password is empty");

  // Without salt and spin count the hash is the plain digest of the UTF-16LE password.
  Secret plain = hash::hash(Hash::Sha1, {std::string_view("a\0b\0", 4)});
  AttrList bare{{"w:hashValue", base64::encode(plain.view())}, {"w:algorithmName", "SHA-1"}};
  EXPECT_EQ(check_protection_password(bare, "ab"), PasswordCheck::Match);
  auto variant = [&](std::string name, std::string value) {
    AttrList a = *attrs;
    bool found = false;
    for (auto& [n, v] : a)
      if (n == name) {
        v = value;
        found = true;
      }
    if (!found) a.emplace_back(name, value);
    return check_protection_password(a, "lock");
  };
  EXPECT_EQ(variant("w:spinCount", "10000001"), PasswordCheck::Unsupported);
  EXPECT_EQ(variant("w:spinCount", ""), PasswordCheck::Unsupported);
  EXPECT_EQ(variant("w:saltValue", "not base64!"), PasswordCheck::Unsupported);
  EXPECT_EQ(variant("w:algorithmName", "MD5"), PasswordCheck::Unsupported);
  EXPECT_EQ(variant("w:hashValue", base64::encode(std::string(20, 'x'))), PasswordCheck::Unsupported);
  AttrList no_alg{(*attrs)[1]};
  EXPECT_EQ(check_protection_password(no_alg, "lock"), PasswordCheck::Unsupported);
}

TEST(Protection, LegacyHashes) {
  EXPECT_EQ(legacy_key_hex(""), "00000000");
  EXPECT_EQ(legacy_key_hex("abcdefghijklmnopq"), legacy_key_hex("abcdefghijklmno"));
  EXPECT_EQ(legacy_key_hex("\xEF\xBB\xBFpass"), legacy_key_hex("pass"));
  EXPECT_NE(legacy_key_hex("pass"), legacy_key_hex("Pass"));
  std::string salt = "0123456789abcdef";
  Secret h = iterate_appended(Hash::Sha1, salt, legacy_key_hex("pass"), 100);
  AttrList legacy{{"w:cryptProviderType", "rsaAES"},   {"w:cryptAlgorithmClass", "hash"},
                  {"w:cryptAlgorithmType", "typeAny"}, {"w:cryptAlgorithmSid", "4"},
                  {"w:cryptSpinCount", "100"},         {"w:hash", base64::encode(h.view())},
                  {"w:salt", base64::encode(salt)}};
  EXPECT_EQ(check_protection_password(legacy, "pass"), PasswordCheck::Match);
  EXPECT_EQ(check_protection_password(legacy, "pasS"), PasswordCheck::Mismatch);
  auto with = [&](std::string name, std::string value) {
    AttrList a = legacy;
    for (auto& [n, v] : a)
      if (n == name) v = value;
    if (name == "w:algIdExt") a.emplace_back(name, value);
    return check_protection_password(a, "pass");
  };
  EXPECT_EQ(with("w:cryptAlgorithmSid", "1"), PasswordCheck::Unsupported);
  EXPECT_EQ(with("w:cryptAlgorithmType", "typeOther"), PasswordCheck::Unsupported);
  EXPECT_EQ(with("w:algIdExt", "0"), PasswordCheck::Unsupported);
  EXPECT_EQ(with("w:cryptAlgorithmClass", "other"), PasswordCheck::Unsupported);
}
