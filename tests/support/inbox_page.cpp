/*
 * Builds a fake inbox page in HTML. It has a fixed header and menu, a summary line, sortable
 * column titles, one row per message and a fixed footer. The rows are filled by cycling through
 * fixed tables of senders, dates and subjects.
 */
#include "tests/support/inbox_page.h"

#include <array>

namespace testsupport {
namespace {

// Rows pick entries by index modulo the table size, so sender and subject repeat every five
// messages and the date every four.
constexpr std::array<const char*, 5> kSenders = {"Ann Baker", "Tom Quill", "Mia Ortega",
                                                 "Raj Patel", "Lena Voss"};
constexpr std::array<const char*, 5> kSubjects = {"Lunch on Friday?", "Minutes of the meeting",
                                                  "Re: holiday photos", "Your order has shipped",
                                                  "Fwd: reading list"};
constexpr std::array<const char*, 4> kDates = {"Mar 3 2001", "Mar 2 2001", "Feb 27 2001",
                                               "Feb 14 2001"};

}  // namespace

std::string InboxPage(int messages, int newCount) {
  std::string page =
      "<html>\r\n"
      "<head><title>Web Mail - Inbox</title></head>\r\n"
      "<body bgcolor=\"#FFFFFF\" link=\"#000099\" vlink=\"#000099\">\r\n"
      "<table width=\"100%\" border=0 cellspacing=0 cellpadding=2><tr>\r\n"
      "<td bgcolor=\"#336699\"><a href=\"/cgi-bin/compose?curmbox=ACTIVE\">Compose</a>"
      "&nbsp;|&nbsp;<a href=\"/cgi-bin/folders?curmbox=ACTIVE\">Folders</a></td>\r\n"
      "</tr></table>\r\n"
      "<form name=\"list\" method=\"post\" action=\"/cgi-bin/inbox\">\r\n"
      "<table width=\"100%\" border=0 cellspacing=0 cellpadding=1>\r\n";
  page +=
      "<tr><td colspan=5><font face=\"Arial\" size=2><b>Inbox</b>: " + std::to_string(messages) +
      " messages, " + std::to_string(newCount) + " new</font></td></tr>\r\n";
  page +=
      "<tr bgcolor=\"#C0C0C0\"><td><a href=\"/cgi-bin/inbox?sort=new\">"
      "<img src=\"/images/do_newnf.gif\" border=0 alt=\"New\"></a></td>\r\n"
      "<td><a href=\"/cgi-bin/inbox?sort=from\"><img src=\"/images/do_fromnf.gif\" "
      "border=0></a></td>\r\n"
      "<td><a href=\"/cgi-bin/inbox?sort=date\"><img src=\"/images/do_datenf.gif\" "
      "border=0></a></td>\r\n"
      "<td><a href=\"/cgi-bin/inbox?sort=subject\"><img src=\"/images/do_subjectnf.gif\" "
      "border=0></a></td>\r\n"
      "<td><a href=\"/cgi-bin/inbox?sort=size\"><img src=\"/images/do_sizenf.gif\" "
      "border=0></a></td>"
      "</tr>\r\n";
  // With messages zero or negative no rows are written, but the summary line still shows both
  // numbers as given.
  for (int i = 0; i < messages; ++i) {
    // Message ids start at 100000, so the third row (i = 2) links to MSG100002.
    std::string id = std::to_string(100000 + i);
    // Rows alternate background: even indexes white, odd ones grey.
    page += i % 2 ? "<tr bgcolor=\"#EEEEEE\">\r\n" : "<tr bgcolor=\"#FFFFFF\">\r\n";
    // The first newCount rows get the new-mail icon; a newCount above messages simply marks every
    // row.
    page += i < newCount ? "<td align=center><img src=\"/images/new.gif\" alt=\"*\"></td>\r\n"
                         : "<td>&nbsp;</td>\r\n";
    page += "<td><a href=\"/cgi-bin/getmsg?msg=MSG" + id + "&amp;curmbox=ACTIVE\">" +
            kSenders[static_cast<std::size_t>(i) % kSenders.size()] + "</a>&nbsp;</td>\r\n";
    page += std::string("<td nowrap>") + kDates[static_cast<std::size_t>(i) % kDates.size()] +
            "</td>\r\n";
    page += std::string("<td>") + kSubjects[static_cast<std::size_t>(i) % kSubjects.size()] +
            "</td>\r\n";
    // Sizes cycle from 1k to 40k: i = 0 gives 1k, i = 39 gives 40k, and i = 40 wraps back to 1k.
    page += "<td align=right>" + std::to_string(1 + i % 40) + "k</td></tr>\r\n";
  }
  // The footer always offers a next-page link, whatever the message count.
  page +=
      "<tr><td colspan=5><hr size=1></td></tr>\r\n"
      "<tr><td colspan=5 align=right><a href=\"/cgi-bin/inbox?page=2\">Next page</a></td></tr>\r\n"
      "</table>\r\n"
      "</form>\r\n"
      "</body>\r\n"
      "</html>\r\n";
  return page;
}

}  // namespace testsupport
