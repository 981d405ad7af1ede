#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/seam.h"
#include "os/winsock.h"

namespace testsupport {

// Name and service lookups from tables instead of the system's resolver, so a
// test can take the failure paths without asking any name server. While
// blocked, lookups wait until released.
class FakeResolver : public os::NameResolver {
 public:
  ~FakeResolver() override {
    Release();
    // Lookups still running use this object; let them finish first.
    while (os::RunningLookups() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Each call adds one more address to the name's answer.
  void AddHost(const std::string& name, std::uint32_t addressNetworkOrder) {
    std::lock_guard guard(m_lock);
    m_hosts[name].push_back(os::Ipv4Address(addressNetworkOrder));
  }
  void AddService(const std::string& name, std::uint16_t port) {
    std::lock_guard guard(m_lock);
    m_services[name] = port;
  }
  void Block() {
    std::lock_guard guard(m_lock);
    m_blocked = true;
  }
  void Release() {
    {
      std::lock_guard guard(m_lock);
      m_blocked = false;
    }
    m_released.notify_all();
  }
  int Started() const {
    std::lock_guard guard(m_lock);
    return m_started;
  }

  os::HostAnswer LookupHost(const std::string& name) override {
    std::unique_lock guard(m_lock);
    ++m_started;
    m_released.wait(guard, [this] { return !m_blocked; });
    os::HostAnswer answer;
    answer.name = name;
    auto it = m_hosts.find(name);
    if (it == m_hosts.end()) {
      answer.error = os::WSAHOST_NOT_FOUND;
    } else {
      answer.addresses = it->second;
    }
    return answer;
  }

  os::ServiceAnswer LookupService(const std::string& name, const std::string&) override {
    std::unique_lock guard(m_lock);
    ++m_started;
    m_released.wait(guard, [this] { return !m_blocked; });
    os::ServiceAnswer answer;
    answer.name = name;
    auto it = m_services.find(name);
    if (it == m_services.end()) {
      answer.error = os::WSANO_DATA;
    } else {
      answer.port = static_cast<std::uint16_t>((it->second >> 8) | (it->second << 8));
    }
    return answer;
  }

 private:
  mutable std::mutex m_lock;
  std::condition_variable m_released;
  std::map<std::string, std::vector<os::SOCKADDR_INET>> m_hosts;
  std::map<std::string, std::uint16_t> m_services;
  bool m_blocked = false;
  int m_started = 0;
  os::ScopedInstall<os::NameResolver, os::SetNameResolver> m_installed{this};
};

}  // namespace testsupport
