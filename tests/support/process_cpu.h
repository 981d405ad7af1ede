#pragma once

#include <sys/resource.h>

namespace testsupport {

// Processor time the whole process (every thread) has used, in seconds: what a
// wait that sleeps instead of spinning keeps near zero.
inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace testsupport
