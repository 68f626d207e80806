#include <gtest/gtest.h>

#include "doc/media.h"
#include "model_fixture.h"

using namespace folimo::doc;
using namespace fixture;

TEST(Parts, NewNumbersGrowPastTheLargest) {
  struct Case {
    std::vector<uint32_t> used;
    uint32_t want;
  } cases[] = {
      {{}, 1},
      {{1, 2, 7}, 8},
      {{1, 2, kMaxId}, 3},
      {{2, kMaxId}, 1},
  };
  for (const auto& c : cases) {
    Document d = Document::make();
    for (uint32_t n : c.used) d.parts[n] = Part{PartKind::header, blocks({Paragraph()}), {}};
    auto n = d.try_add_part(PartKind::footnote, {});
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, c.want);
    EXPECT_EQ(texts(d.parts[*n].blocks), std::vector<std::string>{""});
    EXPECT_EQ(d.parts[*n].kind, PartKind::footnote);
    EXPECT_EQ(d.parts[*n].body, TextBody{});
  }
}

TEST(Parts, FreeIds) {
  EXPECT_EQ(free_id(std::optional<uint32_t>(7), std::vector<uint32_t>{1, 2, 7}, 1), 8u);
  EXPECT_EQ(free_id(std::nullopt, std::vector<uint32_t>{}, 1), 1u);
  EXPECT_EQ(free_id(std::optional<uint32_t>(3), std::vector<uint32_t>{3}, 10), 10u);
  EXPECT_EQ(free_id(std::optional(kMaxId), std::vector<uint32_t>{kMaxId, 1}, 1), 2u);
  EXPECT_EQ(free_id(std::optional(kMaxId), std::vector<uint32_t>{kMaxId, 0, 0, 1}, 0), 2u);
  // Every value from the floor up is taken.
  EXPECT_EQ(free_id(std::optional(kMaxId), std::vector<uint32_t>{kMaxId, kMaxId - 1, 5}, kMaxId - 1), std::nullopt);
}

TEST(Parts, SetStory) {
  Document d = doc({para({"a"})});
  d.parts[3] = Part{PartKind::header, blocks({para({"h"})}), {}};
  ASSERT_TRUE(d.set_story(StoryRef::part(3), {}));
  EXPECT_EQ(texts(d.parts[3].blocks), std::vector<std::string>{""});
  ASSERT_TRUE(d.set_story(StoryRef::body(), blocks({para({"x"}), para({"y"})})));
  EXPECT_EQ(texts(d.body), (std::vector<std::string>{"x", "y"}));
  Document before = d;
  auto e = d.set_story(StoryRef::part(9), blocks({para({"z"})}));
  EXPECT_EQ(e.error().message(), "no story Part(9)");
  EXPECT_EQ(d, before);
}

TEST(Parts, NoteOptions) {
  struct Case {
    bool endnotes;
    NoteProps section, document;
    NoteOptions want;
  } cases[] = {
      {false, {}, {}, {NotePos::pageBottom, NumFormat::decimal, 1, NoteRestart::continuous}},
      {true, {}, {}, {NotePos::docEnd, NumFormat::lowerRoman, 1, NoteRestart::continuous}},
      {false, {NotePos::sectEnd, {}, {}, {}}, {NotePos::beneathText, {}, {}, {}}, {NotePos::pageBottom}},
      {false, {}, {NotePos::beneathText, {}, {}, {}}, {NotePos::beneathText}},
      {true,
       {NotePos::beneathText, {}, {}, {}},
       {NotePos::sectEnd, {}, {}, {}},
       {NotePos::docEnd, NumFormat::lowerRoman}},
      {true, {}, {NotePos::sectEnd, {}, {}, {}}, {NotePos::sectEnd, NumFormat::lowerRoman}},
      // The document's own NoteProps number format does not count; the section's does.
      {false, {}, {{}, NumFormat::upperRoman, {}, {}}, {}},
      {false, {{}, NumFormat::chicago, {}, {}}, {}, {NotePos::pageBottom, NumFormat::chicago}},
      {false, {{}, {}, 0u, {}}, {{}, {}, 5u, {}}, {}},
      {false,
       {},
       {{}, {}, 40000u, NoteRestart::eachPage},
       {NotePos::pageBottom, NumFormat::decimal, 32767, NoteRestart::eachPage}},
      {false,
       {{}, {}, 7u, NoteRestart::eachSect},
       {{}, {}, 5u, NoteRestart::eachPage},
       {NotePos::pageBottom, NumFormat::decimal, 7, NoteRestart::eachSect}},
  };
  Document d = Document::make();
  for (const auto& c : cases) {
    SectionProps s;
    (c.endnotes ? s.endnotePr : s.footnotePr) = c.section;
    (c.endnotes ? d.settings.endnotePr : d.settings.footnotePr) = c.document;
    EXPECT_EQ(d.note_options(s, c.endnotes), c.want);
  }
}

