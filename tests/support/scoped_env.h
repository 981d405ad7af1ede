#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Sets or clears environment variables for a test and puts each back as it
// was, set or unset, when it goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->value) {
        qputenv(it->name.c_str(), *it->value);
      } else {
        qunsetenv(it->name.c_str());
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    qputenv(name.c_str(), QByteArray::fromStdString(value));
  }
  void Unset(const std::string& name) {
    Save(name);
    qunsetenv(name.c_str());
  }

 private:
  struct Saved {
    std::string name;
    std::optional<QByteArray> value;
  };

  void Save(const std::string& name) {
    Saved saved{name, std::nullopt};
    if (qEnvironmentVariableIsSet(name.c_str())) saved.value = qgetenv(name.c_str());
    m_saved.push_back(std::move(saved));
  }

  std::vector<Saved> m_saved;
};

}  // namespace testsupport
