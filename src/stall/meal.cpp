#include "stall/meal.h"

#include <utility>

#include "data/lists.h"
#include "data/tables.h"
#include "economy/warehouse.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "research/progress.h"
#include "stall/sell.h"
#include "state/player_attribute.h"
#include "ui/collection.h"
#include "ui/feedback.h"
#include "ui/pictures.h"
#include "ui/tips.h"

namespace {

constexpr engine::Color kShortage{255, 0, 0, 255};
constexpr engine::Color kSupplied{54, 133, 10, 255};
// The materials a waiting slot does have, in its red shortage line.
constexpr const char* kInStockMark = "<color=#A89484>";

void AddFigure(engine::Node* holder, int64_t amount) {
  if (auto* figures = holder ? holder->Get<ui::RisingFigures>() : nullptr) figures->Add(amount);
}

// The words of the level-up tip for levels 1 to 3.
const char* const kRiseText[4] = {"", "的品质提升为<color=#666600>熟练</color>",
                                  "的品质提升为<color=#666600>佳品</color>", "的品质提升为<color=#666600>极品</color>"};

using engine::SetText;

using engine::Show;

}  // namespace

void Meal::Singletons() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!_loadMealData) _loadMealData = LoadMealData::getInstance();
  if (!_loadMaterialData) _loadMaterialData = LoadMaterialData::getInstance();
  if (!_loadBuffData) _loadBuffData = LoadBuffData::getInstance();
}

void Meal::OnCreate() {
  time = 0;
  stop = true;
  buffs.clear();
  Singletons();
  auto& scene = engine().scene();
  Warehouse = scene.FindWithTag("Warehouse");
  Sell = scene.FindWithTag("Sell");
  Tips = scene.FindWithTag("Tips");
  Notices = scene.FindWithTag("Notices");
  RefreshData();
  RefreshView();
}

void Meal::Update(float dt) {
  // The unlock timer only counts once the slot is bought (it lives on the hidden overlay), so
  // a full timer always means a finished unlock.
  if (UnlockProgress)
    if (auto* timer = unlockTimer_.On(engine().scene(), UnlockProgress); timer && timer->time >= timer->createTime) {
      if (isUnlocking)
        ui::ShowNotice(engine(), Notices, "第" + std::to_string(order + 1) + "个摊位装修好了，可以放上小吃了");
      isUnlocking = false;
    }
  RefreshState();
  CheckCycle();
  // While waiting, stock bought for some of the materials changes which ones are short.
  if (stop && !isLock && !isEmpty) ShowMaterialLine();
  if (!stop && !isLock && !isEmpty) time += dt;
  RefreshProgress();
  // One sale per frame at most: whatever a long frame brings beyond the cycle is dropped. A
  // slot whose meal could not be read has no cycle and must not sell in every frame.
  // A removed meal keeps its half-run time, and a later evaluation can shorten the cycle under
  // it (the same meal levelling up in another slot, the festival's speed-up on the first
  // position). An empty or locked slot sells nothing, so that must not pay a sale or take the
  // next cycle's materials out of the warehouse.
  if (cycle > 0 && time >= cycle && !isEmpty && !isLock) {
    Cycle(false);
    time = 0;
  }
  // Locked, empty or short of materials, the slot waits for the player's money or stock to
  // move, or for a meal placed, a buff evaluated or a restore (each redraws it, RefreshView).
  // Cooking or being refitted, it counts every frame.
  if (!isUnlocking && (isLock || isEmpty || stop)) Sleep(Until::StateChange);
}

void Meal::Refresh() {
  RefreshData();
  RefreshView();
}

void Meal::RefreshData() {
  Singletons();
  const auto* rec = _loadMealData->Find(id);
  if (!rec) {
    engine().log().Error("Meal: no meal " + std::to_string(id) + " in the meal table");
    return;
  }
  name = rec->name;
  const int32_t* owned = std::as_const(_playerAttribute->meals).find(id);
  if (!owned) engine().log().Error("Meal: meal " + std::to_string(id) + " is not owned");
  level = owned ? *owned : 0;
  const size_t at = level < 0 ? SIZE_MAX : static_cast<size_t>(level);
  price = data::IntAt(rec->priceLevel, at);
  cycle = data::FloatAt(rec->cycleLevel, at);
  spend = rec->spend;
}

void Meal::RefreshView() {
  Wake();
  Singletons();
  SetText(Name, name);
  SetText(Price, std::to_string(price) + "元");
  if (Material)
    if (auto* label = Material->Get<engine::Label>()) {
      lineShown_ = false;
      ShowMaterialLine();
      label->color = stop ? kShortage : kSupplied;
    }
  SetText(LockText, "花费" + std::to_string(unLockMoney) + "元解锁");
  ui::SetPicture(Picture, PictureTable::getInstance()->Meal(id));
  RefreshNumbers();
}

const std::vector<data::Pair>& Meal::SpendPairs() {
  if (!spendRead_ || readSpend_ != spend) {
    spendPairs_ = data::Pairs(spend);
    readSpend_ = spend;
    spendRead_ = true;
  }
  return spendPairs_;
}

