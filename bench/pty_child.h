// A program on a pseudo-terminal of its own, seen from outside the way a
// terminal and a process monitor see it: the bytes it writes and when they
// arrive, the keys typed into it, and its figures in /proc. Used by the
// vs_dialog benchmark.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;
using Duration = Clock::duration;

// What /proc shows of a live process at one moment.
struct ProcFigures {
  double cpu_seconds = -1;  // on-CPU time since the fork, ns resolution (schedstat)
  long voluntary = -1;      // voluntary context switches: each is one sleep, so one wakeup
  long write_calls = -1;    // write system calls (io: syscw)
  long peak_rss_kb = -1;    // VmHWM: the largest resident set since the exec
  bool complete() const;
};
ProcFigures proc_figures(pid_t pid);

// What a program wrote in answer to something, up to the moment it fell quiet.
struct Reply {
  bool ok = false;           // the awaited text came and then the quiet
  std::string bytes;         // everything read, the quiet included (nothing)
  int reads = 0;             // reads that returned data
  Clock::time_point last{};  // when the last byte arrived
};

class PtyChild {
 public:
  PtyChild() = default;
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild();

  // Starts argv[0] (a path) in folder on a new rows x columns terminal with
  // exactly the given environment ("NAME=value"). The child stops before
  // its exec, so that what it costs before is left out: cpu_at_exec() and
  // exec_time() are taken as it is let go.
  bool start(const std::vector<std::string>& argv, const std::string& folder,
             const std::vector<std::string>& environment, int rows, int columns,
             std::string& error);

  pid_t pid() const { return pid_; }
  Clock::time_point exec_time() const { return exec_time_; }
  double cpu_at_exec() const { return cpu_at_exec_; }
  // The resident size of the stopped child before its exec: the pages of
  // this process it shares after the fork. ru_maxrss keeps that peak too.
  long rss_before_exec_kb() const { return rss_before_exec_kb_; }

  // Reads until done(what has been read so far) holds and then nothing
  // arrives for quiet; gives up after limit or when the program ends.
  Reply read_until_quiet(const std::function<bool(const std::string&)>& done, Duration quiet,
                         Duration limit);
  // Reads and throws away whatever arrives until the deadline, so that the
  // program never blocks on a full terminal; counts bytes and reads.
  void drain_until(Clock::time_point deadline, long* bytes = nullptr, int* reads = nullptr);

  bool send(const std::string& keys);

  // Waits, reading the terminal meanwhile, until the program has ended;
  // when() is the moment its end was seen. False after limit.
  bool wait_exit(Duration limit, Clock::time_point* when);
  // After wait_exit: the program's rusage (itself and the children it
  // waited for) and its wait status.
  const rusage& usage() const { return usage_; }
  int status() const { return status_; }

  // Ends the program at once, when something went wrong.
  void kill_now();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int pidfd_ = -1;
  bool reaped_ = false;
  Clock::time_point exec_time_{};
  double cpu_at_exec_ = 0;
  long rss_before_exec_kb_ = -1;
  rusage usage_{};
  int status_ = 0;
};

double seconds(Duration d);

}  // namespace bench
