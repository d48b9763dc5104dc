// The layouts lists and rows arrange themselves with: a row that stays centred whichever of its
// members shows, and a grid that draws its cells smaller rather than run out of its box.
#include <gtest/gtest.h>

#include "economy/warehouse_major.h"
#include "engine/engine.h"
#include "support/game_fixture.h"
#include "ui/grid_layout.h"

namespace {

engine::Node* Member(engine::Node* row, const std::string& name, float width, bool drawable = true) {
  engine::Node* n = row->AddChild(name);
  n->size = {width, 40};
  if (drawable) n->Add<engine::Image>();
  return n;
}

TEST(RowLayout, CentresWhatShowsAndGivesNoRoomToWhatDoesNot) {
  engine::Engine eng;
  engine::Node* row = eng.scene().root()->AddChild("Row");
  row->size = {500, 40};
  auto* layout = row->Add<ui::RowLayout>();
  layout->spacing = 10;
  engine::Node* a = Member(row, "A", 140);
  // An offer's holder: nothing of its own, its button inside.
  engine::Node* holder = Member(row, "Holder", 150, false);
  engine::Node* inner = Member(holder, "Button", 150);

  inner->SetActive(false);
  layout->Arrange();
  EXPECT_FLOAT_EQ(a->position.x, 0) << "alone, the first member is in the middle";

  inner->SetActive(true);
  layout->Arrange();
  // 140 + 10 + 150 = 300 wide: from -150 to 150.
  EXPECT_FLOAT_EQ(a->position.x, -150 + 70);
  EXPECT_FLOAT_EQ(holder->position.x, -150 + 140 + 10 + 75);

  a->scale = {0, 0, 0};
  layout->Arrange();
  EXPECT_FLOAT_EQ(holder->position.x, 0) << "a member scaled to nothing takes no room either";
}

TEST(GridLayout, ShrinksItsCellsUntilEveryChildFitsItsBox) {
  engine::Engine eng;
  engine::Node* box = eng.scene().root()->AddChild("Box");
  box->size = {400, 100};  // four cells of 100 x 20 to a row, five rows
  auto* grid = box->Add<ui::GridLayout>();
  grid->columns = 4;
  grid->cellWidth = 100;
  grid->cellHeight = 20;
  grid->shrinkToFit = true;
  for (const int count : {20, 21, 33}) {
    while (static_cast<int>(box->childCount()) < count) box->AddChild("Cell")->size = {100, 20};
    grid->Arrange();
    for (size_t i = 0; i < box->childCount(); ++i) {
      const engine::Node* c = box->child(i);
      const float hw = 50 * c->scale.x, hh = 10 * c->scale.y;
      EXPECT_GE(c->position.x - hw, -200.01f) << count << " children, cell " << i;
      EXPECT_LE(c->position.x + hw, 200.01f) << count << " children, cell " << i;
      EXPECT_GE(c->position.y - hh, -50.01f) << count << " children, cell " << i;
      EXPECT_LE(c->position.y + hh, 50.01f) << count << " children, cell " << i;
    }
    EXPECT_EQ(box->child(0)->scale.x == 1.0f, count <= 20) << count << " children";
  }
}

// The warehouse's expand button sits in the middle while its ad offer is hidden, and the two
// share the middle while the offer shows (during an expansion).
TEST(RowLayout, TheExpandButtonIsCentredWithOrWithoutItsAdOffer) {
  testing_support::Game g;
  g.Ok("call Menu NewGame");
  g.Frame();
  auto majors = g.engine().scene().FindAll<WarehouseMajor>();
  ASSERT_EQ(majors.size(), 1u);
  engine::Node* button = majors[0]->UpgradeButton;
  engine::Node* row = button->parent();
  ASSERT_NE(row->Get<ui::RowLayout>(), nullptr);
  EXPECT_FLOAT_EQ(button->position.x, 0);

  g.Ok("set PlayerAttribute.money 100000");
  g.Ok("call WarehouseMajor Upgrade");
  g.Frame();
  g.Frame();
  engine::Node* offer = row->child(1);
  ASSERT_TRUE(ui::ShowsSomething(offer)) << "the ad offer shows during an expansion";
  EXPECT_FLOAT_EQ(button->position.x + offer->position.x, button->size.x / 2 - offer->size.x / 2)
      << "the pair is centred";
  EXPECT_LT(button->position.x, 0);
}

}  // namespace
