#pragma once
// The headless console: one command per line in, one JSON line out. Tests, scripts and bots
// play the game through it exactly as a player would.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {

class Console {
 public:
  explicit Console(Engine& engine) : engine_(engine) {}

  // Plain objects outside the scene (player state, data tables) reachable by name.
  void AddSingleton(const std::string& name, const TypeInfo& type, std::function<void*()> get);
  // Extra commands a subsystem offers (tips, toasts, ads). The handler gets the rest of the
  // line and answers a value, or false with a reason.
  using Command = std::function<bool(const std::string& rest, Json& value, std::string& err)>;
  void AddCommand(const std::string& name, Command handler);

  // Runs one command line and answers its JSON line (without a line feed).
  std::string Handle(const std::string& line);
  // After `quit`, or when the game asked to leave (its 退出游戏).
  bool quitRequested() const { return quit_ || engine_.quitRequested(); }

  // Splits arguments: JSON strings, arrays and objects stay whole; other words split at blanks.
  static std::vector<std::string> SplitArgs(const std::string& text, std::string& err);

 private:
  struct Target {
    void* object = nullptr;
    const TypeInfo* type = nullptr;
  };
  bool Run(const std::string& cmd, const std::string& rest, Json& value, std::string& err);
  bool ResolveTarget(const std::string& written, Target& out, std::string& err) const;
  bool ResolveField(const std::string& written, Target& target, const FieldInfo*& field, std::string& err) const;

  Engine& engine_;
  struct Singleton {
    const TypeInfo* type;
    std::function<void*()> get;
  };
  std::map<std::string, Singleton> singletons_;
  std::map<std::string, Command> commands_;
  bool quit_ = false;
};

}  // namespace engine
