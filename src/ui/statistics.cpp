/*
 * Stores the game's statistics in the preference store and draws them as a page of totals, two
 * charts and a best-seller list. The keeper and the page do not call each other: both use the one
 * GameStatistics object, which the keeper loads and writes and the page only reads. Sales counts,
 * the day and the current money come from PlayerAttribute instead. Load or StartAfresh has to run
 * before the figures belong to the game being played. Opening the page wakes it and refreshes it
 * at once, and Update repeats that until the panel is closed.
 */
#include "ui/statistics.h"

#include <algorithm>
#include <cmath>

#include "data/tables.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "persistence/save_and_reload.h"
#include "state/player_attribute.h"
#include "state/statistics.h"
#include "ui/collection.h"
#include "ui/pictures.h"

namespace ui {

namespace {

using engine::SetText;
using engine::Show;

constexpr float kPanelSeconds = 0.3f;

std::string Money(int64_t n) {
  return ShortNumber(n) + "元";
}

int64_t At(const std::array<int64_t, kMoneyKinds>& a, MoneyKind k) {
  return a[static_cast<size_t>(k)];
}

// "售卖 1.2万 · 卖回 300": the kinds with something to show, in the order given.
std::string Breakdown(const std::array<int64_t, kMoneyKinds>& a,
                      std::initializer_list<std::pair<MoneyKind, const char*>> kinds) {
  std::string text;
  for (auto [kind, word] : kinds) {
    if (At(a, kind) == 0) continue;
    if (!text.empty()) text += " · ";
    text += std::string(word) + " " + ShortNumber(At(a, kind));
  }
  return text.empty() ? "—" : text;
}

// Labels under a chart's entries: the last entry (today) is "今", and every `step`-th one back
// from it shows its day number, so at most seven labels share the width.
std::vector<std::string> DayLabels(const std::vector<int32_t>& dayNumbers) {
  const size_t n = dayNumbers.size();
  std::vector<std::string> labels(n);
  // Rounds n / 7 up. 60 days give step 9 and labels at 0, 9, ... 54 entries back from today, seven
  // in all; 8 days give step 2 and four labels.
  const size_t step = std::max<size_t>(1, (n + 6) / 7);
  for (size_t i = 0; i < n; ++i)
    if ((n - 1 - i) % step == 0) labels[i] = i + 1 == n ? "今" : std::to_string(dayNumbers[i]);
  return labels;
}

void SetAxis(engine::Chart& chart, double highest) {
  const ChartAxis axis = RoundAxis(highest);
  chart.axisMin = 0;
  chart.axisMax = static_cast<float>(axis.top);
  chart.tickLabels.clear();
  for (double t : axis.ticks) chart.tickLabels.push_back(ShortNumber(static_cast<int64_t>(std::llround(t))));
}

}  // namespace

// Rounds the raw step up to the next of 1, 2, 2.5, 5 or 10 times its power of ten. For 870 in 4
// intervals the raw step is 217.5 and the power 100, so 250 is taken: the top is 1000, with ticks
// at 0, 250, 500, 750 and 1000. A highest of zero or less gives step 1 and top 4.
ChartAxis RoundAxis(double highest, int intervals) {
  ChartAxis axis;
  intervals = std::max(intervals, 1);
  const double raw = std::max(highest, 0.0) / intervals;
  double step = 1;
  if (raw > 1) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    step = 10 * power;
    for (double k : {1.0, 2.0, 2.5, 5.0, 10.0})
      if (k * power >= raw) {
        step = k * power;
        break;
      }
  }
  axis.top = step * intervals;
  for (int i = 0; i <= intervals; ++i) axis.ticks.push_back(step * i);
  return axis;
}

// ---- keeping ---------------------------------------------------------------------------------

