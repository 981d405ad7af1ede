#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "os/ras.h"

namespace testsupport {

// A phone book and dials that the test writes: each dial reports the states
// of its script at once (the module posts them, so they arrive through the
// event loop), and a script that ends before RASCS_Connected leaves the dial
// waiting for the test.
class ScriptedRas : public os::RasBackend {
 public:
  struct Step {
    os::DWORD state;
    os::DWORD error = 0;
  };
  struct Dialled {
    std::string entry;
    std::string password;
    os::HRASCONN handle;
  };

  bool Available() override { return available; }
  std::vector<Entry> Entries() override { return entries; }
  std::vector<Connection> Connections() override { return connections; }

  os::DWORD Dial(const std::string& entry, const std::string& password, Progress progress,
                 os::HRASCONN& handle) override {
    auto e = std::find_if(entries.begin(), entries.end(),
                          [&](const Entry& x) { return x.name == entry; });
    if (e == entries.end()) return os::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    if (dialFailure != 0) return dialFailure;
    handle = m_next++;
    dials.push_back({entry, password, handle});
    for (const Step& s : script) {
      progress(s.state, s.error);
      if (s.state == os::RASCS_Connected && s.error == 0) {
        connections.push_back({handle, entry, "gsm", connectedAddress});
      }
    }
    return 0;
  }

  os::DWORD HangUp(os::HRASCONN handle) override {
    hungUp.push_back(handle);
    std::erase_if(connections, [&](const Connection& c) { return c.handle == handle; });
    return 0;
  }

  std::string ErrorText(os::DWORD code) override {
    auto it = errorTexts.find(code);
    return it == errorTexts.end() ? std::string() : it->second;
  }

  bool available = true;
  std::vector<Entry> entries;
  std::vector<Connection> connections;
  std::vector<Step> script{{os::RASCS_OpenPort}, {os::RASCS_Connected}};
  std::string connectedAddress = "10.64.0.7";
  os::DWORD dialFailure = 0;  // RasDial's own result, when not 0
  std::map<os::DWORD, std::string> errorTexts;
  std::vector<Dialled> dials;
  std::vector<os::HRASCONN> hungUp;

 private:
  os::HRASCONN m_next = 100;
  os::ScopedRasBackend m_installed{this};
};

}  // namespace testsupport
