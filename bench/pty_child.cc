// A program on a pseudo-terminal of its own, for the vs_dialog benchmark.
#include "pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

std::string proc_path(pid_t pid, const char* file) {
  return "/proc/" + std::to_string(pid) + "/" + file;
}

// The value after "name:" in a /proc file of such lines, or -1.
long proc_field(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // The colon has to follow the name directly, so a longer field that merely begins with the
    // same letters is passed over, and the size test keeps the index inside the line. stol skips
    // the blanks before the number and stops at a unit such as " kB".
    if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
        line[name.size()] == ':') {
      return std::stol(line.substr(name.size() + 1));
    }
  }
  return -1;
}

// The time the process has run on a processor, from the scheduler's own
// count in nanoseconds; /proc/PID/stat only has clock ticks (10 ms), too
// coarse for a start-up of a few milliseconds.
double schedstat_seconds(pid_t pid) {
  std::ifstream in(proc_path(pid, "schedstat"));
  unsigned long long ns = 0;
  // Only the first number of the file is used: 2500000 ns gives 0.0025 s.
  if (!(in >> ns)) return -1;
  return static_cast<double>(ns) / 1e9;
}

timespec to_timespec(Duration d) {
  // ppoll and nanosleep reject a negative time, so a moment already past becomes a wait of zero.
  // 1.5 s becomes {1, 500000000}.
  if (d < Duration::zero()) d = Duration::zero();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

double seconds(Duration d) {
  return std::chrono::duration<double>(d).count();
}

// The readers report failure as -1, so one negative figure means that the process has gone or its
// /proc file could not be read.
bool ProcFigures::complete() const {
  return cpu_seconds >= 0 && voluntary >= 0 && write_calls >= 0 && peak_rss_kb >= 0;
}

// The files are read one after another, so the figures lie close together in time but are not one
// atomic snapshot.
ProcFigures proc_figures(pid_t pid) {
  ProcFigures figures;
  figures.cpu_seconds = schedstat_seconds(pid);
  figures.voluntary = proc_field(proc_path(pid, "status"), "voluntary_ctxt_switches");
  figures.peak_rss_kb = proc_field(proc_path(pid, "status"), "VmHWM");
  figures.write_calls = proc_field(proc_path(pid, "io"), "syscw");
  return figures;
}

// The child is killed and reaped before the descriptors close, so an exception or early return in
// the caller leaves no process behind.
PtyChild::~PtyChild() {
  kill_now();
  if (master_ >= 0) close(master_);
  if (pidfd_ >= 0) close(pidfd_);
}

bool PtyChild::start(const std::vector<std::string>& argv, const std::string& folder,
                     const std::vector<std::string>& environment, int rows, int columns,
                     std::string& error) {
  // Everything the child needs is made before the fork: between fork and
  // exec it only changes folder, stops and execs.
  std::vector<char*> args;
  // These pointers borrow the strings of argv and environment, and execve needs a null pointer at
  // the end of both arrays.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& var : environment) env.push_back(const_cast<char*>(var.c_str()));
  env.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    error = std::string("forkpty: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise be flushed twice.
    if (chdir(folder.c_str()) != 0) _exit(126);
    raise(SIGSTOP);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  // Stored before the checks below, so that after a failed start the destructor still finds the
  // child.
  pid_ = child;
  master_ = master;
  // Later children must not hold this terminal open.
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  int status = 0;
  // WUNTRACED makes waitpid return for a stop too. A child that ended instead, say with 126 after
  // a failed chdir, is already reaped here, and its pid must not be signalled again.
  if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
    error = "the child of " + argv[0] + " did not stop before its exec";
    reaped_ = !WIFSTOPPED(status);
    return false;
  }
  // A pidfd turns readable when the process ends, which lets wait_exit poll for the end and the
  // terminal together.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (pidfd_ < 0) {
    error = std::string("pidfd_open (Linux 5.3 or later): ") + std::strerror(errno);
    return false;
  }
  cpu_at_exec_ = schedstat_seconds(child);
  rss_before_exec_kb_ = proc_field(proc_path(child, "status"), "VmHWM");
  if (cpu_at_exec_ < 0 || rss_before_exec_kb_ < 0) {
    error = "cannot read /proc/" + std::to_string(child) + "/schedstat or status";
    return false;
  }
  // Read before SIGCONT, so that waking the child counts as part of its start-up.
  exec_time_ = Clock::now();
  kill(child, SIGCONT);
  return true;
}

