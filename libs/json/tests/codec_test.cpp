#include <gtest/gtest.h>

#include "json/codec.h"
#include "json/value.h"

using namespace folimo;
using namespace folimo::json;

namespace sample {

enum class Color { Red, Green, Blue };
constexpr std::array<EnumName<Color>, 4> kColorNames{{
    {Color::Red, "red"},
    {Color::Green, "verde", true},
    {Color::Green, "green"},
    {Color::Blue, "blue"},
}};
constexpr const auto& json_enum(Color) { return kColorNames; }

struct Item {
  std::string name;
  float size = 36;
  std::optional<bool> bold;
  std::vector<uint32_t> tags;
  bool hidden = false;
  Color color = Color::Red;
  std::optional<std::string> note;
  std::map<uint32_t, std::string> parts;
  std::array<float, 2> pair{0, 0};
  friend bool operator==(const Item&, const Item&) = default;
};

constexpr FieldInfo<Item> kItemFields[] = {
    field<&Item::name>("name", Need::Required),
    field<&Item::size>("size"),
    field<&Item::bold, When::Present>("bold"),
    field<&Item::tags, When::NotEmpty>("tags"),
    field<&Item::hidden, When::True>("hidden"),
    field<&Item::color, When::NotDefault>("color"),
    field<&Item::note>("note"),
    field<&Item::parts, When::NotEmpty>("parts"),
    field<&Item::pair>("pair"),
};
RecordInfo<Item> json_record(const Item*) { return {"Item", kItemFields}; }

struct Circle {
  float r = 0;
  friend bool operator==(const Circle&, const Circle&) = default;
};
struct Square {
  float side = 0;
  std::string label;
  friend bool operator==(const Square&, const Square&) = default;
};
struct Dot {
  friend bool operator==(const Dot&, const Dot&) = default;
};
using Shape = std::variant<Circle, Square, Dot>;

constexpr FieldInfo<Circle> kCircleFields[] = {field<&Circle::r>("r", Need::Required)};
constexpr FieldInfo<Square> kSquareFields[] = {field<&Square::side>("side"), field<&Square::label>("label")};
RecordInfo<Circle> json_record(const Circle*) { return {"Circle", kCircleFields}; }
RecordInfo<Square> json_record(const Square*) { return {"Square", kSquareFields}; }
RecordInfo<Dot> json_record(const Dot*) { return {"Dot", {}}; }
constexpr std::string_view kShapeNames[] = {"circle", "square", "dot"};
TaggedInfo json_tagged(const Shape*) { return {"type", "Shape", kShapeNames}; }

// A record whose reading default differs from its constructor.
struct Look {
  bool header = false;
  bool banded = false;
  friend bool operator==(const Look&, const Look&) = default;
};
Look json_default(const Look*) { return {true, true}; }
constexpr FieldInfo<Look> kLookFields[] = {field<&Look::header>("header"), field<&Look::banded>("banded")};
RecordInfo<Look> json_record(const Look*) { return {"Look", kLookFields}; }

// A record with a field that is only ever written.
enum class Mode { Draft, Print };
constexpr std::array<EnumName<Mode>, 2> kModeNames{{{Mode::Draft, "draft"}, {Mode::Print, "print"}}};
constexpr const auto& json_enum(Mode) { return kModeNames; }

struct View {
  Mode mode = Mode::Draft;
  bool ruler = false;
  friend bool operator==(const View&, const View&) = default;
};

}  // namespace sample

template <>
struct folimo::json::Codec<sample::Mode> : WriteOnlyEnumCodec<sample::Mode> {};

namespace sample {
constexpr FieldInfo<View> kViewFields[] = {field<&View::mode>("mode"), field<&View::ruler>("ruler")};
RecordInfo<View> json_record(const View*) { return {"View", kViewFields}; }
}  // namespace sample

using sample::Color;
using sample::Item;
using sample::Shape;

namespace {

template <class T>
std::string read_error(std::string_view text) {
  auto r = from_text<T>(text);
  if (r) return "";
  return r.error().message();
}

Item full_item() {
  Item it;
  it.name = "n\xd8\xb3";
  it.size = 0.1f;
  it.bold = false;
  it.tags = {3, 1};
  it.hidden = true;
  it.color = Color::Green;
  it.note = "x";
  it.parts = {{10, "ten"}, {2, "two"}};
  it.pair = {1.5f, -2};
  return it;
}

}  // namespace

TEST(Record, WritesKeysInTableOrderLeavingOutByRule) {
  Item plain;
  plain.name = "a";
  EXPECT_EQ(to_text(plain, Layout::Compact), R"({"name":"a","size":36.0,"note":null,"pair":[0.0,0.0]})");
  EXPECT_EQ(to_text(full_item(), Layout::Compact),
            "{\"name\":\"n\xd8\xb3\",\"size\":0.1,\"bold\":false,\"tags\":[3,1],\"hidden\":true,\"color\":\"green\","
            "\"note\":\"x\",\"parts\":{\"2\":\"two\",\"10\":\"ten\"},\"pair\":[1.5,-2.0]}");
  EXPECT_EQ(to_text(plain),
            "{\n  \"name\": \"a\",\n  \"size\": 36.0,\n  \"note\": null,\n  \"pair\": [\n    0.0,\n    0.0\n  ]\n}");
}