void Meal::ShowMaterialLine() {
  auto* label = Material ? Material->Get<engine::Label>() : nullptr;
  if (!label) return;
  Singletons();
  const std::vector<data::Pair>& pairs = SpendPairs();
  // The line only marks what is in stock while the slot waits.
  bool same = lineShown_ && shownStop_ == stop && shownSpend_ == spend && shownInStock_.size() == pairs.size() &&
              label->text == shownLine_;
  for (size_t i = 0; same && i < pairs.size(); ++i)
    same = shownInStock_[i] == (stop && _playerAttribute->ifEnoughMaterial(pairs[i].first, pairs[i].second));
  if (same) return;
  shownInStock_.resize(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i)
    shownInStock_[i] = stop && _playerAttribute->ifEnoughMaterial(pairs[i].first, pairs[i].second);
  shownStop_ = stop;
  shownSpend_ = spend;
  shownLine_ = MaterialLine();
  label->text = shownLine_;
  lineShown_ = true;
}

std::string Meal::MaterialLine() {
  Singletons();
  std::string list;
  for (const data::Pair& p : SpendPairs()) {
    const auto* mat = _loadMaterialData->Find(p.first);
    const std::string piece = (mat ? mat->name : std::to_string(p.first)) + "*" + std::to_string(p.second) + " ";
    if (stop && _playerAttribute->ifEnoughMaterial(p.first, p.second))
      list += kInStockMark + piece + "</color>";
    else
      list += piece;
  }
  return stop ? "[食材不足] " + list : list;
}

void Meal::RefreshNumbers() {
  const int32_t owned = OwnedLevel();
  SetText(QualityText, ui::QualityWord(owned));
  const int32_t* count = std::as_const(_playerAttribute->mealsCount).find(id);
  const int32_t sold = count ? *count : 0;
  // Toward the next level's count; at the top level only the count.
  const bool more = owned >= 0 && owned < 3 && static_cast<size_t>(owned) < levelCount.size();
  SetText(LevelProgressText,
          std::to_string(sold) + (more ? "/" + std::to_string(levelCount[static_cast<size_t>(owned)]) : ""));
  SetText(CycleText, ui::SecondsText(cycle));
}

void Meal::RefreshState() {
  Show(Lock, isLock);
  Show(Empty, isEmpty);
  Show(UnLocking, isUnlocking);
  if (isLock) {
    const bool affordable = _playerAttribute && _playerAttribute->money >= unLockMoney;
    if (auto* b = unlockButton_.On(engine().scene(), UnlockButton))
      b->available = affordable;
    else
      ui::SetAvailable(UnlockButton, affordable);
  }
}

void Meal::RefreshProgress() {
  if (!Progress) return;
  if (auto* img = progressBar_.On(engine().scene(), Progress)) img->fillAmount = cycle > 0 ? time / cycle : 0.0f;
}

void Meal::CheckCycle() {
  if (stop && !isLock && !isEmpty && ifEnoughMaterial()) {
    stop = false;
    RefreshView();
    Cycle(true);
  }
}

void Meal::Cycle(bool ifFirst) {
  Singletons();
  if (!ifFirst) {
    _playerAttribute->AddMoney(price, MoneyKind::Sales);
    int32_t& count = _playerAttribute->mealsCount[id];
    count = engine::SatAdd(count, 1);
    AddFigure(SaleFigures, price);
    CheckLevelUp();
    RefreshNumbers();
  }
  if (ifEnoughMaterial()) {
    SpendMaterial();
    if (auto* list = Warehouse ? Warehouse->Get<::Warehouse>() : nullptr)
      list->Refresh();
    else
      engine().log().Error("Meal: no stock list to redraw");
  } else {
    stop = true;
    RefreshView();
  }
}

bool Meal::ifEnoughMaterial() {
  Singletons();
  // Each pair is tested on its own, not against the sum of a material listed twice.
  for (const data::Pair& p : SpendPairs())
    if (!_playerAttribute->ifEnoughMaterial(p.first, p.second)) return false;
  return true;
}

void Meal::SpendMaterial() {
  Singletons();
  for (const data::Pair& p : SpendPairs()) _playerAttribute->SpendMaterial(p.first, p.second);
}

void Meal::CheckLevelUp() {
  Singletons();
  int32_t* owned = _playerAttribute->meals.find(id);
  if (!owned) {
    engine().log().Error("Meal: meal " + std::to_string(id) + " is not owned");
    return;
  }
  const int32_t from = *owned;
  if (from < 0 || from > 2 || static_cast<size_t>(from) >= levelCount.size()) return;
  const int32_t* count = std::as_const(_playerAttribute->mealsCount).find(id);
  // Only the exact count raises the level: a count pushed past a threshold without meeting it
  // never raises the meal from that level.
  if (!count || *count != levelCount[static_cast<size_t>(from)]) return;
  const int32_t to = from + 1;
  *owned = to;
  if (auto* board = Sell ? Sell->Get<::Sell>() : nullptr)
    board->RefreshAllMealAttribute();
  else
    engine().log().Error("Meal: no stall board to re-evaluate the buffs");
  if (const auto* rec = _loadMealData->Find(id)) {
    const int32_t points = data::IntAt(rec->cookPoint, static_cast<size_t>(to));
    _playerAttribute->cookPoint = engine::SatAdd(_playerAttribute->cookPoint, points);
    if (points > 0) AddFigure(CookFigures, points);
  }
  if (auto* flash = LevelFlash ? LevelFlash->Get<ui::Flash>() : nullptr) flash->Play();
  ShowTip(name + kRiseText[to]);
}

