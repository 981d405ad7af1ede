#pragma once

#include <QtCore/QStringList>
#include <map>
#include <string>

namespace testsupport {

// Runs a peer script of PeersDir() (nginx.sh, tinyproxy.sh ...) with bash and
// returns the KEY=VALUE lines it printed; a script that fails is a test
// failure and gives nothing. Its standard error goes to the test's.
std::map<std::string, std::string> RunPeer(const std::string& script, const QStringList& args);

}  // namespace testsupport
