#pragma once

#include <string>

namespace testsupport {

// An inbox page as the web-mail service sends it, CR LF line ends: a menu, the
// summary line "<count> messages, <newCount> new", the column titles, one row
// of six lines per message (the first newCount of them new), two footer
// lines and the end of the table. Some 200 bytes a message.
std::string InboxPage(int messages, int newCount);

}  // namespace testsupport
