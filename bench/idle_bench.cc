// What the menu costs while nobody touches it: starts velmarix on a
// pseudo-terminal of 80x25, waits for the first full screen, then counts for
// a number of seconds the bytes it writes to the terminal, its wakeups and
// the processor time it uses. With --accessible the menu runs in accessible
// mode (VELMARIX_ACCESSIBLE=1), whose clock changes once a minute.
//
//   idle_bench [--accessible] [SECONDS [VELMARIX]]
//                                       (10 seconds, the velmarix of this build)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// utime + stime of a running process, in seconds, from /proc.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The command name may hold blanks; the fields after it are plain.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The times a running process has gone to sleep of its own accord, once per
// wakeup, from /proc; -1 when it cannot be read.
long voluntary_switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string name = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, name.size(), name) == 0) return std::stol(line.substr(name.size()));
  }
  return -1;
}

// Reads whatever the menu wrote, waiting at most until the deadline; returns
// the number of bytes, and appends them to seen when given.
long drain(int master, Clock::time_point deadline, std::string* seen) {
  long total = 0;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return total;
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return total;  // the menu is gone
    total += n;
    if (seen != nullptr) seen->append(buffer, static_cast<std::size_t>(n));
    if (seen != nullptr && seen->find("HOME END ESC ENTER") != std::string::npos) return total;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool accessible = argc > 1 && std::strcmp(argv[1], "--accessible") == 0;
  if (accessible) {
    --argc;
    ++argv;
  }
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const std::string program = argc > 2 ? argv[2] : VELMARIX_BINARY;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: idle_bench [--accessible] [SECONDS [VELMARIX]]\n");
    return 2;
  }
  char folder[] = "/tmp/idle_bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    if (chdir(folder) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    // No preferences of the user who runs the benchmark: the mode is the
    // one asked for.
    setenv("XDG_CONFIG_HOME", folder, 1);
    if (accessible) {
      setenv("VELMARIX_ACCESSIBLE", "1", 1);
    } else {
      unsetenv("VELMARIX_ACCESSIBLE");
    }
    execl(program.c_str(), program.c_str(), "\xfe", static_cast<char*>(nullptr));
    _exit(127);
  }

  // The first paint ends with the key help line.
  std::string first;
  const auto start = Clock::now();
  const long startup_bytes = drain(master, start + std::chrono::seconds(10), &first);
  if (first.find("HOME END ESC ENTER") == std::string::npos) {
    std::fprintf(stderr, "idle_bench: %s did not paint its screen\n", program.c_str());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  const double painted_after = std::chrono::duration<double>(Clock::now() - start).count();

  const double cpu_before = cpu_seconds(child);
  const long switches_before = voluntary_switches(child);
  const auto measure_start = Clock::now();
  const long idle_bytes = drain(master, measure_start + std::chrono::seconds(seconds), nullptr);
  const double cpu_after = cpu_seconds(child);
  const long wakeups = voluntary_switches(child) - switches_before;
  const double elapsed = std::chrono::duration<double>(Clock::now() - measure_start).count();

  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  // Keep draining so that the menu's goodbye never blocks on a full terminal.
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    drain(master, Clock::now() + std::chrono::milliseconds(20), nullptr);
  }
  close(master);
  std::remove((std::string(folder) + "/velmarix.dat").c_str());
  std::remove((std::string(folder) + "/batch.bat").c_str());
  rmdir(folder);

  const double total_cpu =
      static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("velmarix idle on an 80x25 pseudo-terminal (TERM=xterm-256color)%s\n",
              accessible ? ", accessible mode" : "");
  std::printf("  %-34s %10.3f s\n", "first paint after", painted_after);
  std::printf("  %-34s %10ld\n", "bytes of the first paint", startup_bytes);
  std::printf("  %-34s %10.1f s\n", "idle time measured", elapsed);
  std::printf("  %-34s %10ld\n", "bytes written while idle", idle_bytes);
  std::printf("  %-34s %10.1f\n", "bytes per idle second", idle_bytes / elapsed);
  std::printf("  %-34s %10ld\n", "wakeups while idle", wakeups);
  std::printf("  %-34s %10.3f s\n", "CPU time while idle", cpu_after - cpu_before);
  std::printf("  %-34s %10.2f %%\n", "CPU per idle second",
              100.0 * (cpu_after - cpu_before) / elapsed);
  std::printf("  %-34s %10.3f s\n", "CPU time of the whole run", total_cpu);
  std::printf("  %-34s %10s\n", "ended by SIGTERM with",
              WIFEXITED(status)     ? ("exit " + std::to_string(WEXITSTATUS(status))).c_str()
              : WIFSIGNALED(status) ? strsignal(WTERMSIG(status))
                                    : "?");
  return 0;
}
