/*
 * Holds the demo web-mail service's data and pages. Accounts come either from a built-in set or
 * from a tab-separated file, and a parser cuts the login and password out of the sign-in request
 * target. GeneratedMessage derives every field of a message from one index, and DefaultMailbox,
 * the messages= option and timed arrivals all use it. Mailbox is plain data owned by the caller,
 * who passes it to DeliverArrivals together with a running delivered count. Pages are built with
 * CRLF line ends, and every account or message text is escaped.
 */
#include "tools/demo_mailbox.h"

#include <charconv>

namespace demo {
namespace {

// Always returns at least one field: an empty line gives one empty field, and "a\t\tb" gives "a",
// "", "b".
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    // At the last field npos is passed as the length, which takes the rest of the line.
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The whole text must be a number in 0..max. "250x", an empty text and a leading '+' fail. "-5"
// parses but fails the range check, and numbers too large for int fail through ec.
std::optional<int> ParseCount(std::string_view text, int max) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

// CR and LF become spaces, so a value cannot break the page's CRLF lines.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
      case '\n':
        out += ' ';
        break;
      default:
        out += c;
    }
  }
  return out;
}

const char* const kSenders[] = {"Ann Lee",   "Bruno Costa",  "Chen Wei", "Dora Novak",
                                "Emil Berg", "Fatima Zahra", "Gus Olsen"};
const char* const kSubjects[] = {"Lunch on Friday?",       "Minutes of the meeting",
                                 "Your order has shipped", "Photos from the trip",
                                 "Re: budget for 2027",    "Invitation: team dinner",
                                 "Weekly report",          "Tickets for Saturday"};

// The moduli match the 7 senders and 8 subjects. For example, n = 5 gives date "Dec 6", subject 5
// and size 1 + 35 % 40 = "36k".
Message GeneratedMessage(int n, bool isNew) {
  Message m;
  m.isNew = isNew;
  m.from = kSenders[n % 7];
  m.date = "Dec " + std::to_string(1 + n % 28);
  m.subject = kSubjects[n % 8];
  m.size = std::to_string(1 + (n * 7) % 40) + "k";
  return m;
}

Account Demo(const char* login, const char* password, int total, int fresh) {
  Account a;
  a.login = login;
  a.password = password;
  // Indices start at total, so accounts of different sizes get different messages. The first fresh
  // messages are the new ones, which keeps new mail at the top of the newest-first list.
  for (int n = 0; n < total; ++n) a.messages.push_back(GeneratedMessage(n + total, n < fresh));
  return a;
}

}  // namespace

Mailbox DefaultMailbox() {
  Mailbox box;
  box.accounts.push_back(Demo("demo1", "secret1", 5, 3));
  box.accounts.push_back(Demo("demo2", "secret2", 14, 12));
  box.accounts.push_back(Demo("demo3", "secret3", 2, 1));
  box.accounts.push_back(Demo("quiet", "secret4", 4, 0));
  return box;
}

std::optional<Mailbox> ParseMailbox(std::string_view text, std::string& error) {
  Mailbox box;
  int lineNumber = 0;
  std::size_t start = 0;
  // Using <= makes a last line without a newline count. After it, start jumps past the end. An
  // empty text yields one skipped line and an empty mailbox.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only a '#' in the first column makes a comment.
    if (line.empty() || line.front() == '#') continue;
    auto fields = SplitTabs(line);
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    };
    if (fields[0] == "account") {
      // The password may be empty, but the login may not.
      if (fields.size() < 3 || fields[1].empty())
        return fail("account needs a login and a password");
      Account a;
      a.login = fields[1];
      a.password = fields[2];
      for (std::size_t i = 3; i < fields.size(); ++i) {
        const std::string& o = fields[i];
        if (o == "chunked") {
          a.delivery.chunked = true;
        } else if (o == "close") {
          a.delivery.untilClose = true;
        } else if (o == "silent") {
          a.delivery.silent = true;
        } else if (o.rfind("delay=", 0) == 0) {
          auto ms = ParseCount(std::string_view(o).substr(6), 600000);
          if (!ms) return fail("bad delay: " + o);
          a.delivery.delayMs = *ms;
        } else if (o.rfind("messages=", 0) == 0) {
          auto n = ParseCount(std::string_view(o).substr(9), 1000000);
          if (!n) return fail("bad message count: " + o);
          // Every third generated message is new, starting with index 0, so messages=30 gives 10
          // new. A repeated option appends more.
          for (int k = 0; k < *n; ++k) a.messages.push_back(GeneratedMessage(k, k % 3 == 0));
        } else {
          return fail("unknown option: " + o);
        }
      }
      box.accounts.push_back(std::move(a));
    } else if (fields[0] == "message") {
      if (box.accounts.empty()) return fail("message before any account");
      // Exactly six fields; a seventh field is an error as well.
      if (fields.size() != 6 || (fields[1] != "new" && fields[1] != "old")) {
        return fail("message needs new|old, from, date, subject and size");
      }
      box.accounts.back().messages.push_back(
          {fields[1] == "new", fields[2], fields[3], fields[4], fields[5]});
    } else {
      // A line that starts with a tab has an empty first field and is reported as "unknown record:
      // ".
      return fail("unknown record: " + fields[0]);
    }
  }
  return box;
}

