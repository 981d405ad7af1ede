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
  std::string Url;
  // Stored only.
  std::string EMail;
  std::string EMailSubject;
  TBrowserState BrowserState = gwMaximized;

  // True when a browser was started with Url.
  virtual bool Go();
};

}  // namespace platform
