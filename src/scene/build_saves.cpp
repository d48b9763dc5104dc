// The saved game's own screens: the banner while saving fails, the notice for a damaged store
// that was set aside, and the settings' 存档管理 panel (export, import, the daily copies). They
// live in a layer above everything else, so a failure shows over the menu and every panel.
#include "persistence/save_and_reload.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "ui/menu.h"
#include "ui/save_notice.h"
#include "ui/saves_panel.h"
#include "ui/setting.h"

namespace scene {

namespace {

using engine::Align;
using engine::Node;

Node* Wrapped(Node* parent, const std::string& name, const std::string& text, engine::Vec3 pos, engine::Vec2 size,
              int fontSize, engine::Color color = style::kText, Align align = Align::Center) {
  Node* n = style::Text(parent, name, text, pos, size, fontSize, color, align);
  n->Get<engine::Label>()->wrap = true;
  return n;
}

Node* ClosedModal(Node* parent, const std::string& name, engine::Vec2 cardSize, Node** card) {
  Node* panel = style::Modal(parent, name, cardSize, card);
  panel->scale = {0, 0, 0};
  return panel;
}

void BuildNotices(Node* layer) {
  auto* notice = layer->Add<SaveNotice>();
  // Just under the top bar, over whatever view or menu is shown, and not in the way of a click.
  Node* banner = style::Panel(layer, "SaveFailedBanner", {0, -style::kScreenH / 2 + style::kTopBarH + 30, 0},
                              {style::kScreenW, 60}, style::kHeaderDark, 0);
  notice->BannerText = Wrapped(banner, "Text", "", {0, 0, 0}, {style::kScreenW - 30, 56}, 20, style::kWhite);
  banner->scale = {0, 0, 0};
  notice->Banner = banner;

  Node* card = nullptr;
  notice->NoticePanel = ClosedModal(layer, "SaveIncidentPanel", {460, 340}, &card);
  style::Text(card, "Title", "存档提示", {0, -130, 0}, {420, 48}, 30, style::kBrown);
  notice->NoticeText = Wrapped(card, "Message", "", {0, -10, 0}, {420, 160}, 21);
  style::BoundButton(card, "Close", "知道了", {0, 115, 0}, {200, 60}, notice, "CloseNotice", style::kHeader);
}

SavesPanel* BuildPanel(MainScene& m, Node* layer, Setting* setting) {
  Node* card = nullptr;
  Node* panel = ClosedModal(layer, "SavesPanel", {480, 800}, &card);
  auto* saves = panel->Add<SavesPanel>();
  saves->Panel = panel;
  saves->Canvas = m.canvas;
  saves->Menu = m.menu ? m.menu->node() : nullptr;
  saves->Settings = setting ? setting->SettingPanel : nullptr;
  style::Text(card, "Title", "存档管理", {0, -360, 0}, {440, 48}, 30, style::kBrown);

  style::BoundButton(card, "Export", "导出存档", {-150, -290, 0}, {136, 56}, saves, "Export", style::kHeader, 22);
  style::BoundButton(card, "ImportClipboard", "从剪贴板导入", {0, -290, 0}, {150, 56}, saves, "ImportClipboard",
                     style::kAccent, 20);
  style::BoundButton(card, "ImportFile", "从文件导入", {150, -290, 0}, {136, 56}, saves, "ImportFile", style::kAccent,
                     20);
  saves->Status = Wrapped(card, "Status", "", {0, -205, 0}, {440, 96}, 18, style::kMuted);

  style::Text(card, "CopiesCaption", "每日备份（最近五个游戏日）", {0, -128, 0}, {440, 40}, 22, style::kBrown);
  for (int i = 0; i < SavesPanel::kRows; ++i) {
    Node* row = style::Panel(card, "Copy" + std::to_string(i), {0, -62.0f + 86.0f * static_cast<float>(i), 0},
                             {440, 76}, style::kCard, 14);
    saves->RowTexts[static_cast<size_t>(i)] =
        Wrapped(row, "Text", "", {-56, 0, 0}, {300, 70}, 19, style::kText, Align::Left);
    style::BoundButton(row, "Restore", "恢复", {160, 0, 0}, {100, 52}, saves, "AskRestore", style::kGreen, 22,
                       engine::Json::array({i}));
    saves->Rows[static_cast<size_t>(i)] = row;
  }
  saves->NoCopies = Wrapped(card, "NoCopies", "还没有备份。游戏进行时，每个游戏日都会自动留下一份。", {0, 40, 0},
                            {400, 80}, 20, style::kMuted);
  style::BoundButton(card, "Close", "关闭", {0, 360, 0}, {200, 56}, saves, "ExitSavesPanel", style::kHeader);

  Node* confirmCard = nullptr;
  saves->ConfirmPanel = ClosedModal(layer, "SavesConfirmPanel", {440, 320}, &confirmCard);
  style::Text(confirmCard, "Title", "替换游戏", {0, -120, 0}, {400, 48}, 30, style::kBrown);
  saves->ConfirmText = Wrapped(confirmCard, "Message", "", {0, -10, 0}, {400, 140}, 21);
  style::BoundButton(confirmCard, "Confirm", "确定", {-100, 105, 0}, {160, 60}, saves, "Confirm", style::kHeader);
  style::BoundButton(confirmCard, "Cancel", "取消", {100, 105, 0}, {160, 60}, saves, "Cancel", style::kMuted);
  return saves;
}

// One more row in the settings card, for the way in: the card grows by a row, what it holds
// moves up by half a row, its close button down by the rest, and the row takes the room.
void AddSettingsRow(Setting* setting, SavesPanel* saves) {
  if (!setting || !setting->SettingPanel || setting->SettingPanel->childCount() == 0 || !saves) return;
  Node* card = setting->SettingPanel->child(0);
  constexpr float kRow = 90;
  card->size.y += kRow;
  Node* close = nullptr;
  float lowest = -1e9f;
  for (size_t i = 0; i < card->childCount(); ++i) {
    Node* c = card->child(i);
    c->position.y -= kRow / 2;
    if (c->name == "Close")
      close = c;
    else
      lowest = std::max<float>(lowest, c->position.y);
  }
  if (close) close->position.y += kRow;
  const float y = lowest > -1e9f ? lowest + kRow : close->position.y - kRow;
  style::Text(card, "CaptionSaves", "存档", {-80, y, 0}, {180, 50}, 26, style::kText);
  style::BoundButton(card, "SavesButton", "管理", {110, y, 0}, {120, 56}, saves, "EnterSavesPanel", style::kAccent);
}

}  // namespace

void BuildSaves(MainScene& m, Setting* setting) {
  Node* layer = style::Box(m.canvas, "SavesLayer", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  BuildNotices(layer);
  AddSettingsRow(setting, BuildPanel(m, layer, setting));
}

}  // namespace scene
