/*
 * Runs the panel that exports, imports and restores saved games through the SaveAndReload on the
 * Canvas. Both imports and AskRestore end in Ask, which only stores the document and opens the
 * question; the game is replaced in Confirm and nowhere else here. pending_ carries the document
 * between the two steps, and an empty pending_ means there is nothing to confirm. Outcomes go to
 * the status line, except a successful replacement, which closes the panels and is told by a tip.
 */
#include "ui/saves_panel.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/engine.h"
#include "engine/ui.h"
#include "persistence/save_and_reload.h"
#include "ui/setting.h"
#include "ui/tips.h"

namespace {

constexpr float kPanelSeconds = 0.2f;

std::string When(int64_t unixSeconds) {
  return engine::LocalTime(unixSeconds, "%m月%d日 %H:%M");
}

std::string DayAndMoney(int32_t day, int32_t money) {
  return "第" + std::to_string(day) + "天，资金" + std::to_string(money) + "元";
}

// The newest saved-game file in `folder`, or empty.
std::string NewestDocument(const std::string& folder) {
  namespace fs = std::filesystem;
  // The error-code overloads keep file system errors from throwing. A folder that cannot be opened
  // gives an empty result.
  std::error_code ec;
  std::string best;
  fs::file_time_type bestTime{};
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    const auto t = it->last_write_time(ec);
    // The first file is taken because `best` is empty, not by its time: a default file time is the
    // clock's epoch, which can lie after real file times. On equal times the file found first
    // stays.
    if (!ec && (best.empty() || t > bestTime)) {
      best = it->path().string();
      bestTime = t;
    }
  }
  return best;
}

void Open(engine::Engine& e, engine::Node* panel, bool open) {
  if (panel) e.tweens().Scale(panel, open ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0}, kPanelSeconds);
}

}  // namespace

// A Canvas already set is kept; the tag is only the fallback.
void SavesPanel::OnCreate() {
  if (!Canvas) Canvas = engine().scene().FindWithTag("Canvas");
}

// Looked up on each call and null when absent, so callers must test the result.
SaveAndReload* SavesPanel::Saver() {
  auto* save = Canvas ? Canvas->Get<SaveAndReload>() : nullptr;
  if (!save) engine().log().Error("SavesPanel: the Canvas carries no SaveAndReload");
  return save;
}

void SavesPanel::SetStatus(const std::string& text) {
  engine::SetText(Status, text);
}

// The old status is cleared and the rows are filled before the panel grows, so it does not open on
// the last visit's message.
void SavesPanel::EnterSavesPanel() {
  SetStatus("");
  Refresh();
  Open(engine(), Panel, true);
}

void SavesPanel::ExitSavesPanel() {
  Open(engine(), ConfirmPanel, false);
  Open(engine(), Panel, false);
}

// Row i shows copy i, the same index AskRestore takes. With two copies, rows 0 and 1 show and rows
// 2 to 4 are hidden; copies beyond kRows get no row.
void SavesPanel::Refresh() {
  auto* save = Saver();
  const auto copies = save ? save->Copies() : std::vector<SaveAndReload::Copy>{};
  for (int i = 0; i < kRows; ++i) {
    const bool has = static_cast<size_t>(i) < copies.size();
    engine::Show(Rows[static_cast<size_t>(i)], has);
    if (has) {
      const auto& c = copies[static_cast<size_t>(i)];
      engine::SetText(RowTexts[static_cast<size_t>(i)], DayAndMoney(c.day, c.money) + "\n" + When(c.savedAt));
    }
  }
  engine::Show(NoCopies, copies.empty());
}

void SavesPanel::Export() {
  auto* save = Saver();
  if (!save) return;
  const std::string file = save->ExportData("");
  if (file.empty()) {
    // An empty file name means the export did not happen. The current document tells the two
    // reasons apart: no game yet, or a refusal with its own text.
    SetStatus(save->CurrentDocument().empty() ? "还没有可以导出的游戏。" : "导出失败：" + save->lastRefusal());
    return;
  }
  // The clipboard is an extra: when its hook is unset or fails, the export still counts and only
  // the second line is left out.
  const bool copied = engine().setClipboardText && engine().setClipboardText(save->CurrentDocument());
  SetStatus("已导出到 " + file + (copied ? "\n并已复制到剪贴板。" : ""));
}

// A new question overwrites the document and the closing message of the one before.
void SavesPanel::Ask(const std::string& question, const std::string& document, const std::string& done) {
  pending_ = document;
  pendingDone_ = done;
  engine::SetText(ConfirmText, question + "\n当前的游戏会先放进每日备份。");
  Open(engine(), ConfirmPanel, true);
}

