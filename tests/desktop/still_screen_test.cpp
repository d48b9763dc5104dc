// A screen that stays as it is is told from the copies the renderer kept of what it drew, without
// a walk of the tree; every kind of change made after such a rest is still seen, and redrawing
// it in part gives the same pixels as a drawing of the whole screen.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "engine/sdl/offscreen.h"

namespace {

class StillScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(off.Open("", err)) << err;
    ASSERT_TRUE(whole.Open("", err)) << err;
    root = eng.scene().root();
    engine::Node* ground = root->AddChild("Ground");
    ground->size = {540, 960};
    ground->Add<engine::Image>()->color = {250, 240, 220, 255};
    panel = root->AddChild("Panel");
    panel->position = {0, -200, 0};
    panel->size = {400, 300};
    auto* back = panel->Add<engine::Image>();
    back->color = {120, 80, 50, 255};
    back->shape = engine::Shape::RoundedRect;
    back->cornerRadius = 16;
    buy = panel->Add<engine::Button>();
    engine::Node* caption = panel->AddChild("Caption");
    caption->position = {0, -100, 0};
    caption->size = {300, 40};
    label = caption->Add<engine::Label>();
    label->text = "第1天";
    label->color = {255, 255, 255, 255};
    engine::Node* track = panel->AddChild("Bar");
    track->position = {0, 50, 0};
    track->size = {300, 24};
    bar = track->Add<engine::Image>();
    bar->color = {60, 160, 60, 255};
    bar->fillHorizontal = true;
    bar->fillAmount = 0.5f;
    bar->shape = engine::Shape::RoundedRect;
    bar->cornerRadius = 8;
    sign = root->AddChild("Sign");
    sign->position = {0, 250, 0};
    sign->size = {120, 120};
    auto* mark = sign->Add<engine::Image>();
    mark->color = {200, 40, 40, 255};
    mark->shape = engine::Shape::Circle;
    engine::Node* chartNode = root->AddChild("Chart");
    chartNode->position = {0, 400, 0};
    chartNode->size = {400, 120};
    chart = chartNode->Add<engine::Chart>();
    chart->series = {{{200, 60, 30, 255}, {1, 3, 2}}};
    chart->axisMax = 4;
    closed = root->AddChild("Closed");
    closed->scale = {0, 0, 0};
    closed->size = {200, 200};
    closed->Add<engine::Image>()->color = {0, 0, 200, 255};
    anchor = panel->AddChild("Anchor");  // where pop-ups would start: nothing of its own to draw
    eng.scene().Begin();
  }

  // Draws the changes until the screen has been at rest for a few frames, told from the kept
  // copies alone.
  void Rest() {
    for (int i = 0; i < 5 && !off.DrawChanges(root).empty(); ++i) {
    }
    const int64_t still = off.scene().stillFrames();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(off.DrawChanges(root).empty()) << "frame " << i << " of the rest";
    ASSERT_EQ(off.scene().stillFrames(), still + 3) << "the rest was not told from the kept copies";
  }

  // The button held down and the one under the pointer, for both renderers.
  void Pointer(uint64_t pressed, uint64_t hovered) {
    for (desktop::Offscreen* o : {&off, &whole}) {
      o->scene().SetPressed(pressed);
      o->scene().SetHovered(hovered);
    }
  }

  // The number of pixels where the picture drawn in parts differs from a whole drawing.
  int Differences() {
    whole.Draw(root);
    int differ = 0;
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 540; ++x) differ += off.Pixel(x, y) != whole.Pixel(x, y);
    return differ;
  }

  engine::Engine eng;
  desktop::Offscreen off, whole;
  std::string err;
  engine::Node *root = nullptr, *panel = nullptr, *sign = nullptr, *closed = nullptr, *anchor = nullptr;
  engine::Label* label = nullptr;
  engine::Image* bar = nullptr;
  engine::Button* buy = nullptr;
  engine::Chart* chart = nullptr;
};

