/*
 * Turns one line of text into an action on the running game and answers with one line of JSON.
 * Handle cuts the line into a command word and the rest, Run finds the word in the command table,
 * and the handler fills either a value or an error text. Handlers that reach game objects go
 * through ResolveTarget and ResolveField, which turn a written name into an object with its
 * reflected type, then into one of its fields. Failures travel back as false plus err, and
 * exceptions end up in the same answer form. Game time moves only through the frame and advance
 * commands, so a script decides exactly when updates run.
 */
#include "engine/console.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

namespace engine {

Console::Console(Engine& engine) : engine_(engine) {
  AddBuiltIns();
}

// Keeps the address of the type, so the TypeInfo must outlive the console. The getter is asked at
// every lookup rather than once, so the object may be replaced between commands; a null from it is
// answered as "not available".
void Console::AddSingleton(const std::string& name, const TypeInfo& type, std::function<void*()> get) {
  singletons_[name] = {&type, std::move(get)};
}

void Console::AddCommand(const std::string& name, Arguments arguments, Command handler) {
  commands_[name] = {std::move(handler), arguments};
}

// Returns an empty list both for blank text and for an unterminated value; only err tells the two
// apart, so a caller that needs to know must pass err in empty.
std::vector<std::string> Console::SplitArgs(const std::string& text, std::string& err) {
  std::vector<std::string> out;
  size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    size_t start = i;
    // Only the first character decides how a word is read. A quote in the middle of a plain word
    // has no meaning, so a"b c" splits into a"b and c".
    if (text[i] == '"' || text[i] == '[' || text[i] == '{') {
      int depth = 0;
      bool inString = false;
      // Scans to the end of one JSON value. For [1, "]"] 2 the depth goes to 1 at the first
      // bracket, the quoted bracket is skipped as string content, and the last bracket brings the
      // depth back to 0, leaving 2 as the next word. Square and curly brackets share one counter;
      // a mismatched pair is left for the JSON parser to refuse.
      for (; i < n; ++i) {
        char c = text[i];
        if (inString) {
          if (c == '\\')
            ++i;
          else if (c == '"') {
            inString = false;
            // At depth 0 the string is the whole value, so its closing quote ends the word. Deeper
            // down it is only an element and the scan goes on.
            if (depth == 0) {
              ++i;
              break;
            }
          }
        } else if (c == '"') {
          inString = true;
        } else if (c == '[' || c == '{') {
          ++depth;
        } else if (c == ']' || c == '}') {
          if (--depth == 0) {
            ++i;
            break;
          }
        }
      }
      // The text ran out inside a string or an open bracket. The words already split are dropped
      // too, so a command is not run on half of its line.
      if (inString || depth > 0) {
        err = "unterminated value: " + text.substr(start);
        return {};
      }
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    }
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

namespace {
// No game value is nested more than a few levels; a hostile line nested a million deep would
// parse, but copying or printing the value recurses once per level and overflows the stack.
constexpr int kMaxNesting = 64;

// Counts brackets in the raw text in one loop, without recursion, so the depth of the text costs
// no stack. Brackets inside strings do not count. 64 open levels pass and the 65th is refused.
bool NestedTooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The depth check has to come before the parse, since the value it guards against would otherwise
// already exist. The parser is told not to throw: bad text gives a discarded value, which becomes
// err here.
bool ParseJson(const std::string& text, Json& out, std::string& err) {
  if (NestedTooDeep(text)) {
    err = "value nested deeper than " + std::to_string(kMaxNesting) + " levels";
    return false;
  }
  out = Json::parse(text, nullptr, false);
  if (out.is_discarded()) {
    err = "malformed value: " + text;
    return false;
  }
  return true;
}

// Accepts what JSON calls a number, so 0.5 and 1e3 pass while .5, +1 and nan do not. When the text
// is no number, out keeps its old value.
bool ParseNumber(const std::string& text, double& out) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_number()) return false;
  out = j.get<double>();
  return std::isfinite(out);
}

// Text of nothing but blanks gives an empty string. Otherwise a and b are the first and last
// characters kept, both inclusive, hence the + 1.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::string Console::Handle(const std::string& rawLine) {
  std::string line = Trim(rawLine);
  Json value = nullptr;
  std::string err;
  bool ok = false;
  if (line.empty()) {
    err = "empty command";
  } else {
    // With no blank in the line sp is npos, so substr takes the whole line as the command and rest
    // stays empty.
    size_t sp = line.find_first_of(" \t");
    std::string cmd = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp));
    // Whatever a handler throws becomes an ordinary failed answer, so the caller still gets its
    // one line and the console can take the next command.
    try {
      ok = Run(cmd, rest, value, err);
    } catch (const std::exception& e) {
      ok = false;
      err = std::string("internal error: ") + e.what();
    }
  }
  // The console's frames take no real time: the store's writes are let finish before the answer,
  // so whatever reads the game next (the next command, a look at the files) finds them done.
  engine_.WaitForStore();
  // A command that sets no value answers null, and a value filled in before a failure is dropped.
  // The answer is one line because dump gets no indentation; bytes that are not valid UTF-8 are
  // replaced, where the default would throw outside the try above.
  Json answer = ok ? Json{{"ok", true}, {"value", value}} : Json{{"ok", false}, {"error", err}};
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Reads NAME or NAME[INDEX]; a missing index means 0. Singletons are looked up before the scene,
// so one of them hides a component type of the same name. The pointers put into out are for use
// within the current command: a later frame may free the component.
bool Console::ResolveTarget(const std::string& written, Target& out, std::string& err) const {
  std::string typeName = written;
  long index = 0;
  bool indexed = false;
  if (size_t lb = written.find('['); lb != std::string::npos) {
    if (written.back() != ']') return err = "malformed target: " + written, false;
    typeName = written.substr(0, lb);
    std::string digits = written.substr(lb + 1, written.size() - lb - 2);
    // At most six digits, so the index is no more than 999999 and std::stol cannot go out of
    // range.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
      return err = "malformed index in " + written, false;
    index = std::stol(digits);
    indexed = true;
  }
  if (typeName.empty()) return err = "missing target", false;
  if (auto it = singletons_.find(typeName); it != singletons_.end()) {
    // An explicit [0] is accepted, so a script may write singletons and components the same way.
    if (indexed && index != 0) return err = typeName + " has only one instance", false;
    out.object = it->second.get();
    out.type = it->second.type;
    return out.object != nullptr || (err = typeName + " is not available", false);
  }
  long seen = 0;
  bool typeExists = false;
  Component* found = nullptr;
  // Instances are numbered in the scene's walking order, so an index can mean another component
  // once the scene's contents change. After the match the remaining visits return at once.
  engine_.scene().ForEachComponent([&](Component* c) {
    if (found || c->Type().name != typeName) return;
    typeExists = true;
    if (seen++ == index) found = c;
  });
  // A type whose only copies so far are templates (rows of a list not built yet) is known too.
  if (!found && !typeExists)
    engine_.scene().ForEachTemplateComponent([&](const Component* c) {
      if (c->Type().name == typeName) typeExists = true;
    });
  // Without a match, seen has counted every live instance: asking for index 2 when two exist
  // reports "there are 2". That is kept apart from a type name nobody knows, which more likely is
  // a typing mistake.
  if (!found) {
    if (typeExists)
      return err = "no " + typeName + "[" + std::to_string(index) + "] (there are " + std::to_string(seen) + ")", false;
    return err = "unknown target " + typeName, false;
  }
  out.object = found;
  out.type = &found->Type();
  out.component = found;
  return true;
}

