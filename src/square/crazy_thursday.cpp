/*
 * Runs the player's side of the weekly festival. GetTodayBuff draws the set, Play takes the fee
 * and joins, and OverGame clears both; joining and ending each make the stalls work out their
 * buffs again. Update redraws the panel from buffID, isPlaying and the player's money every frame,
 * so the other methods only change state.
 */
#include "square/crazy_thursday.h"

#include "engine/engine.h"
#include "stall/stall_buffs.h"
#include "state/player_attribute.h"
#include "ui/feedback.h"
#include "ui/tips.h"

void CrazyThursday::OnCreate() {
  Tips = engine().scene().FindWithTag("Tips");
  _playerAttribute = PlayerAttribute::getInstance();
}

void CrazyThursday::Update(float) {
  Refresh();
}

void CrazyThursday::ShowTip(const std::string& text) {
  // The :: is needed because the member Tips hides the class of that name.
  if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
    tips->ShowTips(text);
  else
    engine().log().Error("CrazyThursday: no tips for \"" + text + "\"");
}

void CrazyThursday::Play() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  // Tested before the money, so a second click while taking part costs nothing.
  if (isPlaying) {
    ShowTip("正在参与美食节");
    return;
  }
  if (_playerAttribute->money < spend) {
    ShowTip("资金不足");
    return;
  }
  _playerAttribute->AddMoney(-static_cast<int64_t>(spend), MoneyKind::Festival);
  // Set before the stalls are refreshed, so that they are evaluated with the player already
  // joined.
  isPlaying = true;
  stall::RefreshStallBuffs(engine(), Sell);
  ShowTip("成功参与美食节~！");
}

void CrazyThursday::Exit() {
  node()->SetActive(false);
}

void CrazyThursday::Refresh() {
  if (Buff1) Buff1->SetActive(buffID == 1);
  if (Buff2) Buff2->SetActive(buffID == 2);
  if (PlayButton) {
    // The caption sits on the button's own label or on its "Text" child.
    engine::Label* label = PlayButton->Get<engine::Label>();
    // Stops at the first child that has a label, and is skipped when the button has its own.
    for (size_t i = 0; !label && i < PlayButton->childCount(); ++i) label = PlayButton->child(i)->Get<engine::Label>();
    if (label) label->text = isPlaying ? "参与中" : "参与";
  }
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  ui::SetAvailable(PlayButton, !isPlaying && _playerAttribute->money >= spend);
}

void CrazyThursday::OverGame() {
  // Both fields are cleared before the refresh, so no stall is evaluated with the old set. The fee
  // is not returned.
  isPlaying = false;
  buffID = 0;
  stall::RefreshStallBuffs(engine(), Sell);
}

void CrazyThursday::GetTodayBuff() {
  // The upper bound is exclusive, so this gives 1 or 2, the two values Refresh tests for.
  buffID = engine().random().Range(1, 3);
}

void CrazyThursday::Reflect(engine::TypeBuilder<CrazyThursday>& t) {
  t.field("buffID", &CrazyThursday::buffID)
      .field("Buff1", &CrazyThursday::Buff1)
      .field("Buff2", &CrazyThursday::Buff2)
      .field("isPlaying", &CrazyThursday::isPlaying)
      .field("PlayButton", &CrazyThursday::PlayButton)
      .field("Tips", &CrazyThursday::Tips)
      .field("spend", &CrazyThursday::spend)
      .field("Sell", &CrazyThursday::Sell)
      .op("Play", &CrazyThursday::Play)
      .op("Exit", &CrazyThursday::Exit)
      .op("Refresh", &CrazyThursday::Refresh)
      .op("OverGame", &CrazyThursday::OverGame)
      .op("GetTodayBuff", &CrazyThursday::GetTodayBuff);
}
