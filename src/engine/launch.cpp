#include "engine/launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace engine {

bool OpenFolderOnDesktop(const std::string& folder, std::string& err, const std::string& program) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    err = "no folder " + folder;
    return false;
  }
  // Absolute, so that a name starting with "-" is never read as an option.
  const std::string path = fs::absolute(folder, ec).string();
  if (ec) {
    err = ec.message();
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    err = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  // xdg-open hands the folder on and ends; waiting for it off the frame thread keeps it from
  // lingering as a zombie without holding the game up.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace engine
