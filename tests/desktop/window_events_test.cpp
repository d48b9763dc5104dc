// The window's events reach the game as a player expects: clicks on what is on top, keys, the
// background notifications, and quitting when the window closes.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/sdl/desktop.h"

namespace {

// Feeds hand-made SDL events to desktop::HandleEvent and checks what reaches the game. Two buttons
// are bound to one Counter component, which counts clicks, pauses and resumes, while a WindowState
// carries the pressed node, the hovered node and the quit and resumed flags from one event to the
// next. The Events fixture builds the scene and starts it with Begin; its helpers each fill in one
// kind of event and pass it on with the same engine and state, so the order of calls within a test
// matters.
class Counter : public engine::Component {
  ENGINE_COMPONENT(Counter)
 public:
  int32_t clicks = 0;
  int32_t pauses = 0, resumes = 0;
  int32_t updates = 0;
  void Hit() { ++clicks; }
  void OnPause(bool paused) override { ++(paused ? pauses : resumes); }
  void Update(float) override { ++updates; }
  static void Reflect(engine::TypeBuilder<Counter>& t) { t.field("clicks", &Counter::clicks).op("Hit", &Counter::Hit); }
};

class Events : public ::testing::Test {
 protected:
  // Config is static because it runs before any member exists: the engine takes its settings in
  // its constructor.
  Events() : eng(Config()) {
    engine::Node* root = eng.scene().root();
    // The counter has to exist before the buttons, since Button binds each of them to it at once.
    counter = root->AddChild("Counter")->Add<Counter>();
    a = Button(root, "A", {0, 0, 0}, {200, 100});
    b = Button(root, "B", {0, 200, 0}, {200, 100});
    eng.scene().Begin();
  }
  static engine::EngineConfig Config() {
    engine::EngineConfig c;
    c.debugKeys = true;
    return c;
  }
  engine::Node* Button(engine::Node* parent, const char* name, engine::Vec3 pos, engine::Vec2 size) {
    engine::Node* n = parent->AddChild(name);
    n->position = pos;
    n->size = size;
    // The action is bound by name, so "Hit" must match the op that Counter registers in Reflect.
    // The engine:: prefix is needed because this method's own name hides the component type.
    n->Add<engine::Button>()->Bind(counter, "Hit");
    return n;
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    desktop::HandleEvent(eng, e, state);
  }
  void Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    desktop::HandleEvent(eng, e, state);
  }
  void Key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    desktop::HandleEvent(eng, e, state);
  }

  engine::Engine eng;
  Counter* counter = nullptr;
  engine::Node *a = nullptr, *b = nullptr;
  desktop::WindowState state;
};

TEST_F(Events, PressAndReleaseOnTheSameButtonClicks) {
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  EXPECT_EQ(state.pressedNode, a->id());
  EXPECT_EQ(counter->clicks, 0) << "nothing happens until the release";
  // A covers x 170 to 370 and y 430 to 530, so a release 10 pixels away from the press is still on
  // the same button.
  Mouse(SDL_MOUSEBUTTONUP, 280, 490);
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(state.pressedNode, 0u);
}

TEST_F(Events, SlidingOffTheButtonCancelsTheClick) {
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  Mouse(SDL_MOUSEBUTTONUP, 270, 680);  // released over B
  // Both buttons add to the same counter, so zero rules out a click on B as well as on A.
  EXPECT_EQ(counter->clicks, 0);
  Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);  // nothing there
  Mouse(SDL_MOUSEBUTTONUP, 270, 480);
  EXPECT_EQ(counter->clicks, 0);
}

// The pointer's moves light up the button under it; a backdrop that only swallows clicks (no
// action bound) does not light up, and leaving the window puts the light out.
TEST_F(Events, ThePointerMarksTheButtonItIsOver) {
  engine::Node* backdrop = eng.scene().root()->AddChild("Backdrop");
  backdrop->position = {0, -300, 0};
  backdrop->size = {540, 100};
  backdrop->Add<engine::Button>();
  auto move = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    desktop::HandleEvent(eng, e, state);
  };
  move(270, 480);
  EXPECT_EQ(state.hoveredNode, a->id());
  move(270, 680);
  EXPECT_EQ(state.hoveredNode, b->id());
  move(270, 180);
  EXPECT_EQ(state.hoveredNode, 0u) << "over the backdrop";
  // The pointer goes back onto A first, so that leaving the window has a mark to clear.
  move(270, 480);
  Window(SDL_WINDOWEVENT_LEAVE);
  EXPECT_EQ(state.hoveredNode, 0u);
}

TEST_F(Events, HiddenButtonsTakeNoClicks) {
  a->scale = {0, 0, 0};
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  Mouse(SDL_MOUSEBUTTONUP, 270, 480);
  EXPECT_EQ(counter->clicks, 0);
}

TEST_F(Events, LettersAndDigitsBecomeKeysForTheNextFrame) {
  Key(SDLK_d);
  Key(SDLK_3);
  Key(SDLK_KP_5);
  Key(SDLK_F1);  // not a game key
  // Keys sent between frames become visible to GetKeyDown once BeginFrame has run.
  eng.input().BeginFrame();
  EXPECT_TRUE(eng.input().GetKeyDown('D'));
  EXPECT_TRUE(eng.input().GetKeyDown('3'));
  EXPECT_TRUE(eng.input().GetKeyDown('5'));
  EXPECT_FALSE(eng.input().GetKeyDown('A'));
  eng.input().EndFrame();
  Key(SDLK_a, /*repeat=*/true);
  // A fresh key in the same frame shows that input still arrives, so the missing 'A' is due to the
  // repeat flag alone.
  Key(SDLK_KP_0);
  eng.input().BeginFrame();
  EXPECT_TRUE(eng.input().GetKeyDown('0'));
  EXPECT_FALSE(eng.input().GetKeyDown('D')) << "a key is down in one frame only";
  EXPECT_FALSE(eng.input().GetKeyDown('A')) << "auto-repeat is not a new key press";
  eng.input().EndFrame();
}

TEST_F(Events, MinimisingOrHidingGoesToTheBackgroundAndRestoringReturns) {
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(eng.inBackground()) << "a visible window without focus keeps running";
  Window(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(eng.inBackground());
  EXPECT_EQ(counter->pauses, 1);
  Window(SDL_WINDOWEVENT_HIDDEN);
  EXPECT_EQ(counter->pauses, 1) << "one notification for one trip to the background";
  Window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(eng.inBackground());
  EXPECT_EQ(counter->resumes, 1);
  EXPECT_TRUE(state.resumed);
  Window(SDL_WINDOWEVENT_SHOWN);
  EXPECT_EQ(counter->resumes, 1);
  // Hiding without minimising is a second full trip, which takes both counts from 1 to 2.
  Window(SDL_WINDOWEVENT_HIDDEN);
  Window(SDL_WINDOWEVENT_SHOWN);
  EXPECT_EQ(counter->pauses, 2);
  EXPECT_EQ(counter->resumes, 2);
}

TEST_F(Events, ClosingTheWindowQuits) {
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(state.quit);
  // A second state starts with no quit request, so the flag set by the first event cannot satisfy
  // this check.
  desktop::WindowState other;
  SDL_Event e{};
  e.type = SDL_QUIT;
  desktop::HandleEvent(eng, e, other);
  EXPECT_TRUE(other.quit);
}

}  // namespace
