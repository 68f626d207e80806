// The Word reader behind the zip: the input is the XML of the main parts,
// separated by "\n\x1e\n", handed in directly so that mutations are not
// stopped by zip checksums. Content types and relationships are fixed.
#include <array>

#include "docx/read.h"
#include "target.h"

namespace {

constexpr std::array<std::string_view, 10> kParts = {
    "word/document.xml", "word/styles.xml",   "word/numbering.xml", "word/settings.xml", "word/footnotes.xml",
    "word/endnotes.xml", "word/comments.xml", "word/header1.xml",   "word/footer1.xml",  "word/theme/theme1.xml"};

constexpr std::string_view kTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

constexpr std::string_view kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

constexpr std::string_view kDocRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/>)"
    R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes" Target="endnotes.xml"/>)"
    R"(<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml"/>)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)"
    R"(</Relationships>)";

}  // namespace

FOLIMO_FUZZ_TARGET(docx_parts) {
  using folimo::docx::package::Package;
  Package::Map parts{{"[Content_Types].xml", std::string(kTypes)},
                     {"_rels/.rels", std::string(kRootRels)},
                     {"word/_rels/document.xml.rels", std::string(kDocRels)}};
  std::string_view rest = folimo::fuzz::text(data, size);
  constexpr std::string_view kSep = "\n\x1e\n";
  for (std::string_view name : kParts) {
    size_t cut = rest.find(kSep);
    parts.emplace(std::string(name), std::string(rest.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + kSep.size());
  }
  (void)folimo::docx::read::read_opened(Package(std::move(parts)));
  return 0;
}
