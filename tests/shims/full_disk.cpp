// A full disk for tests, loaded with LD_PRELOAD: while the file named by SNACK_FULL_DISK_FLAG
// exists, every write to a file whose path contains SNACK_FULL_DISK_MATCH fails with ENOSPC, as
// a disk with no space left answers. Without the two variables it changes nothing.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Full(int fd) {
  const char* flag = std::getenv("SNACK_FULL_DISK_FLAG");
  const char* match = std::getenv("SNACK_FULL_DISK_MATCH");
  if (!flag || !match) return false;
  struct stat st {};
  if (stat(flag, &st) != 0) return false;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = 0;
  return std::strstr(path, match) != nullptr;
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (Full(fd)) return errno = ENOSPC, -1;
  return real(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (Full(fd)) return errno = ENOSPC, -1;
  return real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (Full(fd)) return errno = ENOSPC, -1;
  return real(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  static auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (Full(fd)) return errno = ENOSPC, -1;
  return real(fd, iov, count);
}

}  // extern "C"
