// Helpers shared by the core tests: capture standard error, run a function in a child process.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

// Captures what is written to standard error (fd 2) between construction and take().
class stderr_capture {
 public:
  stderr_capture() {
    fflush(stderr);
    file_ = tmpfile();
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~stderr_capture() { restore(); }
  std::string take() {
    restore();
    std::string out;
    rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  FILE *file_;
  int saved_;
};

struct child_result {
  bool signalled;
  int signal_or_status;
  std::string err;
};

// Runs body in a forked child whose standard error is captured; the child exits with 0 when
// body returns.
inline child_result run_in_child(const std::function<void()> &body) {
  fflush(stdout);
  fflush(stderr);
  FILE *capture = tmpfile();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(capture), 2);
    body();
    fflush(stderr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  child_result result;
  result.signalled = WIFSIGNALED(status);
  result.signal_or_status = result.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  rewind(capture);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, capture)) > 0) result.err.append(buffer, n);
  fclose(capture);
  return result;
}

// Counts non-overlapping occurrences of needle in text.
inline int count_of(const std::string &text, const std::string &needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) n++;
  return n;
}
