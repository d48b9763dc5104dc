/*
 * Polls the preference store on each update and shows its state in two places. The banner follows
 * the last failure directly, while the notice is built from incidents not yet told and stays open
 * until CloseNotice.
 */
#include "ui/save_notice.h"

#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"
#include "persistence/save_status.h"

namespace {
constexpr float kPanelSeconds = 0.3f;
}

void SaveNotice::Update(float) {
  const auto& prefs = engine().prefs();
  const bool failing = prefs.lastFailure() != engine::Prefs::Failure::None;
  if (failing) engine::SetText(BannerText, persistence::SaveFailedText(prefs.lastFailure()));
  if (Banner) Banner->scale = failing ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0};

  const auto& incidents = prefs.incidents();
  // incidentsSeen_ is a position in the store's list, so this relies on incidents being appended
  // and not removed.
  if (incidents.size() <= incidentsSeen_) return;
  std::vector<std::string> lines;
  size_t skipped = 0;
  for (size_t i = incidentsSeen_; i < incidents.size(); ++i) {
    if (incidents[i].kind == engine::Prefs::Incident::Kind::MovedAside)
      lines.push_back(persistence::MovedAsideText(incidents[i].file));
    else
      ++skipped;
  }
  // Skipped rows share one line: one file moved aside and three skipped rows give two lines.
  if (skipped > 0) lines.push_back("存档中有 " + std::to_string(skipped) + " 条记录无法读取，已跳过。");
  std::string text;
  for (const auto& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  // Moved forward before the notice opens, so closing it does not bring the same incidents back.
  incidentsSeen_ = incidents.size();
  engine::SetText(NoticeText, text);
  if (NoticePanel) engine().tweens().Scale(NoticePanel, {1, 1, 1}, kPanelSeconds);
}

void SaveNotice::CloseNotice() {
  if (NoticePanel) engine().tweens().Scale(NoticePanel, {0, 0, 0}, kPanelSeconds);
}

void SaveNotice::Reflect(engine::TypeBuilder<SaveNotice>& t) {
  t.field("Banner", &SaveNotice::Banner)
      .field("BannerText", &SaveNotice::BannerText)
      .field("NoticePanel", &SaveNotice::NoticePanel)
      .field("NoticeText", &SaveNotice::NoticeText)
      .op("CloseNotice", &SaveNotice::CloseNotice);
}
