#pragma once
// The custom properties part "docProps/custom.xml": typed values read as
// text, other value types kept as raw XML so they are written back unchanged.

#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"

namespace folimo::docx::custom {

inline constexpr size_t kMaxProperties = 10'000;
inline constexpr std::string_view kFmtId = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
inline constexpr std::string_view kContentType = "application/vnd.openxmlformats-officedocument.custom-properties+xml";

// One property: `kind` is a variant type name ("lpwstr", "i4", ...) or "raw",
// whose `value` is then the XML text of the whole value element.
struct CustomProp {
  std::string name;
  std::string kind;
  std::string value;
  bool operator==(const CustomProp&) const = default;
};

std::vector<CustomProp> read(const xml::El& root);
std::string write(const std::vector<CustomProp>& props);
void el_xml(const xml::El& el, std::string& out, size_t depth);

}  // namespace folimo::docx::custom
