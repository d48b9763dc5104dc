#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

class PlayerAttribute;
class LoadMealData;

namespace research {

// One meal the player could still research, with its draw weight.
struct Candidate {
  int32_t id = 0;
  int32_t weight = 0;
};

// Weight of the empty outcome once cook points are counted: emptyWeight - 10 x cookPoint,
// never below 0.
int64_t EmptyWeight(int32_t emptyWeight, int32_t cookPoint);
// The success chance the screen shows, in whole percent: 100 x S / (S + E + 1), truncated.
int32_t ChancePercent(int64_t candidateWeight, int64_t emptyWeight);
// The outcome of a draw r in 0..S+E: the first candidate whose running weight sum reaches r,
// or 0 when none does.
int32_t PickMeal(const std::vector<Candidate>& candidates, int64_t r);

}  // namespace research

// The research screen: pay `CreateSpend`, wait while the bar fills, then harvest either a new
// meal drawn by weight among those the player lacks, or cook points.
// `state`: 1 idle, 2 researching, 3 result ready.
class Create : public engine::Component {
  ENGINE_COMPONENT(Create)
 public:
  engine::Node* CreateButtonText = nullptr;
  engine::Node* Progress = nullptr;  // the research bar; its createTime is the research length
  int32_t CreateSpend = 0;
  int32_t state = 1;
  engine::Node* NewMeal = nullptr;  // the result panel, opened by scale
  int32_t mealId = 0;
  engine::Node* NewMealDesc = nullptr;
  engine::Node* NewMealBuff = nullptr;
  engine::Node* NewMealTips = nullptr;  // shown only for a success
  int32_t emptyWeight = 0;
  engine::Node* Probability = nullptr;
  int32_t failCompensate = 0;
  int32_t successCompensate = 0;
  engine::Node* Tips = nullptr;
  // The research button (greyed while it cannot start or is waiting on the bar) and the
  // picture of a newly found meal on the result panel.
  engine::Node* CreateButton = nullptr;
  engine::Node* NewMealPicture = nullptr;
  engine::Node* CookPoints = nullptr;  // the cook points that raise the chance, beside it

  void OnCreate() override;
  void Update(float dt) override;
  void CreateMeal();
  void ConfirmNewMeal();
  void ADComplete();
  void Refresh();
  void CalculateProbability();
  void CreateOneNewMeal();
  void RefreshNewMeal();

  // Meals not owned and not dark, in table order.
  std::vector<research::Candidate> Candidates() const;

  // Whether the result now held has paid its compensation. The saved game keeps it beside the
  // document, so a result shown, saved and continued does not pay a second time.
  bool resultPaid() const { return _compensated; }
  void SetResultPaid(bool paid) { _compensated = paid; }

  static void Reflect(engine::TypeBuilder<Create>& t);

 private:
  LoadMealData* _loadMealData = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  // The reward of the result now held (cook points or empty weight) has been applied. Cleared
  // by each draw, so showing one result twice, or again after an idle reward, pays once.
  bool _compensated = false;
  // The summed weight of Candidates(), counted again only when the owned meals or the meal
  // table's size differ from the last count.
  int64_t CandidateWeight();
  std::vector<int32_t> weighedOwned_;
  size_t weighedTableSize_ = 0;
  int64_t weighedSum_ = 0;
  bool weighed_ = false;
  // The chance the probability label was last given, and its text.
  std::string shownChance_;
  int32_t shownPercent_ = 0;
  bool chanceShown_ = false;
};
