/*
 * Supplies GetTickCount from a seam whose built-in source is the steady clock, so tests can swap
 * in a source of their own.
 */
#include "os/tick.h"

#include <chrono>

#include "os/seam.h"

namespace os {
namespace {

class MonotonicTickSource : public TickSource {
 public:
  std::uint32_t Now() const override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
  }
};

MonotonicTickSource g_monotonic;
constinit Seam<TickSource> g_source{g_monotonic};

}  // namespace

std::uint32_t GetTickCount() { return g_source.Current().Now(); }

// Unsigned subtraction wraps: since 0xFFFFFF00 and now 0x100 give 0x200, 512 ms.
std::uint32_t Elapsed(std::uint32_t since) { return GetTickCount() - since; }

TickSource* SetTickSource(TickSource* source) { return g_source.Install(source); }

}  // namespace os
