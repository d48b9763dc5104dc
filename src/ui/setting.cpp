/*
 * Keeps the sound switches, the volumes and the settings panel in step with the preference store.
 * The switch and volume setters write to the store alone; RefreshSetting reads it back and applies
 * the values to the audio sources and nodes. Update runs that refresh while the component is
 * awake, and lets it sleep once the panel is closed. EnterSettingPanel has to wake it again, since
 * opening the panel changes no record.
 */
#include "ui/setting.h"

#include <algorithm>
#include <filesystem>

#include "engine/engine.h"
#include "engine/ui.h"
#include "ui/feedback.h"
#include "ui/menu.h"

namespace ui {
const char* const kKeyList =
    "Esc　关闭最上层的窗口；没有窗口时返回主菜单\n"
    "空格　暂停 / 继续\n"
    "F1–F6　摊位、仓库、市场、研发、广场、图鉴\n"
    "PageUp / PageDown、滚轮　翻页\n"
    "F11、Alt+Enter　全屏 / 窗口";

// Builds the path without checking that the file exists.
std::string SaveLocationText(const std::string& dataDir) {
  if (dataDir.empty()) return "只在内存中，不写入磁盘";
  return (std::filesystem::path(dataDir) / "prefs.sqlite3").string();
}
}  // namespace ui

namespace {
constexpr const char* kMusicKey = "Music";
constexpr const char* kSoundKey = "SoundEffect";
constexpr float kPanelSeconds = 0.2f;

// A volume never set reads as 100. A stored value out of range is limited on reading and not
// written back: 250 reads as 100.
int32_t Volume(engine::Prefs& prefs, const char* key) {
  return std::clamp(prefs.GetInt(key, 100), 0, 100);
}

// The fill must be the bar's first child; a volume of 70 fills it to 0.7. A bar without children
// or without an image there still gets its number in `text`.
void ShowVolume(engine::Node* bar, engine::Node* text, int32_t volume) {
  if (bar && bar->childCount() > 0)
    if (auto* fill = bar->child(0)->Get<engine::Image>()) fill->fillAmount = static_cast<float>(volume) / 100.0f;
  engine::SetText(text, std::to_string(volume));
}
}  // namespace

// The refresh comes before the decision to sleep, so the current values are applied before the
// component goes quiet. A panel still being scaled counts as open, which keeps its texts current
// during the movement.
void Setting::Update(float) {
  RefreshSetting();
  // Closed, the switches and volumes follow the store alone: asleep until the records change or
  // the panel is opened again.
  if (!SettingPanel || (!SettingPanel->IsDrawn() && !engine().tweens().Scaling(SettingPanel)))
    Sleep(Until::RecordsChange);
}

void Setting::EnterSettingPanel() {
  // Asleep, Update would not run and the panel would open with old texts. The tween started next
  // keeps Update awake while the panel is still too small to be drawn.
  Wake();
  if (SettingPanel) engine().tweens().Scale(SettingPanel, {1, 1, 1}, kPanelSeconds);
}

void Setting::ExitSettingPanel() {
  if (SettingPanel) engine().tweens().Scale(SettingPanel, {0, 0, 0}, kPanelSeconds);
}

// The switches only store their value; volume and pictures follow at the next refresh, and the
// store reaches the disk with the next save of the game.
void Setting::CloseMusic() {
  engine().prefs().SetInt(kMusicKey, 0);
}
void Setting::OpenMusic() {
  engine().prefs().SetInt(kMusicKey, 1);
}
void Setting::CloseSoundEffect() {
  engine().prefs().SetInt(kSoundKey, 0);
}
void Setting::OpenSoundEffect() {
  engine().prefs().SetInt(kSoundKey, 1);
}

void Setting::SetMusicVolume(int32_t volume) {
  engine().prefs().SetInt(kMusicVolumeKey, std::clamp(volume, 0, 100));
}
void Setting::SetSoundEffectVolume(int32_t volume) {
  engine().prefs().SetInt(kSoundVolumeKey, std::clamp(volume, 0, 100));
}
// Steps from the value Volume gives, so a volume never set starts at 100. The sum is limited as
// well: 95 louder becomes 100, and 5 quieter becomes 0.
void Setting::StepVolume(const char* key, int32_t by) {
  auto& prefs = engine().prefs();
  prefs.SetInt(key, std::clamp(Volume(prefs, key) + by, 0, 100));
}
void Setting::MusicLouder() {
  StepVolume(kMusicVolumeKey, kVolumeStep);
}
void Setting::MusicQuieter() {
  StepVolume(kMusicVolumeKey, -kVolumeStep);
}
void Setting::SoundEffectLouder() {
  StepVolume(kSoundVolumeKey, kVolumeStep);
}
void Setting::SoundEffectQuieter() {
  StepVolume(kSoundVolumeKey, -kVolumeStep);
}
// Reads the store and not musicVolume_, so it gives the new value right after a change, before any
// refresh.
int32_t Setting::MusicVolume() {
  return Volume(engine().prefs(), kMusicVolumeKey);
}
int32_t Setting::SoundEffectVolume() {
  return Volume(engine().prefs(), kSoundVolumeKey);
}

void Setting::ToggleFullscreen() {
  // The engine:: prefix is needed: inside the class the bare name finds this method.
  engine::ToggleFullscreen(engine());
}

// The tests run in order, so openFolder is called only when there is a folder and the hook is set.
// Its error detail goes to the log, while the player gets the short reason in `why`.
void Setting::OpenSaveFolder() {
  const std::string& dir = engine().config().dataDir;
  std::string why;
  if (dir.empty())
    why = "存档只在内存中，没有文件夹";
  else if (!engine().openFolder)
    why = "这里无法打开文件夹";
  else if (std::string err; !engine().openFolder(dir, err)) {
    engine().log().Error("cannot show the save's folder: " + err);
    why = "无法打开存档文件夹";
  }
  if (!why.empty()) ui::ShowNotice(engine(), notices_, why);
}

