/*
 * Runs the stall board and its meal picker. AddMeal copies the owned meal ids and builds a page of
 * entries; each entry knows its meal and the slot to fill, and its Select puts the meal there and
 * has the board evaluate every slot again. That evaluation goes in fixed stages: reset the slots,
 * hand out event and festival buffs, let each slot analyse its own, then compute and show the
 * results.
 */
#include "stall/sell.h"

#include <algorithm>
#include <utility>

#include "calendar/event.h"
#include "data/lists.h"
#include "data/tables.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "square/crazy_thursday.h"
#include "stall/meal.h"
#include "state/player_attribute.h"
#include "ui/collection.h"
#include "ui/pictures.h"

namespace stall {
void ShowPicker(engine::Node* panel, bool shown) {
  if (panel) panel->scale = shown ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0};
}
}  // namespace stall

namespace {
using engine::Show;
}  // namespace

// Fills only pointers that are still null. AddMeal and RefreshAllMealAttribute call it too, so
// neither depends on OnCreate having run.
void Sell::Singletons() {
  if (!_playerAttribute) _playerAttribute = PlayerAttribute::getInstance();
  if (!_loadEventlData) _loadEventlData = LoadEventlData::getInstance();
  if (!_loadCrazyData) _loadCrazyData = LoadCrazyData::getInstance();
}

void Sell::OnCreate() {
  meals.clear();
  Singletons();
}

// Keeps the divisor in AddMeal at 1 or more: a countEachPage of 0 would divide by zero, and a
// negative one would give BuildPage an empty range.
int32_t Sell::PerPage() {
  if (countEachPage >= 1) return countEachPage;
  engine().log().Error("Sell: countEachPage is " + std::to_string(countEachPage) + ", showing one meal per page");
  return 1;
}

// Opens the picker on page 1 with a fresh copy of the owned ids. Paging reads that copy, so a meal
// gained meanwhile is listed only from the next opening on.
void Sell::AddMeal() {
  Singletons();
  currentPage = 1;
  stall::ShowPicker(SelectMeal, true);
  meals.clear();
  if (SelectMealContent) engine().scene().DestroyChildren(SelectMealContent);
  meals = _playerAttribute->meals.keys();
  BuildPage(currentPage);
  // Not the rounded-up quotient: a list that fills its last page exactly gets an empty page
  // after it, and an empty list still has one page.
  pageCount = static_cast<int32_t>(meals.size()) / PerPage() + 1;
  RefreshArrows();
}

// Makes the entries of one page; the caller removes the old ones first. With 3 per page and 7
// meals, page 2 covers indexes 3 to 5 and page 3 only index 6. A page past the end gives first >=
// last and makes nothing.
void Sell::BuildPage(int32_t page) {
  if (!SelectMealContent || !MealInSelectTemplate) {
    engine().log().Error("Sell: the meal picker has no entry template or content");
    return;
  }
  // Kept in 64 bits so that page times page size cannot overflow, however large currentPage gets.
  const int64_t per = PerPage();
  // Pages before the first hold nothing (the arrows never lead there).
  const int64_t first = std::max<int64_t>(0, per * (static_cast<int64_t>(page) - 1));
  const int64_t last = std::min<int64_t>(per * static_cast<int64_t>(page), static_cast<int64_t>(meals.size()));
  auto& scene = engine().scene();
  for (int64_t i = first; i < last; ++i) {
    engine::Node* copy = scene.Copy(MealInSelectTemplate, SelectMealContent);
    if (auto* entry = copy ? copy->Get<MealInSelect>() : nullptr) {
      // currentOrder is read here, so changing it later does not redirect entries already built.
      entry->id = meals[static_cast<size_t>(i)];
      entry->order = currentOrder;
    }
  }
}

void Sell::RefreshArrows() {
  Show(NextPageArrow, currentPage < pageCount);
  Show(PreviousPageArrow, currentPage <= pageCount && currentPage != 1);
  ui::ShowPage(PageText, currentPage, pageCount);
}

// RefreshArrows keeps the page in range by hiding this arrow on the last page; SatAdd stops at the
// 32-bit edge instead of wrapping.
void Sell::NextPage() {
  currentPage = engine::SatAdd(currentPage, 1);
  if (SelectMealContent) engine().scene().DestroyChildren(SelectMealContent);
  BuildPage(currentPage);
  RefreshArrows();
}

void Sell::PreviousPage() {
  currentPage = engine::SatAdd(currentPage, -1);
  if (SelectMealContent) engine().scene().DestroyChildren(SelectMealContent);
  BuildPage(currentPage);
  RefreshArrows();
}

// Only hides the panel. The entries stay under it until the next AddMeal clears them.
void Sell::ExitSelectMeal() {
  stall::ShowPicker(SelectMeal, false);
}

void Sell::Update(float) {
  Refresh();
  // A slot bought wakes the board; a slot switches its lock and refit covers on and off as those
  // move, and slots come and go: all of that a change to the tree.
  Sleep(Until::TreeChange);
}

