#pragma once
// The engine: one object that owns the scene and every service the game stands on, and runs
// the frame loop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/timers.h"
#include "engine/ui.h"

namespace engine {

struct EngineConfig {
  std::string assetsDir = ".";
  std::string dataDir;  // where the preference store lives; empty keeps it in memory
  uint64_t seed = 1;
  bool debugKeys = false;
  bool echoLog = false;
};

// The user's data directory for the game: $XDG_DATA_HOME/snackstall or ~/.local/share/snackstall.
std::string DefaultDataDir();

// The preference key of the window's fullscreen state (1 fullscreen, 0 a window): the settings
// write it, F11 and Alt+Enter turn it over, and the desktop window follows it.
inline constexpr const char* kFullscreenKey = "Fullscreen";

class Engine {
 public:
  using SceneBuilder = std::function<bool(Scene&, std::string& err)>;

  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineConfig& config() const { return config_; }

  // Opens the preference store under the data directory (creating the directory).
  bool OpenPrefs(std::string& err);

  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Tweens& tweens() { return tweens_; }
  Input& input() { return input_; }
  Prefs& prefs() { return prefs_; }
  Resources& resources() { return resources_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  WallClock& clock() { return clock_; }
  AudioBackend& audio() { return *audio_; }
  void SetAudioBackend(std::unique_ptr<AudioBackend> backend);

  // Scenes by name. Loading builds the scene anew (the old one is freed); singletons of the
  // game live on. LoadScene defers to the end of the current frame, as a button may ask.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool LoadSceneNow(const std::string& name, std::string& err);
  void LoadScene(const std::string& name) { pendingScene_ = name; }

  // One frame with `realSeconds` of real time (capped, then scaled by the time scale).
  void Frame(float realSeconds);
  // Waits for the preference store's writes in flight, with their failures logged: what a
  // moment of real time does for a player, for drivers whose frames take none (the console).
  void WaitForStore();

  // The application goes to the background (true) or returns (false).
  void NotifyPause(bool paused);
  bool inBackground() const { return inBackground_; }

  // What the game keeps when the application leaves for good (the window closed, a signal, the
  // display gone). The game installs it; the front end runs it once on its way out, between
  // frames. It answers whether it kept anything; without one, leaving keeps nothing.
  using QuitHook = std::function<bool(Engine&)>;
  void SetQuitHook(QuitHook hook) { quitHook_ = std::move(hook); }
  bool RunQuitHook() { return quitHook_ ? quitHook_(*this) : false; }

  // The game's watch over its own state: called at every frame start, it answers whether what it
  // watches moved since it last looked, and the components sleeping until a change of state
  // wake if so. Changes made by a frame's updates are seen at the next frame start, the
  // console's between frames before the frame that follows them. Without a watch they wake at
  // every frame start.
  using StateWatch = std::function<bool()>;
  void WatchState(StateWatch watch) { stateWatch_ = std::move(watch); }

  // The platform's screen sleep timeout; -1 keeps the screen on.
  int screenSleepTimeout = 0;

  // The desktop's clipboard, where the front end has one (the console has none).
  std::function<bool(const std::string&)> setClipboardText;
  std::function<std::string()> getClipboardText;
  // Shows a folder in the desktop's file manager, where the front end can (false with the
  // reason otherwise). The console has none: a script must not open windows.
  std::function<bool(const std::string& folder, std::string& err)> openFolder;
  // Whether the front end has a window that can go fullscreen.
  bool canGoFullscreen = false;
  // The font files the front end draws with (the text face first), for the about panel.
  std::vector<std::string> fontFiles;

  // The player asked to leave the game: the front end ends after this frame.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  // Takes in what the store's writes came to; the failed ones go to the log.
  void HearFromStore();

  EngineConfig config_;
  Time time_;
  Scheduler scheduler_;
  Tweens tweens_;
  Input input_;
  Prefs prefs_;
  uint64_t recordsSeen_ = 0;  // the records' change count at the last frame start
  StateWatch stateWatch_;
  Resources resources_;
  Log log_;
  Random random_;
  WallClock clock_;
  std::unique_ptr<AudioBackend> audio_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::string pendingScene_;
  bool inBackground_ = false;
  bool quitRequested_ = false;
  QuitHook quitHook_;
};

// Turns the fullscreen preference over (F11, Alt+Enter, the settings' switch) and writes the
// store at once: the menu saves nothing, and the next start should open the same way.
inline void ToggleFullscreen(Engine& engine) {
  auto& prefs = engine.prefs();
  prefs.SetInt(kFullscreenKey, prefs.GetInt(kFullscreenKey, 0) != 0 ? 0 : 1);
  prefs.Save();
}

}  // namespace engine