void SavesPanel::ImportClipboard() {
  const std::string text = engine().getClipboardText ? engine().getClipboardText() : std::string();
  SaveAndReload::Data d;
  std::string why;
  if (text.empty()) {
    SetStatus("剪贴板里没有存档。");
    return;
  }
  // Parsed here to turn bad text away and to get the day and money for the question. The raw text
  // is what waits in pending_, and ReplaceGame can still refuse it.
  if (!SaveAndReload::Data::Parse(text, d, why)) {
    SetStatus("剪贴板里的内容不是可用的存档，游戏没有改动。\n（" + why + "）");
    return;
  }
  Ask("用剪贴板里的存档（" + DayAndMoney(d.day, d.money) + "）替换当前游戏？", text,
      "已导入第" + std::to_string(d.day) + "天的存档");
}

void SavesPanel::ImportFile() {
  auto* save = Saver();
  if (!save) return;
  const std::string file = NewestDocument(save->ExportFolder());
  if (file.empty()) {
    SetStatus("导出文件夹里没有存档文件：\n" + save->ExportFolder());
    return;
  }
  std::error_code ec;
  std::string text;
  // Reads files up to 1 MiB (1u << 20 = 1048576 bytes). When the size cannot be read, file_size
  // returns the largest value, which fails the comparison too. In both cases `text` stays empty
  // and Parse is given that.
  if (std::filesystem::file_size(file, ec) <= (1u << 20) && !ec) {
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  SaveAndReload::Data d;
  std::string why;
  if (!SaveAndReload::Data::Parse(text, d, why)) {
    SetStatus(std::filesystem::path(file).filename().string() + " 不是可用的存档，游戏没有改动。\n（" + why + "）");
    return;
  }
  Ask("用 " + std::filesystem::path(file).filename().string() + "（" + DayAndMoney(d.day, d.money) + "）替换当前游戏？",
      text, "已导入第" + std::to_string(d.day) + "天的存档");
}

void SavesPanel::AskRestore(int32_t row) {
  auto* save = Saver();
  if (!save) return;
  // The list is fetched again, so `row` counts in the copies as they are now, and the bounds are
  // checked against them. The question names the copy's time, day and money.
  const auto copies = save->Copies();
  if (row < 0 || static_cast<size_t>(row) >= copies.size()) return;
  const auto& c = copies[static_cast<size_t>(row)];
  Ask("恢复" + When(c.savedAt) + "的备份（" + DayAndMoney(c.day, c.money) + "）？", c.document,
      "已恢复第" + std::to_string(c.day) + "天的存档");
}

void SavesPanel::Confirm() {
  Open(engine(), ConfirmPanel, false);
  auto* save = Saver();
  // After Cancel or an earlier Confirm the document is gone, so a repeated press only closes the
  // question.
  if (!save || pending_.empty()) return;
  const bool done = save->ReplaceGame(pending_);
  // Cleared whether or not the replacement worked, so a refused document has to be chosen again.
  // pendingDone_ is kept, as the tip below still needs it.
  pending_.clear();
  if (!done) {
    SetStatus("这份存档无法使用，游戏没有改动。\n（" + save->lastRefusal() + "）");
    return;
  }
  // The replacing game is under way: nothing is left to do here or on the menu.
  if (Menu) Menu->scale = {0, 0, 0};
  ExitSavesPanel();
  if (auto* settings = Settings ? Settings->Get<Setting>() : nullptr) settings->ExitSettingPanel();
  if (auto* tipsNode = engine().scene().FindWithTag("Tips"))
    if (auto* tips = tipsNode->Get<Tips>()) tips->ShowTips(pendingDone_);
}

// Dropping the document is what cancels: a later Confirm finds pending_ empty and returns.
void SavesPanel::Cancel() {
  pending_.clear();
  Open(engine(), ConfirmPanel, false);
}

void SavesPanel::Reflect(engine::TypeBuilder<SavesPanel>& t) {
  t.field("Panel", &SavesPanel::Panel)
      .field("Canvas", &SavesPanel::Canvas)
      .field("Menu", &SavesPanel::Menu)
      .field("Settings", &SavesPanel::Settings)
      .field("Status", &SavesPanel::Status)
      .field("NoCopies", &SavesPanel::NoCopies)
      .field("ConfirmPanel", &SavesPanel::ConfirmPanel)
      .field("ConfirmText", &SavesPanel::ConfirmText)
      .op("EnterSavesPanel", &SavesPanel::EnterSavesPanel)
      .op("ExitSavesPanel", &SavesPanel::ExitSavesPanel)
      .op("Export", &SavesPanel::Export)
      .op("ImportClipboard", &SavesPanel::ImportClipboard)
      .op("ImportFile", &SavesPanel::ImportFile)
      .op("AskRestore", &SavesPanel::AskRestore)
      .op("Confirm", &SavesPanel::Confirm)
      .op("Cancel", &SavesPanel::Cancel)
      .op("Refresh", &SavesPanel::Refresh);
}