Reply PtyChild::read_until_quiet(const std::function<bool(const std::string&)>& done,
                                 Duration quiet, Duration limit) {
  Reply reply;
  const Clock::time_point deadline = Clock::now() + limit;
  bool satisfied = false;
  char buffer[8192];
  for (;;) {
    const Clock::time_point now = Clock::now();
    // Each read restarts the quiet: with 30 ms, a last byte at 100 ms ends the reply at 130 ms,
    // but one more at 120 ms moves that to 150 ms. Tested before the deadline, so a quiet
    // completed just then still succeeds.
    if (satisfied && now - reply.last >= quiet) {
      reply.ok = true;
      return reply;
    }
    if (now >= deadline || master_ < 0) return reply;
    const Clock::time_point wake = satisfied ? std::min(deadline, reply.last + quiet) : deadline;
    pollfd fd{master_, POLLIN, 0};
    const timespec wait = to_timespec(wake - now);
    const int ready = ppoll(&fd, 1, &wait, nullptr);
    if (ready < 0 && errno != EINTR) return reply;
    if (ready <= 0) continue;
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return reply;  // the program and all its children have gone
    reply.last = Clock::now();
    reply.bytes.append(buffer, static_cast<std::size_t>(got));
    ++reply.reads;
    // done sees all the text so far, so a marker split over two reads is found; once true, it is
    // not asked again.
    if (!satisfied) satisfied = done(reply.bytes);
  }
}

void PtyChild::drain_until(Clock::time_point deadline, long* bytes, int* reads) {
  char buffer[8192];
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    // Sleeping out the rest keeps the caller's measuring window at its full length even without a
    // terminal.
    if (master_ < 0) {
      const timespec rest = to_timespec(deadline - now);
      nanosleep(&rest, nullptr);
      return;
    }
    pollfd fd{master_, POLLIN, 0};
    const timespec wait = to_timespec(deadline - now);
    const int ready = ppoll(&fd, 1, &wait, nullptr);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) {
      // Nobody holds the terminal any more; it would only report hang-up.
      close(master_);
      master_ = -1;
      continue;
    }
    if (bytes != nullptr) *bytes += got;
    if (reads != nullptr) ++*reads;
  }
}

bool PtyChild::send(const std::string& keys) {
  // A partial write counts as failure and is not continued.
  return master_ >= 0 &&
         write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

bool PtyChild::wait_exit(Duration limit, Clock::time_point* when) {
  const Clock::time_point deadline = Clock::now() + limit;
  char buffer[8192];
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    pollfd fds[2] = {{pidfd_, POLLIN, 0}, {master_, POLLIN, 0}};
    const timespec wait = to_timespec(deadline - now);
    // The pidfd comes first, so a count of 1 leaves out a closed terminal.
    const int ready = ppoll(fds, master_ >= 0 ? 2 : 1, &wait, nullptr);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    if ((fds[0].revents & POLLIN) != 0) {
      *when = Clock::now();
      break;
    }
    // A hang-up may come without POLLIN, so any event leads to a read; closing on failure keeps
    // ppoll from returning at once forever. Only the pidfd decides that the program has ended.
    if (master_ >= 0 && fds[1].revents != 0) {
      if (read(master_, buffer, sizeof buffer) <= 0) {
        close(master_);
        master_ = -1;
      }
    }
  }
  if (wait4(pid_, &status_, 0, &usage_) != pid_) return false;
  reaped_ = true;
  return true;
}

void PtyChild::kill_now() {
  // With pid_ still -1, kill would signal every process this user may signal; a reaped pid may
  // already belong to another process.
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  // A stopped child still ends on SIGKILL.
  wait4(pid_, &status_, 0, &usage_);
  reaped_ = true;
}

}  // namespace bench