TEST(Record, RoundTripsInEveryLayout) {
  const Item it = full_item();
  EXPECT_EQ(from_text<Item>(to_text(it, Layout::Pretty)).value(), it);
  EXPECT_EQ(from_text<Item>(to_text(it, Layout::Compact)).value(), it);
  EXPECT_EQ(from_value<Item>(to_value(it)).value(), it);
}

TEST(Record, AbsentKeysTakeDefaultsAndUnknownKeysAreSkipped) {
  auto it = from_text<Item>(R"({"foo": {"deep": [1, 2]}, "name": "a", "bold": null, "note": null})").value();
  EXPECT_EQ(it.name, "a");
  EXPECT_EQ(it.size, 36.0f);
  EXPECT_FALSE(it.bold.has_value());
  EXPECT_FALSE(it.note.has_value());
  EXPECT_EQ(it.color, Color::Red);
  // A record may be given as an array of its values in table order.
  auto arr = from_text<Item>(R"(["b", 12, true])").value();
  EXPECT_EQ(arr.name, "b");
  EXPECT_EQ(arr.size, 12.0f);
  EXPECT_EQ(arr.bold, true);
  // Reading defaults of their own.
  EXPECT_EQ(from_text<sample::Look>("{}").value(), (sample::Look{true, true}));
  EXPECT_EQ(from_text<sample::Look>(R"({"header": false})").value(), (sample::Look{false, true}));
}

TEST(Record, ErrorTexts) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{}", "missing field `name` at line 1 column 2"},
      {R"({"name": "a", "name": "b"})", "duplicate field `name` at line 1 column 15"},
      {R"({"name": "a", "x": 1, "x": 2})", ""},  // unknown keys may repeat
      {R"({"name": "a", "size": null})", "invalid type: null, expected f32 at line 1 column 23"},
      {R"({"name": 5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
      {R"({"name": "a", "color": "Red"})",
       "unknown variant `Red`, expected one of `red`, `verde`, `green`, `blue` at line 1 column 24"},
      {R"({"name": "a", "tags": [1, -1]})", "invalid value: integer `-1`, expected u32 at line 1 column 27"},
      {R"({"name": "a", "parts": {"x": ""}})", "invalid value: string \"x\", expected u32 at line 1 column 25"},
      {R"({"name": "a", "parts": {"-1": ""}})", "invalid value: string \"-1\", expected u32 at line 1 column 25"},
      {R"({"name": "a", "pair": [1]})", "invalid length 1, expected an array of length 2 at line 1 column 25"},
      {R"({"name": "a", "pair": [1, 2, 3]})", "invalid length 3, expected an array of length 2 at line 1 column 30"},
      {"[]", "invalid length 0, expected struct Item with 9 elements at line 1 column 2"},
      {R"(["a", 1, null, [], false, "red", null, {}, [0, 0], 1])",
       "invalid length 10, expected fewer elements in array at line 1 column 52"},
      {"\"a\"", "invalid type: string \"a\", expected struct Item at line 1 column 1"},
      {R"({"name": "a"} {})", "trailing characters at line 1 column 15"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<Item>(c.text), c.error) << c.text;
}

TEST(Record, ValueLayoutSortsKeysAndWidensFloats) {
  Item it;
  it.name = "a";
  it.size = 0.1f;
  EXPECT_EQ(to_value(it).dump(), R"({"name":"a","note":null,"pair":[0.0,0.0],"size":0.10000000149011612})");
  auto bad = from_value<Item>(nlohmann::json::object());
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "missing field `name`");
}

TEST(Enum, NamesAliasesAndTheOneKeyObjectForm) {
  EXPECT_EQ(from_text<Color>("\"verde\"").value(), Color::Green);
  EXPECT_EQ(to_text(Color::Green), "\"green\"");
  EXPECT_EQ(from_text<Color>(R"({"blue": null})").value(), Color::Blue);
  EXPECT_EQ(read_error<Color>(R"({"blue": 1})"), "invalid type: integer `1`, expected null at line 1 column 10");
  EXPECT_EQ(read_error<Color>(R"({"pink": null})"),
            "unknown variant `pink`, expected one of `red`, `verde`, `green`, `blue` at line 1 column 2");
  EXPECT_EQ(read_error<Color>("0"), "invalid type: integer `0`, expected variant identifier at line 1 column 1");
}

