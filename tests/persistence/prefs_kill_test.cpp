// The preference store must survive the game being killed in the middle of a save: whatever
// moment the process dies, the saved game on disk is a whole document, the one before the
// interrupted save or the one it was writing, and the backup written in the same save matches.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/prefs.h"
#include "support/game_fixture.h"

namespace {

// Document number n: its number and a payload whose size and content follow from n, so a
// torn or mixed write cannot pass for a real document.
std::string Document(int64_t n) {
  nlohmann::ordered_json doc;
  doc["n"] = n;
  std::string payload(static_cast<size_t>(2000 + (n % 400) * 150), 'a');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + (n + static_cast<int64_t>(i)) % 26);
  doc["payload"] = payload;
  return doc.dump(4);
}

// Reads the number of a stored document, checking it is exactly Document(n); -1 when absent.
int64_t CheckedNumber(const std::string& text) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << "stored document does not parse";
  if (doc.is_discarded()) return -2;
  int64_t n = doc.value("n", int64_t{-2});
  EXPECT_EQ(text, Document(n)) << "stored document " << n << " is not the one that was written";
  return n;
}

// The saving child: continues from what is stored, and tells the parent through `fd` which
// document it is about to save ("B n") and which one the store confirmed ("C n").
[[noreturn]] void SaveForever(const std::string& path, int fd) {
  engine::Prefs prefs;
  std::string err;
  if (!prefs.Open(path, err)) _exit(3);
  int64_t n = prefs.HasKey("data") ? nlohmann::json::parse(prefs.GetString("data")).value("n", int64_t{0}) : 0;
  for (;;) {
    ++n;
    std::string line = "B " + std::to_string(n) + "\n";
    if (write(fd, line.data(), line.size()) < 0) _exit(4);
    prefs.SetString("data.backup", Document(n - 1));
    prefs.SetString("data", Document(n));
    if (!prefs.Save()) _exit(5);
    line = "C " + std::to_string(n) + "\n";
    if (write(fd, line.data(), line.size()) < 0) _exit(4);
  }
}

}  // namespace

TEST(PrefsCrash, KilledMidSaveLeavesPreviousOrNewDocument) {
  testing_support::TempDir dir;
  const std::string path = (std::filesystem::path(dir.path()) / "prefs.sqlite3").string();
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayMicros(500, 40000);

  int64_t highest = 0;
  int killedWhileSaving = 0;
  for (int round = 0; round < 40; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SaveForever(path, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, exit " << WEXITSTATUS(status);

    // The last document the child began and the last one the store confirmed.
    int64_t begun = -1, confirmed = -1;
    std::string reports;
    char buf[4096];
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) reports.append(buf, static_cast<size_t>(got));
    close(fds[0]);
    for (size_t at = 0; at < reports.size();) {
      size_t end = reports.find('\n', at);
      if (end == std::string::npos) break;  // a report cut by the kill
      int64_t n = std::stoll(reports.substr(at + 2, end - at - 2));
      (reports[at] == 'B' ? begun : confirmed) = n;
      at = end + 1;
    }

    engine::Prefs prefs;
    std::string err;
    ASSERT_TRUE(prefs.Open(path, err)) << err;
    if (!prefs.HasKey("data")) {
      EXPECT_LE(confirmed, 0) << "a confirmed save was lost";
      continue;
    }
    const int64_t stored = CheckedNumber(prefs.GetString("data"));
    ASSERT_TRUE(prefs.HasKey("data.backup"));
    EXPECT_EQ(CheckedNumber(prefs.GetString("data.backup")), stored - 1) << "the two keys of one save were split";
    if (begun >= 0) {
      EXPECT_TRUE(stored == begun || stored == confirmed || (confirmed < 0 && stored == begun - 1))
          << "round " << round << ": stored " << stored << ", begun " << begun << ", confirmed " << confirmed;
      if (begun != confirmed) ++killedWhileSaving;
    }
    EXPECT_GE(stored, highest) << "a save went backwards";
    highest = stored;
  }
  // The kills must have met real saving, or the test proved nothing.
  EXPECT_GT(highest, 40);
  EXPECT_GT(killedWhileSaving, 5);
}