// Resolves the target first and then looks the field up in that target's type, so an unknown
// target is reported before an unknown field.
bool Console::ResolveField(const std::string& written, Target& target, const FieldInfo*& field,
                           std::string& err) const {
  // The dot is looked for after the closing bracket if there is one, so a dot inside the brackets
  // stays part of the target and is reported as a malformed index. Everything after the chosen dot
  // is the field name, further dots included.
  size_t from = written.find(']');
  size_t dot = written.find('.', from == std::string::npos ? 0 : from);
  if (dot == std::string::npos) return err = "expected TARGET.FIELD, got " + written, false;
  if (!ResolveTarget(written.substr(0, dot), target, err)) return false;
  std::string name = written.substr(dot + 1);
  field = target.type->Field(name);
  if (!field) return err = "unknown field " + name + " of " + target.type->name, false;
  return true;
}

bool Console::Run(const std::string& cmd, const std::string& rest, Json& value, std::string& err) {
  const auto it = commands_.find(cmd);
  if (it == commands_.end()) return err = "unknown command " + cmd, false;
  // rest arrives trimmed from Handle, so trailing blanks do not count as arguments.
  if (it->second.arguments == Arguments::Refused && !rest.empty()) return err = cmd + " takes no arguments", false;
  return it->second.handler(rest, value, err);
}

