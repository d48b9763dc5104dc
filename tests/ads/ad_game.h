#pragma once
// A whole game with the stand-in ad service in scripted mode, and the moves the ad tests
// share: answering loads, opening the screens that receive the boosts, pressing ad buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/zentavo_sdk_manager.h"
#include "engine/engine.h"
#include "platform/ads/ad_plugin.h"
#include "platform/ads/toast.h"
#include "support/game_fixture.h"

namespace ads_test {

class AdGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flags are class-wide and outlive a game, as they outlive a scene; each test starts
    // from a fresh process's values.
    ZentavoSdkManager::ResetLoadFlags();
    game = std::make_unique<testing_support::Game>();
  }
  void TearDown() override { game.reset(); }

  testing_support::Game& g() { return *game; }

  nlohmann::json Status() { return g().Ok("ads status"); }
  int RewardLoads() { return Status()["loadRequests"]["rewardVideo"].get<int>(); }
  bool FlagLoaded() { return Status()["rewardVideoAdLoadSuccess"].get<bool>(); }
  int32_t Mode() { return g().Get("ZentavoSdkManager.mode").get<int32_t>(); }
  nlohmann::json Toasts() { return g().Ok("toasts"); }
  bool Toasted(const std::string& text) {
    for (const auto& t : Toasts())
      if (t == text) return true;
    return false;
  }
  bool Logged(const std::string& line) {
    for (const auto& l : g().Ok("log"))
      if (l == line) return true;
    return false;
  }
  int32_t Player(const std::string& field) { return g().Get("PlayerAttribute." + field).get<int32_t>(); }

  // The market's offers as [id, price] pairs, in list order.
  nlohmann::json Offers() {
    nlohmann::json out = nlohmann::json::array();
    for (int i = 0; i < 64; ++i) {
      nlohmann::json id = g().Cmd("get Goods[" + std::to_string(i) + "].id");
      if (!id.value("ok", false)) break;
      out.push_back({id["value"], g().Get("Goods[" + std::to_string(i) + "].price")});
    }
    return out;
  }

  platform::ads::StandInAdService& Service() {
    auto plugins = g().engine().scene().FindAll<platform::ads::AdDispatcher>();
    EXPECT_FALSE(plugins.empty());
    return *plugins.front()->service();
  }

  // Answers the pending load with a fill and lets the result reach the game.
  void FillAndCache() {
    EXPECT_TRUE(g().Ok("ads fill")["taken"].get<bool>());
    g().Frame();
    ASSERT_TRUE(FlagLoaded());
  }

  // The console index of the ad button of `mode`.
  std::string ButtonOf(int mode) {
    for (int i = 0; i < 16; ++i) {
      nlohmann::json a = g().Cmd("get AdButton[" + std::to_string(i) + "].mode");
      if (!a.value("ok", false)) break;
      if (a["value"] == mode) return "AdButton[" + std::to_string(i) + "]";
    }
    ADD_FAILURE() << "no ad button for mode " << mode;
    return "AdButton[99]";
  }
  bool Press(int mode) { return g().Ok("call " + ButtonOf(mode) + " Press").get<bool>(); }
  bool ButtonShown(int mode) { return g().Shown(ButtonOf(mode) + ".Button"); }

  // Opens the lucky wheel (a Saturday, square view) with every spin of the day used, so its
  // extra-spin control is up.
  void OpenWheelWithSpinsUsed() {
    g().Ok("set PlayerAttribute.day 6");
    g().Ok("call ModuleViewManager EnterSquare");
    g().Ok("call Square EnterTurnTable");
    g().Ok("set PlayerAttribute.currntTurnTableTime " + std::to_string(Player("turnTableMaxTime")));
    g().Frame();
    g().Frame();
    ASSERT_TRUE(g().Shown("Turntable.ADTime"));
  }

  std::unique_ptr<testing_support::Game> game;
};

}  // namespace ads_test