TEST_F(StillScreen, EveryChangeAfterARestIsRedrawnAsAWholeDrawingWouldShowIt) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a node moved", [&] { sign->position.x += 30; }},
      {"a node turned", [&] { sign->rotationZ = 30; }},
      {"a node resized", [&] { sign->size.y = 80; }},
      {"a parent moved, its children with it", [&] { panel->position.y -= 20; }},
      {"a parent scaled",
       [&] {
         panel->scale = {0.8f, 0.8f, 1};
       }},
      {"a node scaled to nothing",
       [&] {
         sign->scale = {0, 0, 0};
       }},
      {"a node scaled back",
       [&] {
         sign->scale = {1, 1, 1};
       }},
      {"a hidden node opened",
       [&] {
         closed->scale = {1, 1, 1};
       }},
      {"a node switched off", [&] { sign->SetActive(false); }},
      {"a node switched on", [&] { sign->SetActive(true); }},
      {"a text rewritten", [&] { label->text = "第2天"; }},
      {"a text's colour faded", [&] { label->color.a = 90; }},
      {"a caption put before it", [&] { label->prefix = "今天 "; }},
      {"a unit put after it", [&] { label->suffix = " 天"; }},
      {"a bigger font", [&] { label->fontSize = 32; }},
      {"a text made bold", [&] { label->bold = true; }},
      {"a text aligned left", [&] { label->align = engine::Align::Left; }},
      {"a colour changed",
       [&] {
         sign->Get<engine::Image>()->color = {40, 40, 200, 255};
       }},
      {"a colour's alpha changed", [&] { sign->Get<engine::Image>()->color.a = 128; }},
      {"an outline drawn",
       [&] {
         auto* img = sign->Get<engine::Image>();
         img->outline = {0, 0, 0, 255};
         img->outlineWidth = 4;
       }},
      {"a shape changed", [&] { sign->Get<engine::Image>()->shape = engine::Shape::Rect; }},
      {"a bar filled across pixels", [&] { bar->fillAmount = 0.7f; }},
      {"a bar emptied", [&] { bar->fillAmount = 0; }},
      {"an empty bar started", [&] { bar->fillAmount = 0.001f; }},
      {"a bar filled up", [&] { bar->fillAmount = 1; }},
      {"a button made unavailable", [&] { buy->available = false; }},
      {"a button available again", [&] { buy->available = true; }},
      {"a chart's value changed", [&] { chart->series[0].values[1] = 4; }},
      {"a chart's series added",
       [&] {
         chart->series.push_back({{30, 60, 200, 255}, {2, 2, 2}});
       }},
      {"a chart's labels written",
       [&] {
         chart->labels = {"一", "二", "三"};
       }},
      {"a node added",
       [&] {
         engine::Node* tip = root->AddChild("Tip");
         tip->size = {100, 30};
         tip->Add<engine::Image>()->color = {0, 0, 0, 200};
       }},
      {"a component added", [&] { sign->Add<engine::Label>()->text = "卖"; }},
      {"a component removed", [&] { sign->Remove<engine::Label>(); }},
      {"a node destroyed", [&] { eng.scene().Destroy(root->child(root->childCount() - 1)); }},
      {"the button held down", [&] { Pointer(panel->id(), 0); }},
      {"the button let go", [&] { Pointer(0, 0); }},
      {"the pointer over the button", [&] { Pointer(0, panel->id()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rest();
    c.change();
    eng.Frame(1.0f / 60);  // frees what was destroyed
    EXPECT_FALSE(off.DrawChanges(root).empty());
    EXPECT_EQ(Differences(), 0);
  }
}

TEST_F(StillScreen, ChangesThatLeaveThePixelsAsTheyWereDrawNothing) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      // 300 logical pixels of bar: a ten-thousandth of its length is far below a pixel.
      {"a bar creeping on within a pixel", [&] { bar->fillAmount += 0.0001f; }},
      {"a value written again as it was",
       [&] {
         label->text = std::string("第") + "1天";
         sign->position = sign->position;
       }},
      {"a node moved while scaled to nothing", [&] { closed->position.x += 50; }},
      {"a node with nothing to draw moved", [&] { anchor->position.y += 30; }},
      {"a text changed and changed back",
       [&] {
         label->text = "第9天";
         label->text = "第1天";
       }},
      {"a hidden node's text rewritten",
       [&] {
         engine::Node* note = closed->AddChild("Note");
         note->Add<engine::Label>()->text = "看不见";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rest();
    c.change();
    off.DrawChanges(root);  // a node added rearranges the tree: the one drawing that looks again
    const int64_t still = off.scene().stillFrames();
    EXPECT_TRUE(off.DrawChanges(root).empty());
    EXPECT_EQ(off.scene().stillFrames(), still + 1) << "the screen is at rest again";
    EXPECT_EQ(Differences(), 0);
  }
  // A bar that crept on below a pixel frame after frame is drawn once its end reaches the next.
  Rest();
  int redrawn = 0;
  for (int i = 0; i < 400; ++i) {
    bar->fillAmount += 0.0001f;
    redrawn += !off.DrawChanges(root).empty();
  }
  EXPECT_GE(redrawn, 1);
  EXPECT_LE(redrawn, 20);
  EXPECT_EQ(Differences(), 0);
}

// The changes are told from a log of the fields written: a second renderer watching the same
// scene sees every change the first one saw, and one that fell far behind the log compares
// everything instead.
TEST_F(StillScreen, EveryRendererOfTheSceneSeesTheChangesAndOneFarBehindTheLogStillDoes) {
  desktop::Offscreen other;
  ASSERT_TRUE(other.Open("", err)) << err;
  Rest();
  for (int i = 0; i < 5 && !other.DrawChanges(root).empty(); ++i) {
  }
  label->text = "第2天";
  EXPECT_FALSE(off.DrawChanges(root).empty());
  EXPECT_TRUE(off.DrawChanges(root).empty());
  EXPECT_FALSE(other.DrawChanges(root).empty()) << "the change the first renderer already drew";
  for (int y = 0; y < 960; y += 3)
    for (int x = 0; x < 540; x += 3) ASSERT_EQ(other.Pixel(x, y), off.Pixel(x, y)) << x << "," << y;

  // Many writes to what is not on the screen, then one to what is: far more than the log keeps.
  Rest();
  engine::Node* note = closed->AddChild("Note");
  auto* unseen = note->Add<engine::Label>();
  off.DrawChanges(root);
  const int64_t still = off.scene().stillFrames();
  for (int i = 0; i < 40000; ++i) unseen->text = std::to_string(i);
  EXPECT_TRUE(off.DrawChanges(root).empty()) << "a hidden label's text";
  sign->Get<engine::Image>()->color = {10, 200, 10, 255};
  for (int i = 0; i < 40000; ++i) unseen->text = std::to_string(i);
  EXPECT_FALSE(off.DrawChanges(root).empty()) << "behind the log";
  EXPECT_EQ(off.scene().stillFrames(), still + 1);
  EXPECT_EQ(Differences(), 0);
  // The same for a node moved and a button greyed: behind the log the nodes are compared too.
  Rest();
  sign->position.x += 40;
  for (int i = 0; i < 40000; ++i) unseen->text = std::to_string(i);
  EXPECT_FALSE(off.DrawChanges(root).empty()) << "a node moved, behind the log";
  EXPECT_EQ(Differences(), 0);
  Rest();
  buy->available = false;
  for (int i = 0; i < 40000; ++i) unseen->text = std::to_string(i);
  EXPECT_FALSE(off.DrawChanges(root).empty()) << "a button greyed, behind the log";
  EXPECT_EQ(Differences(), 0);
}

TEST_F(StillScreen, ANewSceneOrALostPictureIsDrawnWhole) {
  Rest();
  off.scene().Invalidate();
  auto regions = off.DrawChanges(root);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].w * regions[0].h, 540 * 960);
  Rest();
  // Another engine's tree, drawn by the same renderer: nothing the copies tell about it.
  engine::Engine other;
  engine::Node* ground = other.scene().root()->AddChild("Ground");
  ground->size = {540, 960};
  ground->Add<engine::Image>()->color = {10, 10, 10, 255};
  other.scene().Begin();
  EXPECT_FALSE(off.DrawChanges(other.scene().root()).empty());
  EXPECT_EQ(off.Pixel(270, 480), 0xFF0A0A0Au);
}

}  // namespace
