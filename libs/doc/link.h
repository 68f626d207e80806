#pragma once
// Tests on hyperlink targets before they are used.

#include <string_view>

namespace folimo::doc::link {

// Whether a target may be written out as a live link: http, https and mailto
// addresses, and relative addresses or anchors. Script, data and file
// schemes, host-relative "//" targets and blank targets are refused, also
// when spelt with controls, spaces or character references inside.
bool is_safe_href(std::string_view target);

// Whether a click on the link goes to a web page or a mail address.
bool is_web_or_mail_link(std::string_view target);

}  // namespace folimo::doc::link
