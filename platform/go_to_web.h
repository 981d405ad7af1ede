#pragma once

#include <string>

// Opens a web address in the user's browser by starting the browser itself:
// the program's way out when the desktop's own opening of an address fails.
namespace platform {

enum TBrowserState { gwMaximized, gwNormal };

class TGoToWeb {
 public:
  TGoToWeb();
  virtual ~TGoToWeb();

  std::string About;
  std::string Url;  // ANSI text, as the rest of the program holds it
  // Stored only.
  std::string EMail;
  std::string EMailSubject;
  // Stored only: a browser has no common way to be asked for a maximised
  // window, and each one restores the size its user left it at.
  TBrowserState BrowserState = gwMaximized;

  // Starts the desktop's default application for web pages (text/html, or
  // when that has none, for http addresses; see os::DefaultApplication) with
  // its Exec line, field codes removed, and Url as one more argument after
  // the others. The browser runs on its own, through no shell. False, and
  // nothing started, when Url is empty or begins with '-' (which a browser
  // would read as an option), when no browser is found, or when its program
  // cannot be started.
  virtual bool Go();
};

}  // namespace platform
