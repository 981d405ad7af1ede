/*
 * Checks the demo mailbox module without a network. It covers cutting the login and password out
 * of sign-in targets and parsing mailbox files, including the exact per-line error messages. It
 * also checks the markers the inbox and error pages carry, and the round-robin timing of arrivals
 * in DeliverArrivals.
 */
#include "tools/demo_mailbox.h"

#include <gtest/gtest.h>

namespace demo {
namespace {

// The cases cover plain values, unescaped spaces and "&" inside both values, an absolute-form
// target with an empty password, a missing passwd, another path, and a scheme with no path.
TEST(DemoMailbox, ReadsTheSignInQueryAsTheClientSendsIt) {
  struct Case {
    const char* target;
    std::optional<LoginRequest> expected;
  } cases[] = {
      {"/cgi-bin/start?login=demo1&passwd=secret1&frames=no&curmbox=ACTIVE",
       LoginRequest{"demo1", "secret1"}},
      // Sent unescaped: a space and "&" are part of the values.
      {"/cgi-bin/start?login=a b&c&passwd=p&q w&frames=no&curmbox=ACTIVE",
       LoginRequest{"a b&c", "p&q w"}},
      {"http://127.0.0.1:8025/cgi-bin/start?login=x&passwd=&frames=no&curmbox=ACTIVE",
       LoginRequest{"x", ""}},
      {"/cgi-bin/start?login=x&frames=no", std::nullopt},
      {"/index.html", std::nullopt},
      {"http://host", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto got = ParseLoginTarget(c.target);
    // ASSERT stops the case before expected is dereferenced when only one side has a value.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->login, c.expected->login);
      EXPECT_EQ(got->password, c.expected->password);
    }
  }
}

// The sample mixes a comment, a CRLF line and a blank line. The second account's 30 messages come
// from messages=30, not message records.
TEST(DemoMailbox, ParsesAMailboxFileAndSaysWhichLineIsWrong) {
  std::string error;
  auto box = ParseMailbox(
      "# test accounts\n"
      "account\tann\tpw\tchunked\tdelay=250\n"
      "message\tnew\tBob\tDec 1\tHello\t2k\n"
      "message\told\tCy\tDec 2\tBye\t1k\r\n"
      "\n"
      "account\tbig\tpw\tmessages=30\tclose\n",
      error);
  ASSERT_TRUE(box) << error;
  ASSERT_EQ(box->accounts.size(), 2u);
  EXPECT_TRUE(box->accounts[0].delivery.chunked);
  EXPECT_EQ(box->accounts[0].delivery.delayMs, 250);
  EXPECT_EQ(box->accounts[0].messages.size(), 2u);
  EXPECT_EQ(box->accounts[0].messages[1].subject, "Bye");
  EXPECT_TRUE(box->accounts[1].delivery.untilClose);
  EXPECT_EQ(box->accounts[1].messages.size(), 30u);

  const std::pair<const char*, const char*> bad[] = {
      {"message\tnew\ta\tb\tc\td\n", "line 1: message before any account"},
      {"account\tx\n", "line 1: account needs a login and a password"},
      {"account\tx\ty\n\naccount\tz\tw\tfast\n", "line 3: unknown option: fast"},
      {"account\tx\ty\tdelay=-5\n", "line 1: bad delay: delay=-5"},
      {"account\tx\ty\nmessage\tmaybe\ta\tb\tc\td\n",
       "line 2: message needs new|old, from, date, subject and size"},
      {"user\tx\n", "line 1: unknown record: user"},
  };
  for (const auto& [text, message] : bad) {
    EXPECT_FALSE(ParseMailbox(text, error));
    EXPECT_EQ(error, message);
  }
}

TEST(DemoMailbox, PagesCarryTheMarkersAMailCheckerReads) {
  Mailbox box = DefaultMailbox();
  std::string page = InboxPage(box.accounts[0]);
  // The first default account has 5 messages, 3 of them new.
  EXPECT_NE(page.find("\r\n<p>You have 5 messages, 3 new</p>\r\n"), std::string::npos);
  EXPECT_NE(page.find("do_newnf.gif"), std::string::npos);
  EXPECT_NE(page.find("<td>&nbsp;"), std::string::npos);
  EXPECT_NE(page.find("href=\"/cgi-bin/getmsg"), std::string::npos);
  // Nothing before the summary line may look like a summary, an error or an empty inbox.
  std::string head = page.substr(0, page.find("You have"));
  EXPECT_EQ(head.find("Reason"), std::string::npos);
  EXPECT_EQ(head.find("messages,"), std::string::npos);

  // Account 3 has no new mail, so its page must use the other wording and never the summary
  // pattern.
  std::string quiet = InboxPage(box.accounts[3]);
  EXPECT_NE(quiet.find("no new messages"), std::string::npos);
  EXPECT_EQ(quiet.find("messages,"), std::string::npos);
  EXPECT_NE(SignInErrorPage().find("Reason"), std::string::npos);
}

TEST(DemoMailbox, NewMessagesArriveInTurn) {
  Mailbox box = DefaultMailbox();
  int delivered = 0;
  // 59 / 60 rounds down to 0 arrivals due.
  DeliverArrivals(box, 59, 60, delivered);
  EXPECT_EQ(delivered, 0);
  // 300 / 60 makes 5 due, dealt to the four accounts in turn: 0, 1, 2, 3, 0.
  DeliverArrivals(box, 300, 60, delivered);
  EXPECT_EQ(delivered, 5);
  EXPECT_EQ(box.accounts[0].messages.size(), 5u + 2u);  // arrivals 0 and 4
  // Account 3 receives arrival 3 on top of its 4 messages.
  EXPECT_EQ(box.accounts[3].messages.size(), 4u + 1u);
  // Arrivals are inserted at the front and marked new.
  EXPECT_TRUE(box.accounts[3].messages.front().isNew);
  // An arrival interval of 0 returns early, so the count stays at 5 however much time has passed.
  DeliverArrivals(box, 10000, 0, delivered);  // arrivals switched off
  EXPECT_EQ(delivered, 5);
}

}  // namespace
}  // namespace demo
