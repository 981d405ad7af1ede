// Fetches URL COUNT times, one HttpClient and one connection per fetch as the
// check cycle does, and fails unless every answer is 200 with SIZE bytes.
//   bench_http_get URL COUNT SIZE

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exception.h"
#include "net/http_client.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_http_get URL COUNT SIZE\n");
    return 2;
  }
  const std::string url = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const std::size_t size = std::strtoul(argv[3], nullptr, 10);
  QElapsedTimer wall;
  wall.start();
  for (long i = 0; i < count; ++i) {
    try {
      net::HttpClient client;
      client.SetProxy("");
      client.SetURL(url);
      client.SetWinsockLoaded(true);
      int status = client.Get();
      if (status != 200 || client.Body.Size() != size) {
        std::fprintf(stderr, "fetch %ld: status %d, %zu bytes\n", i, status, client.Body.Size());
        return 1;
      }
    } catch (const base::Exception& e) {
      std::fprintf(stderr, "fetch %ld: %s\n", i, e.Message().c_str());
      return 1;
    }
  }
  std::printf("%ld fetches of %zu bytes in %.3f s\n", count, size,
              static_cast<double>(wall.nsecsElapsed()) / 1e9);
  return 0;
}
