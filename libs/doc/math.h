#pragma once
// Equation records the document holds without interpreting them: the
// equation tree, its text runs and the document-wide equation settings.
// Plain data with value equality and deep copy.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/props_color.h"
#include "doc/vocab.h"

namespace folimo::doc::math {

enum class FracKind : uint8_t { bar, skewed, linear, noBar };
enum class ScriptKind : uint8_t { sup, sub, subSup, pre };
enum class MSty : uint8_t { plain, bold, italic, boldItalic };
enum class MScr : uint8_t { roman, script, fraktur, doubleStruck, sansSerif, monospace };
enum class LimLoc : uint8_t { undOvr, subSup };
enum class ColJc : uint8_t { center, left, right };
enum class MathJc : uint8_t { centerGroup, center, left, right };
enum class BrkBin : uint8_t { before, after, repeat };
enum class BrkBinSub : uint8_t { minusMinus, minusPlus, plusMinus };

struct MNode;
using MList = std::vector<MNode>;

struct MRun {
  std::string text;
  std::optional<MSty> sty;
  MScr scr = MScr::roman;
  bool nor = false;
  bool lit = false;
  std::optional<float> size;
  std::optional<Rgb> color;
  std::optional<std::string> font;
  std::optional<uint8_t> brk;
  // A run of the text with default formatting: no style, roman, math text.
  static MRun make(std::string text);
  bool operator==(const MRun&) const = default;
};

struct Frac {
  FracKind kind = FracKind::bar;
  MList num, den;
  bool operator==(const Frac&) const;
};
struct Script {
  ScriptKind kind = ScriptKind::sup;
  MList base, sub, sup;
  bool operator==(const Script&) const;
};
struct Rad {
  MList deg;
  bool deg_hide = false;
  MList e;
  bool operator==(const Rad&) const;
};
struct Nary {
  char32_t chr = U'\u222B';
  std::optional<LimLoc> lim_loc;
  bool grow = false;
  bool sub_hide = false;
  bool sup_hide = false;
  MList sub, sup, e;
  bool operator==(const Nary&) const;
};
struct Delim {
  std::optional<char32_t> beg, end, sep;
  bool grow = false;
  bool shp_match = false;
  std::vector<MList> elems;
  bool operator==(const Delim&) const;
};
struct Func {
  MList name, e;
  bool operator==(const Func&) const;
};
struct Lim {
  bool upper = false;
  MList e, lim;
  bool operator==(const Lim&) const;
};
struct Acc {
  char32_t chr = U'\u0302';
  MList e;
  bool operator==(const Acc&) const;
};
struct Bar {
  bool top = false;
  MList e;
  bool operator==(const Bar&) const;
};
struct BorderBox {
  std::array<bool, 4> hide{};    // top, bottom, left, right
  std::array<bool, 4> strike{};  // horizontal, vertical, bottom-left to top-right, top-left to bottom-right
  MList e;
  bool operator==(const BorderBox&) const;
};
struct Boxed {
  MList e;
  bool operator==(const Boxed&) const;
};
struct GroupChr {
  char32_t chr = U'\u23DF';
  bool top = false;
  MList e;
  bool operator==(const GroupChr&) const;
};
struct EqArr {
  std::vector<MList> rows;
  bool operator==(const EqArr&) const;
};
struct Matrix {
  std::vector<std::vector<MList>> rows;
  std::vector<ColJc> col_jc;
  bool operator==(const Matrix&) const;
};
struct Phant {
  bool show = true;
  bool zero_wid = false;
  bool zero_asc = false;
  bool zero_desc = false;
  MList e;
  bool operator==(const Phant&) const;
};

// A node of the equation tree; JSON tag "t": "run", "frac", "script", "rad",
// "nary", "delim", "func", "lim", "acc", "bar", "borderBox", "boxed",
// "groupChr", "eqArr", "matrix", "phant".
struct MNode {
  std::variant<MRun, Frac, Script, Rad, Nary, Delim, Func, Lim, Acc, Bar, BorderBox, Boxed, GroupChr, EqArr, Matrix,
               Phant>
      v;
  std::string_view tag() const;
  bool operator==(const MNode&) const = default;
};

struct Math {
  MList nodes;
  std::string omml;
  MathJc jc = MathJc::centerGroup;
  bool linear = false;
  bool operator==(const Math&) const = default;
};

struct MathProps {
  BrkBin brkBin = BrkBin::before;
  BrkBinSub brkBinSub = BrkBinSub::minusMinus;
  float wrapIndent = 0;
  bool wrapRight = false;
  bool operator==(const MathProps&) const = default;
};

}  // namespace folimo::doc::math

namespace folimo::doc {
FOLIMO_ENUM_NAMES(math::FracKind, bar, skewed, linear, noBar);
FOLIMO_ENUM_NAMES(math::ScriptKind, sup, sub, subSup, pre);
FOLIMO_ENUM_NAMES(math::MSty, plain, bold, italic, boldItalic);
FOLIMO_ENUM_NAMES(math::MScr, roman, script, fraktur, doubleStruck, sansSerif, monospace);
FOLIMO_ENUM_NAMES(math::LimLoc, undOvr, subSup);
FOLIMO_ENUM_NAMES(math::ColJc, center, left, right);
FOLIMO_ENUM_NAMES(math::MathJc, centerGroup, center, left, right);
FOLIMO_ENUM_NAMES(math::BrkBin, before, after, repeat);
FOLIMO_ENUM_NAMES(math::BrkBinSub, minusMinus, minusPlus, plusMinus);
}  // namespace folimo::doc
