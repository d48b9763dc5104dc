// The warehouse screen: rows of stored materials sold back at their latest market price, and
// the capacity label.
#include <gtest/gtest.h>

#include "data/tables.h"
#include "economy/economy_helpers.h"
#include "economy/market.h"
#include "economy/material_in_warehouse.h"
#include "economy/warehouse.h"
#include "economy/warehouse_major.h"
#include "state/player_attribute.h"
#include "ui/pictures.h"

using economy_test::Nth;
using testing_support::Game;

namespace {

// Buys `units` of the offer at `offer` with money given for exactly that purchase.
Goods* Buy(Game& g, size_t offer, int32_t units) {
  Goods* goods = Nth<Goods>(g, offer);
  auto* pa = PlayerAttribute::getInstance();
  pa->money = goods->price * units;
  for (int32_t i = 0; i < units; ++i) g.Ok("call Goods[" + std::to_string(offer) + "] BuyOne");
  EXPECT_EQ(pa->money, 0);
  return goods;
}

size_t Rows(Game& g) {
  return g.engine().scene().FindAll<MaterialInWarehouse>().size();
}

TEST(WarehouseRows, SellingTheLastUnitRemovesTheRowOnTheNextFrame) {
  Game g;
  g.Frame();
  const Goods* single = Buy(g, 0, 1);
  const Goods* ten = Buy(g, 1, 10);
  g.Ok("call WarehouseMajor Refresh");
  g.Frame();
  ASSERT_EQ(Rows(g), 2u);
  EXPECT_EQ(g.Get("MaterialInWarehouse[0].id"), single->id);
  EXPECT_EQ(g.Get("MaterialInWarehouse[0].price"), single->price);
  EXPECT_EQ(g.Text("MaterialInWarehouse[0].Name"), single->name);
  EXPECT_EQ(g.Text("MaterialInWarehouse[0].Price"), std::to_string(single->price));
  EXPECT_EQ(g.Text("MaterialInWarehouse[0].Have"), "1");
  EXPECT_EQ(g.Text("MaterialInWarehouse[1].Have"), "10");

  auto* pa = PlayerAttribute::getInstance();
  g.Ok("call MaterialInWarehouse[0] SellOne");
  EXPECT_EQ(pa->money, single->price);
  EXPECT_FALSE(pa->warehouse.contains(single->id));
  auto* stock = Nth<Warehouse>(g);
  ASSERT_NE(stock, nullptr);
  ASSERT_EQ(stock->Content->childCount(), 1u) << "the stock list lost its line at once";
  EXPECT_EQ(economy_test::LabelText(stock->Content->child(0)), ten->name + "*10");
  EXPECT_EQ(Rows(g), 2u) << "the row stays until the next frame";

  g.Frame();
  ASSERT_EQ(Rows(g), 1u);
  EXPECT_EQ(g.Get("MaterialInWarehouse[0].id"), ten->id);
}

// Both lists keep their rows when they are refreshed and write each row over with the
// material now at its place: with the first material sold out, the rows that stay show the
// materials after it whole (name, price, count, picture) from the same nodes as before, and the
// surplus row goes.
TEST(WarehouseRows, ARefreshWritesTheRowsOverWhereTheyStand) {
  Game g;
  g.Frame();
  Buy(g, 0, 1);
  Buy(g, 1, 2);
  Buy(g, 2, 3);
  g.Ok("call WarehouseMajor Refresh");
  g.Frame();
  auto* stock = Nth<Warehouse>(g);
  ASSERT_NE(stock, nullptr);
  auto nodes = [&] {
    std::vector<uint64_t> ids;
    for (auto* row : g.engine().scene().FindAll<MaterialInWarehouse>()) ids.push_back(row->node()->id());
    for (size_t i = 0; i < stock->Content->childCount(); ++i) ids.push_back(stock->Content->child(i)->id());
    return ids;
  };
  ASSERT_EQ(Rows(g), 3u);
  ASSERT_EQ(stock->Content->childCount(), 3u);
  const std::vector<uint64_t> before = nodes();

  g.Ok("call MaterialInWarehouse[0] SellOne");  // the first of the three is gone
  g.Ok("call WarehouseMajor Refresh");          // before the row could take itself away
  g.Frame();
  auto* pa = PlayerAttribute::getInstance();
  const std::vector<int32_t> stored = pa->warehouse.keys();
  ASSERT_EQ(stored.size(), 2u);
  ASSERT_EQ(Rows(g), 2u);
  ASSERT_EQ(stock->Content->childCount(), 2u);
  const auto* materials = LoadMaterialData::getInstance();
  for (size_t i = 0; i < 2; ++i) {
    const int32_t id = stored[i];
    const std::string name = materials->Find(id)->name, have = std::to_string(*pa->warehouse.find(id));
    const std::string row = "MaterialInWarehouse[" + std::to_string(i) + "].";
    EXPECT_EQ(g.Get(row + "id"), id) << i;
    EXPECT_EQ(g.Text(row + "Name"), name) << i;
    EXPECT_EQ(g.Text(row + "Price"), std::to_string(*pa->currentPrice.find(id))) << i;
    EXPECT_EQ(g.Text(row + "Have"), have) << i;
    auto* shown = g.engine().scene().FindAll<MaterialInWarehouse>()[i];
    ASSERT_NE(shown->Picture, nullptr);
    auto* picture = shown->Picture->Get<engine::Picture>();
    for (size_t c = 0; !picture && c < shown->Picture->childCount(); ++c)
      picture = shown->Picture->child(c)->Get<engine::Picture>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->glyph, PictureTable::getInstance()->Material(id)) << i;
    EXPECT_EQ(economy_test::LabelText(stock->Content->child(i)), name + "*" + have) << i;
  }
  const std::vector<uint64_t> after = nodes();
  EXPECT_EQ(after, (std::vector<uint64_t>{before[0], before[1], before[3], before[4]})) << "a list rebuilt its rows";
}

