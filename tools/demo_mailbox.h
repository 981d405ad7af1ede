#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The demo web-mail service's accounts and the pages it answers with, kept
// apart from the server so that the pages can be checked without a network.
namespace demo {

struct Message {
  bool isNew = false;
  std::string from;
  std::string date;
  std::string subject;
  std::string size;
};

// How the server answers one account, for tests of slow and odd servers.
struct Delivery {
  bool chunked = false;     // Transfer-Encoding: chunked
  bool untilClose = false;  // no length: the body ends when the connection closes
  bool silent = false;      // accept the request and never answer
  int delayMs = 0;          // wait this long before answering
};

struct Account {
  std::string login;
  std::string password;
  Delivery delivery;
  std::vector<Message> messages;  // newest first
};

struct Mailbox {
  std::vector<Account> accounts;
};

// Three accounts with new mail and one without: demo1/secret1, demo2/secret2,
// demo3/secret3 and quiet/secret4.
Mailbox DefaultMailbox();

// Reads a mailbox file: one record per line, fields separated by tabs,
//   account <TAB> LOGIN <TAB> PASSWORD [<TAB> OPTION ...]
//   message <TAB> new|old <TAB> FROM <TAB> DATE <TAB> SUBJECT <TAB> SIZE
// where a message belongs to the account above it and an OPTION is one of
// chunked, close, silent, delay=MS or messages=N (N generated messages, a
// third of them new). Blank lines and lines starting with "#" are skipped.
// On error, returns nothing and says which line is wrong.
std::optional<Mailbox> ParseMailbox(std::string_view text, std::string& error);

// The login and password of a request target
// "/cgi-bin/start?login=L&passwd=P&frames=no&curmbox=ACTIVE". The client sends
// both unescaped, so they are cut at the fixed parts of the query rather than
// at every "&".
struct LoginRequest {
  std::string login;
  std::string password;
};
std::optional<LoginRequest> ParseLoginTarget(std::string_view target);

// Adds the messages that have arrived by now: one every arrivalSeconds since
// the service started, given to the accounts in turn (none when 0).
void DeliverArrivals(Mailbox& mailbox, long long elapsedSeconds, int arrivalSeconds,
                     int& delivered);

std::string InboxPage(const Account& account);
std::string SignInErrorPage();
std::string NotFoundPage();

}  // namespace demo
