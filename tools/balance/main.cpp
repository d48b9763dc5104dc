// snackstall-balance: plays new games of Snack Stall with a greedy player over many seeds and
// reports how the game paces: milestones, income by source, the tuning checks, a per-day CSV
// and a chart. Each seed runs in a process of its own (the game's singletons are per process).
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "balance/player.h"
#include "balance/report.h"

namespace {

namespace fs = std::filesystem;

// The child that writes a result and the parent that reads it both get the name here, so they
// agree. Seed 7 becomes seed-7.json, and no two seeds share a file.
std::string SeedFile(const std::string& dir, uint64_t seed) {
  return (fs::path(dir) / ("seed-" + std::to_string(seed) + ".json")).string();
}

// Returns false when the file could not be opened or the write was seen to fail. The stream closes
// on return, which matters because the child then leaves through _Exit, and that flushes no
// streams.
bool WriteSeed(const std::string& path, const balance::SeedResult& r) {
  std::ofstream f(path);
  f << balance::ToJson(r).dump();
  return static_cast<bool>(f);
}

// Plays every seed, at most `jobs` at a time, each in a child process that leaves its result
// in a file.
std::vector<balance::SeedResult> PlayAll(const balance::PlayOptions& base, uint64_t first, int count, int jobs,
                                         const std::string& dir) {
  std::vector<uint64_t> seeds;
  for (int i = 0; i < count; ++i) seeds.push_back(first + static_cast<uint64_t>(i));
  // With one job the seeds are played in this process, one after another and without result files.
  // main also ends up here when a single seed is asked for.
  if (jobs <= 1) {
    std::vector<balance::SeedResult> out;
    for (uint64_t s : seeds) {
      balance::PlayOptions o = base;
      o.seed = s;
      out.push_back(balance::PlaySeed(o));
    }
    return out;
  }
  size_t next = 0;
  int running = 0;
  // Fills the free places with new children, then waits for one to finish, until no seed is left
  // and no child is running.
  while (next < seeds.size() || running > 0) {
    while (running < jobs && next < seeds.size()) {
      const uint64_t s = seeds[next++];
      // A child inherits unflushed output and could print it a second time.
      std::cout.flush();
      std::cerr.flush();
      const pid_t pid = fork();
      // The child must never get back into this loop, or it would start children of its own. _Exit
      // also keeps it from running the exit handlers and static destructors copied from the
      // parent.
      if (pid == 0) {
        balance::PlayOptions o = base;
        o.seed = s;
        const bool ok = WriteSeed(SeedFile(dir, s), balance::PlaySeed(o));
        std::_Exit(ok ? 0 : 1);
      }
      // No child exists in this case, so `running` stays as it is. The result still goes through
      // the seed's file, which lets the collection below treat it like the others.
      if (pid < 0) {
        std::cerr << "balance: fork failed; playing seed " << s << " here\n";
        balance::PlayOptions o = base;
        o.seed = s;
        WriteSeed(SeedFile(dir, s), balance::PlaySeed(o));
        continue;
      }
      ++running;
    }
    int status = 0;
    // Whichever child ends first frees a place. Its exit status is not examined; a missing result
    // shows up when its file is read.
    if (wait(&status) > 0) --running;
  }
  std::vector<balance::SeedResult> out;
  // Results are collected in seed order, whatever order the children finished in.
  for (uint64_t s : seeds) {
    std::ifstream f(SeedFile(dir, s));
    balance::SeedResult r;
    // Set before parsing so that a seed whose file is missing or unreadable can still be named in
    // the error.
    r.seed = s;
    try {
      r = balance::FromJson(nlohmann::json::parse(f));
    } catch (const std::exception& e) {
      r.error = std::string("no result from the seed's process: ") + e.what();
    }
    out.push_back(r);
    // The error code overload keeps a failed removal from throwing and losing the results.
    std::error_code ec;
    fs::remove(SeedFile(dir, s), ec);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Plays Snack Stall with a greedy player over many seeds and reports the game's pacing."};
  balance::PlayOptions o;
  o.assetsDir = SNACK_SOURCE_ASSETS;
  int seeds = 8;
  uint64_t firstSeed = 1;
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string out = "balance-out";
  bool boards = true;
  app.add_option("--assets", o.assetsDir, "directory with Data/*.csv and settings.json");
  app.add_option("--seeds", seeds, "number of seeds to play")->check(CLI::Range(1, 1000));
  app.add_option("--first-seed", firstSeed, "the first seed; the others follow it");
  app.add_option("--days", o.days, "game days to play per seed")->check(CLI::Range(1, 10000));
  app.add_option("--frame", o.frameSeconds, "seconds of game time per frame")->check(CLI::Range(0.001f, 0.3333f));
  app.add_option("--think", o.thinkSeconds, "game seconds between two looks of the player")
      ->check(CLI::Range(0.05f, 60.0f));
  app.add_option("--jobs", jobs, "seeds played at the same time")->check(CLI::Range(1, 256));
  app.add_option("--out", out, "directory for days.csv, chart.png and report.md");
  // The leading "!" makes CLI11 store false when the flag is given, so `boards` stays true by
  // default.
  app.add_flag("!--no-boards", boards, "skip the comparison of one-meal and mixed boards");
  app.add_flag("--verbose", o.verbose, "log every action of the player on stderr");
  CLI11_PARSE(app, argc, argv);

  std::error_code ec;
  // Done before playing because the children leave their files here. A directory that already
  // exists is not an error.
  fs::create_directories(out, ec);
  if (ec) {
    std::cerr << "balance: cannot create " << out << ": " << ec.message() << "\n";
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  std::vector<balance::SeedResult> results = PlayAll(o, firstSeed, seeds, std::min(jobs, seeds), out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // Built up in memory so that the console and report.md receive the same text; the real time
  // taken goes to the console only.
  std::ostringstream report;
  report << "# Snack Stall balance: " << seeds << " seeds x " << o.days << " days, " << o.frameSeconds
         << " s frames\n\n";
  balance::PrintReport(report, results);
  if (boards) {
    std::string err;
    const auto rows = balance::CompareBoards(o.assetsDir, err);
    report << "\n";
    // A failed comparison is noted in the report and leaves the exit code alone.
    if (rows.empty())
      report << "board comparison failed: " << err << "\n";
    else
      balance::PrintBoards(report, rows);
  }
  std::cout << report.str();
  std::cout << "\nplayed in " << seconds << " s of real time\n";

  int rc = 0;
  std::string err;
  std::ofstream(fs::path(out) / "report.md") << report.str();
  if (!balance::WriteDaysCsv((fs::path(out) / "days.csv").string(), results, err)) {
    std::cerr << "balance: " << err << "\n";
    rc = 1;
  }
  // Unlike the CSV, a failed chart does not change the exit code, since a build without SDL can
  // never draw one.
  if (!balance::WriteChart((fs::path(out) / "chart.png").string(), results, err))
    std::cerr << "balance: " << err << "\n";
  for (const auto& r : results) {
    // Tested first, so a seed that has an error is not also reported as never having sold a meal.
    if (!r.error.empty()) {
      std::cerr << "balance: seed " << r.seed << ": " << r.error << "\n";
      rc = 1;
    } else if (r.milestones.firstSale < 0) {
      // A game in which the player never sells anything means the player or the game is broken.
      std::cerr << "balance: seed " << r.seed << ": the player never sold a meal\n";
      rc = 1;
    }
  }
  return rc;
}