std::optional<LoginRequest> ParseLoginTarget(std::string_view target) {
  // A proxy may pass the absolute form on; keep the path and what follows.
  if (auto scheme = target.find("://"); scheme != std::string_view::npos) {
    auto path = target.find('/', scheme + 3);
    target = path == std::string_view::npos ? std::string_view() : target.substr(path);
  }
  constexpr std::string_view kPrefix = "/cgi-bin/start?login=";
  constexpr std::string_view kPassword = "&passwd=";
  constexpr std::string_view kTail = "&frames=no";
  if (target.rfind(kPrefix, 0) != 0) return std::nullopt;
  target.remove_prefix(kPrefix.size());
  // The first "&passwd=" ends the login, while the last "&frames=no" ends the password. So "a
  // b&c&passwd=p&q w&frames=no" gives "a b&c" and "p&q w", and whatever follows the tail, such as
  // curmbox, is not checked.
  auto pw = target.find(kPassword);
  auto tail = target.rfind(kTail);
  // tail < pw happens when "&frames=no" occurs only inside the login.
  if (pw == std::string_view::npos || tail == std::string_view::npos || tail < pw) {
    return std::nullopt;
  }
  return LoginRequest{
      std::string(target.substr(0, pw)),
      std::string(target.substr(pw + kPassword.size(), tail - pw - kPassword.size()))};
}

void DeliverArrivals(Mailbox& mailbox, long long elapsedSeconds, int arrivalSeconds,
                     int& delivered) {
  if (arrivalSeconds <= 0 || mailbox.accounts.empty()) return;
  // due is rounded down. Because delivered persists across calls, each arrival is added once, and
  // an elapsed time that goes backwards adds nothing.
  long long due = elapsedSeconds / arrivalSeconds;
  while (delivered < due) {
    // The arrival's own index picks the account, so arrivals rotate through the accounts in order.
    Account& a = mailbox.accounts[static_cast<std::size_t>(delivered) % mailbox.accounts.size()];
    // Index 1000 + delivered keeps arrivals apart from the initial messages, and inserting at the
    // front keeps the newest first.
    a.messages.insert(a.messages.begin(), GeneratedMessage(1000 + delivered, true));
    ++delivered;
  }
}

std::string InboxPage(const Account& account) {
  int fresh = 0;
  for (const auto& m : account.messages) fresh += m.isNew ? 1 : 0;
  std::string p;
  p.reserve(512 + account.messages.size() * 330);
  p += "<html>\r\n<head><title>Demo Mail - Inbox</title></head>\r\n";
  p += "<body bgcolor=\"#ffffff\">\r\n";
  p += "<p><b>Demo Mail</b> | <a href=\"/cgi-bin/logout\">Sign out</a></p>\r\n";
  p += "<p>Inbox of " + Escape(account.login) + "</p>\r\n";
  if (fresh == 0) {
    // The service's own wording for an inbox without unread mail.
    p += "<p>There are no new messages in your Inbox.</p>\r\n";
  } else {
    // The first number is all messages, not just unread ones: 5 messages with 3 new give "You have
    // 5 messages, 3 new".
    p += "<p>You have " + std::to_string(account.messages.size()) + " messages, " +
         std::to_string(fresh) + " new</p>\r\n";
  }
  p += "<table border=0 cellpadding=2 width=\"100%\">\r\n";
  p += "<tr><td><img src=\"/images/do_newnf.gif\" alt=\"\"></td>\r\n";
  for (const char* column : {"from", "date", "subject", "size"}) {
    p += std::string("<td><a href=\"/cgi-bin/inbox?sort=") + column + "\"><img src=\"/images/do_" +
         column + "nf.gif\" alt=\"\"></a></td>\r\n";
  }
  int n = 0;
  for (const auto& m : account.messages) {
    // Message ids are 1-based in display order, so an arrival at the front renumbers every message
    // below it.
    std::string id = std::to_string(++n);
    p += "<tr>\r\n";
    // A new message is marked by a bold star in its first cell, an old one by a blank.
    p += std::string("<td>&nbsp;") + (m.isNew ? "<b>*</b>" : "&nbsp;") + "</td>\r\n";
    p += "<td>&nbsp;" + Escape(m.from) + "</td>\r\n";
    p += "<td>&nbsp;" + Escape(m.date) + "</td>\r\n";
    p += "<td><a href=\"/cgi-bin/getmsg?curmbox=ACTIVE&amp;msg=MSG" + id + "\">" +
         Escape(m.subject) + "</a></td>\r\n";
    p += "<td>&nbsp;" + Escape(m.size) + "</td>\r\n";
    p += "</tr>\r\n";
  }
  // The page's last row is the folder footer, which readers of the table skip.
  p += "<tr><td colspan=5>&nbsp;<a href=\"/cgi-bin/folders\">Folders</a></td>\r\n";
  p += "</tr>\r\n";
  p += "</table>\r\n";
  p += "<p><a href=\"/cgi-bin/compose\">Write a message</a></p>\r\n";
  p += "</body>\r\n</html>\r\n";
  return p;
}

std::string SignInErrorPage() {
  return "<html>\r\n<head><title>Demo Mail - Sign in</title></head>\r\n<body>\r\n"
         "<p><b>We could not sign you in.</b></p>\r\n"
         "<p>Reason: the login name or the password is not right.</p>\r\n"
         "<p>Check both in your mail checker's options and try again.</p>\r\n"
         "</body>\r\n</html>\r\n";
}

std::string NotFoundPage() {
  return "<html><body><p>This demo service answers only the sign-in address "
         "/cgi-bin/start.</p></body></html>\r\n";
}

}  // namespace demo