void Console::AddBuiltIns() {
  // Wraps a member function as a Command bound to this console, so the methods below fit the same
  // table as a game's own handlers.
  auto member = [this](bool (Console::*run)(const std::string&, Json&, std::string&)) {
    return
        [this, run](const std::string& rest, Json& value, std::string& err) { return (this->*run)(rest, value, err); };
  };
  AddCommand("frame", Arguments::Taken, member(&Console::Frame));
  AddCommand("advance", Arguments::Taken, member(&Console::Advance));
  AddCommand("call", Arguments::Taken, member(&Console::Call));
  AddCommand("get", Arguments::Taken, member(&Console::Get));
  AddCommand("set", Arguments::Taken, member(&Console::Set));
  AddCommand("text", Arguments::Taken, member(&Console::Text));
  AddCommand("shown", Arguments::Taken, member(&Console::Shown));
  AddCommand("key", Arguments::Taken, member(&Console::Key));
  AddCommand("clock", Arguments::Taken, member(&Console::Clock));
  AddCommand("prefs-set", Arguments::Taken, member(&Console::PrefsSet));
  AddCommand("prefs-delete", Arguments::Taken, member(&Console::PrefsDelete));
  // Sends the going-to-background notice to the scene. Engine::NotifyPause does not touch
  // time().paused, so frames still advance game time afterwards unless a component reacts by
  // stopping it.
  AddCommand("pause", Arguments::Refused, [this](const std::string&, Json&, std::string&) {
    engine_.NotifyPause(true);
    return true;
  });
  AddCommand("resume", Arguments::Refused, [this](const std::string&, Json&, std::string&) {
    engine_.NotifyPause(false);
    return true;
  });
  AddCommand("time", Arguments::Refused, [this](const std::string&, Json& value, std::string&) {
    value = {{"timeScale", engine_.time().timeScale},
             {"frames", engine_.time().frameCount},
             {"paused", engine_.time().paused}};
    return true;
  });
  AddCommand("prefs", Arguments::Refused, [this](const std::string&, Json& value, std::string&) {
    value = engine_.prefs().Dump();
    return true;
  });
  // Answers the whole log as it stands and removes nothing, so asking twice repeats the lines.
  AddCommand("log", Arguments::Refused, [this](const std::string&, Json& value, std::string&) {
    value = Json::array();
    for (const auto& l : engine_.log().lines()) value.push_back((l.error ? "error: " : "") + l.text);
    return true;
  });
  // Only raises the flag. Handle still returns its answer, and the loop that feeds the console has
  // to check quitRequested() after it.
  AddCommand("quit", Arguments::Refused, [this](const std::string&, Json&, std::string&) {
    quit_ = true;
    return true;
  });
}

// Without an argument it runs one frame of a sixtieth of a second. Zero is allowed. Engine::Frame
// cuts the time to Time::kMaxFrame, so a large number does not make one long step.
bool Console::Frame(const std::string& rest, Json&, std::string& err) {
  double dt = 1.0 / 60.0;
  if (!rest.empty() && (!ParseNumber(rest, dt) || dt < 0)) return err = "frame: expected a time in seconds", false;
  engine_.Frame(static_cast<float>(dt));
  return true;
}

