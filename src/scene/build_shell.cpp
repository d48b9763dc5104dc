// The shell around the game: the status labels, the navigation bar, the catalogue, the
// achievements, the main menu with its panels, the settings, the sounds and the saving.
#include "calendar/date.h"
#include "calendar/event.h"
#include "economy/market.h"
#include "economy/warehouse.h"
#include "economy/warehouse_major.h"
#include "engine/ui.h"
#include "persistence/save_and_reload.h"
#include "research/create.h"
#include "scene/main_scene.h"
#include "scene/style.h"
#include "square/crazy_thursday.h"
#include "stall/sell.h"
#include "ui/achievement.h"
#include "ui/collection.h"
#include "ui/grid_layout.h"
#include "ui/menu.h"
#include "ui/module_view_manager.h"
#include "ui/setting.h"
#include "ui/sound_effect.h"
#include "ui/status_bar.h"

namespace scene {

namespace {

using engine::Align;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

using style::kViewH;
// Positions count from the centre of the view with y growing downwards, so the top edge is minus
// half the height.
constexpr float kViewTop = -kViewH / 2;
constexpr engine::Color kPlate{255, 240, 214, 255};
using engine::Color;

// A captioned button bound to `op` of `target`, with the click sound.
template <class T>
Node* Button(Node* parent, const std::string& name, const std::string& caption, Vec3 pos, Vec2 size, T* target,
             const char* op, engine::Color color = style::kAccent, int fontSize = 24) {
  return style::BoundButton(parent, name, caption, pos, size, target, op, color, fontSize);
}

// A modal panel that opens by scale: closed (scale zero) at start.
Node* ClosedModal(Node* parent, const std::string& name, Vec2 cardSize, Node** card) {
  Node* panel = style::Modal(parent, name, cardSize, card);
  panel->scale = {0, 0, 0};
  return panel;
}

Node* CardTitle(Node* card, const std::string& text) {
  // Placed from the card's size at this moment: a card 740 high gets its title at -370 + 40 =
  // -330. When AddSettingsRow later makes the settings card 90 higher it moves the title up by 45,
  // which keeps it 40 below the edge.
  return style::Text(card, "Title", text, {0, -card->size.y / 2 + 40, 0}, {card->size.x - 40, 48}, 30, style::kBrown);
}

Node* WrappedText(Node* parent, const std::string& name, const std::string& text, Vec3 pos, Vec2 size, int fontSize,
                  engine::Color color = style::kText, Align align = Align::Center) {
  Node* n = style::Text(parent, name, text, pos, size, fontSize, color, align);
  n->Get<engine::Label>()->wrap = true;
  return n;
}

// ---- sounds -------------------------------------------------------------------------------

Node* BuildSounds(MainScene& m) {
  // The music hangs on the canvas, not on a view, so switching views does not touch it. It starts
  // by itself, which agrees with the settings panel showing its music switch as on.
  auto* music = m.canvas->Add<engine::AudioSource>();
  music->clip = "music";
  music->loop = true;
  music->playOnStart = true;

  return m.clickSound;  // made with the skeleton
}

// ---- top bar: money and cook points (the left half; the calendar has the right half) ------

void BuildStatusLabels(MainScene& m) {
  // Narrow enough to leave the pause and settings buttons room before the calendar.
  Node* moneyChip = style::Panel(m.topBar, "MoneyChip", {-168, -28, 0}, {190, 48}, style::kPaper, 24);
  // The chip ends at -168 + 95 = -73 and the pause and settings buttons of the top bar begin at
  // -38 - 32 = -70, so the chip has no room to grow to the right.
  style::Text(moneyChip, "Caption", "资金", {-60, 0, 0}, {56, 40}, 20, style::kMuted);
  // Ten digits and more fit the chip by drawing smaller.
  Node* money =
      style::Fit(style::Text(moneyChip, "Money", "100元", {26, 0, 0}, {124, 40}, 24, style::kText, Align::Left));
  moneyChip->Add<PlayerInformation>()->Money = money;

  // A tap on the cook points says what they are for.
  Node* cookChip = style::Panel(m.topBar, "CookPointChip", {-168, 28, 0}, {190, 48}, style::kPaper, 24);
  style::Text(cookChip, "Caption", "厨艺", {-60, 0, 0}, {56, 40}, 20, style::kMuted);
  Node* points =
      style::Fit(style::Text(cookChip, "CookPoint", "0", {12, 0, 0}, {80, 40}, 24, style::kText, Align::Left));
  auto* cook = cookChip->Add<CookPoint>();
  cook->CookPointText = points;
  // The question mark is only a picture. The button is added to the chip itself below, so a tap
  // anywhere on the chip explains the points.
  Node* ask = style::Panel(cookChip, "Explain", {74, 0, 0}, {30, 30}, style::kAccent, 15);
  style::Bold(style::Text(ask, "Text", "?", {0, 0, 0}, {30, 30}, 20, style::kBrown));
  cookChip->Add<engine::Button>()->Bind(cook, "Explain");
  // A button added by hand has no click sound, unlike one made through BoundButton, so it is added
  // here.
  ui::AddClickSound(cookChip);
}

// ---- navigation bar ----------------------------------------------------------------------

void BuildNavigation(MainScene& m) {
  // The manager only receives pointers to views that already exist in m; it creates none of them.
  auto* nav = m.navBar->Add<ModuleViewManager>();
  nav->SellView = m.sellView;
  nav->WarehouseView = m.warehouseView;
  nav->MarketView = m.marketView;
  nav->CreateView = m.createView;
  nav->SquareView = m.squareView;
  nav->CollectionView = m.collectionView;

  struct Entry {
    const char* name;
    const char* caption;
    const char* op;
    // Address of the manager's field for this entry's highlight, filled by the loop below.
    Node** selected;
  };
  const Entry entries[] = {
      {"Sell", "摊位", "EnterSell", &nav->SellSelected},
      {"Warehouse", "仓库", "EnterWarehouse", &nav->WarehouseSelected},
      {"Market", "市场", "EnterMarket", &nav->MarketSelected},
      {"Create", "研发", "EnterCreate", &nav->CreateSelected},
      {"Square", "广场", "EnterSquare", &nav->SquareSelected},
      {"Collection", "图鉴", "EnterCollection", &nav->CollectionSelected},
  };
  // The division by 6 must match the number of entries: a seventh would be placed beyond the right
  // edge of the screen.
  const float cell = style::kScreenW / 6;
  for (size_t i = 0; i < std::size(entries); ++i) {
    const Entry& e = entries[i];
    // Centres lie half a cell in from each side: entry 0 at half a cell from the left edge, entry
    // 5 at half a cell from the right. The entry's name also matters, since BuildShortcuts finds
    // the button by it.
    Node* b = style::Box(m.navBar, e.name, {-style::kScreenW / 2 + cell * (static_cast<float>(i) + 0.5f), 0, 0},
                         {cell - 4, 84});
    b->Add<engine::Button>()->Bind(nav, e.op);
    ui::AddClickSound(b);
    // Made before the caption, because later children draw over earlier ones and the caption has
    // to stay readable on the highlight.
    Node* lit = style::Panel(b, "Selected", {0, 0, 0}, {cell - 10, 76}, style::kHeader, 16);
    lit->SetActive(i == 0);  // the stall board is the view shown at start
    *e.selected = lit;
    style::Text(b, "Text", e.caption, {0, 0, 0}, {cell - 4, 84}, 24, style::kWhite);
  }
}

// ---- catalogue ---------------------------------------------------------------------------

Collection* BuildCollection(MainScene& m, Node** header) {
  Node* view = m.collectionView;
  auto* collection = view->Add<Collection>();
  // At least one meal a page, since a page of none could never get through the catalogue.
  collection->countEachPage = m.settings->IntAtLeast("Collection.countEachPage", 1);

  // The band is handed back through header because other builders put their buttons on it: the
  // achievements on the right, the statistics on the left. The title's box covers -130 to 130, and
  // the achievements button begins at 195 - 63 = 132.
  Node* band = style::Panel(view, "Title", {0, kViewTop + 30, 0}, {style::kScreenW, 60}, style::kPaper, 0);
  style::Text(band, "Text", "美食图鉴", {0, 0, 0}, {260, 56}, 30, style::kBrown);
  *header = band;

  Node* content = style::Box(view, "Content", {0, 2, 0}, {500, 560});
  // Two columns of 240 with a gap of 14 take 494 of the 500, and five rows of 100 with gaps of 12
  // take 548 of the 560. The box is thus laid out for ten meals, while the count on a page comes
  // from the settings.
  style::Grid(content, 2, 240, 100, 14, 12);
  collection->Content = content;

  // An owned meal: its name, its sales and its quality; a click opens the detail panel.
  Node* entry = m.scene->CreateTemplate("MealInCollection");
  // Same size as the grid's cell; the template for locked meals below has to keep to it too, as
  // both kinds go into this catalogue.
  entry->size = {240, 100};
  auto* entryImage = entry->Add<engine::Image>();
  entryImage->color = style::kCard;
  entryImage->shape = engine::Shape::RoundedRect;
  entryImage->cornerRadius = 14;
  auto* entryComponent = entry->Add<MealInCollection>();
  entry->Add<engine::Button>()->Bind(entryComponent, "ViewDetail");
  ui::AddClickSound(entry);
  style::Panel(entry, "Plate", {-78, 0, 0}, {72, 72}, kPlate, 14);
  entryComponent->Picture = style::PictureBox(entry, "Picture", {-78, 0, 0}, 58);
  entryComponent->Name =
      style::Fit(style::Bold(style::Text(entry, "Name", "", {32, -20, 0}, {140, 34}, 24, style::kBrown, Align::Left)));
  entryComponent->Count = style::Text(entry, "Count", "0", {10, 22, 0}, {96, 28}, 18, style::kText, Align::Left);
  style::Around(entryComponent->Count, "销量 ");
  entryComponent->Level = style::Text(entry, "Level", "初级", {80, 22, 0}, {56, 28}, 20, style::kAccentDark);
  collection->MealInCollection = entry;

  // A meal not yet owned carries no button and no component, so it has nothing to open and shows
  // the same fixed words for every such meal.
  Node* locked = m.scene->CreateTemplate("UnlockInCollection");
  locked->size = {240, 100};
  auto* lockedImage = locked->Add<engine::Image>();
  lockedImage->color = style::kLocked;
  lockedImage->shape = engine::Shape::RoundedRect;
  lockedImage->cornerRadius = 14;
  Node* lockedPlate = style::Panel(locked, "Plate", {-78, 0, 0}, {72, 72}, Color{140, 124, 112, 255}, 14);
  style::Bold(style::Text(lockedPlate, "Mark", "?", {0, 0, 0}, {72, 72}, 40, style::kBarBack));
  style::Text(locked, "Name", "？？？", {32, -20, 0}, {140, 36}, 26, style::kWhite, Align::Left);
  style::Text(locked, "Hint", "尚未掌握", {32, 22, 0}, {140, 28}, 18, style::kBarBack, Align::Left);
  collection->UnlockInCollection = locked;

  collection->PreviousPageArrow =
      Button(view, "PreviousPage", "上一页", {-130, 318, 0}, {180, 56}, collection, "PreviousPage", style::kBrown);
  collection->NextPageArrow =
      Button(view, "NextPage", "下一页", {130, 318, 0}, {180, 56}, collection, "NextPage", style::kBrown);
  // The catalogue starts on its first page, where there is nothing to go back to.
  collection->PreviousPageArrow->SetActive(false);
  // Fits exactly between the arrows: they leave -40 to 40 free, and this box takes -38 to 38.
  collection->PageText = style::Text(view, "Page", "1/1", {0, 318, 0}, {76, 40}, 22, style::kMuted);

  // The detail panel covers the catalogue; it is shown and hidden by its active flag.
  Node* detail = style::Panel(view, "Detail", {0, 0, 0}, {style::kScreenW, kViewH}, style::kShade, 0);
  detail->Add<engine::Button>();  // keeps clicks off the page behind
  Node* card = style::Panel(detail, "Card", {0, 0, 0}, {480, 680}, style::kPaper, 18);
  style::Panel(card, "Plate", {0, -272, 0}, {104, 104}, kPlate, 20);
  collection->DetailPicture = style::PictureBox(card, "Picture", {0, -272, 0}, 84);
  collection->DetailName = style::Bold(style::Text(card, "Name", "", {0, -196, 0}, {440, 44}, 30, style::kBrown));

  Node* types = style::Box(card, "Types", {0, -156, 0}, {332, 34});
  // Five tags of 60 with four gaps of 8 make 332, the width of the box, so a full row is centred
  // on the card.
  style::Grid(types, 5, 60, 34, 8);
  collection->TypeContent = types;
  Node* tag = m.scene->CreateTemplate("TypeTemplate");
  tag->size = {60, 34};
  auto* tagImage = tag->Add<engine::Image>();
  tagImage->color = style::kMuted;
  tagImage->shape = engine::Shape::RoundedRect;
  tagImage->cornerRadius = 10;
  style::Text(tag, "Text", "", {0, 0, 0}, {60, 34}, 20, style::kWhite);
  collection->TypeTemplate = tag;

  // Captions span -225 to -155 and the values beside them begin at 30 - 180 = -150, so a caption
  // much longer than two characters would run into its value.
  auto row = [&](const char* caption, float y) {
    style::Text(card, std::string("Caption") + caption, caption, {-190, y, 0}, {70, 36}, 22, style::kMuted);
  };
  row("售价", -112);
  collection->DetailPrice = style::Text(card, "Price", "", {30, -112, 0}, {360, 36}, 24, style::kText, Align::Left);
  row("食材", -72);
  collection->DetailSpend =
      style::Fit(style::Text(card, "Spend", "", {30, -72, 0}, {360, 36}, 22, style::kText, Align::Left));
  row("出餐", -32);
  collection->DetailCycle = style::Text(card, "Cycle", "", {30, -32, 0}, {360, 36}, 22, style::kText, Align::Left);
  // The two long texts are boxed to several lines and hang from the top of their boxes, so a
  // short one starts beside its caption like the rows above.
  row("特性", 8);
  // The box reaches from -1 to 85 and the history's from 88 to 236, with the close button starting
  // at 268. Making either text taller means moving what stands below it.
  collection->DetailBuff = WrappedText(card, "Buff", "", {30, 42, 0}, {360, 86}, 20, style::kText, Align::Left);
  collection->DetailBuff->Get<engine::Label>()->alignTop = true;
  row("历史", 96);
  collection->DetailHistory = WrappedText(card, "History", "", {30, 162, 0}, {360, 148}, 20, style::kText, Align::Left);
  collection->DetailHistory->Get<engine::Label>()->alignTop = true;
  // The name "Close" is what BuildShortcuts searches for under Detail, so that Escape can press
  // it.
  Button(card, "Close", "关闭", {0, 296, 0}, {200, 56}, collection, "HideDetail", style::kHeader);
  // Starts hidden by its active flag and not by a scale of zero, unlike the modal panels made with
  // ClosedModal.
  detail->SetActive(false);
  collection->Detail = detail;
  return collection;
}

// ---- achievements -----------------------------------------------------------------------

Achievement* BuildAchievements(MainScene& m) {
  Node* card = nullptr;
  Node* panel = ClosedModal(m.popupLayer, "AchievementPanel", {480, 740}, &card);
  auto* achievement = panel->Add<Achievement>();
  // The component sits on the very panel it opens and closes, and gets the stall board's content
  // as its Meals.
  achievement->AchievementPanel = panel;
  achievement->Meals = m.sellContent;
  CardTitle(card, "成就");

  const char* const titles[6] = {"开张大吉", "匠心独运", "囤货达人", "美食大全", "百万销量", "千万富翁"};
  // Paired by index with the titles. These are words for the player only: changing a figure here
  // changes no condition in this function.
  const char* const goals[6] = {"解锁全部摊位", "任一小吃达到极品",    "仓库容量达到2000",
                                "掌握25种小吃", "累计卖出100万份小吃", "资金达到1000万元"};
  // Rows 92 apart and 84 high run from -240 to 220. The last ends at 262, and the close button
  // begins at 292, so a seventh row needs a taller card.
  for (int32_t i = 0; i < 6; ++i) {
    Node* row = style::Panel(card, "Achievement" + std::to_string(i + 1),
                             {0, -240.0f + 92.0f * static_cast<float>(i), 0}, {440, 84}, style::kCard, 14);
    auto* item = row->Add<AchievementItem>();
    // Ids count from 1, one more than the index into the two tables.
    item->id = i + 1;
    item->title = titles[i];
    // Title and goal joined, as in "开张大吉：解锁全部摊位"; the same string is shown in the row and kept in
    // the item.
    item->desc = std::string(titles[i]) + "：" + goals[i];
    WrappedText(row, "Desc", item->desc, {-62, -12, 0}, {296, 56}, 20, style::kText, Align::Left);
    item->Progress = style::Text(row, "Progress", "", {-62, 26, 0}, {296, 26}, 18, style::kAccentDark, Align::Left);
    item->State = style::Text(row, "State", "<color=#a9a9a9>未完成</color>", {158, 0, 0}, {116, 40}, 22);
  }
  Button(card, "Close", "关闭", {0, 318, 0}, {200, 52}, achievement, "ExitAchievementPanel", style::kHeader);
  return achievement;
}

// ---- saving ------------------------------------------------------------------------------

SaveAndReload* BuildSaving(MainScene& m) {
  // Sits on the canvas, which belongs to no single screen. The fields below are filled once from
  // what m holds now, so a screen built after this call would not be saved.
  auto* save = m.canvas->Add<SaveAndReload>();
  // Kept from falling below 1, so that no value in the settings can ask for a save on every frame.
  save->saveTime = m.settings->FloatAtLeast("SaveAndReload.saveTime", 1);
  // Wired to whatever the other screens built; a missing piece makes saving refuse with a
  // logged reason instead of writing a document that could not be restored.
  if (m.stockList) save->Warehouse = m.stockList->node();
  save->MealContent = m.sellContent;
  if (m.sell) save->Sell = m.sell->node();
  if (m.warehouseMajor) {
    save->WarehouseMajor = m.warehouseMajor->node();
    // The running expansion is kept by the bar's own Progress component and not by the screen's
    // node, so the bar is passed as well. The research below works the same way.
    save->ProgressInWarehouse = m.warehouseMajor->Progress;
  }
  if (m.create) {
    save->Create = m.create->node();
    save->ProgressInCreate = m.create->Progress;
  }
  if (m.market) save->Market = m.market->node();
  save->MarketContent = m.marketContent;
  if (m.date) save->Date = m.date->node();
  if (m.event) {
    // Three nodes for the event: the one with the component, its progress bar and its icon, the
    // last two read from the component's fields.
    save->Event = m.event->node();
    save->ProgressInEvent = m.event->Progress;
    save->EventIcon = m.event->EventIcon;
  }
  if (m.crazyThursday) save->CrazyThursday = m.crazyThursday->node();
  return save;
}

// ---- settings ----------------------------------------------------------------------------

Setting* BuildSettings(MainScene& m, Node* click) {
  Node* card = nullptr;
  // Goes into the menu layer, after the menu, so it can be opened both over the menu and over a
  // running game.
  Node* panel = ClosedModal(m.menuLayer, "SettingPanel", {460, 740}, &card);
  auto* setting = panel->Add<Setting>();
  setting->SettingPanel = panel;
  setting->Canvas = m.canvas;
  setting->Click = click;
  // Taken once, here: the menu has to be built before the settings or this stays null.
  setting->Menu = m.menu ? m.menu->node() : nullptr;
  CardTitle(card, "设置");

  // Each switch is two pictures at one place: the one shown says the state, and clicking it
  // turns the switch the other way.
  auto switchRow = [&](const char* caption, float y, const char* turnOff, const char* turnOn, Node** openPic,
                       Node** closePic) {
    // For the music row the picture reading 开 is named CloseMusicButton, is stored in MusicOpen
    // and calls CloseMusic; the one reading 关 is OpenMusicButton, stored in MusicClose. The fields
    // are named after the state, the operations after what the click does.
    style::Text(card, std::string("Caption") + turnOff, caption, {-80, y, 0}, {180, 50}, 26, style::kText);
    *openPic =
        Button(card, std::string(turnOff) + "Button", "开", {110, y, 0}, {120, 56}, setting, turnOff, style::kGreen);
    *closePic =
        Button(card, std::string(turnOn) + "Button", "关", {110, y, 0}, {120, 56}, setting, turnOn, style::kMuted);
  };
  // Under each switch its volume: quieter, a bar, louder, and the number.
  auto volumeRow = [&](const std::string& name, float y, const char* quieter, const char* louder, Node** bar,
                       Node** number) {
    // From left to right the pieces span -176 to -124, -110 to 90, 104 to 156 and 162 to 214. The
    // bar is handed over whole, not as its fill child as the market's and warehouse's bars are.
    Button(card, name + "Quieter", "－", {-150, y, 0}, {52, 44}, setting, quieter, style::kBrown, 26);
    *bar = style::Bar(card, name + "Bar", {-10, y, 0}, {200, 16});
    Button(card, name + "Louder", "＋", {130, y, 0}, {52, 44}, setting, louder, style::kBrown, 26);
    *number = style::Text(card, name + "Number", "100", {188, y, 0}, {52, 40}, 22, style::kText);
  };
  switchRow("背景音乐", -270, "CloseMusic", "OpenMusic", &setting->MusicOpen, &setting->MusicClose);
  volumeRow("MusicVolume", -215, "MusicQuieter", "MusicLouder", &setting->MusicVolumeBar, &setting->MusicVolumeText);
  switchRow("音效", -155, "CloseSoundEffect", "OpenSoundEffect", &setting->SoundEffectOpen, &setting->SoundEffectClose);
  volumeRow("SoundVolume", -100, "SoundEffectQuieter", "SoundEffectLouder", &setting->SoundVolumeBar,
            &setting->SoundVolumeText);
  // Both pictures of a switch lie on the same spot, so one must be hidden from the start; the ones
  // left say that music and effects are on.
  setting->MusicClose->SetActive(false);
  setting->SoundEffectClose->SetActive(false);

  style::Text(card, "CaptionFullscreen", "全屏", {-80, -40, 0}, {180, 50}, 26, style::kText);
  setting->FullscreenButton =
      Button(card, "FullscreenButton", "关", {110, -40, 0}, {120, 56}, setting, "ToggleFullscreen", style::kAccent);

  style::Text(card, "CaptionKeys", "按键", {-80, 8, 0}, {180, 44}, 26, style::kText);
  // The box runs from 39 to 151, right down to the save folder row, so a longer key list needs the
  // rows below moved as well.
  Node* keys = WrappedText(card, "Keys", ui::kKeyList, {0, 95, 0}, {400, 112}, 17, style::kText, Align::Left);
  keys->Get<engine::Label>()->alignTop = true;

  style::Text(card, "CaptionSaveFolder", "存档位置", {-80, 175, 0}, {180, 50}, 26, style::kText);
  setting->OpenFolderButton =
      Button(card, "OpenFolderButton", "打开", {110, 175, 0}, {120, 52}, setting, "OpenSaveFolder", style::kAccent);
  setting->SaveFolderText = WrappedText(card, "SaveFolder", "", {0, 222, 0}, {410, 44}, 15, style::kMuted);
  // Three places find this button by its name: AddSettingsRow to keep it at the foot,
  // AddLeaveButton to make room beside it, and BuildShortcuts for Escape.
  Button(card, "Close", "关闭", {0, 290, 0}, {200, 60}, setting, "ExitSettingPanel", style::kHeader);
  return setting;
}

// The way back to the menu beside the close button, once the card has all its rows.
void AddLeaveButton(Setting* setting) {
  // Child 0 of a modal panel is its card, as AddSettingsRow also assumes. The setting and its
  // panel must both exist here.
  Node* card = setting->SettingPanel->child(0);
  Node* close = nullptr;
  for (size_t i = 0; i < card->childCount(); ++i)
    if (card->child(i)->name == "Close") close = card->child(i);
  // With no close button there is no line to share, so the card stays as it is and LeaveButton is
  // not set.
  if (!close) return;
  // The two buttons share the foot of the card: close now spans 10 to 190 and the leave button
  // -190 to -10, a gap of 20 between them.
  close->position.x = 100;
  close->size.x = 180;
  // The caption is a child with a box of its own, which does not follow the button's width, so it
  // is narrowed too.
  if (close->childCount() > 0) close->child(0)->size.x = 180;
  // The height is read from the close button because the row added for the saves has moved it,
  // from 290 to 290 - 45 + 90 = 335.
  setting->LeaveButton = Button(card, "Leave", "返回主菜单", {-100, close->position.y, 0}, {180, 60}, setting,
                                "ReturnToMainMenu", style::kBrown);
}

// ---- main menu ---------------------------------------------------------------------------

constexpr const char* kAboutText =
    "《小吃摊》是一款街头小吃经营游戏。\n\n"
    "经营五个摊位，去市场采购食材，\n研发新的小吃配方，提升小吃品质。\n"
    "每周四参加美食节，周末转动幸运转盘，\n把小摊做成远近闻名的美食街！\n\n"
    "游戏每隔几秒自动存档。";

// Returns the menu and, through buttonColumn, the box with its buttons. The settings button goes
// in later, as the settings need the menu to exist before they are built.
Menu* BuildMenu(MainScene& m, Node** buttonColumn) {
  Node* menuNode =
      style::Panel(m.menuLayer, "Menu", {0, 0, 0}, {style::kScreenW, style::kScreenH}, style::kBackground, 0);
  menuNode->Add<engine::Button>();  // the menu covers the game: clicks stop here
  auto* menu = menuNode->Add<Menu>();
  menu->Canvas = m.canvas;
  // Falls back to the plain view node when no market component was built, so the menu still gets a
  // node.
  menu->Market = m.market ? m.market->node() : m.marketView;

  style::Panel(menuNode, "Band", {0, -250, 0}, {style::kScreenW, 190}, style::kHeader, 0);
  style::Text(menuNode, "Title", "小吃摊", {0, -280, 0}, {420, 96}, 72, style::kWhite);
  style::Text(menuNode, "Subtitle", "经营你的街头美食小摊", {0, -200, 0}, {420, 40}, 26, style::kPaper);

  // The buttons come before the panels, so an open panel covers them.
  Node* buttons = style::Box(menuNode, "Buttons", {0, 0, 0}, {style::kScreenW, style::kScreenH});
  Button(buttons, "NewGame", "新游戏", {0, -40, 0}, {280, 76}, menu, "EnterNewGamePanel", style::kHeader, 28);
  Button(buttons, "ContinueGame", "继续游戏", {0, 60, 0}, {280, 76}, menu, "EnterContinueGamePanel", style::kAccent,
         28);
  Button(buttons, "About", "关于", {0, 160, 0}, {280, 76}, menu, "EnterAboutPanel", style::kBrown, 28);
  // The buttons stand 100 apart, and the place at 260 is left free for the settings button that
  // BuildShell adds.
  Button(buttons, "Quit", "退出游戏", {0, 360, 0}, {280, 76}, menu, "QuitGame", style::kMuted, 28);
  *buttonColumn = buttons;

  // One variable serves every panel below: each ClosedModal call points it at a new card, so a
  // panel's contents must be added before the next call.
  Node* card = nullptr;
  menu->NewGamePanel = ClosedModal(menuNode, "NewGamePanel", {440, 320}, &card);
  CardTitle(card, "开始新游戏");
  WrappedText(card, "Message", "开始新游戏会删除现有的存档，\n确定要重新开始吗？", {0, -20, 0}, {400, 100}, 22);
  // The button of this name in the column only opens this question; it is the confirm button here
  // that calls NewGame.
  Button(card, "Confirm", "确定", {-100, 100, 0}, {160, 60}, menu, "NewGame", style::kHeader);
  Button(card, "Cancel", "取消", {100, 100, 0}, {160, 60}, menu, "ExitNewGamePanel", style::kMuted);

  menu->ContinueGamePanel = ClosedModal(menuNode, "ContinueGamePanel", {440, 280}, &card);
  CardTitle(card, "没有存档");
  WrappedText(card, "Message", "还没有可以继续的游戏，\n请先开始一局新游戏。", {0, -10, 0}, {400, 90}, 22);
  Button(card, "Close", "知道了", {0, 84, 0}, {200, 60}, menu, "ExitContinueGamePanel", style::kHeader);

  menu->AboutPanel = ClosedModal(menuNode, "AboutPanel", {480, 720}, &card);
  CardTitle(card, "关于");
  WrappedText(card, "Text", kAboutText, {0, -170, 0}, {430, 260}, 21);
  // The version, the save's place and the fonts' licences, written when the panel opens.
  menu->AboutText = WrappedText(card, "Details", "", {0, 125, 0}, {440, 280}, 17, style::kText, Align::Left);
  menu->AboutText->Get<engine::Label>()->alignTop = true;
  Button(card, "Close", "关闭", {0, 310, 0}, {200, 60}, menu, "ExitAboutPanel", style::kHeader);

  // After the menu in the layer, so it stays on screen once the menu is gone.
  menu->SaveNoticePanel = ClosedModal(m.menuLayer, "SaveNoticePanel", {460, 340}, &card);
  CardTitle(card, "存档提示");
  menu->SaveNoticeText = WrappedText(card, "Message", "", {0, -10, 0}, {420, 150}, 22);
  Button(card, "Close", "知道了", {0, 110, 0}, {200, 60}, menu, "ExitSaveNoticePanel", style::kHeader);

  // Escape in a game with no panel open asks this; over the game, under the settings.
  menu->LeavePanel = ClosedModal(m.menuLayer, "LeavePanel", {440, 300}, &card);
  CardTitle(card, "返回主菜单");
  WrappedText(card, "Message", "游戏会先存档，\n之后可以从主菜单继续。", {0, -14, 0}, {400, 90}, 22);
  Button(card, "Confirm", "返回主菜单", {-100, 90, 0}, {180, 60}, menu, "ReturnToMainMenu", style::kHeader);
  // Escape presses this one and not the confirm button: the table in BuildShortcuts names "Cancel"
  // for LeavePanel.
  Button(card, "Cancel", "取消", {100, 90, 0}, {160, 60}, menu, "ExitLeavePanel", style::kMuted);
  return menu;
}

}  // namespace

// Expects the game's own screens to be in m already and adds the shell around them. The order
// below matters, since several steps read pointers that an earlier one stored.
void BuildShell(MainScene& m) {
  Node* click = BuildSounds(m);
  // Reads only what the game's screens left in m, nothing built further down, so it can come this
  // early.
  m.saveAndReload = BuildSaving(m);
  BuildStatusLabels(m);
  BuildNavigation(m);
  Node* catalogueHeader = nullptr;
  m.collection = BuildCollection(m, &catalogueHeader);
  Achievement* achievement = BuildAchievements(m);
  // The button belongs to the achievements but stands on the catalogue's band, so it can be made
  // only once both exist. Its caption starts at 0 of the 6 rows.
  achievement->EntryButton = Button(catalogueHeader, "Achievements", "成就 0/6", {195, 0, 0}, {126, 48}, achievement,
                                    "EnterAchievementPanel", style::kAccent, 22);
  // Kept for BuildStatistics, which adds its own button to the same band.
  m.catalogueHeader = catalogueHeader;
  // Menu first, settings panel after it in the layer: opened from the menu, the settings show
  // on top of it, and they stay reachable once the menu is gone.
  Node* menuButtons = nullptr;
  m.menu = BuildMenu(m, &menuButtons);
  Setting* setting = BuildSettings(m, click);
  // Has to stand between its neighbours: it adds a row to the finished settings card and shifts
  // the close button, and AddLeaveButton then lines up with the shifted place.
  BuildSaves(m, setting);
  AddLeaveButton(setting);
  // BuildStatusButtons checks this field, and makes the settings button of the top bar only if it
  // is set.
  m.setting = setting;
  // Fills the gap at 260 that BuildMenu left between the about and quit buttons.
  Button(menuButtons, "Settings", "设置", {0, 260, 0}, {280, 76}, setting, "EnterSettingPanel", style::kBrown, 28);
}

}  // namespace scene
