/*
 * Pages through the meal table with the owned meals first, fills the detail panel for one of them,
 * and provides the number, time and quality texts that other screens use too. Refresh takes a copy
 * of the owned ids, and page turns destroy the entries and fill from that same copy, so a meal
 * gained later appears only after the next Refresh. FillPage gives each owned entry its id, the
 * entry writes its own labels in its start step, and its ViewDetail hands the id back to the
 * catalogue.
 */
#include "ui/collection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "data/lists.h"
#include "data/tables.h"
#include "engine/engine.h"
#include "engine/numbers.h"
#include "engine/ui.h"
#include "state/player_attribute.h"
#include "ui/pictures.h"

namespace ui {

std::string QualityWord(int32_t level) {
  static const char* const kWords[] = {"初级", "熟练", "佳品", "极品"};
  // The range test guards the array index. The empty result is also a signal:
  // MealInCollection::Refresh leaves its label alone when it gets one.
  return level >= 0 && level <= 3 ? kWords[level] : "";
}

std::string SpeedWord(float cycleSeconds) {
  if (cycleSeconds < 7) return "快";
  if (cycleSeconds <= 10) return "中";
  return "慢";
}

std::string SecondsText(float seconds) {
  // Rounded once, to whole tenths, before it is split, so a carry reaches the seconds: 7.96
  // becomes 80 tenths and reads "8秒", while 6.5 becomes 65 and reads "6.5秒".
  const long tenths = std::lround(static_cast<double>(seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text.push_back('.');
    // The remainder of a negative number is negative in C++. The absolute value keeps a second
    // minus sign out of the text: -65 tenths reads "-6.5秒".
    text += std::to_string(std::labs(tenths % 10));
  }
  text += "秒";
  return text;
}

std::string ShortNumber(int64_t n) {
  // INT64_MIN has no positive counterpart, and negating it would overflow. INT64_MAX stands in for
  // it, and the difference of one is lost when the number is shortened.
  if (n < 0) return "-" + ShortNumber(n == INT64_MIN ? INT64_MAX : -n);
  if (n < 10000) return std::to_string(n);
  const int64_t unit = n < 100000000 ? 10000 : 100000000;
  // Integer division by a tenth of the unit does the cutting down: 34567 / 1000 is 34, which reads
  // "3.4万", and 99999999 / 1000 is 99999, which reads "9999.9万".
  const int64_t tenths = n / (unit / 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + (unit == 10000 ? "万" : "亿");
}

std::string PlayTimeText(int64_t seconds) {
  if (seconds < 60) return "不到1分钟";
  const int64_t minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + "分";
  // Past an hour the minutes take two digits: 11100 seconds are 185 minutes, so 3 hours and 5
  // minutes, "3小时05分". Left-over seconds are dropped.
  const int64_t m = minutes % 60;
  return std::to_string(minutes / 60) + "小时" + (m < 10 ? "0" : "") + std::to_string(m) + "分";
}

void ShowPage(engine::Node* node, int32_t current, int32_t count) {
  engine::SetText(node, std::to_string(current) + "/" + std::to_string(count));
}

}  // namespace ui

namespace {

struct CategoryTag {
  const char* word;
  engine::Color color;
};

// Category codes of the meal table's `type` list, 1 to 5.
constexpr CategoryTag kCategories[] = {
    {"荤", {186, 85, 85, 255}},  {"素", {70, 169, 95, 255}},  {"烤", {215, 79, 70, 255}},
    {"炸", {214, 165, 71, 255}}, {"鸡", {190, 214, 71, 255}},
};

}  // namespace

void Collection::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
  _loadMealData = LoadMealData::getInstance();
  _loadMaterialData = LoadMaterialData::getInstance();
}

void Collection::Refresh() {
  if (!_playerAttribute || !Content) return;
  engine().scene().DestroyChildren(Content);
  currentPage = 1;
  meals.clear();
  // The sales-count map keeps the order in which the meals were obtained.
  for (auto [id, count] : _playerAttribute->mealsCount) meals.push_back(id);
  FillPage();
  // One more than the number of full pages: an exact multiple leaves an empty last page.
  pageCount = static_cast<int32_t>(_loadMealData->dbDictionary.size()) / PerPage() + 1;
  // Comes after the page count is set, because the arrows depend on it: 45 meals at 20 per page
  // give 45 / 20 + 1 = 3 pages, so the next arrow shows on pages 1 and 2.
  SetArrows();
}

// The page number has no upper limit here; hiding the arrow on the last page is what ends the
// paging. A call beyond it finds no table rows left and shows an empty page.
void Collection::NextPage() {
  if (!Content) return;
  currentPage = engine::SatAdd(currentPage, 1);
  engine().scene().DestroyChildren(Content);
  FillPage();
  SetArrows();
}

void Collection::PreviousPage() {
  if (!Content) return;
  // At page 1 this goes to 0, which FillPage refuses, so Content stays empty until the page number
  // is back in range.
  currentPage = engine::SatAdd(currentPage, -1);
  engine().scene().DestroyChildren(Content);
  FillPage();
  SetArrows();
}

// A page needs at least one slot: a catalogue set up with none still lists every meal, one per
// page, and says what is wrong instead of showing an empty view.
int32_t Collection::PerPage() {
  if (countEachPage >= 1) return countEachPage;
  engine().log().Error("Collection: countEachPage is " + std::to_string(countEachPage) + ", showing one meal per page");
  return 1;
}

void Collection::FillPage() {
  if (!_loadMealData || currentPage < 1) return;
  // Worked out in 64 bits, since a large page number times the page size can pass the 32-bit
  // range. Page 2 at 20 per page covers positions 20 to 39, cut short where the table ends.
  const int64_t per = PerPage();
  const int64_t total = static_cast<int64_t>(_loadMealData->dbDictionary.size());
  const int64_t first = per * (currentPage - 1);
  const int64_t end = std::min<int64_t>(per * currentPage, total);
  auto& scene = engine().scene();
  for (int64_t i = first; i < end; ++i) {
    // Positions count through the whole catalogue, not the page: with 25 owned meals and 20 per
    // page, page 2 starts with 5 entries and fills up with placeholders.
    if (i < static_cast<int64_t>(meals.size())) {
      engine::Node* entry = scene.Copy(MealInCollection, Content);
      if (auto* e = entry ? entry->Get<::MealInCollection>() : nullptr) e->id = meals[static_cast<size_t>(i)];
    } else {
      scene.Copy(UnlockInCollection, Content);
    }
  }
}

void Collection::SetArrows() {
  engine::Show(NextPageArrow, currentPage < pageCount);
  // Also hidden when the current page lies beyond the last one, not only on page 1.
  engine::Show(PreviousPageArrow, currentPage <= pageCount && currentPage != 1);
  ui::ShowPage(PageText, currentPage, pageCount);
}

void Collection::ViewDetail(int32_t id) {
  if (!_playerAttribute) return;
  const auto* meal = _loadMealData->Find(id);
  const int32_t* level = std::as_const(_playerAttribute->meals).find(id);
  // Both lookups are tested before any label is touched, so a refused id leaves the panel as it
  // was.
  if (!meal || !level) {
    engine().log().Error("catalogue: meal " + std::to_string(id) + " is not an owned meal of the table");
    return;
  }
  // A negative level counts as 0. Cast directly, it would become a huge unsigned index and miss
  // the price list.
  const auto lvl = static_cast<size_t>(std::max(0, *level));
  engine::SetText(DetailName, meal->name);
  engine::SetText(DetailBuff, meal->buffDesc);
  ui::SetPicture(DetailPicture, PictureTable::getInstance()->Meal(id));

  const auto prices = data::Split(meal->priceLevel, '|');
  // The list holds one price per level: "10|12|15" at level 1 gives "12元". A level past its end
  // shows only the unit.
  engine::SetText(DetailPrice, (lvl < prices.size() ? prices[lvl] : std::string()) + "元");

  std::string spend;
  for (const auto& pair : data::Pairs(meal->spend)) {
    const auto* material = _loadMaterialData->Find(pair.first);
    // A material that is not in the table is shown by its id, so the cost is still listed in full.
    spend += (material ? material->name : std::to_string(pair.first)) + "*" + std::to_string(pair.second);
  }
  engine::SetText(DetailSpend, spend);

  engine::SetText(DetailCycle, ui::SpeedWord(data::FloatAt(meal->cycleLevel, lvl)));

  if (TypeTemplate && TypeContent) {
    auto& scene = engine().scene();
    for (const auto& cell : data::Split(meal->type, '|')) {
      const int32_t code = data::ToInt(cell);
      engine::Node* tag = scene.Copy(TypeTemplate, TypeContent);
      if (!tag || code < 1 || code > 5) continue;  // an unknown code keeps the template's look
      // Codes start at 1 and the array at 0, so code 3 takes the entry at index 2. The test above
      // keeps the index inside the array.
      const CategoryTag& category = kCategories[code - 1];
      if (auto* picture = tag->Get<engine::Image>()) picture->color = category.color;
      engine::SetText(tag->child(0), category.word);
    }
  }

  engine::SetText(DetailHistory, meal->desc);
  // Shown last, once the labels hold this meal's values.
  engine::Show(Detail, true);
}

void Collection::HideDetail() {
  engine::Show(Detail, false);
  // ViewDetail only appends its tags, so without this the next meal's tags would follow this
  // one's.
  if (TypeContent) engine().scene().DestroyChildren(TypeContent);
}

void Collection::Reflect(engine::TypeBuilder<Collection>& t) {
  t.field("Content", &Collection::Content)
      .field("MealInCollection", &Collection::MealInCollection)
      .field("UnlockInCollection", &Collection::UnlockInCollection)
      .field("Detail", &Collection::Detail)
      .field("countEachPage", &Collection::countEachPage)
      .field("pageCount", &Collection::pageCount)
      .field("currentPage", &Collection::currentPage)
      .field("meals", &Collection::meals)
      .field("NextPageArrow", &Collection::NextPageArrow)
      .field("PreviousPageArrow", &Collection::PreviousPageArrow)
      .field("PageText", &Collection::PageText)
      .field("DetailName", &Collection::DetailName)
      .field("DetailBuff", &Collection::DetailBuff)
      .field("DetailSpend", &Collection::DetailSpend)
      .field("DetailPrice", &Collection::DetailPrice)
      .field("DetailCycle", &Collection::DetailCycle)
      .field("DetailHistory", &Collection::DetailHistory)
      .field("TypeTemplate", &Collection::TypeTemplate)
      .field("TypeContent", &Collection::TypeContent)
      .field("DetailPicture", &Collection::DetailPicture)
      .op("Refresh", &Collection::Refresh)
      .op("NextPage", &Collection::NextPage)
      .op("PreviousPage", &Collection::PreviousPage)
      .op("ViewDetail", &Collection::ViewDetail)
      .op("HideDetail", &Collection::HideDetail);
}

// The entry can be clicked from the moment it exists, so it finds its catalogue then; the
// labels wait for the start step, when the catalogue has set `id`.
void MealInCollection::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
  _loadMealData = LoadMealData::getInstance();
  Collection = engine().scene().FindWithTag("Collection");
}