// Runs SECONDS as frames of DT and answers how many were run. An unterminated argument leaves args
// empty and so gets the usage message. Each step also passes through the Time::kMaxFrame limit, so
// with a DT above it the game advances by less than SECONDS.
bool Console::Advance(const std::string& rest, Json& value, std::string& err) {
  std::vector<std::string> args = SplitArgs(rest, err);
  double seconds = 0, dt = 1.0 / 60.0;
  if (args.empty() || args.size() > 2 || !ParseNumber(args[0], seconds) || seconds < 0 ||
      (args.size() == 2 && (!ParseNumber(args[1], dt) || dt <= 0)))
    return err = "advance: expected SECONDS [DT] with DT > 0", false;
  // A typo such as "advance 1e9" or a DT of 1e-12 would otherwise keep the console busy for
  // days; ten million frames is already more than a day of play at 60 frames a second.
  constexpr double kMaxFrames = 1e7;
  // Checked on the double, before llround, because a huge or infinite quotient does not fit an
  // int64_t. The + 1 leaves room for rounding; the exact limit is applied to the whole count
  // further down.
  if (seconds / dt > kMaxFrames + 1) return err = "advance: more than 10000000 frames", false;
  // Count the frames first: summing DT frame by frame drifts, and "advance 10000" would end
  // on an extra sliver of a frame. A quotient within rounding of a whole number is that number.
  const double quotient = seconds / dt;
  int64_t frames = std::llround(quotient);
  // A real remainder gets a frame of its own. For 1 second at 0.3 the quotient is 3.33, which
  // rounds to 3 and is too far off, so the count becomes 4: three steps of 0.3 and a last one of
  // 0.1.
  if (std::fabs(quotient - static_cast<double>(frames)) > 1e-9 * std::max(1.0, quotient))
    frames = static_cast<int64_t>(std::ceil(quotient));
  if (frames > static_cast<int64_t>(kMaxFrames)) return err = "advance: more than 10000000 frames", false;
  for (int64_t i = 0; i < frames; ++i) {
    // The last frame takes what is left of SECONDS.
    const double step = i + 1 < frames ? dt : seconds - static_cast<double>(frames - 1) * dt;
    engine_.Frame(static_cast<float>(step));
  }
  value = frames;
  return true;
}

// Every argument must be JSON, so a text argument needs its quotes. All are parsed before the
// component is woken or the operation invoked, so a malformed last argument leaves the game
// unchanged.
bool Console::Call(const std::string& rest, Json& value, std::string& err) {
  std::vector<std::string> args = SplitArgs(rest, err);
  if (!err.empty()) return false;
  if (args.size() < 2) return err = "call: expected TARGET OP [ARG ...]", false;
  Target t;
  if (!ResolveTarget(args[0], t, err)) return false;
  const OpInfo* op = t.type->Op(args[1]);
  if (!op) return err = "unknown operation " + args[1] + " of " + t.type->name, false;
  Json jargs = Json::array();
  for (size_t i = 2; i < args.size(); ++i) {
    Json a;
    if (!ParseJson(args[i], a, err)) return false;
    jargs.push_back(std::move(a));
  }
  // Whatever the call gives it to do, a sleeping component is asleep no longer.
  if (t.component) t.component->Wake();
  return op->invoke(t.object, jargs, value, err);
}

// Reading does not wake a sleeping component, so looking at a field does not change which
// components the next frame updates.
bool Console::Get(const std::string& rest, Json& value, std::string& err) {
  Target t;
  const FieldInfo* f = nullptr;
  if (!ResolveField(rest, t, f, err)) return false;
  value = f->get(t.object);
  return true;
}

bool Console::Set(const std::string& rest, Json&, std::string& err) {
  // Splits at the first blank only, so the JSON value may itself contain blanks.
  const size_t sp = rest.find_first_of(" \t");
  if (sp == std::string::npos) return err = "set: expected TARGET.FIELD JSON", false;
  Target t;
  const FieldInfo* f = nullptr;
  if (!ResolveField(rest.substr(0, sp), t, f, err)) return false;
  // Reference fields come without a setter, and calling an empty std::function would throw.
  if (!f->set) return err = f->name + " is a reference and cannot be set", false;
  Json j;
  if (!ParseJson(Trim(rest.substr(sp)), j, err)) return false;
  if (t.component) t.component->Wake();  // it may have work now
  return f->set(t.object, j, err);
}

