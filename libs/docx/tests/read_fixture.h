#pragma once
// Word packages made in code for the reader's tests: a body and optional
// parts, zipped with the package layer's own writer.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "docx/package.h"
#include "docx/read.h"

namespace readfix {

inline constexpr const char* kNs =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
    R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml")";

inline const std::string kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Part {
  std::string name = {};
  std::string rel_type = {};     // last segment; empty: not related from the main part
  std::string xml = {};          // empty with a target: no part in the package
  std::string target_mode = {};  // "External" for external relationships
  std::string target = {};       // relationship target when not the part's own
};

inline std::string wrap(std::string_view root, std::string_view inner) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<" + std::string(root) + kNs +
         ">" + std::string(inner) + "</" + std::string(root) + ">";
}

inline std::string rels_xml(const std::vector<Part>& parts) {
  std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  int n = 1;
  for (const auto& p : parts) {
    if (p.rel_type.empty()) continue;
    std::string target = p.target.empty() ? p.name.substr(p.name.find('/') + 1) : p.target;
    rels += "<Relationship Id=\"rId" + std::to_string(n++) + "\" Type=\"" + kRelBase + p.rel_type + "\" Target=\"" +
            target + "\"" + (p.target_mode.empty() ? "" : " TargetMode=\"" + p.target_mode + "\"") + "/>";
  }
  return rels + "</Relationships>";
}

// A package whose main part holds `body` inside w:body, plus the given parts
// (related from the main part as rId1, rId2 ... in order).
inline std::string package(const std::string& body, const std::vector<Part>& parts = {},
                           const std::string& before_body = "") {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back(
      "[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)");
  entries.emplace_back(
      "_rels/.rels",
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");
  entries.emplace_back("word/document.xml", wrap("w:document", before_body + "<w:body>" + body + "</w:body>"));
  for (const auto& p : parts)
    if (!p.xml.empty()) entries.emplace_back(p.name, p.xml);
  entries.emplace_back("word/_rels/document.xml.rels", rels_xml(parts));
  auto zip = folimo::docx::package::zip_entries(entries);
  EXPECT_TRUE(zip.has_value());
  return zip.value_or("");
}

inline folimo::doc::Document read_ok(const std::string& bytes) {
  auto d = folimo::docx::read::read(bytes);
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message());
  return d ? std::move(*d) : folimo::doc::Document::make();
}

inline folimo::doc::Document read_body(const std::string& body, const std::vector<Part>& parts = {}) {
  return read_ok(package(body, parts));
}

inline const folimo::doc::Paragraph& para(const folimo::doc::Document& d, size_t i) {
  static const folimo::doc::Paragraph empty;
  if (i >= d.body.size() || !d.body[i]->para()) {
    ADD_FAILURE() << "no paragraph " << i;
    return empty;
  }
  return *d.body[i]->para();
}

}  // namespace readfix
