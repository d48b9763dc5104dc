#include "engine/engine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {

std::string DefaultDataDir() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "snackstall").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "snackstall").string();
  // The working directory may be gone (deleted under a running shell); a relative path then
  // fails when the directory is created, with a message, instead of throwing here.
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ((ec ? fs::path(".") : cwd) / ".snackstall").string();
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  resources_.assetsDir = config_.assetsDir;
  input_.debugKeysEnabled = config_.debugKeys;
  log_.echoToStderr = config_.echoLog;
  audio_ = std::make_unique<AudioBackend>();
  scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
  // Settings and achievement records are written when they change but only reach the disk at
  // the next write-to-storage; make sure a normal exit does not drop them.
  prefs_.Save();
  scene_.reset();
}

bool Engine::OpenPrefs(std::string& err) {
  if (config_.dataDir.empty()) return prefs_.Open("", err);
  std::error_code ec;
  std::filesystem::create_directories(config_.dataDir, ec);
  if (ec) {
    err = "cannot create data directory " + config_.dataDir + ": " + ec.message();
    return false;
  }
  return prefs_.Open((std::filesystem::path(config_.dataDir) / "prefs.sqlite3").string(), err);
}

void Engine::SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
  audio_ = backend ? std::move(backend) : std::make_unique<AudioBackend>();
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

bool Engine::LoadSceneNow(const std::string& name, std::string& err) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    err = "no scene named " + name;
    return false;
  }
  scheduler_.Clear();
  tweens_.Clear();
  // The calls that would have ended a catch-up went with the scheduler, and a pause belongs to
  // the game left behind: the new scene starts at normal speed.
  time_.timeScale = 1;
  time_.paused = false;
  scene_.reset();
  scene_ = std::make_unique<Scene>(*this);
  if (!it->second(*scene_, err)) return false;
  scene_->Begin();
  return true;
}

void Engine::HearFromStore() {
  for (const std::string& failed : prefs_.Poll()) log_.Error(failed);
}

void Engine::WaitForStore() {
  prefs_.WaitForWrites();
  HearFromStore();
}

void Engine::Frame(float realSeconds) {
  // First: the screens of this frame show what the writes since the last one came to.
  HearFromStore();
  const float real = std::clamp(realSeconds, 0.0f, Time::kMaxFrame);
  time_.unscaledDeltaTime = real;
  time_.deltaTime = time_.paused ? 0.0f : real * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.realTime += real;
  ++time_.frameCount;
  scheduler_.SetNow(time_.time);

  input_.BeginFrame();
  if (input_.AnyDown()) scene_->WakeSleepers(Component::Until::KeyDown);
  // Changed since the last frame start: by the game, the console, or a write heard from the store.
  if (prefs_.changes() != recordsSeen_) {
    recordsSeen_ = prefs_.changes();
    scene_->WakeSleepers(Component::Until::RecordsChange);
  }
  // Without a watch, any frame may have changed the state.
  if (!stateWatch_ || stateWatch_()) scene_->WakeSleepers(Component::Until::StateChange);
  scene_->RunPendingStarts();
  scene_->UpdateAll(time_.deltaTime);
  scheduler_.RunDue(time_.time, *scene_);
  tweens_.Advance(time_.paused ? real : time_.deltaTime, *scene_);
  scene_->FreeDestroyed();
  input_.EndFrame();

  if (!pendingScene_.empty()) {
    std::string name, err;
    name.swap(pendingScene_);
    if (!LoadSceneNow(name, err)) log_.Error("cannot load scene " + name + ": " + err);
  }
}

void Engine::NotifyPause(bool paused) {
  inBackground_ = paused;
  scene_->NotifyPause(paused);
}

}  // namespace engine
