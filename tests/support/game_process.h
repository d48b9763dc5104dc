#pragma once
// The snackstall binary as its own process, driven through its console line by line: for what
// only a real process shows (a preloaded library, another user, signals, exit codes).
#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// The binary under test: $SNACK_BINARY, or snackstall beside the test executable.
std::string SnackBinary();

class GameProcess {
 public:
  // Starts `argv` (argv[0] the program) with `env` added to the environment ("NAME=value").
  GameProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Sends one console line and returns the answer parsed (null when the process answered nothing).
  nlohmann::json Cmd(const std::string& line);
  // The value of a command that must succeed (the test fails with the answer otherwise).
  nlohmann::json Ok(const std::string& line);
  // Closes its input and waits for it to end; the exit code, or 128 + the signal.
  int Wait();
  // Waits up to `millis` for it to end by itself; the exit code, or -1 while it still runs.
  int WaitWithin(int millis);
  // What it wrote to stderr (complete once it ended).
  std::string Stderr() const;

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string errFile_;
  std::string pending_;
  int status_ = -1;
};

}  // namespace testing_support
