// Any line on the console of a running game. Lines that would make the game run for minutes
// (advance by thousands of frames) or reach the file system (ExportData, ImportData) are left
// out: the first is a slow input, not a fault, and the second would let the fuzzer write files.
#include <cstdlib>

#include "fuzz_support.h"

namespace {
bool Skipped(const std::string& line) {
  if (line.find("ExportData") != std::string::npos || line.find("ImportData") != std::string::npos) return true;
  const size_t at = line.find("advance");
  if (at == std::string::npos) return false;
  const char* rest = line.c_str() + at + 7;
  char* end = nullptr;
  const double seconds = std::strtod(rest, &end);
  const double dt = end ? std::strtod(end, nullptr) : 0;
  return !(seconds < 20) || (dt > 0 && seconds / dt > 2000) || (dt <= 0 && seconds * 60 > 2000);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Game& g = fuzzing::TheGame();
  std::string line = fuzzing::Text(data, size);
  if (line.find('\n') != std::string::npos || Skipped(line)) return 0;
  const std::string answer = g.console->Handle(line);
  if (answer.empty() || answer.front() != '{') __builtin_trap();  // every line gets a JSON answer
  return 0;
}
