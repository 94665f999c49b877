// Processes and the terminal for the wrapper.
#include "wrapper/terminal_system.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

int exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

}  // namespace

void ignore_interrupts() {
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
}

int run_program(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = ::fork();
  if (child < 0) {
    std::fprintf(stderr, "m: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
  }
  if (child == 0) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    if (program.find('/') != std::string::npos) {
      ::execv(program.c_str(), argv.data());
    } else {
      ::execvp(program.c_str(), argv.data());
    }
    std::string message = "m: cannot run " + program + ": " + std::strerror(errno) + "\n";
    write_all(STDERR_FILENO, message);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return exit_status(status);
}

int TerminalSystem::run_command(const std::string& command_line) {
  termios saved;
  bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  int status = run_program("/bin/sh", {"-c", command_line});
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return status;
}

bool TerminalSystem::change_directory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

void TerminalSystem::clear_screen() {
  write_all(STDOUT_FILENO, "\033[H\033[2J");
}

void TerminalSystem::print(const std::string& text) {
  write_all(STDOUT_FILENO, text);
}

void TerminalSystem::wait_key() {
  termios saved;
  bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  unsigned char key = 0;
  ssize_t got;
  do {
    got = ::read(STDIN_FILENO, &key, 1);
  } while (got < 0 && errno == EINTR);
  if (terminal) {
    // A function or arrow key sends several bytes; they are one key.
    if (got == 1 && key == 0x1B) {
      termios drain;
      ::tcgetattr(STDIN_FILENO, &drain);
      drain.c_cc[VMIN] = 0;
      drain.c_cc[VTIME] = 1;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &drain);
      unsigned char rest[32];
      while (::read(STDIN_FILENO, rest, sizeof rest) > 0) {
      }
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
}

}  // namespace vx