void StatisticsKeeper::Load(engine::Engine& engine) {
  GameStatistics* gs = GameStatistics::getInstance();
  auto& prefs = engine.prefs();
  // Starts from reset books, so a missing key is no error and leaves that part at its reset
  // values.
  gs->Reset();
  std::string why;
  bool ok = true;
  if (prefs.HasKey(GameStatistics::kTotalsKey)) {
    const auto j = nlohmann::json::parse(prefs.GetString(GameStatistics::kTotalsKey), nullptr, false);
    ok = gs->ReadTotals(j, why);
  }
  if (ok && prefs.HasKey(GameStatistics::kDaysKey)) {
    const auto j = nlohmann::json::parse(prefs.GetString(GameStatistics::kDaysKey), nullptr, false);
    ok = gs->ReadDays(j, why);
  }
  if (!ok) {
    engine.log().Error("the statistics could not be read (" + why + "); they count afresh from here");
    // The totals may already be in memory when the days fail, so both parts are dropped together.
    // Returning here skips the clearing of the changed flags below.
    gs->Reset();
    return;
  }
  // Just read: nothing to write back until something changes.
  gs->totalsChanged = gs->daysChanged = false;
}

void StatisticsKeeper::StartAfresh(engine::Engine& engine) {
  // Write stores only the parts whose changed flag is up, so the fresh books reach the store
  // through the flags that Reset leaves behind.
  GameStatistics::getInstance()->Reset();
  Write(engine);
}

void StatisticsKeeper::Write(engine::Engine& engine) {
  GameStatistics* gs = GameStatistics::getInstance();
  if (gs->totalsChanged) engine.prefs().SetString(GameStatistics::kTotalsKey, gs->TotalsJson().dump());
  if (gs->daysChanged) engine.prefs().SetString(GameStatistics::kDaysKey, gs->DaysJson().dump());
  gs->totalsChanged = gs->daysChanged = false;
}

void StatisticsKeeper::Update(float) {
  // At the menu the books in memory may belong to no game yet: nothing is counted or written.
  // Only a game under way saves.
  const auto* save = saving_.On(engine().scene(), Canvas);
  if (!save || !save->saveCycle) return;
  GameStatistics* gs = GameStatistics::getInstance();
  const float real = engine().time().unscaledDeltaTime;
  gs->AddPlayTime(real);
  sinceWrite_ += real;
  // Passing time asks for a write only every playTimeEvery seconds (5 by default). Any write
  // restarts the count, also one caused by money or a new day.
  if (sinceWrite_ >= playTimeEvery) gs->totalsChanged = true;
  if (gs->totalsChanged || gs->daysChanged) {
    Write(engine());
    sinceWrite_ = 0;
  }
}

void StatisticsKeeper::Reflect(engine::TypeBuilder<StatisticsKeeper>& t) {
  t.field("Canvas", &StatisticsKeeper::Canvas).field("playTimeEvery", &StatisticsKeeper::playTimeEvery);
}

// ---- the page ----------------------------------------------------------------------------------

void Statistics::EnterStatistics() {
  // Update puts the component to sleep while the page is closed, so opening has to wake it.
  // Refresh comes before the tween, so the page grows with current figures on it.
  Wake();
  Refresh();
  if (Panel) engine().tweens().Scale(Panel, {1, 1, 1}, kPanelSeconds);
}

void Statistics::ExitStatistics() {
  if (Panel) engine().tweens().Scale(Panel, {0, 0, 0}, kPanelSeconds);
}

void Statistics::Update(float) {
  // A panel that is not drawn but still scaling may be just opening, so the component stays awake
  // for it; sleeping then would stop the refreshes of the open page.
  if (!Panel || !Panel->IsDrawn()) {
    // Closed: nothing to follow until the page is opened again.
    if (!Panel || !engine().tweens().Scaling(Panel)) Sleep();
    return;
  }
  // Sales go on while the page is open: it follows them, at a pace that costs nothing.
  sinceRefresh_ += engine().time().unscaledDeltaTime;
  if (sinceRefresh_ >= refreshEvery) Refresh();
}

void Statistics::Refresh() {
  sinceRefresh_ = 0;
  const GameStatistics& gs = *GameStatistics::getInstance();
  RefreshTotals(gs);
  RefreshCharts(gs);
  RefreshTopMeals();
}