// The stock strip on the stall board says it is empty exactly while nothing is stored: at a new
// game, not once a purchase lands, and again once the last unit is sold back.
TEST(StockList, TheEmptyHintFollowsTheStock) {
  Game g;
  g.Frame();
  EXPECT_TRUE(g.Shown("Warehouse.EmptyHint"));
  EXPECT_EQ(g.Text("Warehouse.EmptyHint"), "空空如也，去市场进些食材吧");
  Buy(g, 0, 1);
  EXPECT_FALSE(g.Shown("Warehouse.EmptyHint"));
  g.Ok("call WarehouseMajor Refresh");
  g.Frame();
  g.Ok("call MaterialInWarehouse[0] SellOne");
  EXPECT_TRUE(g.Shown("Warehouse.EmptyHint"));
}

TEST(WarehouseRows, SellingMoreThanIsStoredDoesNothing) {
  Game g;
  g.Frame();
  const Goods* goods = Buy(g, 0, 9);
  g.Ok("call WarehouseMajor Refresh");
  g.Frame();
  auto* pa = PlayerAttribute::getInstance();
  const size_t tips = economy_test::TipTexts(g).size();
  g.Ok("call MaterialInWarehouse[0] SellTen");
  g.Ok("call MaterialInWarehouse[0] SellOneHundred");
  EXPECT_EQ(pa->money, 0);
  EXPECT_EQ(*pa->warehouse.find(goods->id), 9);
  EXPECT_EQ(economy_test::TipTexts(g).size(), tips) << "a refused sale shows nothing";
  g.Ok("call MaterialInWarehouse[0] SellOne");
  EXPECT_EQ(*pa->warehouse.find(goods->id), 8);
  EXPECT_EQ(pa->money, goods->price);
}

TEST(WarehouseRows, RowsKeepThePriceOfWhenTheListWasBuilt) {
  Game g;
  g.Frame();
  const Goods* goods = Buy(g, 0, 10);
  const int32_t id = goods->id, bought = goods->price;
  g.Ok("call WarehouseMajor Refresh");
  g.Frame();
  auto* pa = PlayerAttribute::getInstance();
  g.Ok("call Market Refresh");
  pa->currentPrice[id] = bought + 7;  // whatever the redraw did, the material now costs more
  g.Frame();
  EXPECT_EQ(g.Get("MaterialInWarehouse[0].price"), bought);
  g.Ok("call MaterialInWarehouse[0] SellOne");
  EXPECT_EQ(pa->money, bought);

  g.Ok("call WarehouseMajor Refresh");
  g.Frame();
  EXPECT_EQ(g.Get("MaterialInWarehouse[0].price"), bought + 7);
  g.Ok("call MaterialInWarehouse[0] SellTen");  // nine left: refused
  g.Ok("call MaterialInWarehouse[0] SellOne");
  EXPECT_EQ(pa->money, bought + bought + 7);
}

TEST(WarehouseRows, PriceColourAndStallConsumption) {
  Game g;
  g.Frame();
  auto* pa = PlayerAttribute::getInstance();
  auto* table = LoadMaterialData::getInstance();
  // Three stored materials priced above, at and below their standard price.
  const int32_t ids[3] = {2, 3, 4};
  const int32_t offsets[3] = {+5, 0, -1};
  const engine::Color colours[3] = {economy_test::kRed, economy_test::kBlack, economy_test::kGreen};
  for (int i = 0; i < 3; ++i) {
    pa->AddMaterial(ids[i], 3);
    pa->currentPrice[ids[i]] = table->Find(ids[i])->price + offsets[i];
  }
  g.Ok("call WarehouseMajor Refresh");
  g.Frame();
  auto rows = g.engine().scene().FindAll<MaterialInWarehouse>();
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]->id, ids[i]);
    EXPECT_EQ(rows[i]->standardPrice, table->Find(ids[i])->price);
    EXPECT_EQ(economy_test::LabelColour(rows[i]->Price), colours[i]) << "offset " << offsets[i];
  }
  // A stall using up the middle material takes its row away too.
  g.Ok("call PlayerAttribute SpendMaterial 3 3");
  g.Frame();
  rows = g.engine().scene().FindAll<MaterialInWarehouse>();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->id, 2);
  EXPECT_EQ(rows[1]->id, 4);
}

TEST(Capacity, LabelShowsUnitsOverTheMaximum) {
  Game g;
  g.Frame();
  EXPECT_EQ(g.Text("Capacity.CapacityShow"), "0/500");
  EXPECT_EQ(g.Ok("call Capacity GetCurrentCapacity"), 0);
  Buy(g, 0, 10);
  Buy(g, 1, 3);
  g.Ok("set PlayerAttribute.capacityMax 750");
  g.Frame();
  EXPECT_EQ(g.Text("Capacity.CapacityShow"), "13/750");
  EXPECT_EQ(g.Ok("call Capacity GetCurrentCapacity"), 13);
  EXPECT_EQ(g.Get("Capacity.capacityMax"), 750);
}

}  // namespace
