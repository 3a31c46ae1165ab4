// Starting lk3100 as a whole process for the command-line benchmarks, with its output going
// to files, and the CPU time its threads used, told apart by thread name.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lk::bench {

// Starts lk3100 with the arguments; stdout and stderr go to the files (empty: /dev/null).
pid_t SpawnLk3100(const std::vector<std::string>& arguments, const std::string& outFile,
                  const std::string& errFile);
// Waits for the process; its exit status, or -1.
int WaitLk3100(pid_t pid);

// CPU seconds (user + system) each live thread of the process used so far, by thread name.
std::map<std::string, double> ThreadCpuSeconds(pid_t pid);

} // namespace lk::bench