void Setting::ReturnToMainMenu() {
  // Written ::Menu because the node field Menu hides the class name here.
  if (auto* menu = Menu ? Menu->Get<::Menu>() : nullptr) menu->ReturnToMainMenu();
}

void Setting::RefreshSetting() {
  auto& prefs = engine().prefs();
  // The switches and volumes are read again only after the store changed.
  if (!readPrefs_ || readAt_ != prefs.changes()) {
    // A missing switch is stored as on, so the reads below, which pass no default, find a value.
    if (!prefs.HasKey(kMusicKey)) prefs.SetInt(kMusicKey, 1);
    if (!prefs.HasKey(kSoundKey)) prefs.SetInt(kSoundKey, 1);
    music_ = prefs.GetInt(kMusicKey);
    sound_ = prefs.GetInt(kSoundKey);
    musicVolume_ = Volume(prefs, kMusicVolumeKey);
    soundVolume_ = Volume(prefs, kSoundVolumeKey);
    // Taken after the defaults are written; taken earlier, those writes would look like a change
    // and cause another read on the next refresh.
    readAt_ = prefs.changes();
    // Forces the first read even if the store's change count equals readAt_'s initial 0.
    readPrefs_ = true;
  }
  const int32_t music = music_, sound = sound_, musicVolume = musicVolume_, soundVolume = soundVolume_;
  // A switch that is off mutes; any value but 1 counts as off, as the pictures show it.
  if (Canvas)
    if (auto* source = Canvas->Get<engine::AudioSource>())
      source->volume = music == 1 ? static_cast<float>(musicVolume) / 100.0f : 0.0f;
  if (Click)
    if (auto* source = Click->Get<engine::AudioSource>())
      source->volume = sound == 1 ? static_cast<float>(soundVolume) / 100.0f : 0.0f;
  // Both tests are exact: 0 shows the close node and 1 the open node. Any other stored number
  // shows neither, and its sound is muted above.
  engine::Show(MusicClose, music == 0);
  engine::Show(MusicOpen, music == 1);
  engine::Show(SoundEffectClose, sound == 0);
  engine::Show(SoundEffectOpen, sound == 1);
  // The sound and the switches above apply with the panel closed too, so they must stay before
  // this return. What follows is seen only in the open panel.
  if (!SettingPanel || !SettingPanel->IsDrawn()) return;
  ShowVolume(MusicVolumeBar, MusicVolumeText, musicVolume);
  ShowVolume(SoundVolumeBar, SoundVolumeText, soundVolume);
  // Read from the store on each refresh of a visible panel, outside the cached values; any number
  // but 0 means fullscreen. Where fullscreen is not possible, the caption says so whatever is
  // stored.
  const bool full = prefs.GetInt(engine::kFullscreenKey, 0) != 0;
  engine::SetText(FullscreenButton, !engine().canGoFullscreen ? "无窗口" : full ? "开" : "关");
  engine::SetText(SaveFolderText, ui::SaveLocationText(engine().config().dataDir));
  auto* menu = Menu ? Menu->Get<::Menu>() : nullptr;
  // Without a Menu node, or without its component, the way back stays hidden.
  engine::Show(LeaveButton, menu && menu->InGame());
}

void Setting::Reflect(engine::TypeBuilder<Setting>& t) {
  t.field("SettingPanel", &Setting::SettingPanel)
      .field("Canvas", &Setting::Canvas)
      .field("Click", &Setting::Click)
      .field("MusicClose", &Setting::MusicClose)
      .field("MusicOpen", &Setting::MusicOpen)
      .field("SoundEffectClose", &Setting::SoundEffectClose)
      .field("SoundEffectOpen", &Setting::SoundEffectOpen)
      .field("MusicVolumeBar", &Setting::MusicVolumeBar)
      .field("MusicVolumeText", &Setting::MusicVolumeText)
      .field("SoundVolumeBar", &Setting::SoundVolumeBar)
      .field("SoundVolumeText", &Setting::SoundVolumeText)
      .field("FullscreenButton", &Setting::FullscreenButton)
      .field("SaveFolderText", &Setting::SaveFolderText)
      .field("OpenFolderButton", &Setting::OpenFolderButton)
      .field("LeaveButton", &Setting::LeaveButton)
      .field("Menu", &Setting::Menu)
      .op("EnterSettingPanel", &Setting::EnterSettingPanel)
      .op("ExitSettingPanel", &Setting::ExitSettingPanel)
      .op("CloseMusic", &Setting::CloseMusic)
      .op("OpenMusic", &Setting::OpenMusic)
      .op("CloseSoundEffect", &Setting::CloseSoundEffect)
      .op("OpenSoundEffect", &Setting::OpenSoundEffect)
      .op("SetMusicVolume", &Setting::SetMusicVolume)
      .op("SetSoundEffectVolume", &Setting::SetSoundEffectVolume)
      .op("MusicLouder", &Setting::MusicLouder)
      .op("MusicQuieter", &Setting::MusicQuieter)
      .op("SoundEffectLouder", &Setting::SoundEffectLouder)
      .op("SoundEffectQuieter", &Setting::SoundEffectQuieter)
      .op("MusicVolume", &Setting::MusicVolume)
      .op("SoundEffectVolume", &Setting::SoundEffectVolume)
      .op("ToggleFullscreen", &Setting::ToggleFullscreen)
      .op("OpenSaveFolder", &Setting::OpenSaveFolder)
      .op("ReturnToMainMenu", &Setting::ReturnToMainMenu)
      .op("RefreshSetting", &Setting::RefreshSetting);
}
