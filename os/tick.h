#pragma once

#include <cstdint>

#include "os/seam.h"

// Milliseconds since some fixed moment, as a 32-bit count that wraps after
// about 49.7 days. Elapsed time is the unsigned difference of two readings,
// which stays right across the wrap.
namespace os {

class TickSource {
 public:
  virtual ~TickSource() = default;
  virtual std::uint32_t Now() const = 0;
};

// The process-wide tick count (GetTickCount). Tests install a source of their
// own with SetTickSource and move time by hand.
std::uint32_t GetTickCount();
std::uint32_t Elapsed(std::uint32_t since);  // GetTickCount() - since, wrap-safe

// Installs source (not owned) and returns the previous one; nullptr restores
// the monotonic clock.
TickSource* SetTickSource(TickSource* source);

// A clock for tests: stands still until told to move.
class ManualTickSource : public TickSource {
 public:
  explicit ManualTickSource(std::uint32_t start = 0) : m_now(start) {}
  std::uint32_t Now() const override { return m_now; }
  void Advance(std::uint32_t ms) { m_now += ms; }
  void Set(std::uint32_t now) { m_now = now; }

 private:
  std::uint32_t m_now;
};

// Installs a source for the lifetime of the guard.
using ScopedTickSource = ScopedInstall<TickSource, SetTickSource>;

}  // namespace os