TEST(Enum, WriteOnlyNamesAreWrittenAndNeverRead) {
  static_assert(Writable<sample::Mode> && !Encodable<sample::Mode>);
  EXPECT_EQ(to_text(sample::Mode::Print), "\"print\"");
  sample::View v{sample::Mode::Print, true};
  EXPECT_EQ(to_text(v, Layout::Compact), R"({"mode":"print","ruler":true})");
  EXPECT_EQ(to_value(v)["mode"], "print");
  // The key is skipped like an unknown one; an array of values leaves it out.
  EXPECT_EQ(from_text<sample::View>(R"({"mode": "print", "ruler": true})").value(),
            (sample::View{sample::Mode::Draft, true}));
  EXPECT_EQ(from_text<sample::View>("[true]").value(), (sample::View{sample::Mode::Draft, true}));
}

TEST(Tagged, TagFirstOnWritingAnywhereOnReading) {
  Shape sq = sample::Square{2, "a"};
  EXPECT_EQ(to_text(sq, Layout::Compact), R"({"type":"square","side":2.0,"label":"a"})");
  EXPECT_EQ(to_text(Shape{sample::Dot{}}, Layout::Compact), R"({"type":"dot"})");
  EXPECT_EQ(to_text(Shape{sample::Dot{}}), "{\n  \"type\": \"dot\"\n}");
  EXPECT_EQ(from_text<Shape>(R"({"label": "a", "x": {"type": "circle"}, "side": 2, "type": "square"})").value(), sq);
  EXPECT_EQ(from_text<Shape>(R"({"type": "dot", "r": 1})").value(), Shape{sample::Dot{}});
  EXPECT_EQ(from_text<Shape>(R"(["circle", 3])").value(), Shape{sample::Circle{3}});
  std::vector<Shape> list{sq, sample::Circle{1.5f}, sample::Dot{}};
  EXPECT_EQ(from_text<std::vector<Shape>>(to_text(list)).value(), list);
}

TEST(Tagged, ErrorTexts) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"side": 2})", "missing field `type` at line 1 column 11"},
      {"{}", "missing field `type` at line 1 column 2"},
      {R"({"type": "square", "type": "dot"})", "duplicate field `type` at line 1 column 20"},
      {R"({"side": 1, "type": "square", "type": "dot"})", "duplicate field `type` at line 1 column 31"},
      {R"({"type": "Square"})",
       "unknown variant `Square`, expected one of `circle`, `square`, `dot` at line 1 column 10"},
      {R"({"type": "circle"})", "missing field `r` at line 1 column 18"},
      {R"({"r": 1, "type": "circle", "r": 2})", "duplicate field `r` at line 1 column 28"},
      {"\"circle\"", "invalid type: string \"circle\", expected internally tagged enum Shape at line 1 column 1"},
      {R"({"type": 1})", "invalid type: integer `1`, expected variant identifier at line 1 column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<Shape>(c.text), c.error) << c.text;
}

TEST(Containers, SharedBoxAndStringMaps) {
  std::map<std::string, base::Shared<std::vector<uint8_t>>> media;
  media["b.png"] = std::vector<uint8_t>{1, 2};
  media["a.png"] = std::vector<uint8_t>{255};
  const std::string text = to_text(media, Layout::Compact);
  EXPECT_EQ(text, R"({"a.png":[255],"b.png":[1,2]})");
  auto back = from_text<decltype(media)>(text).value();
  EXPECT_EQ(back, media);
  // A free key given twice keeps the later value.
  auto twice = from_text<std::map<std::string, int>>(R"({"k": 1, "k": 2})").value();
  EXPECT_EQ(twice.at("k"), 2);
  base::Box<Item> boxed(full_item());
  EXPECT_EQ(from_text<base::Box<Item>>(to_text(boxed)).value(), boxed);
}

TEST(Depth, WholeValuesStopAt128Levels) {
  using Deep = std::vector<std::vector<int>>;
  EXPECT_EQ(read_error<Deep>("[[1]]"), "");
  // Unknown keys deep inside a record count toward the limit too.
  std::string skipped = R"({"name": "a", "x": )" + std::string(127, '[') + std::string(127, ']') + "}";
  EXPECT_EQ(read_error<Item>(skipped), "recursion limit exceeded at line 1 column 146");
}

TEST(Depth, CheckedWritingRefusesWhatCouldNotBeReadBack) {
  using Deep = std::vector<std::vector<std::vector<int>>>;
  const Deep v{{{1}}};
  EXPECT_EQ(to_text_within(v, Layout::Compact, 4).value(), "[[[1]]]");
  EXPECT_EQ(to_text_within(v, Layout::Compact, 3).error(), "content nested more than 2 levels deep cannot be written");
  EXPECT_TRUE(from_text<Deep>("[[[1]]]", 4).has_value());
  EXPECT_EQ(from_text<Deep>("[[[1]]]", 3).error().message(), "recursion limit exceeded at line 1 column 3");
}
