#include "engine/sample.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <utility>
#include <vector>

#include "doc/numbering.h"

namespace folimo::engine::sample {

namespace {

using doc::CharProps;
using doc::Paragraph;

const CharProps kPlain{};

Paragraph para(std::string_view text, std::optional<std::string> style = std::nullopt) {
  Paragraph p = Paragraph::with_text(text, kPlain);
  if (style) p.props.style = std::move(style);
  return p;
}

// Appends a run of text with its formatting.
void add(Paragraph& p, std::string_view text, const CharProps& fmt) { (void)p.insert_text(p.text.size(), text, fmt); }

CharProps bold() {
  CharProps c;
  c.bold = true;
  return c;
}

CharProps italic() {
  CharProps c;
  c.italic = true;
  return c;
}

doc::Document with_body(std::vector<Paragraph> paras) {
  doc::Document d = doc::Document::make();
  d.body.clear();
  for (Paragraph& p : paras) d.body.push_back(doc::para_block(std::move(p)));
  return d;
}

Paragraph entry(std::string_view text, std::string_view date) {
  Paragraph p = para(text);
  p.props.tabs = std::vector<doc::TabStop>{doc::TabStop{468, doc::TabAlign::right, doc::TabLeader::none}};
  if (!date.empty()) add(p, "\t" + std::string(date), italic());
  return p;
}

}  // namespace

std::string today_long() {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat fmt(icu::UnicodeString("MMMM d, yyyy"), icu::Locale::getUS(), status);
  icu::UnicodeString out;
  fmt.format(icu::Calendar::getNow(), out);
  std::string s;
  out.toUTF8String(s);
  return U_SUCCESS(status) ? s : std::string();
}

doc::Document letter() {
  return with_body({
      para("Your Name", "Title"),
      para("123 Street Address · City, ST 00000 · you@example.com"),
      para(""),
      para(today_long()),
      para(""),
      para("Recipient Name"),
      para("Title, Company"),
      para("Street Address"),
      para(""),
      para("Dear Recipient,"),
      para("Say in the first sentence why you are writing, keep the rest brief and specific, and close with the "
           "next step you would like the reader to take."),
      para("Thank you for your time."),
      para("Sincerely,"),
      para(""),
      para("Your Name"),
  });
}

doc::Document report() {
  return with_body({
      para("Report Title", "Title"),
      para("Subtitle or date", "Subtitle"),
      para("Summary", "Heading1"),
      para("Summarise the findings in two or three sentences."),
      para("Background", "Heading1"),
      para("Describe the context and the question the report answers."),
      para("Findings", "Heading1"),
      para("First finding", "Heading2"),
      para("Explain the evidence."),
      para("Recommendations", "Heading1"),
      para("List what should happen next."),
  });
}

doc::Document resume() {
  struct Section {
    std::string_view heading;
    std::vector<std::pair<std::string_view, std::string_view>> entries;
  };
  const std::vector<Section> sections = {
      {"Experience",
       {{"Senior Illustrator, Northwind Books", "2021 \u2013 present"}, {"Freelance Illustrator", "2016 \u2013 2021"}}},
      {"Education", {{"BFA Illustration, Riverside College of Art", "2016"}}},
      {"Skills", {{"Ink, gouache, digital painting, book layout, lettering", ""}}},
  };
  std::vector<Paragraph> paras = {para("Mira Castell", "Title"),
                                  para("Illustrator · mira@example.com · portfolio.example.com")};
  for (const Section& s : sections) {
    paras.push_back(para(s.heading, "Heading1"));
    for (auto [text, date] : s.entries) paras.push_back(entry(text, date));
  }
  return with_body(std::move(paras));
}

doc::Document sample_document() {
  doc::Document d = doc::Document::make();
  d.core.title = "The Open Studio Handbook";
  d.core.creator = "Nuvex Viduv";
  doc::ListKind bullets{doc::ListKind::Tag::Bullets};
  doc::ListKind numbers{doc::ListKind::Tag::Numbered};
  uint32_t bullet_list = d.numbering.try_add_levels(std::nullopt, doc::levels_for(bullets)).value_or(0);
  uint32_t number_list = d.numbering.try_add_levels(std::nullopt, doc::levels_for(numbers)).value_or(0);
  auto listed = [](Paragraph p, uint32_t num) {
    p.props.style = "ListParagraph";
    p.props.numbering = doc::NumRef{num, 0};
    return p;
  };
  std::vector<doc::BlockRef> body;
  auto push = [&](Paragraph p) { body.push_back(doc::para_block(std::move(p))); };

  push(para("The Open Studio Handbook", "Title"));
  push(para("How a small community of makers shares space, tools and time", "Subtitle"));
  Paragraph intro = para("Every Thursday evening the studio fills up. ");
  add(intro, "Painters", bold());
  add(intro, " claim the north windows, the print corner smells of ink, and someone is always setting type on the ",
      kPlain);
  add(intro, "letterpress", italic());
  add(intro, " long after the kettle has gone cold.", kPlain);
  push(std::move(intro));
  push(para("Why share a studio?", "Heading1"));
  push(
      para("A shared room costs less than the rent it replaces, but its real worth is the company: tools you could "
           "never buy alone, advice from the next table, and a reason to show up."));
  Paragraph quote = para("A studio is a place where unfinished things are welcome.", "Quote");
  quote.props.spaceBefore = 12;
  push(std::move(quote));
  push(para("What we agree on", "Heading2"));
  const std::pair<std::string_view, std::string_view> rules[] = {
      {"Clean as you go. ", "Leave a table the way you would like to find it."},
      {"Label what is yours. ", "Unlabelled supplies on the commons shelf are fair game."},
      {"Ask before you borrow. ", "Even from the shelf, a quick note helps everyone keep track."},
      {"Quiet hours ", "run from 9 to 11 on weekday mornings."},
  };
  for (auto [lead, rest] : rules) {
    Paragraph p = Paragraph::with_text(lead, bold());
    add(p, rest, kPlain);
    push(listed(std::move(p), bullet_list));
  }
  push(para("Shared equipment", "Heading2"));
  push(para("The table below lists what the membership owns together and who keeps each item in working order."));
  doc::Table t = doc::Table::make(5, 4, 468);
  t.props.style = "GridTable4AccentBlue";
  t.props.look.headerRow = true;
  t.rows[0].props.header = true;
  const std::string_view cells[5][4] = {
      {"Equipment", "Location", "Steward", "Booking"},
      {"Etching press", "Back room", "Jonas P.", "Sign-up sheet"},
      {"Kiln (cone 10)", "Yard shed", "Amara K.", "48 h notice"},
      {"Large-format printer", "Office", "Lee W.", "Calendar"},
      {"Light table", "North windows", "Anyone", "First come"},
  };
  for (size_t r = 0; r < 5; ++r)
    for (size_t c = 0; c < 4; ++c) t.rows[r].cells[c].blocks = {doc::para_block(para(cells[r][c]))};
  body.push_back(doc::BlockRef(doc::Block{std::move(t)}));
  push(para("Opening the studio", "Heading2"));
  for (std::string_view step :
       {"Switch on the main breaker by the door.", "Open both skylights unless it is raining.",
        "Start the kettle. This step is not optional.", "Check the booking sheet for the kiln and press."})
    push(listed(para(step), number_list));
  push(para("Membership", "Heading1"));
  Paragraph member = para("Membership is ");
  CharProps highlight = bold();
  highlight.color = doc::TextColor::of(doc::Rgb{0x15, 0x60, 0x82});
  add(member, "pay what you can", highlight);
  add(member, ". New members start with a month of open evenings, then choose a key night and a shelf of their own.",
      kPlain);
  push(std::move(member));
  Paragraph last = para("Questions go to the front desk, or to the notice board by the sink. ");
  CharProps link;
  link.style = "Hyperlink";
  link.link = "https://example.org/open-studio/board";
  add(last, "Visit the community board", link);
  add(last, " for events.", kPlain);
  push(std::move(last));
  d.body = std::move(body);

  // The footer goes in before the header.
  Paragraph footer = para("", "Footer");
  footer.props.align = doc::Align::center;
  doc::obj::Field page;
  page.instr = "PAGE";
  page.result = "1";
  (void)footer.insert_object(0, doc::InlineObject{page}, kPlain);
  Paragraph header = para("The Open Studio Handbook\t\tSpring edition", "Header");
  doc::Borders borders;
  borders.bottom = doc::Border{doc::BorderStyle::single, 0.5f, doc::Rgb{0xBF, 0xBF, 0xBF}, 4};
  header.props.borders = borders;
  auto footer_id = d.try_add_part(doc::PartKind::footer, {doc::para_block(std::move(footer))});
  auto header_id = d.try_add_part(doc::PartKind::header, {doc::para_block(std::move(header))});
  if (footer_id) d.lastSection.footers.default_ = *footer_id;
  if (header_id) d.lastSection.headers.default_ = *header_id;
  return d;
}

}  // namespace folimo::engine::sample