void Statistics::RefreshTotals(const GameStatistics& gs) {
  const PlayerAttribute& pa = *PlayerAttribute::getInstance();
  int64_t sold = 0;
  for (auto [id, count] : pa.mealsCount) sold += count;
  SetText(EarnedText, Money(gs.TotalEarned()));
  SetText(IncomeText, Breakdown(gs.earned, {{MoneyKind::Sales, "售卖"},
                                            {MoneyKind::SellBack, "卖回"},
                                            {MoneyKind::WheelPrize, "转盘"},
                                            {MoneyKind::Other, "其他"}}));
  SetText(SpentText, Money(gs.TotalSpent()));
  SetText(SpendingText, Breakdown(gs.spent, {{MoneyKind::Market, "采购"},
                                             {MoneyKind::Research, "研发"},
                                             {MoneyKind::Unlock, "摊位"},
                                             {MoneyKind::Expansion, "扩建"},
                                             {MoneyKind::Festival, "美食节"},
                                             {MoneyKind::WheelSpin, "转盘"},
                                             {MoneyKind::Other, "其他"}}));
  SetText(SalesText, ShortNumber(sold) + "份");
  SetText(DaysText, "第" + std::to_string(pa.day) + "天");
  SetText(ResearchText,
          std::to_string(gs.Bookings(MoneyKind::Research)) + "次，成功" + std::to_string(gs.researchSuccesses) + "次");
  std::string wheel =
      std::to_string(gs.Bookings(MoneyKind::WheelSpin)) + "次，赢得" + Money(At(gs.earned, MoneyKind::WheelPrize));
  if (gs.wheelRecipes > 0) wheel += "和" + std::to_string(gs.wheelRecipes) + "个配方";
  SetText(WheelText, wheel);
  SetText(FestivalText, std::to_string(gs.Bookings(MoneyKind::Festival)) + "次");
  // The qualifier is needed: inside this class the plain name PlayTimeText is the label's node,
  // which hides the function.
  SetText(PlayTimeText, ui::PlayTimeText(static_cast<int64_t>(gs.playSeconds)));
}

void Statistics::RefreshCharts(const GameStatistics& gs) {
  const PlayerAttribute& pa = *PlayerAttribute::getInstance();
  if (auto* chart = MoneyChart ? MoneyChart->Get<engine::Chart>() : nullptr) {
    // The finished days, then today's money as it stands.
    const size_t from = gs.days.size() > kMoneyDays - 1 ? gs.days.size() - (kMoneyDays - 1) : 0;
    std::vector<int32_t> dayNumbers;
    engine::Chart::Series line;
    // The colour is carried over from the chart's present series, because that series is replaced
    // below; the constant serves a chart that has none.
    line.color = chart->series.empty() ? engine::Color{214, 84, 52, 255} : chart->series[0].color;
    double highest = 0;
    // With 100 finished days from is 41, so 59 of them go in and today's point makes kMoneyDays.
    // Up to 59 finished days all fit and from is 0.
    for (size_t i = from; i < gs.days.size(); ++i) {
      line.values.push_back(static_cast<float>(gs.days[i].money));
      dayNumbers.push_back(gs.days[i].day);
      highest = std::max(highest, static_cast<double>(gs.days[i].money));
    }
    line.values.push_back(static_cast<float>(pa.money));
    dayNumbers.push_back(pa.day);
    highest = std::max(highest, static_cast<double>(pa.money));
    chart->series = {line};
    chart->labels = DayLabels(dayNumbers);
    SetAxis(*chart, highest);
  }
  if (auto* chart = IncomeChart ? IncomeChart->Get<engine::Chart>() : nullptr) {
    // One series per source, its colour as the scene gave it.
    chart->series.resize(kIncomeKinds);
    // Resizing keeps the entries already there and so their colours; only the values are emptied.
    for (auto& s : chart->series) s.values.clear();
    const size_t from = gs.days.size() > kIncomeDays - 1 ? gs.days.size() - (kIncomeDays - 1) : 0;
    std::vector<int32_t> dayNumbers;
    double highest = 0;
    // Adds one bar: a value to each series and one day number, so all lists keep the same length
    // and the labels line up with the bars.
    auto add = [&](const std::array<int64_t, kIncomeKinds>& income, int32_t day) {
      double sum = 0;
      for (size_t k = 0; k < kIncomeKinds; ++k) {
        chart->series[k].values.push_back(static_cast<float>(income[k]));
        sum += static_cast<double>(income[k]);
      }
      // The series are stacked, so the axis must reach the day's sum: incomes of 300, 200 and 100
      // need 600, not 300.
      highest = std::max(highest, sum);
      dayNumbers.push_back(day);
    };
    for (size_t i = from; i < gs.days.size(); ++i) add(gs.days[i].income, gs.days[i].day);
    add(gs.todayIncome, pa.day);
    chart->labels = DayLabels(dayNumbers);
    SetAxis(*chart, highest);
  }
}

