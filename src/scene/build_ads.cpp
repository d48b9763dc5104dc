// The advertising manager on the canvas, the plug-in's parts (dispatcher, video overlay,
// toasts), the rewarded-video buttons of the four boosts, and the console's `ads` and `toasts`.
#include <charconv>
#include <sstream>

#include "ads/ad_button.h"
#include "ads/zentavo_sdk_manager.h"
#include "economy/warehouse_major.h"
#include "platform/ads/ad_plugin.h"
#include "platform/ads/toast.h"
#include "research/create.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "square/turntable.h"

namespace scene {

namespace {

using engine::Node;
using platform::ads::AdDispatcher;
using platform::ads::AdVideoOverlay;
using platform::ads::StandInAdService;
using platform::ads::ToastService;

// Alpha 225 of 255 lets a little of the screen show through.
constexpr engine::Color kToastBack{40, 24, 12, 225};

// Builds one toast as a template and hands it to the service. The label is 20 units narrower than
// its box, which leaves a margin of 10 on each side, and it wraps, so a long text runs on to
// another line.
void BuildToasts(MainScene& m) {
  Node* tmpl = m.scene->CreateTemplate("Toast");
  tmpl->size = {460, 60};
  auto* back = tmpl->Add<engine::Image>();
  back->color = kToastBack;
  back->shape = engine::Shape::RoundedRect;
  back->cornerRadius = 16;
  Node* text = style::Text(tmpl, "Text", "", {0, 0, 0}, {440, 56}, 22, style::kWhite);
  text->Get<engine::Label>()->wrap = true;

  // Toasts stack upwards from just above the navigation bar.
  Node* holder = style::Box(m.toastLayer, "Toasts", {0, 300, 0}, {460, 60});
  auto* toasts = holder->Add<ToastService>();
  toasts->ToastTemplate = tmpl;
  toasts->duration = 2;
}

void BuildVideoOverlay(MainScene& m, AdDispatcher* dispatcher) {
  Node* holder = style::Box(m.toastLayer, "AdVideo", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  // The overlay sits on the holder and not on the panel, so hiding the panel leaves the
  // component's own node active.
  auto* overlay = holder->Add<AdVideoOverlay>();
  overlay->Dispatcher = dispatcher;

  // Modal returns the root and passes the card back through the pointer: contents go on the card,
  // while the root is what gets hidden.
  Node* card = nullptr;
  Node* panel = style::Modal(holder, "Panel", {440, 320}, &card);
  style::Text(card, "Heading", "广告", {0, -110, 0}, {400, 44}, 30, style::kHeader);
  overlay->Countdown = style::Text(card, "Countdown", "广告播放中… 5秒", {0, -30, 0}, {400, 44}, 28, style::kText);
  style::Text(card, "Note", "看完即可领取奖励，提前关闭也会发放", {0, 30, 0}, {400, 36}, 20, style::kMuted);
  Node* close = style::ButtonBox(card, "Close", "关闭", {0, 110, 0}, {180, 56}, style::kHeader, 26);
  close->Get<engine::Button>()->Bind(overlay, "Close");
  overlay->Panel = panel;
  panel->SetActive(false);
}

// A rewarded-video button filling `slot`, bound to ShowRewardAd(mode).
AdButton* RewardButton(MainScene& m, Node* slot, int32_t mode, const std::string& caption, int fontSize,
                       int32_t showWhile) {
  // A missing slot yields no button and a null result, so callers test the result before they set
  // a further field on it.
  if (!slot) return nullptr;
  auto* offer = slot->Add<AdButton>();
  offer->mode = mode;
  offer->showWhile = showWhile;
  Node* button = style::ButtonBox(slot, "ADButton", caption, {0, 0, 0}, slot->size, style::kGreen, fontSize);
  // The mode is stored twice, on the offer and as the click's argument; both must stay the same
  // number.
  button->Get<engine::Button>()->Bind(m.ads, "ShowRewardAd", engine::Json::array({mode}));
  // The offer lives on the slot and the button is its child, so switching the button off does not
  // switch off the offer's node.
  offer->Button = button;
  return offer;
}

// Works on a control that already exists, so m.turntable must be set before this runs; without a
// wheel or its control nothing is bound. Unlike RewardButton, it makes no child: the control is
// itself the button.
void BindWheelButton(MainScene& m) {
  Node* control = m.turntable ? m.turntable->ADTime : nullptr;
  if (!control) return;
  auto* button = control->Get<engine::Button>();
  // An existing Button is reused, so the control does not end up with two of them.
  if (!button) button = control->Add<engine::Button>();
  button->Bind(m.ads, "ShowRewardAd", engine::Json::array({4}));
  // The wheel shows and hides its control itself; the offer only names it for the console.
  auto* offer = control->Add<AdButton>();
  offer->mode = 4;
  offer->showWhile = 0;
  offer->Button = control;
}

}  // namespace

// m.ads must be assigned before the reward buttons are made, because each of them binds its click
// to that pointer.
void BuildAds(MainScene& m) {
  // The plug-in's dispatcher comes first, so the manager finds the service in its creation step.
  Node* plugin = style::Box(m.toastLayer, "AdPlugin", {0, 0, 0}, {0, 0});
  auto* dispatcher = plugin->Add<AdDispatcher>();
  m.ads = m.canvas->Add<ZentavoSdkManager>();
  m.ads->mode = 0;

  BuildVideoOverlay(m, dispatcher);
  BuildToasts(m);

  // Modes 1 to 3 belong to the slots and 4 to the wheel. The two offers with a nonzero showWhile
  // also receive the object they concern: 1 gets the warehouse, 2 the research screen.
  if (auto* w = RewardButton(m, m.warehouseAdSlot, 1, "看视频加速", 22, 1)) w->Warehouse = m.warehouseMajor;
  RewardButton(m, m.marketAdSlot, 2, "看视频刷新", 20, 0);
  if (auto* c = RewardButton(m, m.createAdSlot, 3, "看视频立即完成", 24, 2)) c->Research = m.create;
  BindWheelButton(m);
}

// ---- console --------------------------------------------------------------------------------

namespace {

// Returns the service of the first dispatcher found, or null when the scene has none. It is looked
// up anew for each command, so no pointer is kept between commands.
std::shared_ptr<StandInAdService> SceneService(engine::Engine& engine) {
  for (auto* d : engine.scene().FindAll<AdDispatcher>()) return d->service();
  return nullptr;
}

// The comma expression sets kind and then yields true. An unknown word leaves kind untouched, so
// read it only after a true result.
bool ParseKind(const std::string& word, platform::ads::AdKind& kind) {
  if (word == "reward" || word == "rewardVideo") return kind = platform::ads::AdKind::RewardVideo, true;
  if (word == "interstitial") return kind = platform::ads::AdKind::Interstitial, true;
  if (word == "banner") return kind = platform::ads::AdKind::Banner, true;
  return false;
}

// Reads "CODE MESSAGE…" from `in`: the message is the rest of the line, or one JSON string.
bool ParseCodeMessage(std::istringstream& in, int32_t& code, std::string& message, std::string& err) {
  std::string word;
  if (!(in >> word)) return err = "expected CODE MESSAGE", false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), code);
  // The whole word must be consumed: "12x" stops at the x and is refused, as is a number too large
  // for int32_t.
  if (ec != std::errc() || end != word.data() + word.size()) return err = "CODE must be an integer: " + word, false;
  std::string rest;
  std::getline(in, rest);
  // getline keeps the blanks around the message, so both ends are trimmed: "7  no ad " gives code
  // 7 and "no ad". A code alone gives an empty message.
  const size_t first = rest.find_first_not_of(' ');
  rest = first == std::string::npos ? "" : rest.substr(first);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  if (!rest.empty() && rest.front() == '"') {
    // Exceptions are off, so malformed text gives a discarded value that fails is_string. Quoting
    // lets a message keep outer blanks or hold escapes.
    engine::Json j = engine::Json::parse(rest, nullptr, false);
    if (!j.is_string()) return err = "MESSAGE: not a JSON string: " + rest, false;
    message = j.get<std::string>();
  } else {
    message = rest;
  }
  return true;
}

// A word left over is a typo the script should hear about, not something to ignore: "ads fill
// banenr" must not fill the rewarded video instead.
bool NothingMore(std::istringstream& in, const std::string& command, std::string& err) {
  std::string extra;
  if (in >> extra) return err = command + ": unexpected " + extra, false;
  return true;
}

// Each branch parses its words before it touches the service, so a mistyped command changes
// nothing. Errors get the subcommand's name in front.
bool AdsCommand(engine::Engine& engine, const std::string& rest, engine::Json& value, std::string& err) {
  auto service = SceneService(engine);
  if (!service) return err = "ads: no advertising service in this scene", false;
  std::istringstream in(rest);
  std::string sub;
  in >> sub;

  if (sub == "fill" || sub == "fail") {
    StandInAdService::LoadAnswer answer;
    answer.fill = sub == "fill";
    // The kind is optional, so the position is kept in case the next word turns out to be
    // something else.
    const std::streampos afterSub = in.tellg();
    std::string word;
    platform::ads::AdKind kind;
    if (in >> word && ParseKind(word, kind)) {
      answer.kind = kind;
    } else {
      // Steps back over a word that is not a kind: in "fail 3 no ad" the 3 is read again as CODE.
      // If no word followed, later reads fail too, which NothingMore accepts and ParseCodeMessage
      // reports.
      in.clear();
      in.seekg(afterSub);
    }
    if (answer.fill && !NothingMore(in, "ads fill", err)) return false;
    if (!answer.fill && !ParseCodeMessage(in, answer.code, answer.message, err)) return err = "ads fail: " + err, false;
    // An answer that was not taken is still a successful command; the script learns of it from the
    // value.
    const bool taken = service->Answer(answer);
    service->WaitIdle();
    value = {{"taken", taken}};
    return true;
  }
  if (sub == "finish") {
    std::string how;
    in >> how;
    StandInAdService::Finish finish;
    if (how == "complete")
      finish = StandInAdService::Finish::Complete;
    else if (how == "close")
      finish = StandInAdService::Finish::Close;
    else if (how == "both")
      finish = StandInAdService::Finish::Both;
    else if (how == "error")
      finish = StandInAdService::Finish::Error;
    else
      return err = "ads finish: expected complete, close, both or error", false;
    int32_t code = 0;
    std::string message;
    // Only error carries a code and message; the other three endings refuse further words.
    if (finish == StandInAdService::Finish::Error && !ParseCodeMessage(in, code, message, err))
      return err = "ads finish error: " + err, false;
    if (finish != StandInAdService::Finish::Error && !NothingMore(in, "ads finish " + how, err)) return false;
    if (!service->FinishShow(finish, code, message, err)) return err = "ads finish: " + err, false;
    service->WaitIdle();
    value = nullptr;
    return true;
  }
  if (sub == "mode") {
    std::string which;
    in >> which;
    // Checked before the mode is set, so "window x" leaves the current mode alone.
    if (!NothingMore(in, "ads mode", err)) return false;
    if (which == "window")
      service->SetMode(StandInAdService::Mode::Window);
    else if (which == "scripted")
      service->SetMode(StandInAdService::Mode::Scripted);
    else
      return err = "ads mode: expected window or scripted", false;
    value = nullptr;
    return true;
  }
  // A bare "ads" leaves sub empty and counts as status.
  if (sub == "status" || sub.empty()) {
    if (!NothingMore(in, "ads status", err)) return false;
    service->WaitIdle();
    // This assignment replaces the whole value, so the keys below must be added after it.
    value = service->Status();
    value["rewardVideoAdLoadSuccess"] = ZentavoSdkManager::RewardVideoAdLoadSuccess();
    value["interstitialAdLoadSuccess"] = ZentavoSdkManager::InterstitialAdLoadSuccess();
    size_t queued = 0;
    // Summed over every manager in the scene, giving 0 when there is none.
    for (auto* mgr : engine.scene().FindAll<ZentavoSdkManager>()) queued += mgr->queuedReports();
    value["queuedReports"] = queued;
    return true;
  }
  return err = "ads: expected fill, fail, finish, mode or status", false;
}

}  // namespace

