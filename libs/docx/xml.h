#pragma once
// The XML element tree of package parts, with canonical prefixed names
// whatever prefixes a file declares, and the small XML writer.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "docx/error.h"

namespace folimo::docx::xml {

inline constexpr size_t kMaxElements = 8'000'000;
inline constexpr size_t kMaxDepth = 256;

using Attr = std::pair<std::string, std::string>;
using Attrs = std::vector<Attr>;
// (prefix, namespace URI) pairs searched before the fixed tables.
using NsTable = std::vector<std::pair<std::string, std::string>>;

struct Node;
struct Text {
  std::string text;
  bool operator==(const Text&) const = default;
};

struct El {
  std::string name;
  Attrs attrs;
  std::vector<Node> children;

  // Defined below Node: a constructor here would need Node complete.
  El();
  explicit El(std::string n, Attrs a = {});

  // Exact name, else (for a prefixed name) the unprefixed local name.
  std::optional<std::string_view> attr(std::string_view name) const;
  const El* child(std::string_view name) const;
  std::optional<std::string_view> child_val(std::string_view name) const;
  std::string_view local() const;
  std::string text() const;
  std::string deep_text() const;
  const El* find(std::string_view name) const;
  std::vector<const El*> els() const;
  std::vector<const El*> children_named(std::string_view name) const;
  // Concatenated text of the first `a:t` child of each child named `name`.
  std::string run_text(std::string_view name) const;
  std::string to_xml() const;

  void push(El el);
  void push_text(std::string_view text);
  bool operator==(const El&) const;
};

struct Node {
  std::variant<El, Text> v;
  Node(El e) : v(std::move(e)) {}
  Node(Text t) : v(std::move(t)) {}
  const El* el() const { return std::get_if<El>(&v); }
  El* el() { return std::get_if<El>(&v); }
  const Text* text() const { return std::get_if<Text>(&v); }
  bool operator==(const Node&) const = default;
};

inline El::El() = default;
inline El::El(std::string n, Attrs a) : name(std::move(n)), attrs(std::move(a)) {}

// Appends text to the last child when it is text, else a new text node.
void push_text(El& el, std::string_view text);

// Parses a part into its root element (limits: elements, depth; no entities).
std::expected<El, DocxError> parse_ns(std::string_view bytes, const NsTable& extra = {});

// The input with what the reader refuses but real files hold rewritten as a
// lenient reader reads it: a document type declaration is removed, a
// reference to an undeclared entity (or to no valid character) in text is
// removed, a repeated attribute is removed, and an attribute value whose
// references do not resolve is escaped so that it reads back as its raw text.
// Nothing is expanded or fetched. `parse_ns` retries with it after a failure.
std::string lenient(std::string_view text);

// Canonical prefix of a namespace URI for markup-compatibility requirements.
std::string requirement_prefix(std::string_view uri);

// Prefix of `uri` from the extra table, then the fixed tables; none when unknown.
std::optional<std::string_view> prefix_of(std::string_view uri, const NsTable& extra = {});

// The namespace URI that the fixed tables give a canonical prefix (first match).
std::optional<std::string_view> uri_of(std::string_view prefix);

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD, a final odd byte is ignored.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

// The input as UTF-8 text: UTF-16 when it starts with a byte-order mark, a
// UTF-8 mark skipped. `owned` holds converted text when conversion happened.
std::string_view decode_input(std::string_view bytes, std::string& owned);

// The escaping of attribute values and text; drops characters XML forbids.
std::string esc(std::string_view text);
void esc_into(std::string& out, std::string_view text);

// Namespace declarations for the root of a body part (30 pairs).
Attrs body_ns();

inline constexpr std::string_view kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Writes XML straight into a buffer; the caller pairs open and close.
class W {
 public:
  void open(std::string_view name, const Attrs& a = {});
  void close(std::string_view name);
  void empty(std::string_view name, const Attrs& a = {});
  void leaf(std::string_view name, const Attrs& a, std::string_view text);
  void val(std::string_view name, std::string_view value);
  void attrs(const Attrs& a);
  void raw(std::string_view text) { buf_ += text; }
  std::string& buf() { return buf_; }
  std::string take() { return std::move(buf_); }

 private:
  std::string buf_;
};

namespace ns {
inline constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kRel = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kCt = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view kCp = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view kDcTerms = "http://purl.org/dc/terms/";
inline constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kCustom = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
inline constexpr std::string_view kVt = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr std::string_view kVml = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view kOffice = "urn:schemas-microsoft-com:office:office";
inline constexpr std::string_view kWord = "urn:schemas-microsoft-com:office:word";
inline constexpr std::string_view kFlatOpc = "http://schemas.microsoft.com/office/2006/xmlPackage";
inline constexpr std::string_view kWordMl2003 = "http://schemas.microsoft.com/office/word/2003/wordml";
inline constexpr std::string_view kAuxHint = "http://schemas.microsoft.com/office/word/2003/auxHint";
inline constexpr std::string_view kAml = "http://schemas.microsoft.com/aml/2001/core";
// Relationship types: the relationships namespace, "/" and the name.
inline constexpr std::string_view kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view kCorePropsRelType =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
}  // namespace ns

}  // namespace folimo::docx::xml
