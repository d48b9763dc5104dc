/*
 * Runs the game as a separate process and exchanges lines with it over two pipes, one command out
 * and one JSON answer back. Standard error goes to a temporary file, so it can be quoted in
 * failures without being drained. The exit status is collected once and remembered; a negative
 * status_ means the process has not been reaped yet.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

std::string SnackBinary() {
  // An empty variable counts as unset; the binary is then looked for beside the running test
  // program.
  if (const char* b = std::getenv("SNACK_BINARY"); b && *b) return b;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "snackstall").string();
}

GameProcess::GameProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  char tmpl[] = "/tmp/snackstall-stderr-XXXXXX";
  const int errFd = mkstemp(tmpl);
  errFile_ = tmpl;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    dup2(errFd, 2);
    // The child must drop its copy of toChild[1], or its own standard input would never reach end
    // of file.
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], errFd}) close(fd);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when exec failed. _exit skips the exit handlers and buffered output inherited
    // from the test program.
    _exit(127);
  }
  close(toChild[0]);
  // With the write end closed here, read reports end of file once the child is gone.
  close(fromChild[1]);
  close(errFd);
  in_ = toChild[1];
  out_ = fromChild[0];
}

GameProcess::~GameProcess() {
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  if (!errFile_.empty()) std::filesystem::remove(errFile_);
}

nlohmann::json GameProcess::Cmd(const std::string& line) {
  const std::string sent = line + "\n";
  if (in_ < 0 || write(in_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return nullptr;
  // One read may bring part of a line or more than one, so bytes after the line feed stay in
  // pending_ for the next call.
  while (pending_.find('\n') == std::string::npos) {
    char buf[4096];
    const ssize_t got = read(out_, buf, sizeof buf);
    if (got <= 0) return nullptr;
    pending_.append(buf, static_cast<size_t>(got));
  }
  const size_t lf = pending_.find('\n');
  const std::string answer = pending_.substr(0, lf);
  pending_.erase(0, lf + 1);
  return nlohmann::json::parse(answer, nullptr, false);
}

nlohmann::json GameProcess::Ok(const std::string& line) {
  const nlohmann::json a = Cmd(line);
  EXPECT_TRUE(a.is_object() && a.value("ok", false)) << line << " -> " << a.dump() << "\n" << Stderr();
  return a.is_object() ? a.value("value", nlohmann::json()) : nlohmann::json();
}

int GameProcess::Wait() {
  if (status_ >= 0) return status_;
  // Closing the child's input first lets a game that reads to end of file finish; otherwise
  // waitpid could block for good.
  if (in_ >= 0) close(in_);
  in_ = -1;
  int st = 0;
  if (pid_ <= 0 || waitpid(pid_, &st, 0) != pid_) return status_ = 255;
  // A death by signal becomes 128 plus its number, as shells report it: SIGKILL, 9, gives 137.
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return status_;
}

int GameProcess::WaitWithin(int millis) {
  if (status_ >= 0) return status_;
  for (int waited = 0;; waited += 20) {
    int st = 0;
    if (pid_ > 0 && waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    // Checked after the poll, so even 0 milliseconds polls once. With 50 it polls at about 0, 20,
    // 40 and 60, then answers -1 and leaves the process running.
    if (waited >= millis) return -1;
    usleep(20000);
  }
}

std::string GameProcess::Stderr() const {
  std::ifstream in(errFile_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
