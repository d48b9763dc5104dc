#pragma once
// The words for the two festival sets of the festival table, shown on the festival's own view
// and, while the player takes part, on the stall board. They describe the rows of
// Data/Crazy.csv and change with them.
namespace scene {

struct FestivalSetText {
  const char* title;
  const char* effect;  // the whole effect, for the festival view, a clause to a line
  const char* brief;   // the same in a few words, for the stall board's banner
};

inline constexpr FestivalSetText kFestivalSets[2] = {
    {"疯狂星期四·炸鸡狂欢", "所有摊位售价提高20%，\n鸡肉类小吃售价再+5元，\n第一个摊位出餐时间缩短20%。",
     "全部售价+20%，鸡肉类再+5元，1号摊出餐快20%"},
    {"美食节·烧烤之夜", "所有摊位出餐时间缩短20%，\n烤制类小吃售价提高30%，\n第二个摊位售价+3元。",
     "全部出餐快20%，烤制类售价+30%，2号摊+3元"},
};

}  // namespace scene
