#pragma once
// A virtual X display of a test's own (Xvfb on a number it picks itself), with a look at its
// windows, and a way to end it under the programs on it. Include it last: the X headers define
// names (None, Bool, Status) that other headers use.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testing_support {

// Polls `done` for up to `limit`.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A virtual display started for one test, on a number it picks itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1000x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    // A request about a window the game has just replaced must fail the check that made it,
    // not end the test process (the X library's own handler exits).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~VirtualDisplay() {
    if (display_) XCloseDisplay(display_);
    Stop();
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // The display is gone for everyone: our own connection is dropped without a word to X.
  void Vanish() {
    display_ = nullptr;  // the server's death would make a close hang or fail
    Stop();
  }
  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

  // The top-level window whose title holds `title`, or 0.
  ::Window Find(const std::string& title) const { return FindUnder(DefaultRootWindow(display_), title); }

 private:
  ::Window FindUnder(::Window w, const std::string& title) const {
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False), netName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      const bool match = std::string(reinterpret_cast<char*>(data), count).find(title) != std::string::npos;
      XFree(data);
      if (match) return w;
    }
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display_, w, &root, &parent, &children, &n)) return 0;
    ::Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = FindUnder(children[i], title);
    if (children) XFree(children);
    return found;
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// Asks `window` to close as a window manager's close button does.
inline void AskToClose(Display* d, ::Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

}  // namespace testing_support
