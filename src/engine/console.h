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
  // The commands every game has (time, fields and operations, keys, the store, the log, quit)
  // are in the table from the start; a game adds its own beside them.
  explicit Console(Engine& engine);

  // Plain objects outside the scene (player state, data tables) reachable by name.
  void AddSingleton(const std::string& name, const TypeInfo& type, std::function<void*()> get);
  // A command: the handler gets the rest of the line and answers a value, or false with a
  // reason. A command that takes no arguments refuses a line with any before its handler runs:
  // "quit now" must not end a script that meant something else. A name given twice keeps the
  // later handler.
  using Command = std::function<bool(const std::string& rest, Json& value, std::string& err)>;
  enum class Arguments { Taken, Refused };
  void AddCommand(const std::string& name, Arguments arguments, Command handler);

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
    Component* component = nullptr;  // when the target is a component of the scene
  };
  bool Run(const std::string& cmd, const std::string& rest, Json& value, std::string& err);
  bool ResolveTarget(const std::string& written, Target& out, std::string& err) const;
  bool ResolveField(const std::string& written, Target& target, const FieldInfo*& field, std::string& err) const;
  // The node a reference field points at, for `text` and `shown`.
  bool ReferencedNode(const std::string& written, Node*& node, const FieldInfo*& field, std::string& err) const;

  // The built-in commands.
  void AddBuiltIns();
  bool Frame(const std::string& rest, Json& value, std::string& err);
  bool Advance(const std::string& rest, Json& value, std::string& err);
  bool Call(const std::string& rest, Json& value, std::string& err);
  bool Get(const std::string& rest, Json& value, std::string& err);
  bool Set(const std::string& rest, Json& value, std::string& err);
  bool Text(const std::string& rest, Json& value, std::string& err);
  bool Shown(const std::string& rest, Json& value, std::string& err);
  bool Key(const std::string& rest, Json& value, std::string& err);
  bool Clock(const std::string& rest, Json& value, std::string& err);
  bool PrefsSet(const std::string& rest, Json& value, std::string& err);
  bool PrefsDelete(const std::string& rest, Json& value, std::string& err);

  Engine& engine_;
  struct Singleton {
    const TypeInfo* type;
    std::function<void*()> get;
  };
  std::map<std::string, Singleton> singletons_;
  struct Entry {
    Command handler;
    Arguments arguments;
  };
  std::map<std::string, Entry> commands_;
  bool quit_ = false;
};

}  // namespace engine