void MealInCollection::OnStart() {
  Refresh();
}

void MealInCollection::Refresh() {
  if (!_playerAttribute) return;
  const auto* meal = _loadMealData->Find(id);
  if (!meal) return;  // Find has logged the unknown id
  engine::SetText(Name, meal->name);
  ui::SetPicture(Picture, PictureTable::getInstance()->Meal(id));
  const int32_t* count = std::as_const(_playerAttribute->mealsCount).find(id);
  // A meal without a sales entry shows 0.
  engine::SetText(Count, std::to_string(count ? *count : 0));
  const int32_t* level = std::as_const(_playerAttribute->meals).find(id);
  const std::string word = level ? ui::QualityWord(*level) : std::string();
  // With no known level the label keeps the text it came with from the template.
  if (!word.empty()) engine::SetText(Level, word);
}

// Inside this class the name Collection means the node member, so the component type needs the
// leading ::.
void MealInCollection::ViewDetail() {
  ::Collection* catalogue = Collection ? Collection->Get<::Collection>() : nullptr;
  if (!catalogue) {
    engine().log().Error("catalogue entry: no Collection component on the object tagged Collection");
    return;
  }
  catalogue->ViewDetail(id);
}

void MealInCollection::Reflect(engine::TypeBuilder<MealInCollection>& t) {
  t.field("id", &MealInCollection::id)
      .field("Count", &MealInCollection::Count)
      .field("Name", &MealInCollection::Name)
      .field("Level", &MealInCollection::Level)
      .field("Collection", &MealInCollection::Collection)
      .field("Picture", &MealInCollection::Picture)
      .op("Refresh", &MealInCollection::Refresh)
      .op("ViewDetail", &MealInCollection::ViewDetail);
}