TEST(Parts, ConvertNotes) {
  CharProps ref_style;
  ref_style.style = "FootnoteReference";
  CharProps other;
  other.style = "Strong";
  Paragraph body = para({"a"});
  (void)body.insert_object(1, note(1), ref_style);
  (void)body.insert_object(4, note(2), other);
  (void)body.insert_object(7, note(3, NoteKind::endnote), ref_style);
  Document d = doc({std::move(body), para({"untouched"})});
  Paragraph text = para({"note"});
  text.props.style = "FootnoteText";
  text.mark.style = "FootnoteText";
  d.parts[1] = Part{PartKind::footnote, blocks({text}), {}};
  d.parts[2] = Part{PartKind::footnote, blocks({para({"two"})}), {}};
  Paragraph end_text = para({"end"});
  end_text.props.style = "EndnoteText";
  d.parts[3] = Part{PartKind::endnote, blocks({end_text}), {}};
  d.parts[4] = Part{PartKind::header, blocks({para({"h"})}), {}};
  Document snapshot = d;
  uint64_t untouched_stamp = d.body[1]->para()->stamp;

  EXPECT_EQ(d.convert_notes(true, false), 2u);
  const Paragraph& p = *d.body[0]->para();
  EXPECT_EQ(p.objects[0].as<obj::NoteRef>()->kind, NoteKind::endnote);
  EXPECT_EQ(p.objects[1].as<obj::NoteRef>()->kind, NoteKind::endnote);
  EXPECT_EQ(p.objects[2].as<obj::NoteRef>()->kind, NoteKind::endnote);  // already an endnote, not chosen
  EXPECT_EQ(p.run_ranges()[1].props->style, "EndnoteReference");
  EXPECT_EQ(p.run_ranges()[2].props->style, "Strong");
  EXPECT_EQ(p.run_ranges()[3].props->style, "FootnoteReference");
  EXPECT_EQ(d.parts[1].kind, PartKind::endnote);
  EXPECT_EQ(d.parts[1].blocks[0]->para()->props.style, "EndnoteText");
  EXPECT_EQ(d.parts[1].blocks[0]->para()->mark.style, "EndnoteText");
  EXPECT_EQ(d.parts[3].kind, PartKind::endnote);
  EXPECT_EQ(d.body[1]->para()->stamp, untouched_stamp);
  // The snapshot shares nothing that changed.
  EXPECT_EQ(snapshot.parts[1].kind, PartKind::footnote);
  EXPECT_EQ(snapshot.body[0]->para()->objects[0].as<obj::NoteRef>()->kind, NoteKind::footnote);

  EXPECT_EQ(d.convert_notes(true, false), 0u);  // no footnotes left
  EXPECT_EQ(d.convert_notes(true, true), 3u);
  EXPECT_EQ(d.parts[1].kind, PartKind::footnote);
  EXPECT_EQ(d.parts[3].kind, PartKind::footnote);
  EXPECT_EQ(d.parts[3].blocks[0]->para()->props.style, "FootnoteText");
  EXPECT_EQ(d.body[0]->para()->objects[2].as<obj::NoteRef>()->kind, NoteKind::footnote);
  EXPECT_EQ(d.body[0]->para()->run_ranges()[1].props->style, "FootnoteReference");
  EXPECT_EQ(d.parts[4].kind, PartKind::header);
}