void Meal::DeleteMeal() {
  Wake();
  isEmpty = true;
  if (auto* board = Sell ? Sell->Get<::Sell>() : nullptr)
    board->RefreshAllMealAttribute();
  else
    engine().log().Error("Meal: no stall board to re-evaluate the buffs");
}

void Meal::ClickAddMeal() {
  auto* board = Sell ? Sell->Get<::Sell>() : nullptr;
  if (!board) {
    engine().log().Error("Meal: no stall board to open the meal picker");
    return;
  }
  board->currentOrder = order;
  board->AddMeal();
}

void Meal::ClickUnlock() {
  Singletons();
  // Bought once only: two clicks landing before the lock overlay closes must not pay twice.
  if (!isLock) return;
  if (_playerAttribute->money < unLockMoney) {
    ShowTip("资金不足");
    return;
  }
  _playerAttribute->AddMoney(-static_cast<int64_t>(unLockMoney), MoneyKind::Unlock);
  isLock = false;
  isUnlocking = true;
  Wake();
  // The board's markers follow from this frame: nothing may be left to buy.
  if (auto* board = Sell ? Sell->Get<::Sell>() : nullptr) board->Wake();
}

void Meal::ShowTip(const std::string& text) {
  if (auto* tips = Tips ? Tips->Get<::Tips>() : nullptr)
    tips->ShowTips(text);
  else
    engine().log().Error("Meal: no floating tips for \"" + text + "\"");
}

void Meal::Reflect(engine::TypeBuilder<Meal>& t) {
  t.field("id", &Meal::id)
      .field("price", &Meal::price)
      .field("cycle", &Meal::cycle)
      .field("name", &Meal::name)
      .field("spend", &Meal::spend)
      .field("Name", &Meal::Name)
      .field("Price", &Meal::Price)
      .field("Material", &Meal::Material)
      .field("time", &Meal::time)
      .field("Progress", &Meal::Progress)
      .field("stop", &Meal::stop)
      .field("Warehouse", &Meal::Warehouse)
      .field("isLock", &Meal::isLock)
      .field("isEmpty", &Meal::isEmpty)
      .field("isUnlocking", &Meal::isUnlocking)
      .field("Lock", &Meal::Lock)
      .field("Empty", &Meal::Empty)
      .field("UnLocking", &Meal::UnLocking)
      .field("UnlockProgress", &Meal::UnlockProgress)
      .field("Sell", &Meal::Sell)
      .field("unLockMoney", &Meal::unLockMoney)
      .field("LockText", &Meal::LockText)
      .field("order", &Meal::order)
      .field("levelCount", &Meal::levelCount)
      .field("buffs", &Meal::buffs)
      .field("Tips", &Meal::Tips)
      .field("level", &Meal::level)
      .field("Picture", &Meal::Picture)
      .field("QualityText", &Meal::QualityText)
      .field("LevelProgressText", &Meal::LevelProgressText)
      .field("CycleText", &Meal::CycleText)
      .field("SaleFigures", &Meal::SaleFigures)
      .field("CookFigures", &Meal::CookFigures)
      .field("LevelFlash", &Meal::LevelFlash)
      .field("UnlockButton", &Meal::UnlockButton)
      .field("Notices", &Meal::Notices)
      .op("Refresh", &Meal::Refresh)
      .op("RefreshData", &Meal::RefreshData)
      .op("RefreshView", &Meal::RefreshView)
      .op("RefreshState", &Meal::RefreshState)
      .op("RefreshProgress", &Meal::RefreshProgress)
      .op("CheckCycle", &Meal::CheckCycle)
      .op("Cycle", &Meal::Cycle)
      .op("ifEnoughMaterial", &Meal::ifEnoughMaterial)
      .op("SpendMaterial", &Meal::SpendMaterial)
      .op("CheckLevelUp", &Meal::CheckLevelUp)
      .op("DeleteMeal", &Meal::DeleteMeal)
      .op("ClickAddMeal", &Meal::ClickAddMeal)
      .op("ClickUnlock", &Meal::ClickUnlock)
      .op("ClearSelfBuff", &Meal::ClearSelfBuff)
      .op("AnalysisSelfbuff", &Meal::AnalysisSelfbuff)
      .op("AnalysisBuff", &Meal::AnalysisBuff)
      .op("GetValueChangeOfAllBuff", &Meal::GetValueChangeOfAllBuff)
      .op("RefreshAtrributeOfBuff", &Meal::RefreshAtrributeOfBuff);
}
