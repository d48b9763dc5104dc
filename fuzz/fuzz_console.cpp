// Any line on the console of a game, from one of three starts chosen by the first byte: the
// menu, a new game, a game under way. Every input starts from the same state (the scene built
// anew, the player state and the store reset), so what a line does is what it finds.
//
// Lines that would make the game run for minutes (advance by thousands of frames) or reach the
// file system (ExportData, ImportData) are left out: the first is a slow input, not a fault,
// and the second would let the fuzzer write files.
#include <cstdlib>

#include "fuzz_support.h"
#include "state/player_attribute.h"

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

const char* const kStarts[][8] = {
    {nullptr},
    {"call Menu NewGame", nullptr},
    {"call Menu NewGame", "set PlayerAttribute.money 5000", "call Goods[0] BuyTen", "call Goods[1] BuyTen",
     "call Goods[2] BuyTen", "call Create CreateMeal", "advance 3 0.25", nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string line = fuzzing::Text(data + 1, size - 1);
  if (line.find('\n') != std::string::npos || Skipped(line)) return 0;
  fuzzing::Game& g = fuzzing::TheGame();
  PlayerAttribute* pa = PlayerAttribute::getInstance();
  pa->InitAttribute();
  pa->cookPoint = 0;
  std::string err;
  g.engine->prefs().Open("", err);
  g.engine->time().timeScale = 1;
  g.engine->clock().Unpin();
  if (g.engine->inBackground()) g.engine->NotifyPause(false);
  if (!g.engine->LoadSceneNow("Main", err)) __builtin_trap();
  engine::Console console(*g.engine);
  scene::RegisterConsole(console, *g.engine);
  for (const char* const* start = kStarts[data[0] % 3]; *start; ++start) console.Handle(*start);
  const std::string answer = console.Handle(line);
  if (answer.empty() || answer.front() != '{') __builtin_trap();  // every line gets a JSON answer
  return 0;
}
