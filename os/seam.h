#pragma once

#include <atomic>

// A process-wide service that tests and the desktop replace (the shell, the
// tick source, the message sink ...): a built-in one serves until another is
// installed.
namespace os {

template <typename T>
class Seam {
 public:
  explicit constexpr Seam(T& builtIn) noexcept : m_builtIn(&builtIn), m_current(&builtIn) {}
  Seam(const Seam&) = delete;
  Seam& operator=(const Seam&) = delete;

  T& Current() const { return *m_current.load(); }

  // Installs service (not owned; nullptr: the built-in one) and returns the
  // one it replaces, nullptr for the built-in one, so that installing the
  // result puts back what was there.
  T* Install(T* service) {
    T* previous = m_current.exchange(service != nullptr ? service : m_builtIn);
    return previous == m_builtIn ? nullptr : previous;
  }

 private:
  T* const m_builtIn;
  std::atomic<T*> m_current;
};

// Installs service with its seam's Set function (SetShell ...) for the
// guard's lifetime, then puts back the one it replaced. A service that
// installs itself holds one as its last member, so that it is gone from the
// seam before the rest of it is destroyed.
template <typename T, T* (*kSet)(T*)>
class ScopedInstall {
 public:
  explicit ScopedInstall(T* service) : m_previous(kSet(service)) {}
  ~ScopedInstall() { kSet(m_previous); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

 private:
  T* m_previous;
};

}  // namespace os
