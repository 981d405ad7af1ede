#pragma once

#include <QtCore/QStringList>
#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

// Runs a peer script of PeersDir() (nginx.sh, tinyproxy.sh ...) with bash and
// returns the KEY=VALUE lines it printed; a script that fails is a test
// failure and gives nothing. Its standard error goes to the test's.
std::map<std::string, std::string> RunPeer(const std::string& script, const QStringList& args);

// A TCP port of 127.0.0.1 that nothing listens on now: the kernel's pick for a
// listener on port 0, closed again.
std::uint16_t FreePort();

// `script start PORT dir` on a free port, so that two runs on one machine never
// meet on one; returns what RunPeer does. Another program may take the port
// between the choice and the start: then the start is tried on another one.
std::map<std::string, std::string> StartPeer(const std::string& script, const std::string& dir);

}  // namespace testsupport
