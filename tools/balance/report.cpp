/*
 * Turns the per-seed results of the balance player into JSON and back, into printed tables and
 * into a CSV, and works out how one meal in all five stalls compares with a mixed board. For the
 * report, one number is taken from each seed in the order of the results, gathered in a vector and
 * passed to a row helper, which appends the median; the header is built from the same order, so
 * columns line up. A milestone that never happened is a negative time in the results and infinity
 * once it reaches the tables. The board comparison works apart from the results: it fills the
 * shared player state itself, scores boards on the bench and resets that state at the end.
 */
#include "balance/report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>

#include "data/lists.h"
#include "data/tables.h"
#include "state/player_attribute.h"

namespace balance {

namespace {

using nlohmann::json;
// Infinity sorts after every real time, so a seed that never got there counts as the slowest one
// in a median, and Cell can tell it from a real value.
constexpr double kNever = std::numeric_limits<double>::infinity();

// Takes its argument by value because it sorts it; the caller's vector stays in seed order. An
// even count averages the two middle values: 4, 6, 9, 20 gives 7.5. With infinities among them, 5,
// 8, never gives 8, but 5, never gives never, since the average with infinity is infinite.
double Median(std::vector<double> v) {
  if (v.empty()) return kNever;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A milestone's game time as the day it fell on (day 1 is the first 120 s); never = infinity.
double DayOf(double seconds, float daySeconds) {
  // The test for a negative time must come first, or the -1 of an unreached milestone would become
  // day 0. With 120 s days, 119 s is day 1, 120 s is already day 2 and 250 s is day 3.
  return seconds < 0 ? kNever : std::floor(seconds / daySeconds) + 1;
}

// Fixed notation keeps large sums of money out of exponent form; the value is rounded to the given
// number of decimals.
std::string Cell(double v, int decimals = 0) {
  if (std::isinf(v)) return "never";
  std::ostringstream s;
  s << std::fixed << std::setprecision(decimals) << v;
  return s.str();
}

// Takes a fraction, not a percentage: 0.256 prints as 25.6%. NaN is how the callers say that a
// ratio has no denominator, and it shows as a dash.
std::string Percent(double v) {
  if (std::isnan(v) || std::isinf(v)) return "-";
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << 100 * v << "%";
  return s.str();
}

// Collects rows first and prints last, because a column's width is known only once all its cells
// are. The header fixes the number of columns: a short row is padded with blank cells, and cells
// beyond the header are not printed. The output has the form of a Markdown table that also lines
// up in a terminal.
class Table {
 public:
  explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
  void Row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  void Print(std::ostream& out) const {
    std::vector<size_t> w(header_.size(), 0);
    // Widths are measured in display columns, not bytes, or rows with Chinese meal names would be
    // padded too little.
    auto widen = [&](const std::vector<std::string>& r) {
      for (size_t i = 0; i < r.size() && i < w.size(); ++i) w[i] = std::max(w[i], Width(r[i]));
    };
    widen(header_);
    for (const auto& r : rows_) widen(r);
    auto line = [&](const std::vector<std::string>& r) {
      out << "|";
      for (size_t i = 0; i < w.size(); ++i) {
        const std::string c = i < r.size() ? r[i] : "";
        // The subtraction is unsigned and relies on the widening pass having seen every cell that
        // is printed; a cell wider than its column would wrap round to a huge padding.
        out << " " << c << std::string(w[i] - Width(c), ' ') << " |";
      }
      out << "\n";
    };
    line(header_);
    out << "|";
    // Two dashes more than the width, for the space on either side of a cell.
    for (size_t i = 0; i < w.size(); ++i) out << std::string(w[i] + 2, '-') << "|";
    out << "\n";
    for (const auto& r : rows_) line(r);
  }

 private:
  // Display width in the monospace of a terminal: a Chinese character takes two columns.
  static size_t Width(const std::string& s) {
    // Walks UTF-8 by lead byte, which gives the length of the sequence, and jumps over the bytes
    // that follow it. Sequences of three or four bytes count as two columns, shorter ones as one:
    // an ASCII letter followed by a Chinese character is four bytes but three columns. The text
    // must be valid UTF-8 for the jumps to land on lead bytes.
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      n += len >= 3 ? 2 : 1;
      i += len;
    }
    return n;
  }
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

// Label, one column per seed, median: the same layout SeedRow and PercentRow produce, so their
// values must come in the order of the results.
std::vector<std::string> SeedHeader(const std::string& first, const std::vector<SeedResult>& results) {
  std::vector<std::string> h{first};
  for (const auto& r : results) h.push_back("seed " + std::to_string(r.seed));
  h.push_back("median");
  return h;
}

// A row of one number per seed and the median of them.
void SeedRow(Table& t, const std::string& label, const std::vector<double>& values, int decimals = 0) {
  std::vector<std::string> row{label};
  for (double v : values) row.push_back(Cell(v, decimals));
  row.push_back(Cell(Median(values), decimals));
  t.Row(std::move(row));
}

// Like SeedRow, but for fractions; the median is taken on the fractions and formatted afterwards.
void PercentRow(Table& t, const std::string& label, const std::vector<double>& values) {
  std::vector<std::string> row{label};
  for (double v : values) row.push_back(Percent(v));
  row.push_back(Percent(Median(values)));
  t.Row(std::move(row));
}

// Null when the run has no such day, as when it ended early. The pointer points into the result's
// own vector and is good only while that is alive and unchanged.
const DayRow* DayOfRun(const SeedResult& r, int32_t day) {
  for (const auto& d : r.days)
    if (d.day == day) return &d;
  return nullptr;
}

}  // namespace

// ---- results as JSON (a seed played in a child process hands them back this way) ----------

json ToJson(const SeedResult& r) {
  // The keys here are matched by FromJson, which quietly uses a default for most keys it does not
  // find. A new field of DayRow therefore has to be added in both places, or it comes back as zero
  // or empty.
  json j;
  j["seed"] = r.seed;
  j["daySeconds"] = r.daySeconds;
  j["error"] = r.error;
  const Milestones& m = r.milestones;
  // Unreached milestones are written as their raw -1. The infinity used for printing would not
  // survive, since JSON has no number for it.
  j["milestones"] = {{"firstSale", m.firstSale}, {"firstResearch", m.firstResearch},
                     {"slotOpen", m.slotOpen},   {"meals10", m.meals10},
                     {"meals25", m.meals25},     {"allResearchable", m.allResearchable}};
  // Made an array explicitly, so that a run without a single day writes an empty list and not
  // null.
  json days = json::array();
  for (const DayRow& d : r.days) {
    days.push_back({{"day", d.day},
                    {"money", d.money},
                    {"meals", d.meals},
                    {"slotsOpen", d.slotsOpen},
                    {"capacity", d.capacity},
                    {"cookPoint", d.cookPoint},
                    {"boardRate", d.boardRate},
                    {"board", d.board},
                    {"sales", d.sales},
                    {"materialsUsed", d.materialsUsed},
                    {"materialsBought", d.materialsBought},
                    {"festivalExtra", d.festivalExtra},
                    {"festivalFees", d.festivalFees},
                    {"wheelStakes", d.wheelStakes},
                    {"wheelPrizes", d.wheelPrizes},
                    {"sellBackRevenue", d.sellBackRevenue},
                    {"sellBackBasis", d.sellBackBasis},
                    {"researchSpend", d.researchSpend},
                    {"unlockSpend", d.unlockSpend},
                    {"expansionSpend", d.expansionSpend},
                    {"researchTries", d.researchTries},
                    {"researchHits", d.researchHits},
                    {"wheelSpins", d.wheelSpins},
                    {"savingFor", d.savingFor},
                    {"draws", d.draws},
                    {"drawsWithoutAMeal", d.drawsWithoutAMeal},
                    {"levelDrops", d.levelDrops},
                    {"salesDrops", d.salesDrops},
                    {"starvedSlotSeconds", d.starvedSlotSeconds}});
  }
  j["days"] = std::move(days);
  return j;
}

// Plain values fall back to the defaults of the structs when their key is absent, but the
// milestones object, its slotOpen list and the list of days are required, and at() throws without
// them. A caller reading the output of a broken run has to expect that exception.
SeedResult FromJson(const json& j) {
  SeedResult r;
  r.seed = j.value("seed", uint64_t{0});
  r.daySeconds = j.value("daySeconds", 120.0f);
  r.error = j.value("error", std::string());
  const json& m = j.at("milestones");
  r.milestones.firstSale = m.value("firstSale", -1.0);
  r.milestones.firstResearch = m.value("firstResearch", -1.0);
  // Needs at least kSlots entries; a shorter list throws.
  r.milestones.slotOpen = m.at("slotOpen").get<std::array<double, kSlots>>();
  r.milestones.meals10 = m.value("meals10", -1.0);
  r.milestones.meals25 = m.value("meals25", -1.0);
  r.milestones.allResearchable = m.value("allResearchable", -1.0);
  for (const json& d : j.at("days")) {
    DayRow row;
    row.day = d.value("day", 0);
    // The type of the default decides the type that is read. The int64_t zero keeps sums of money
    // in 64 bits, where a plain 0 would read them as int.
    row.money = d.value("money", int64_t{0});
    row.meals = d.value("meals", 0);
    row.slotsOpen = d.value("slotsOpen", 0);
    row.capacity = d.value("capacity", 0);
    row.cookPoint = d.value("cookPoint", 0);
    row.boardRate = d.value("boardRate", 0.0);
    row.board = d.value("board", std::string());
    row.sales = d.value("sales", int64_t{0});
    row.materialsUsed = d.value("materialsUsed", int64_t{0});
    row.materialsBought = d.value("materialsBought", int64_t{0});
    row.festivalExtra = d.value("festivalExtra", int64_t{0});
    row.festivalFees = d.value("festivalFees", int64_t{0});
    row.wheelStakes = d.value("wheelStakes", int64_t{0});
    row.wheelPrizes = d.value("wheelPrizes", int64_t{0});
    row.sellBackRevenue = d.value("sellBackRevenue", int64_t{0});
    row.sellBackBasis = d.value("sellBackBasis", int64_t{0});
    row.researchSpend = d.value("researchSpend", int64_t{0});
    row.unlockSpend = d.value("unlockSpend", int64_t{0});
    row.expansionSpend = d.value("expansionSpend", int64_t{0});
    row.researchTries = d.value("researchTries", 0);
    row.researchHits = d.value("researchHits", 0);
    row.wheelSpins = d.value("wheelSpins", 0);
    row.savingFor = d.value("savingFor", std::string());
    row.draws = d.value("draws", 0);
    row.drawsWithoutAMeal = d.value("drawsWithoutAMeal", 0);
    row.levelDrops = d.value("levelDrops", 0);
    row.salesDrops = d.value("salesDrops", 0);
    row.starvedSlotSeconds = d.value("starvedSlotSeconds", 0.0);
    r.days.push_back(row);
  }
  return r;
}

// ---- the printed report ------------------------------------------------------------------

void PrintReport(std::ostream& out, const std::vector<SeedResult>& results) {
  // The day length below comes from the first result, so there has to be one.
  if (results.empty()) return;
  // One day length serves all the milestone rows, which assumes that the seeds were played with
  // the same one.
  const float daySeconds = results.front().daySeconds;
  // The last day of the longest run. It decides which rows are printed at all; a seed that stopped
  // sooner shows "never" in a row whose days it did not reach.
  int32_t lastDay = 0;
  for (const auto& r : results)
    if (!r.days.empty()) lastDay = std::max(lastDay, r.days.back().day);

  // Applies a function to each seed and keeps the order of the results, which is what ties a value
  // to its column.
  auto each = [&](auto f) {
    std::vector<double> v;
    for (const auto& r : results) v.push_back(f(r));
    return v;
  };

  out << "## Milestones (day on which it happened; day " << 1 << " = the first " << daySeconds
      << " s of game time)\n\n";
  Table m(SeedHeader("milestone", results));
  // The -1 is replaced before the median is taken. Left as it is, it would sort as the fastest
  // seed instead of the slowest.
  SeedRow(m, "first sale (game seconds)",
          each([](const SeedResult& r) { return r.milestones.firstSale < 0 ? kNever : r.milestones.firstSale; }), 1);
  SeedRow(m, "first new meal (game seconds)", each([](const SeedResult& r) {
            return r.milestones.firstResearch < 0 ? kNever : r.milestones.firstResearch;
          }));
  SeedRow(m, "first new meal (day)",
          each([&](const SeedResult& r) { return DayOf(r.milestones.firstResearch, daySeconds); }));
  // The index counts from zero and the label from one, so this prints stalls 3 to 5 of the five.
  for (size_t i = 2; i < kSlots; ++i)
    SeedRow(m, "stall " + std::to_string(i + 1) + " open (day)",
            each([&](const SeedResult& r) { return DayOf(r.milestones.slotOpen[i], daySeconds); }));
  SeedRow(m, "10 meals owned (day)",
          each([&](const SeedResult& r) { return DayOf(r.milestones.meals10, daySeconds); }));
  SeedRow(m, "25 meals owned (day)",
          each([&](const SeedResult& r) { return DayOf(r.milestones.meals25, daySeconds); }));
  SeedRow(m, "every researchable meal (day)",
          each([&](const SeedResult& r) { return DayOf(r.milestones.allResearchable, daySeconds); }));
  for (int32_t day : {10, 30, 60, 90}) {
    if (day > lastDay) continue;
    SeedRow(m, "money at the end of day " + std::to_string(day), each([&](const SeedResult& r) {
              const DayRow* d = DayOfRun(r, day);
              return d ? static_cast<double>(d->money) : kNever;
            }));
  }
  // The stalls' income over the week that ends on the day: one day alone swings with the
  // weekday (the festival) and with the market's offers.
  for (int32_t day : {10, 30, 60, 90}) {
    if (day > lastDay) continue;
    // The window is seven days with both ends included: for day 10 it is days 4 to 10.
    SeedRow(m, "stalls earned (money/s, net) in days " + std::to_string(day - 6) + "-" + std::to_string(day),
            each([&](const SeedResult& r) {
              double sum = 0;
              int n = 0;
              for (const auto& d : r.days)
                if (d.day > day - 7 && d.day <= day) {
                  // StallNet leaves the festival's extra sales out, so adding them back gives all
                  // sales less the materials used.
                  sum += static_cast<double>(d.StallNet() + d.festivalExtra);
                  ++n;
                }
              // Divides by the days actually found, not by seven, so a run that ended inside the
              // window is averaged over what it played. A net 8400 over seven days of 120 s is
              // 8400 / 840 = 10 money per second.
              return n ? sum / (n * r.daySeconds) : kNever;
            }),
            1);
  }
  m.Print(out);

  // Income by source, net of what each source costs, over the days after day 10.
  out << "\n## Income by source after day 10 (net: sales less materials, prizes less stakes, the "
         "festival's extra sales less its fee, sell-back less what the units had cost)\n\n";
  struct Sums {
    double stall = 0, wheel = 0, festival = 0, sellBack = 0;
    // Only sources that earned something make up the total; a loss counts as zero here. With
    // stalls 900, wheel -100, festival 50 and sell-back 50 the total is 1000, so the shares read
    // 90%, -10%, 5% and 5%: the gains add up to 100% and the loss stands beside them as a negative
    // share.
    double Total() const {
      return std::max(0.0, stall) + std::max(0.0, wheel) + std::max(0.0, festival) + std::max(0.0, sellBack);
    }
  };
  std::vector<Sums> sums;
  for (const auto& r : results) {
    Sums s;
    for (const auto& d : r.days) {
      // The first ten days are left out of the sums, so a run no longer than that has a total of
      // zero.
      if (d.day <= 10) continue;
      // The festival's extra sales are not in StallNet but in FestivalNet, so no coin is counted
      // under two sources.
      s.stall += static_cast<double>(d.StallNet());
      s.wheel += static_cast<double>(d.WheelNet());
      s.festival += static_cast<double>(d.FestivalNet());
      s.sellBack += static_cast<double>(d.SellBackNet());
    }
    sums.push_back(s);
  }
  Table inc(SeedHeader("source", results));
  auto share = [&](auto pick) {
    std::vector<double> v;
    // With no source in profit there is nothing to divide by; NaN makes the cell a dash.
    for (const Sums& s : sums) v.push_back(s.Total() > 0 ? pick(s) / s.Total() : NAN);
    return v;
  };
  PercentRow(inc, "selling", share([](const Sums& s) { return s.stall; }));
  PercentRow(inc, "wheel", share([](const Sums& s) { return s.wheel; }));
  PercentRow(inc, "festival", share([](const Sums& s) { return s.festival; }));
  PercentRow(inc, "sell-back", share([](const Sums& s) { return s.sellBack; }));
  std::vector<double> totals;
  for (const Sums& s : sums) totals.push_back(s.Total());
  SeedRow(inc, "net income, all sources", totals);
  inc.Print(out);

  out << "\n## Checks\n\n";
  Table c(SeedHeader("check", results));
  // Shortened for runs under 60 days, so the label names only days that were played.
  const int32_t horizon = std::min(60, lastDay);
  SeedRow(c, "days 1-" + std::to_string(horizon) + " with nothing to save for", each([&](const SeedResult& r) {
            double n = 0;
            for (const auto& d : r.days)
              if (d.day <= horizon && d.savingFor.empty()) ++n;
            return n;
          }));
  // Each match overwrites the one before, which gives the latest day because the rows are in day
  // order. Zero means the player never had to save.
  SeedRow(c, "last day with something to save for", each([&](const SeedResult& r) {
            double last = 0;
            for (const auto& d : r.days)
              if (!d.savingFor.empty()) last = d.day;
            return last;
          }));
  PercentRow(c, "sell-back / stall, worst day after day 10", each([&](const SeedResult& r) {
               // Starting from zero means that days on which selling back lost money do not show;
               // the result is never negative.
               double worst = 0;
               // The stalls' whole income of the day, the festival's extra sales included.
               for (const auto& d : r.days) {
                 const double stall = static_cast<double>(d.StallNet() + d.festivalExtra);
                 // Days on which the stalls earned nothing or lost money are skipped, since a
                 // ratio to them would be meaningless or divide by zero. A day with 30 from
                 // selling back and 120 from the stalls gives 25%.
                 if (d.day > 10 && stall > 0) worst = std::max(worst, static_cast<double>(d.SellBackNet()) / stall);
               }
               return worst;
             }));
  // Divides the sums of the whole run instead of averaging daily ratios, so days with large stakes
  // weigh more. Below 100% the wheel cost the player money; a seed that staked nothing gets a
  // dash.
  PercentRow(c, "wheel prizes / stakes", each([&](const SeedResult& r) {
               double prizes = 0, stakes = 0;
               for (const auto& d : r.days) {
                 prizes += static_cast<double>(d.wheelPrizes);
                 stakes += static_cast<double>(d.wheelStakes);
               }
               return stakes > 0 ? prizes / stakes : NAN;
             }));
  // Counts summed over a seed's days.
  auto total = [&](auto field) {
    return each([field](const SeedResult& r) {
      double n = 0;
      for (const auto& d : r.days) n += static_cast<double>(d.*field);
      return n;
    });
  };
  SeedRow(c, "wheel spins", total(&DayRow::wheelSpins));
  SeedRow(c, "research tries", total(&DayRow::researchTries));
  SeedRow(c, "market draws offering no owned meal", total(&DayRow::drawsWithoutAMeal));
  SeedRow(c, "owned meals losing a level", total(&DayRow::levelDrops));
  SeedRow(c, "owned meals losing sales", total(&DayRow::salesDrops));
  SeedRow(c, "stall-seconds waiting for materials", total(&DayRow::starvedSlotSeconds));
  c.Print(out);
  // Failures are listed after the tables. A failed seed still has its column above, made from
  // whatever days it recorded.
  for (const auto& r : results)
    if (!r.error.empty()) out << "\nseed " << r.seed << " failed: " << r.error << "\n";
}

// Replaces an existing file. The error text is set only on failure, so the return value is what
// tells success.
bool WriteDaysCsv(const std::string& path, const std::vector<SeedResult>& results, std::string& err) {
  std::ofstream f(path);
  if (!f) {
    err = "cannot write " + path;
    return false;
  }
  // The names must stay in the same order as the values streamed below; nothing else ties them
  // together. The board fits in one column because its stalls are separated by spaces, not commas.
  f << "seed,day,money,meals,slotsOpen,capacity,cookPoint,boardRate,board,sales,materialsUsed,materialsBought,"
       "festivalExtra,"
       "festivalFees,wheelStakes,wheelPrizes,sellBackRevenue,sellBackBasis,researchSpend,unlockSpend,"
       "expansionSpend,researchTries,researchHits,wheelSpins,savingFor,draws,drawsWithoutAMeal,levelDrops,"
       "salesDrops,starvedSlotSeconds\n";
  for (const auto& r : results)
    for (const auto& d : r.days)
      f << r.seed << "," << d.day << "," << d.money << "," << d.meals << "," << d.slotsOpen << "," << d.capacity << ","
        << d.cookPoint << "," << d.boardRate << "," << d.board << "," << d.sales << "," << d.materialsUsed << ","
        << d.materialsBought << "," << d.festivalExtra << "," << d.festivalFees << "," << d.wheelStakes << ","
        << d.wheelPrizes << "," << d.sellBackRevenue << "," << d.sellBackBasis << "," << d.researchSpend << ","
        << d.unlockSpend << "," << d.expansionSpend << "," << d.researchTries << "," << d.researchHits << ","
        << d.wheelSpins << "," << d.savingFor << "," << d.draws << "," << d.drawsWithoutAMeal << "," << d.levelDrops
        << "," << d.salesDrops << "," << d.starvedSlotSeconds << "\n";
  // A stream stays in its failed state once a write fails, so one test after the loops is enough
  // to notice it and no row needs its own.
  if (!f) {
    err = "cannot write " + path;
    return false;
  }
  return true;
}

// ---- the board comparison ----------------------------------------------------------------

std::vector<BoardComparison> CompareBoards(const std::string& assetsDir, std::string& err) {
  std::vector<BoardComparison> rows;
  BoardBench bench(assetsDir, 1, err);
  if (!bench.ok()) return rows;
  const LoadMealData* meals = LoadMealData::getInstance();
  const LoadMaterialData* materials = LoadMaterialData::getInstance();
  // Material cost of one meal at table prices: amount times price, summed over its materials. Two
  // units at 3 and one at 5 make 11. A meal or material that is not in the tables adds nothing.
  auto cost = [&](int32_t meal) {
    double c = 0;
    if (const auto* rec = meals->Find(meal))
      for (const data::Pair& p : data::Pairs(rec->spend))
        if (const auto* mat = materials->Find(p.first)) c += p.second * mat->price;
    return c;
  };
  std::vector<int32_t> all;
  for (auto [id, rec] : meals->dbDictionary) all.push_back(id);

  PlayerAttribute* pa = PlayerAttribute::getInstance();
  for (int32_t level = 0; level <= 3; ++level) {
    // Each level starts from a reset player, so that nothing but the meals set below differs from
    // one row to the next.
    pa->InitAttribute();
    for (int32_t id : all) {
      // Every meal in the table is owned at the same level with a count of zero, which makes the
      // level the only thing that changes between rows.
      pa->meals[id] = level;
      pa->mealsCount[id] = 0;
    }
    BoardComparison row;
    row.level = level;
    for (int32_t id : all) {
      const double r = bench.Evaluate({id, id, id, id, id}, cost).rate;
      // Strictly greater, starting from zero: of two equal meals the first one found is kept, and
      // a meal that does not earn more than its materials cost is not chosen. If none does, the
      // meal id stays 0.
      if (r > row.monoRate) {
        row.monoRate = r;
        row.monoMeal = id;
      }
    }
    const std::array<bool, kSlots> open{true, true, true, true, true};
    // The search may use all meals in all five stalls, starts from an empty board and gets the
    // same cost function as the boards of one meal.
    const Board mixed = bench.Best(open, all, Board{}, cost, true);
    row.mixedBoard.assign(mixed.begin(), mixed.end());
    // The board found is scored again by the same Evaluate call that scored the single meals, so
    // the two rates can be compared directly.
    row.mixedRate = bench.Evaluate(mixed, cost).rate;
    rows.push_back(row);
  }
  // Leaves the shared player reset, not owning every meal at the last level tried.
  pa->InitAttribute();
  return rows;
}

void PrintBoards(std::ostream& out, const std::vector<BoardComparison>& rows) {
  const LoadMealData* meals = LoadMealData::getInstance();
  // Falls back to the number when the table has no such meal, which also covers the id 0 of a row
  // where no single meal made a profit.
  auto name = [&](int32_t id) {
    const auto* rec = meals->Find(id);
    return rec ? rec->name : std::to_string(id);
  };
  out << "## Best board of one meal against the best board of five different meals (every meal owned, "
         "standard material prices, money per second after materials)\n\n";
  Table t({"level", "one meal x5", "money/s", "five different meals", "money/s", "ratio"});
  for (const auto& r : rows) {
    std::string board;
    for (int32_t id : r.mixedBoard) {
      if (!board.empty()) board += ' ';
      board += name(id);
    }
    // The ratio is one meal over five: 6.00 against 4.00 gives 1.50, and anything above 1 means
    // that repeating one meal beats variety at that level. The test keeps a mixed rate of zero out
    // of the division.
    t.Row({std::to_string(r.level), name(r.monoMeal), Cell(r.monoRate, 2), board, Cell(r.mixedRate, 2),
           Cell(r.mixedRate > 0 ? r.monoRate / r.mixedRate : kNever, 2)});
  }
  t.Print(out);
}

}  // namespace balance