// 可扩摊 while a position can still be bought, 五连摊 once every one is open. (Compared with
// maxSell, the board's five positions would read full from the first second.) While the last
// position is being refitted neither shows: it is bought, and not open yet.
void Sell::Refresh() {
  bool locked = false, unlocking = false;
  for (size_t i = 0; Meals && i < Meals->childCount(); ++i)
    if (const auto* slot = Meals->child(i)->Get<Meal>()) {
      locked = locked || slot->isLock;
      unlocking = unlocking || slot->isUnlocking;
    }
  // A locked slot brings up Add even while another is being refitted; Full needs the container and
  // no slot in either state.
  Show(Add, locked);
  Show(Full, Meals && !locked && !unlocking);
}

void Sell::RefreshAllMealAttribute() {
  // Ends the sleep set in Update, so the markers are looked at again even if the tree did not
  // change.
  Wake();
  Singletons();
  if (!Meals) {
    engine().log().Error("Sell: no slot container to evaluate");
    return;
  }
  std::vector<Meal*> slots;
  slots.reserve(Meals->childCount());
  for (size_t i = 0; i < Meals->childCount(); ++i)
    if (auto* m = Meals->child(i)->Get<Meal>()) slots.push_back(m);
  // The buff stages below use slots[0], so they need at least one slot.
  if (slots.empty()) return;

  // Every evaluation starts again from the table values, so buffs never pile up.
  for (Meal* m : slots) {
    m->Refresh();
    m->ClearSelfBuff();
  }

  // The event's and the festival's buffs are handed out by the first slot.
  if (Event) {
    // The leading :: picks the component class; inside Sell the plain name is the node field. The
    // festival lookup below does the same.
    if (auto* event = Event->Get<::Event>()) {
      // Id 0 means no event and is passed over without a log entry, unlike an id the table does
      // not know.
      if (event->eventId != 0) {
        if (const auto* rec = _loadEventlData->Find(event->eventId))
          slots[0]->AnalysisBuff(rec->buffTarget, rec->buffId);
        else
          engine().log().Error("Sell: no event " + std::to_string(event->eventId) + " in the event table");
      }
    } else {
      engine().log().Error("Sell: " + Event->Path() + " carries no event");
    }
  }
  // Set only when the festival is being played and its row was found; otherwise both banners are
  // hidden. An id other than 1 or 2 still hands out its buffs but shows neither banner.
  int32_t festivalSet = 0;
  if (CrazyThursday) {
    if (auto* festival = CrazyThursday->Get<::CrazyThursday>()) {
      if (festival->buffID != 0 && festival->isPlaying) {
        if (const auto* rec = _loadCrazyData->Find(festival->buffID)) {
          festivalSet = festival->buffID;
          slots[0]->AnalysisBuffPairs(rec->buffTarget, rec->buffId,
                                      "Sell: festival " + std::to_string(festival->buffID));
        } else {
          engine().log().Error("Sell: no festival " + std::to_string(festival->buffID) + " in the festival table");
        }
      }
    } else {
      engine().log().Error("Sell: " + CrazyThursday->Path() + " carries no festival");
    }
  }

  Show(FestivalBuff1, festivalSet == 1);
  Show(FestivalBuff2, festivalSet == 2);

  for (Meal* m : slots) m->AnalysisSelfbuff();
  // The values are computed in a second loop, so whatever one slot's analysis gives another is in
  // place before the first total is taken.
  for (Meal* m : slots) {
    m->GetValueChangeOfAllBuff();
    m->RefreshView();
  }
}

void Sell::Reflect(engine::TypeBuilder<Sell>& t) {
  t.field("maxSell", &Sell::maxSell)
      .field("Meals", &Sell::Meals)
      .field("Add", &Sell::Add)
      .field("Full", &Sell::Full)
      .field("SelectMeal", &Sell::SelectMeal)
      .field("SelectMealContent", &Sell::SelectMealContent)
      .field("MealInSelectTemplate", &Sell::MealInSelectTemplate)
      .field("countEachPage", &Sell::countEachPage)
      .field("pageCount", &Sell::pageCount)
      .field("meals", &Sell::meals)
      .field("currentPage", &Sell::currentPage)
      .field("NextPageArrow", &Sell::NextPageArrow)
      .field("PreviousPageArrow", &Sell::PreviousPageArrow)
      .field("PageText", &Sell::PageText)
      .field("currentOrder", &Sell::currentOrder)
      .field("Event", &Sell::Event)
      .field("CrazyThursday", &Sell::CrazyThursday)
      .field("FestivalBuff1", &Sell::FestivalBuff1)
      .field("FestivalBuff2", &Sell::FestivalBuff2)
      .op("AddMeal", &Sell::AddMeal)
      .op("NextPage", &Sell::NextPage)
      .op("PreviousPage", &Sell::PreviousPage)
      .op("ExitSelectMeal", &Sell::ExitSelectMeal)
      .op("Refresh", &Sell::Refresh)
      .op("RefreshAllMealAttribute", &Sell::RefreshAllMealAttribute);
}