void Statistics::RefreshTopMeals() {
  const PlayerAttribute& pa = *PlayerAttribute::getInstance();
  std::vector<std::pair<int32_t, int32_t>> sold;  // meal, sales; in the order the meals came
  for (auto [id, count] : pa.mealsCount)
    if (count > 0) sold.push_back({id, count});
  // Stable, so meals with equal sales keep the order in which mealsCount gave them.
  std::stable_sort(sold.begin(), sold.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sold.size() > kTopMeals) sold.resize(kTopMeals);
  // Filled before the check of the nodes below, so the list is right even when no rows can be
  // drawn.
  topMeals.clear();
  for (const auto& [id, count] : sold) topMeals.push_back(id);
  Show(NoSales, sold.empty());
  if (!TopMeals || !TopMealTemplate) return;
  engine::Scene& scene = engine().scene();
  // All rows are rebuilt on each refresh, so TopMealTemplate must not itself hang under TopMeals.
  scene.DestroyChildren(TopMeals);
  const LoadMealData* table = LoadMealData::getInstance();
  for (const auto& [id, count] : sold) {
    engine::Node* row = scene.Copy(TopMealTemplate, TopMeals);
    auto* entry = row ? row->Get<TopMeal>() : nullptr;
    if (!entry) continue;
    const LoadMealData::MealData* meal = table->Find(id);
    SetText(entry->Name, meal ? meal->name : std::to_string(id));
    SetPicture(entry->Picture, PictureTable::getInstance()->Meal(id));
    SetText(entry->Count, ShortNumber(count) + "份");
    // The sort puts the best seller first and the filter keeps its count above zero, so this never
    // divides by zero. Sales of 200 and 50 give fills of 1 and 0.25.
    if (auto* fill = entry->Bar ? entry->Bar->Get<engine::Image>() : nullptr)
      fill->fillAmount = static_cast<float>(count) / static_cast<float>(sold.front().second);
  }
}

void Statistics::Reflect(engine::TypeBuilder<Statistics>& t) {
  t.field("Panel", &Statistics::Panel)
      .field("EarnedText", &Statistics::EarnedText)
      .field("IncomeText", &Statistics::IncomeText)
      .field("SpentText", &Statistics::SpentText)
      .field("SpendingText", &Statistics::SpendingText)
      .field("SalesText", &Statistics::SalesText)
      .field("DaysText", &Statistics::DaysText)
      .field("ResearchText", &Statistics::ResearchText)
      .field("WheelText", &Statistics::WheelText)
      .field("FestivalText", &Statistics::FestivalText)
      .field("PlayTimeText", &Statistics::PlayTimeText)
      .field("MoneyChart", &Statistics::MoneyChart)
      .field("IncomeChart", &Statistics::IncomeChart)
      .field("TopMeals", &Statistics::TopMeals)
      .field("TopMealTemplate", &Statistics::TopMealTemplate)
      .field("NoSales", &Statistics::NoSales)
      .field("refreshEvery", &Statistics::refreshEvery)
      .field("topMeals", &Statistics::topMeals)
      .op("EnterStatistics", &Statistics::EnterStatistics)
      .op("ExitStatistics", &Statistics::ExitStatistics)
      .op("Refresh", &Statistics::Refresh);
}

// RefreshTopMeals reaches the parts of a copied row through these links instead of by child
// position.
void TopMeal::Reflect(engine::TypeBuilder<TopMeal>& t) {
  t.field("Picture", &TopMeal::Picture)
      .field("Name", &TopMeal::Name)
      .field("Bar", &TopMeal::Bar)
      .field("Count", &TopMeal::Count);
}

}  // namespace ui
