#pragma once
// Property modifiers (sprms): how a run of them (a grpprl) is cut, and how
// the character and paragraph modifiers change the sparse formatting records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/props.h"
#include "doc/styles.h"

namespace folimo::docbin {

struct RawStyle;

struct Sprm {
  uint16_t op = 0;
  std::string_view arg;  // variable operands start with their own length byte (word)
  uint8_t sgc() const { return (op >> 10) & 7; }
};

namespace fmt {

inline constexpr uint8_t kParaGroup = 1;
inline constexpr uint8_t kCharGroup = 2;

// The modifiers of a grpprl in order; a truncated one ends the run.
std::vector<Sprm> sprms(std::string_view grpprl);
// The first modifier with this opcode.
std::optional<Sprm> find(std::string_view grpprl, uint16_t op);

// The colour of a colour index 1-16 (0 is automatic, others none).
std::optional<doc::Rgb> ico(uint32_t index);

void apply_char(doc::CharProps& props, const Sprm& s, const doc::CharProps& base,
                const std::vector<std::string>& fonts);
void apply_para(doc::ParaProps& props, const Sprm& s);
void change_tabs(doc::ParaProps& props, const Sprm& s);
// Every character modifier of a grpprl applied over `base`.
doc::CharProps char_props(std::string_view grpprl, const std::vector<std::string>& fonts, const doc::CharProps& base);

std::string style_id(std::string_view name);
uint8_t heading_level(std::string_view name);
doc::StyleSheet stylesheet(const std::vector<RawStyle>& raw, const std::vector<std::string>& fonts);

// A Windows language id as a BCP 47 tag; none when unknown.
std::optional<std::string> lang_tag(uint16_t lcid);

}  // namespace fmt
}  // namespace folimo::docbin