// ---- picker entries ---------------------------------------------------------------------------

void MealInSelect::Resolve() {
  if (!_loadMealData) _loadMealData = LoadMealData::getInstance();
  auto& scene = engine().scene();
  // A reference that is already set is kept, and its tag is not searched again.
  if (!SelectMeal) SelectMeal = scene.FindWithTag("SelectMeal");
  if (!SellContent) SellContent = scene.FindWithTag("SellContent");
  if (!Sell) Sell = scene.FindWithTag("Sell");
}

void MealInSelect::OnStart() {
  Resolve();
  Refresh();
}

void MealInSelect::Refresh() {
  if (!_loadMealData) _loadMealData = LoadMealData::getInstance();
  const auto* rec = _loadMealData->Find(id);
  if (!rec) {
    engine().log().Error("MealInSelect: no meal " + std::to_string(id) + " in the meal table");
    return;
  }
  if (Name)
    if (auto* label = Name->Get<engine::Label>()) label->text = rec->name;
  // Read through const, because a mutable look moves the version of meals and would signal a
  // change to screens that compare Seen.
  const int32_t* owned = std::as_const(PlayerAttribute::getInstance()->meals).find(id);
  const int32_t level = owned ? *owned : 0;
  // The level is the index into both lists, so level 2 reads index 2. A negative level becomes
  // SIZE_MAX, which lies past the end of any list.
  const size_t at = level < 0 ? SIZE_MAX : static_cast<size_t>(level);
  ui::SetPicture(Picture, PictureTable::getInstance()->Meal(id));
  engine::SetText(Level, ui::QualityWord(level));
  engine::SetText(Price, std::to_string(data::IntAt(rec->priceLevel, at)) + "元");
  engine::SetText(Cycle, ui::SecondsText(data::FloatAt(rec->cycleLevel, at)));
  RefreshMaterials();
}

void MealInSelect::Update(float) {
  RefreshMaterials();
}

// Runs again with every Update, so an unknown id returns silently here; Refresh is what logs it.
void MealInSelect::RefreshMaterials() {
  if (!Materials) return;
  if (!_loadMealData) _loadMealData = LoadMealData::getInstance();
  const auto* rec = _loadMealData->Find(id);
  if (!rec) return;
  const PlayerAttribute* player = PlayerAttribute::getInstance();
  const LoadMaterialData* materials = LoadMaterialData::getInstance();
  std::string text;
  // Each pair is a material id and the units one sale takes. A need of 3 with 2 in stock gives a
  // red "name*3(存2)"; a material without a table row shows its id in place of the name.
  for (const data::Pair& p : data::Pairs(rec->spend)) {
    const auto* mat = materials->Find(p.first);
    const int32_t* have = std::as_const(player->warehouse).find(p.first);
    const int32_t stock = have ? *have : 0;
    if (!text.empty()) text += "  ";
    // Red where the stock cannot pay one sale, green where it can.
    text += stock >= p.second ? "<color=#36850A>" : "<color=#FF0000>";
    text += (mat ? mat->name : std::to_string(p.first)) + "*" + std::to_string(p.second) + "(存" +
            std::to_string(stock) + ")</color>";
  }
  engine::SetText(Materials, text);
}

void MealInSelect::Select() {
  // A click may land before the entry's first frame; its references are found on demand.
  Resolve();
  stall::ShowPicker(SelectMeal, false);
  Meal* slot = nullptr;
  // A negative order is turned away before the cast, which would make it a huge index.
  if (SellContent && order >= 0)
    if (engine::Node* n = SellContent->child(static_cast<size_t>(order))) slot = n->Get<Meal>();
  if (!slot) {
    engine().log().Error("MealInSelect: no stall slot " + std::to_string(order));
    return;
  }
  slot->id = id;
  slot->time = 0;
  slot->isEmpty = false;
  slot->stop = true;
  slot->RefreshData();
  slot->RefreshView();
  // The new meal can change what other slots get, so the whole board is evaluated and not just
  // this slot.
  if (auto* board = Sell ? Sell->Get<::Sell>() : nullptr)
    board->RefreshAllMealAttribute();
  else
    engine().log().Error("MealInSelect: no stall board to re-evaluate the buffs");
}

void MealInSelect::Reflect(engine::TypeBuilder<MealInSelect>& t) {
  t.field("id", &MealInSelect::id)
      .field("Name", &MealInSelect::Name)
      .field("Picture", &MealInSelect::Picture)
      .field("Level", &MealInSelect::Level)
      .field("Price", &MealInSelect::Price)
      .field("Cycle", &MealInSelect::Cycle)
      .field("Materials", &MealInSelect::Materials)
      .field("SelectMeal", &MealInSelect::SelectMeal)
      .field("SellContent", &MealInSelect::SellContent)
      .field("Sell", &MealInSelect::Sell)
      .field("order", &MealInSelect::order)
      .op("Refresh", &MealInSelect::Refresh)
      .op("Select", &MealInSelect::Select);
}
