#include <gtest/gtest.h>

#include "doc/link.h"

namespace lk = folimo::doc::link;

TEST(Link, SafeHref) {
  struct Case {
    const char* target;
    bool safe;
  } cases[] = {
      {"HTTPS://example.com", true},
      {"#section2", true},
      {"chapter3.html", true},
      {"mailto:someone@example.com", true},
      {"/a:b", true},
      {"https://example.com/?q=a&amp;b=&#58;", true},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"java\tscript:alert(1)", false},
      {"java script:alert(1)", false},
      {" javascript:alert(1)", false},
      {"data:text/html,x", false},
      {"//evil.example", false},
      {"\\\\evil.example", false},
      {"/\\evil.example", false},
      {"C:\\Windows\\x.exe", false},
      {"", false},
      {"   ", false},
      {"\x01\x7f", false},
      // Schemes written with character references.
      {"javascript&#58;alert(1)", false},
      {"javascript&#0058alert(1)", false},
      {"javascript&#x3A;alert(1)", false},
      {"javascript&colon;alert(1)", false},
      {"java&Tab;script&colon;alert(1)", false},
      {"javascript&amp;#58;alert(1)", false},
      {"&#47;&#47;evil.example", false},
      {"fish&chips.html", true},
  };
  for (const auto& c : cases) EXPECT_EQ(lk::is_safe_href(c.target), c.safe) << c.target;
}

TEST(Link, WebOrMail) {
  EXPECT_TRUE(lk::is_web_or_mail_link("HTTP://example.com"));
  EXPECT_TRUE(lk::is_web_or_mail_link("MailTo:x@example.com"));
  EXPECT_TRUE(lk::is_web_or_mail_link("https:"));
  EXPECT_FALSE(lk::is_web_or_mail_link("ftp://example.com"));
  EXPECT_FALSE(lk::is_web_or_mail_link("www.example.com"));
  EXPECT_FALSE(lk::is_web_or_mail_link("#top"));
  EXPECT_FALSE(lk::is_web_or_mail_link(" http://example.com"));
}
