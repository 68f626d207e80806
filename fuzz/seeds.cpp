// Writes the binary seed corpora (zip packages, compound files, an encrypted
// package, pictures, a small font) that the fuzz run starts from:
//   fuzz_seeds OUT_DIR
// Text seeds are kept in fuzz/corpus/; these are made by code so that no
// binary is kept in the tree.
#include <hb-subset.h>
#include <hb.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/json/document_json.h"
#include "docx/cfb.h"
#include "docx/crypt.h"
#include "docx/entry.h"
#include "docx/package.h"
#include "image/encode.h"

namespace fs = std::filesystem;

namespace {

void put(const fs::path& dir, const std::string& name, std::string_view bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string docx_package() {
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
      R"(</Types>)";
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
      R"(</Relationships>)";
  const std::string document =
      R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
      R"(<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr><w:t>مرحبا</w:t></w:r></w:p>)"
      R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Hello </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
      R"(<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:sectPr/></w:body></w:document>)";
  auto zip = folimo::docx::package::zip_entries(
      {{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", document}});
  return zip ? *zip : std::string();
}

std::string small_font() {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!blob) return {};
  hb_face_t* face = hb_face_create(blob, 0);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  std::string out;
  if (input) {
    for (hb_codepoint_t c :
         {hb_codepoint_t('a'), hb_codepoint_t('b'), hb_codepoint_t('f'), hb_codepoint_t('i'), hb_codepoint_t(0x0628)})
      hb_set_add(hb_subset_input_unicode_set(input), c);
    if (hb_face_t* sub = hb_subset_or_fail(face, input)) {
      hb_blob_t* bytes = hb_face_reference_blob(sub);
      unsigned len = 0;
      const char* data = hb_blob_get_data(bytes, &len);
      out.assign(data, len);
      hb_blob_destroy(bytes);
      hb_face_destroy(sub);
    }
    hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// Little-endian writers for the metafile seeds.
void le16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8 & 0xFF);
}
void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}

// A placeable WMF: window origin and extent, a rectangle, end of file.
std::string wmf() {
  std::string head;
  le32(head, 0x9AC6CDD7);
  for (uint32_t v : {0u, 0u, 0u, 1000u, 1000u, 1440u}) le16(head, v);
  le32(head, 0);
  uint16_t sum = 0;
  for (size_t i = 0; i < head.size(); i += 2) sum ^= uint16_t(uint8_t(head[i]) | uint8_t(head[i + 1]) << 8);
  le16(head, sum);
  std::string records;
  auto rec = [&](uint16_t fn, std::initializer_list<uint16_t> params) {
    le32(records, uint32_t(3 + params.size()));
    le16(records, fn);
    for (uint16_t p : params) le16(records, p);
  };
  rec(0x020B, {0, 0});                // SetWindowOrg
  rec(0x020C, {1000, 1000});          // SetWindowExt
  rec(0x041B, {800, 900, 100, 200});  // Rectangle
  rec(0x0000, {});                    // EOF
  std::string meta;
  for (uint32_t v : {1u, 9u, 0x0300u}) le16(meta, v);
  le32(meta, uint32_t((18 + records.size()) / 2));
  le16(meta, 0);
  le32(meta, 7);
  le16(meta, 0);
  return head + meta + records;
}

// An EMF: header, a rectangle, end of file.
std::string emf() {
  std::string s;
  le32(s, 1);
  le32(s, 88);
  for (uint32_t v : {0u, 0u, 100u, 100u, 0u, 0u, 2646u, 2646u}) le32(s, v);
  le32(s, 0x464D4520);
  le32(s, 0x10000);
  le32(s, 88 + 24 + 20);
  le32(s, 3);
  le16(s, 1);
  le16(s, 0);
  for (uint32_t v : {0u, 0u, 0u, 1024u, 768u, 320u, 240u}) le32(s, v);
  le32(s, 43);  // Rectangle
  le32(s, 24);
  for (uint32_t v : {10u, 10u, 90u, 60u}) le32(s, v);
  le32(s, 14);  // EOF
  le32(s, 20);
  for (uint32_t v : {0u, 16u, 20u}) le32(s, v);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string docx = docx_package();
  put(out / "docx_read", "small.docx", docx);

  if (auto doc = folimo::docx::read_with_password(docx, std::nullopt)) {
    if (auto text = folimo::doc::document_to_pretty(*doc)) put(out / "doc_json", "small.json", *text);
  }

  folimo::docx::cfb::Writer w;
  (void)w.add_stream("/WordDocument", std::string(600, 'w'));
  (void)w.add_stream("/Storage/Small", "tiny");
  (void)w.add_stream("/Storage/Big", std::string(5000, 'b'));
  if (auto file = w.finish()) put(out / "cfb", "three-streams.cfb", *file);

  if (auto enc = folimo::docx::crypt::encrypt_with_spin_count(docx, "password", 1)) {
    put(out / "decrypt", "agile.docx", *enc);
    put(out / "docx_read", "encrypted.docx", *enc);
  }

  if (auto png = folimo::image::encode_png(3, 2, std::vector<uint8_t>(3 * 2 * 4, 0x80))) {
    std::string bytes(png->begin(), png->end());
    put(out / "image_probe", "small.png", bytes);
    put(out / "image_decode", "small.png", bytes);
  }
  const std::string gif(
      "GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,"
      "\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x84\x51\x00;",
      35);
  const std::string tiff(
      "II*"
      "\x00\x08\x00\x00\x00\x02\x00\x00\x01\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00\x01\x01\x03\x00\x01\x00\x00\x00\x02"
      "\x00\x00\x00",
      34);
  std::string bmp(58, '\0');
  bmp[0] = 'B', bmp[1] = 'M', bmp[2] = 58, bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1,
  bmp[28] = 24;
  for (const auto& [name, bytes] : {std::pair{"small.gif", gif}, {"small.tiff", tiff}, {"small.bmp", bmp}}) {
    put(out / "image_probe", name, bytes);
    put(out / "image_decode", name, bytes);
  }

  put(out / "metafile", "rectangle.wmf", wmf());
  put(out / "metafile", "rectangle.emf", emf());

  if (std::string font = small_font(); !font.empty()) put(out / "fonts", "dejavu-subset.ttf", font);
  return 0;
}