void AddAdsConsoleCommands(engine::Console& console, engine::Engine& engine) {
  // A script speaks for the network: from now on every load and every shown ad waits for it.
  StandInAdService::SetDefaultMode(StandInAdService::Mode::Scripted);
  // The default is static and needs no scene; a service that already exists is switched
  // separately, and its absence is no error.
  if (auto service = SceneService(engine)) service->SetMode(StandInAdService::Mode::Scripted);

  // The handlers hold the engine by reference, so it must outlive the commands registered here.
  console.AddCommand("ads", engine::Console::Arguments::Taken,
                     [&engine](const std::string& rest, engine::Json& value, std::string& err) {
                       return AdsCommand(engine, rest, value, err);
                     });
  console.AddCommand("toasts", engine::Console::Arguments::Refused,
                     [&engine](const std::string&, engine::Json& value, std::string&) {
                       // Starting from an empty array makes "no toasts" read as [] and not null.
                       value = engine::Json::array();
                       for (auto* toasts : engine.scene().FindAll<ToastService>())
                         for (const auto& text : toasts->LiveTexts()) value.push_back(text);
                       return true;
                     });
}

// Undoes both mode settings of AddAdsConsoleCommands, the default and the live service; the
// commands themselves stay registered.
void HandAdsBackToWindow(engine::Engine& engine) {
  StandInAdService::SetDefaultMode(StandInAdService::Mode::Window);
  if (auto service = SceneService(engine)) service->SetMode(StandInAdService::Mode::Window);
}

}  // namespace scene