// Shared by text and shown. A node reference gives its node directly, a component reference the
// node that component sits on. False means either a wrong kind of field or a reference that is
// null now; err says which.
bool Console::ReferencedNode(const std::string& written, Node*& node, const FieldInfo*& field, std::string& err) const {
  Target t;
  if (!ResolveField(written, t, field, err)) return false;
  node = nullptr;
  if (field->kind == FieldKind::NodeRef) {
    node = *field->nodeSlot(t.object);
  } else if (field->kind == FieldKind::ComponentRef) {
    Component* c = field->getComponent(t.object);
    node = c ? c->node() : nullptr;
  } else {
    return err = field->name + " is not a reference to a scene object", false;
  }
  return node != nullptr || (err = field->name + " references nothing", false);
}

// Answers the label's stored text whether or not the node is drawn; shown is the command that
// tells if it is on screen.
bool Console::Text(const std::string& rest, Json& value, std::string& err) {
  Node* node = nullptr;
  const FieldInfo* field = nullptr;
  if (!ReferencedNode(rest, node, field, err)) return false;
  Label* label = LabelOf(node);
  if (!label) return err = field->name + " has no text label", false;
  value = label->text;
  return true;
}

bool Console::Shown(const std::string& rest, Json& value, std::string& err) {
  Node* node = nullptr;
  const FieldInfo* field = nullptr;
  if (!ReferencedNode(rest, node, field, err)) return false;
  value = node->IsDrawn();
  return true;
}

bool Console::Key(const std::string& rest, Json&, std::string& err) {
  // The player's keys (Escape, Space, F1, ...) always; the developer keys (one letter or digit)
  // only with --debug-keys.
  if (const std::string named = PlayerKeyName(rest); !named.empty()) {
    engine_.input().Press(std::string_view(named));
    return true;
  }
  // The cast keeps bytes above 127 from reaching std::isalnum as negative numbers, for which its
  // behaviour is undefined.
  if (rest.size() != 1 || !std::isalnum(static_cast<unsigned char>(rest[0])))
    return err =
               "key: expected one letter or digit, or a player key (Escape, Space, PageUp, PageDown, WheelUp, "
               "WheelDown, F1 to F12)",
           false;
  if (!engine_.input().debugKeysEnabled) return err = "debug keys are off (start with --debug-keys)", false;
  // Letters are pressed in upper case, so k and K are the same key. No frame runs here: components
  // get their next Update with a later frame or advance.
  engine_.input().Press(static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))));
  return true;
}

// Sets the game's clock only. No frame is run and game time does not move, so what depends on the
// clock catches up when it next reads it.
bool Console::Clock(const std::string& rest, Json&, std::string& err) {
  Json j;
  int64_t seconds = 0;
  std::string why;
  if (!ParseJson(rest, j, err) || !JsonTraits<int64_t>::From(j, seconds, why))
    return err = "clock: expected whole UNIX seconds", false;
  engine_.clock().Set(seconds);
  return true;
}

bool Console::PrefsSet(const std::string& rest, Json&, std::string& err) {
  const size_t sp = rest.find_first_of(" \t");
  if (sp == std::string::npos) return err = "prefs-set: expected KEY JSON", false;
  const std::string key = rest.substr(0, sp);
  Json j;
  if (!ParseJson(Trim(rest.substr(sp)), j, err)) return false;
  // True for signed and unsigned whole numbers. 1.0 is a floating value in JSON and is refused
  // below, as are booleans, null, arrays and objects.
  if (j.is_number_integer()) {
    // Read through the checked conversion: a huge unsigned value must not wrap into range.
    int32_t v = 0;
    std::string why;
    if (!JsonTraits<int32_t>::From(j, v, why)) return err = "prefs-set: integer out of range", false;
    engine_.prefs().SetInt(key, v);
  } else if (j.is_string()) {
    engine_.prefs().SetString(key, j.get<std::string>());
  } else {
    return err = "prefs-set: value must be an integer or a string", false;
  }
  // Asks for the write at once; Handle then waits for the store, so it has been carried out or has
  // failed by the time the answer is returned. A failed write shows up in the log, not in this
  // answer.
  engine_.prefs().Save();
  return true;
}

// The whole rest of the line is the key, blanks included, while prefs-set ends its key at the
// first blank.
bool Console::PrefsDelete(const std::string& rest, Json&, std::string& err) {
  if (rest.empty()) return err = "prefs-delete: expected KEY", false;
  engine_.prefs().DeleteKey(rest);
  engine_.prefs().Save();
  return true;
}

}  // namespace engine
