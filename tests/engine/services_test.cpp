// The engine services the screens stand on: labels, images, buttons and audio; the preference
// store; text resources; debug keys; the log; random numbers and the wall clock; loading a
// scene by name; the reflection registry the console and the settings go through; and the
// console's table of commands.
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "engine/console.h"
#include "engine/ordered_map.h"
#include "engine/ui.h"
#include "probe.h"
#include "support/game_fixture.h"

namespace enginetest {
namespace {

using engine::Json;
using engine::Node;
using ::testing::ElementsAre;

using ServicesTest = World;

// ---- labels, images, buttons, audio -----------------------------------------------------------

TEST_F(ServicesTest, LabelTextKeepsColourMarkUpAndImageKeepsFillAndColourThroughTheRegistry) {
  Node* n = root()->AddChild("Price");
  auto* label = n->Add<engine::Label>();
  auto* image = n->Add<engine::Image>();
  Begin();
  // The mark-up tags are part of the stored string. Nothing on the way in or out may strip or
  // interpret them, so the field and the registry's getter must both return the text exactly as
  // written.
  const std::string marked = "<color=#666600>第3天</color> 售价16元";
  const engine::TypeInfo& lt = label->Type();
  std::string err;
  ASSERT_TRUE(lt.Field("text")->set(label, Json(marked), err)) << err;
  EXPECT_EQ(label->text, marked);
  EXPECT_EQ(lt.Field("text")->get(label), Json(marked));

  const engine::TypeInfo& it = image->Type();
  // 0.25 is a power of two, so it survives the step from the JSON double to the float unchanged
  // and the exact comparison below holds.
  ASSERT_TRUE(it.Field("fillAmount")->set(image, Json(0.25), err)) << err;
  ASSERT_TRUE(it.Field("color")->set(image, Json::array({54, 133, 10, 255}), err)) << err;
  EXPECT_EQ(image->fillAmount, 0.25f);
  EXPECT_EQ(image->color, (engine::Color{54, 133, 10, 255}));
  EXPECT_EQ(it.Field("color")->get(image), Json::array({54, 133, 10, 255}));
  // A colour of the wrong shape or range is refused and leaves the image as it was.
  EXPECT_FALSE(it.Field("color")->set(image, Json::array({1, 2}), err));
  // 256 is one past the largest channel value. Cut down to a byte it would become 0, so the range
  // has to be checked before the value is narrowed.
  EXPECT_FALSE(it.Field("color")->set(image, Json::array({256, 0, 0, 255}), err));
  EXPECT_EQ(image->color, (engine::Color{54, 133, 10, 255}));
}

// Every way the game writes a drawable's look, a node's place or a button's availability is
// written down in the look log by the field it changed; reads, and writes of the value a field
// already holds, are not.
TEST_F(ServicesTest, ChangesToALookAreLoggedByTheirFieldAndReadsAreNot) {
  Node* n = root()->AddChild("Card");
  auto* label = n->Add<engine::Label>();
  auto* image = n->Add<engine::Image>();
  auto* chart = n->Add<engine::Chart>();
  auto* button = n->Add<engine::Button>();
  label->text = "第1天";
  Begin();
  // Runs one step and gathers the addresses logged while it ran, by reading the log from the end
  // position noted beforehand up to the new end. The result is a set, so a field written twice in
  // one step counts once, and the order of writes within a step is not checked.
  auto logged = [](const std::function<void()>& step) {
    const uint64_t from = engine::LookLog::End();
    step();
    std::set<const void*> fields;
    for (uint64_t i = from; i < engine::LookLog::End(); ++i) fields.insert(engine::LookLog::At(i));
    return fields;
  };
  const std::set<const void*> none;
  struct Case {
    const char* what;
    std::function<void()> step;
    std::set<const void*> fields;
  };
  // The cases run in this order on the same objects, and each starts from what the one before
  // left. The chart needs its pushed element before series[0] can be reached, and fillAmount goes
  // from 0.5 to about 0.6 before the later step sets 0.7. Moving or removing a case can turn a
  // real change into a rewrite of the same value.
  const Case cases[] = {
      {"a text written", [&] { label->text = "第2天"; }, {&label->text}},
      {"a text added to", [&] { label->text += "!"; }, {&label->text}},
      {"a text cleared", [&] { label->text.clear(); }, {&label->text}},
      {"a colour's channel", [&] { label->color.a = 90; }, {&label->color}},
      {"a whole colour",
       [&] {
         image->color = {1, 2, 3, 4};
       },
       {&image->color}},
      {"a number", [&] { image->fillAmount = 0.5f; }, {&image->fillAmount}},
      {"a number added to", [&] { image->fillAmount += 0.1f; }, {&image->fillAmount}},
      {"a choice", [&] { image->shape = engine::Shape::Circle; }, {&image->shape}},
      {"a list's element", [&] { chart->series.push_back({}); }, {&chart->series}},
      {"an element reached to be changed", [&] { chart->series[0].values.push_back(3); }, {&chart->series}},
      {"written again as it is",
       [&] {
         // The explicit copies make separate values equal to the ones held, so what is tested is
         // comparison by value and not a shortcut for assigning a field to itself.
         label->text = std::string(label->text);
         image->color = engine::Color(image->color);
         image->fillAmount = 0.7f;  // the only change
         image->fillAmount = 0.7f;
       },
       {&image->fillAmount}},
      {"read",
       [&] {
         // Reading through const references selects the const access. The case above shows that
         // indexing the list through the non-const chart already counts as a change, even before
         // anything is written to the element.
         const engine::Label& l = *label;
         std::string copy = l.text;
         copy += std::to_string(l.color.a + l.fontSize);
         const engine::Chart& c = *chart;
         for (const auto& series : c.series) copy += std::to_string(series.values.size());
         (void)(image->fillAmount < 1);
       },
       none},
      {"a node moved",
       [&] {
         n->position = {10, 20, 0};
       },
       {&n->position}},
      {"a node's coordinate moved", [&] { n->position.y += 5; }, {&n->position}},
      {"a node's scale, a coordinate at a time",
       [&] {
         // Each coordinate is logged under the address of the whole vector, so these two writes
         // give the single entry &n->scale.
         n->scale.x = 0.5f;
         n->scale.y *= 2;
       },
       {&n->scale}},
      {"a node resized and turned",
       [&] {
         n->size = {40, 50};
         n->rotationZ = 30;
       },
       {&n->size, &n->rotationZ}},
      {"a node written again as it is",
       [&] {
         // The two earlier cases left the position at {10, 25, 0}. Writing back the whole vector,
         // or one coordinate of the size, with the value it already has must log nothing.
         n->position = engine::Vec3(n->position);
         n->size.x = n->size.x;
       },
       none},
      {"a button greyed", [&] { button->available = false; }, {&button->available}},
      {"through the registry",
       [&] {
         std::string err;
         ASSERT_TRUE(label->Type().Field("text")->set(label, Json("第9天"), err)) << err;
       },
       {&label->text}},
      {"quietly",
       [&] {
         // The guard silences the log for as long as it lives, here until the lambda returns. The
         // write itself still takes place, which the check of the text after the loop confirms.
         engine::LookLog::Quiet quiet;
         label->text = "不记";
       },
       none},
  };
  // The case's name is printed on a mismatch, since the addresses in the two sets would not tell a
  // reader which step failed.
  for (const Case& c : cases) EXPECT_EQ(logged(c.step), c.fields) << c.what;
  EXPECT_EQ(label->text, "不记");
  EXPECT_EQ(label->color.a, 90);
  EXPECT_EQ(image->color, (engine::Color{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(image->fillAmount, 0.7f);
}

// The label that shows an object's text is answered from what was found before while nothing
// came or went: asked again after each change under the object, it follows every one.
TEST_F(ServicesTest, TheLabelOfAnObjectFollowsLabelsThatComeAndGoUnderIt) {
  Node* button = root()->AddChild("Button");
  Node* caption = button->AddChild("Caption");
  Begin();
  // Asking before there is a label matters: the answer "none" may be remembered too, and it has to
  // be dropped when the caption gains a label in the next step.
  EXPECT_EQ(engine::LabelOf(button), nullptr);
  auto* deep = caption->Add<engine::Label>();
  EXPECT_EQ(engine::LabelOf(button), deep) << "a label added below";
  auto* own = button->Add<engine::Label>();
  EXPECT_EQ(engine::LabelOf(button), own) << "one on the object itself comes first";
  button->Remove<engine::Label>();
  // The removed component is checked after a frame has passed, while the destroyed child further
  // down must be gone from the answer straight away, with no frame in between.
  Frame();
  EXPECT_EQ(engine::LabelOf(button), deep) << "its own removed";
  Node* copy = scene().Copy(button, root());
  // The copy has no label of its own on top, so the search goes down to its child. It must find
  // the child's copy, not the label under the original button that was found a moment ago.
  EXPECT_EQ(engine::LabelOf(copy), copy->child(0)->Get<engine::Label>()) << "a copy's own";
  scene().Destroy(caption);
  EXPECT_EQ(engine::LabelOf(button), nullptr) << "the child holding it destroyed";
  Frame();
  // A new object where the freed one was (the pools reuse blocks) is a new question.
  Node* again = root()->AddChild("Again");
  EXPECT_EQ(engine::LabelOf(again), nullptr);
  // SetText is given the copied button, not its caption, and the text must land on the label found
  // below it.
  engine::SetText(copy, "第2天");
  EXPECT_EQ(copy->child(0)->Get<engine::Label>()->text, "第2天");
}

TEST_F(ServicesTest, ButtonClickRunsTheNodesClickStepsThenTheBoundOperation) {
  Probe* target = ProbeAt(root(), "Target");
  Node* buttonNode = root()->AddChild("Button");
  buttonNode->Add<Probe>("Sound");  // stands for the click sound on the button's node
  auto* button = buttonNode->Add<engine::Button>();
  // The operation's name and its arguments are kept with the button and used again at each click,
  // so every click adds 5 to the target.
  button->Bind(target, "Add", Json::array({5}));
  Begin();
  std::string err;
  ASSERT_TRUE(button->Click(&err)) << err;
  EXPECT_EQ(target->count, 5);
  EXPECT_THAT(Entries("click:"), ElementsAre("click:Sound"));
  EXPECT_THAT(Entries("click:Target"), ElementsAre()) << "the target is not on the button's node";

  // The registered Click operation is what the console and the desktop's click test call.
  Json result;
  // This second click goes through the registry and must do the same work as the direct call: the
  // count goes from 5 to 10 with no new binding.
  ASSERT_TRUE(button->Type().Op("Click")->invoke(button, Json::array(), result, err)) << err;
  EXPECT_EQ(target->count, 10);
}

TEST_F(ServicesTest, ButtonWithABadBindingRefusesWithoutHarm) {
  Probe* target = ProbeAt(root(), "Target");
  auto* wrongOp = root()->AddChild("WrongOp")->Add<engine::Button>();
  // Binding an operation that does not exist raises nothing here. The name is refused at the
  // click, and the message must include it so that the faulty binding can be found.
  wrongOp->Bind(target, "NoSuchOp");
  auto* wrongArgs = root()->AddChild("WrongArgs")->Add<engine::Button>();
  // The operation exists but takes a number, so the refusal comes from checking the arguments, and
  // the target's count must stay at 0.
  wrongArgs->Bind(target, "Add", Json::array({"five"}));
  // A button with no binding is a valid one: its click runs the steps on its own node and reports
  // success.
  auto* decorative = root()->AddChild("Decorative")->Add<engine::Button>();
  decorative->node()->Add<Probe>("Deco");
  auto* gone = root()->AddChild("Gone")->Add<engine::Button>();
  Probe* doomed = ProbeAt(root(), "Doomed");
  gone->Bind(doomed, "Add", Json::array({1}));
  Begin();
  std::string err;
  EXPECT_FALSE(wrongOp->Click(&err));
  EXPECT_NE(err.find("NoSuchOp"), std::string::npos) << err;
  EXPECT_FALSE(wrongArgs->Click(&err));
  EXPECT_EQ(target->count, 0);
  EXPECT_TRUE(decorative->Click(&err));
  EXPECT_THAT(Entries("click:"), ElementsAre("click:Deco"));
  // The target goes away after the binding was made. The click has to notice this and refuse, not
  // call into the destroyed object.
  scene().Destroy(doomed->node());
  EXPECT_FALSE(gone->Click(&err));
  EXPECT_EQ(doomed->count, 0);
}

TEST_F(ServicesTest, AButtonIgnoresClicksForItsHoldOffInRealTimeFromItsFirstFrame) {
  Probe* target = ProbeAt(root(), "Target");
  auto* button = root()->AddChild("Offer")->Add<engine::Button>();
  button->Bind(target, "Add", Json::array({1}));
  button->holdOff = 0.5f;
  Begin();
  // With game time at 100 times real time, the first frame of 0.2 s would already count as 20 s
  // and end the hold-off of 0.5 s. The checks below hold only if the guard ignores the scale.
  eng->time().timeScale = 100;  // a catch-up races game time on; the guard counts real seconds
  auto clicks = [](engine::Button* b) {
    std::string err;
    EXPECT_TRUE(b->Click(&err)) << err;  // an ignored click is no failure
  };
  // Before the first frame the hold-off has not begun to run, so the click is swallowed however
  // long ago the button was made.
  clicks(button);
  EXPECT_EQ(target->count, 0) << "before its first frame";
  Frame(0.2f);  // the first frame counts whole
  clicks(button);
  Frame(0.2f);
  clicks(button);
  EXPECT_EQ(target->count, 0) << "0.4 s in";
  Frame(0.1f);
  clicks(button);
  EXPECT_EQ(target->count, 1) << "0.5 s in";

  // A copy is a button that appears anew: its own guard, from its own first frame.
  auto* again = scene().Copy(button->node(), root())->Get<engine::Button>();
  // The original's guard ran out long ago, but the copy must not inherit that. It ignores this
  // click and the one at 0.3 s, and accepts the one at 0.6 s.
  clicks(again);
  Frame(0.3f);
  clicks(again);
  EXPECT_EQ(target->count, 1);
  Frame(0.3f);
  clicks(again);
  clicks(button);
  // One click from before, one from the copy and one from the original make 3. The copy therefore
  // kept the binding to the same target.
  EXPECT_EQ(target->count, 3);
}

// Writes down the clip and the volume as they are at the moment of each play, so later changes to
// the source do not alter earlier entries.
class RecordingAudio : public engine::AudioBackend {
 public:
  std::vector<std::pair<std::string, float>> played;
  void Play(const engine::AudioSource& s) override { played.emplace_back(s.clip, s.volume); }
};

TEST_F(ServicesTest, AudioSourcePlaysThroughTheBackendAtItsVolume) {
  auto backend = std::make_unique<RecordingAudio>();
  // The pointer is taken before the move because the engine owns the backend from then on. It may
  // be used only while the engine keeps this backend.
  RecordingAudio* audio = backend.get();
  eng->SetAudioBackend(std::move(backend));
  auto* click = root()->AddChild("Click")->Add<engine::AudioSource>();
  click->clip = "click";
  click->volume = 0.5f;
  auto* music = root()->AddChild("Music")->Add<engine::AudioSource>();
  music->clip = "bgm";
  music->playOnStart = true;
  Begin();
  // Begin alone plays nothing. A source with playOnStart set is started by the first frame.
  EXPECT_TRUE(audio->played.empty());
  Frame();  // start steps: the music begins
  click->Play();
  click->volume = 0;  // the sound switch turned off
  click->Play();
  // A source at volume 0 still reaches the backend, with 0 as its volume, and still adds to
  // playCount. Muting changes how loud a play is, not whether it happens.
  EXPECT_EQ(audio->played,
            (std::vector<std::pair<std::string, float>>{{"bgm", 1.0f}, {"click", 0.5f}, {"click", 0.0f}}));
  EXPECT_EQ(click->playCount, 2);
}

// No backend is set here, so the engine's own default is in use. A play through the registry and a
// direct one must both be counted, which lets other tests check for sounds without any audio
// output.
TEST_F(ServicesTest, SilentBackendPlaysNothingAndCountsThePlays) {
  auto* src = root()->AddChild("Src")->Add<engine::AudioSource>();
  Begin();
  Json result;
  std::string err;
  ASSERT_TRUE(src->Type().Op("Play")->invoke(src, Json::array(), result, err)) << err;
  src->Play();
  EXPECT_EQ(src->playCount, 2);
}

// ---- preference store -------------------------------------------------------------------------

// Commits in the store's write-ahead log so far: each transaction ends with one commit frame.
int CountWalCommits(const std::string& dbPath) {
  // SQLite keeps the log next to the database, under the same name with "-wal" added. If it does
  // not exist, nothing has been committed through it and the count is 0.
  std::ifstream in(dbPath + "-wal", std::ios::binary);
  if (!in) return 0;
  std::vector<unsigned char> wal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The log's numbers are stored with the highest byte first. The bytes are widened to uint32_t
  // before shifting, because a byte of 128 or more shifted by 24 would overflow a signed int.
  auto be32 = [&](size_t at) {
    return (uint32_t{wal[at]} << 24) | (uint32_t{wal[at + 1]} << 16) | (uint32_t{wal[at + 2]} << 8) | wal[at + 3];
  };
  // The file header takes 32 bytes. A shorter file has no complete header to read the page size
  // and salts from, and so no frames either.
  if (wal.size() < 32) return 0;
  const uint32_t pageSize = be32(8);
  // The salts change when the log is started over, and old frames can remain behind the new ones
  // in the file. Only frames carrying the header's two salts belong to the current log.
  const uint32_t salt1 = be32(16), salt2 = be32(20);
  int commits = 0;
  // A frame is a 24-byte header followed by one page. With pages of 4096 bytes the frames start at
  // 32, 4152, 8272 and so on. An incomplete frame at the end is left out by the loop's condition.
  // The word at offset 4 is nonzero only in the frame that ends a transaction.
  for (size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize)
    if (be32(at + 8) == salt1 && be32(at + 12) == salt2 && be32(at + 4) != 0) ++commits;
  return commits;
}

TEST(PrefsTest, StoresIntegersAndStringsWithHasKeyAndDelete) {
  engine::Prefs prefs;
  std::string err;
  ASSERT_TRUE(prefs.Open("", err)) << err;
  // A stored 0 has to be told apart from an absent key: it is read below with a fallback of 1 and
  // must still give 0.
  prefs.SetInt("Music", 0);
  prefs.SetString("data", "{\"money\":100,\"名\":\"烤冷面\"}");
  // The smallest 32-bit integer, written as a difference because 2147483648 on its own does not
  // fit an int.
  prefs.SetInt("Achievement1", -2147483647 - 1);
  EXPECT_TRUE(prefs.HasKey("Music"));
  EXPECT_EQ(prefs.GetInt("Music", 1), 0);
  EXPECT_EQ(prefs.GetString("data"), "{\"money\":100,\"名\":\"烤冷面\"}");
  EXPECT_EQ(prefs.GetInt("Achievement1"), -2147483647 - 1);
  EXPECT_FALSE(prefs.HasKey("SoundEffect"));
  EXPECT_EQ(prefs.GetInt("SoundEffect", 1), 1) << "an absent key reads as the fallback";
  EXPECT_EQ(prefs.GetInt("data", 9), 9) << "a string read as an integer gives the fallback";
  prefs.SetString("Music", "loud");  // a key changes kind when written with the other kind
  EXPECT_EQ(prefs.GetString("Music"), "loud");
  prefs.DeleteKey("data");
  EXPECT_FALSE(prefs.HasKey("data"));
  EXPECT_EQ(prefs.Dump(), (Json{{"Achievement1", -2147483647 - 1}, {"Music", "loud"}}));
}

// A reader that summed a map (the meals owned, the sales) may skip it while its version holds:
// every change moves it, and so does every mutable look that could change an entry.
TEST(OrderedMapTest, TheVersionMovesWithEveryChangeAndMutableLookButNotWithReads) {
  engine::OrderedMap<int32_t, int32_t> map, other;
  map[1] = 10;
  other[7] = 70;
  uint64_t seen = map.version();
  // Compares with the version last seen and then takes the current one as the new mark, so each
  // call answers only for what happened since the call before it.
  auto moved = [&] {
    const bool did = map.version() != seen;
    seen = map.version();
    return did;
  };
  // The steps build on each other: key 1 must still be there to be reached through find, and key 2
  // must exist to be erased. For the assigned and the moved-in map, taking over contents is a
  // change like any other, whatever version the source map had.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"an entry added", [&] { map[2] = 20; }},
      {"an entry written through []", [&] { map[2] = 21; }},
      {"an entry reached to be written", [&] { *map.find(1) = 11; }},
      {"an entry erased", [&] { map.erase(2); }},
      {"a map of an older version assigned", [&] { map = other; }},
      {"a map moved in", [&] { map = engine::OrderedMap<int32_t, int32_t>(other); }},
      {"cleared", [&] { map.clear(); }},
  };
  for (const auto& [what, step] : steps) {
    step();
    EXPECT_TRUE(moved()) << what;
    // The reads go through a const reference on purpose. Calling find on the non-const map hands
    // out something that can be written through, and the third step shows that this alone moves
    // the version.
    const auto& reader = map;
    int64_t sum = 0;
    for (auto [k, v] : reader) sum += k + v;
    (void)reader.find(7);
    (void)reader.contains(1);
    (void)reader.size();
    EXPECT_FALSE(moved()) << "reads after " << what << " (sum " << sum << ")";
  }
  // The map is empty after the last step, so this erase changes nothing. It must return false and
  // leave the version alone, or readers would add up the map again for no reason.
  EXPECT_FALSE(map.erase(99));
  EXPECT_FALSE(moved()) << "erasing what is not there";
}

TEST(PrefsTest, TheChangeCountMovesWithEveryWriteAndDeleteAndWithAStoreOpenedButNotWithReads) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite3";
  engine::Prefs prefs;
  std::string err;
  ASSERT_TRUE(prefs.Open(path, err)) << err;
  uint64_t seen = prefs.changes();
  auto moved = [&] {
    const bool did = prefs.changes() != seen;
    seen = prefs.changes();
    return did;
  };
  // The deletion needs the note written by the step before it. Opening the same path again must
  // also move the count, because whatever a reader remembered came from the store as it was
  // before.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"an integer written", [&] { prefs.SetInt("Music", 0); }},
      {"a string written", [&] { prefs.SetString("note", "第3天"); }},
      {"a key deleted", [&] { prefs.DeleteKey("note"); }},
      {"the store opened again", [&] { ASSERT_TRUE(prefs.Open(path, err)) << err; }},
  };
  for (const auto& [what, step] : steps) {
    step();
    EXPECT_TRUE(moved()) << what;
    (void)prefs.GetInt("Music");
    (void)prefs.HasKey("note");
    (void)prefs.GetString("note");
    // Polling and saving move data to storage or report on it, but the values a reader sees stay
    // the same, so neither may move the count.
    prefs.Poll();
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(moved()) << "reads and writes to storage after " << what;
  }
}

TEST(PrefsTest, ReopeningFromDiskShowsOnlyWhatWasWrittenToStorage) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite3";
  std::string err;
  {
    engine::Prefs prefs;
    ASSERT_TRUE(prefs.Open(path, err)) << err;
    prefs.SetInt("kept", 7);
    prefs.SetString("text", "第2天");
    prefs.SetInt("gone", 1);
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("gone");
    prefs.SetInt("kept", 8);
    ASSERT_TRUE(prefs.Save());
    // None of these three changes is followed by a save, so closing the store drops them. The
    // reopened store shows kept as 8 and not 9, still has the text, and knows nothing of
    // "unsaved".
    prefs.SetInt("unsaved", 5);
    prefs.SetInt("kept", 9);
    prefs.DeleteKey("text");
  }  // closed without a final write-to-storage
  engine::Prefs reopened;
  ASSERT_TRUE(reopened.Open(path, err)) << err;
  EXPECT_EQ(reopened.Dump(), (Json{{"kept", 8}, {"text", "第2天"}}));
}

TEST(PrefsTest, EachWriteToStorageIsOneTransaction) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite3";
  engine::Prefs prefs;
  std::string err;
  ASSERT_TRUE(prefs.Open(path, err)) << err;
  // Opening the store may itself have committed something, so the test counts from here and looks
  // only at the difference.
  const int before = CountWalCommits(path);
  // A value this long needs several frames in the log, but only the last frame of a transaction is
  // marked as a commit. That is why commits are counted and not frames.
  prefs.SetString("data", std::string(20000, 'x'));  // spans several pages
  prefs.SetInt("Music", 1);
  prefs.SetInt("SoundEffect", 0);
  // This key was never written. Deleting it must neither fail nor cost a transaction of its own.
  prefs.DeleteKey("Achievement3");
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(CountWalCommits(path) - before, 1);
  ASSERT_TRUE(prefs.Save());  // nothing changed: nothing written
  EXPECT_EQ(CountWalCommits(path) - before, 1);
  prefs.SetInt("Music", 0);
  ASSERT_TRUE(prefs.Save());
  EXPECT_EQ(CountWalCommits(path) - before, 2);
}

TEST(PrefsTest, AWriteRefusedByTheDiskKeepsTheChangesForTheNextWrite) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite3";
  engine::Prefs prefs;
  std::string err;
  ASSERT_TRUE(prefs.Open(path, err)) << err;
  prefs.SetInt("a", 1);
  ASSERT_TRUE(prefs.Save());

  // Another writer holds the store: the save cannot begin its transaction.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without anything being written. A plain BEGIN
  // would wait for the first write and would not block the save.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  prefs.SetInt("a", 2);
  prefs.SetInt("b", 3);
  EXPECT_FALSE(prefs.Save());
  ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  {
    engine::Prefs reader;
    // A second, read-only store shows what is really on the disk, while the first one already
    // holds the new values in memory. It is closed again before the next save.
    ASSERT_TRUE(reader.OpenReadOnly(path, err)) << err;
    EXPECT_EQ(reader.Dump(), (Json{{"a", 1}})) << "nothing of the refused write reached the disk";
  }
  // Nothing has been set since the refused save, so this one succeeds in full only if the store
  // still knows that a and b are unwritten.
  ASSERT_TRUE(prefs.Save());
  engine::Prefs reader;
  ASSERT_TRUE(reader.OpenReadOnly(path, err)) << err;
  EXPECT_EQ(reader.Dump(), (Json{{"a", 2}, {"b", 3}}));
}

// Writes handed to the store's own thread: they reach the disk in the order given, a refused one
// is reported once through Poll() under the caller's words and its changes go out with the next,
// and closing the store (the game quitting) finishes every write handed over before it returns.
TEST(PrefsTest, WritesHandedOverLandInOrderReportTheirFailuresAndFinishOnClose) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite3";
  std::string err;
  {
    engine::Prefs prefs;
    ASSERT_TRUE(prefs.Open(path, err)) << err;
    prefs.SetInt("a", 1);
    // The first write holds a as 1 and the second as 2. Landing in the wrong order would leave 1
    // on the disk.
    prefs.SaveInBackground("first");
    prefs.SetInt("a", 2);
    prefs.SetString("b", "第2天");
    prefs.SaveInBackground("second");
    // A result can be polled only once the writer has finished, so without this wait an empty
    // answer from Poll would prove nothing.
    prefs.WaitForWrites();
    EXPECT_TRUE(prefs.Poll().empty());
    EXPECT_EQ(prefs.lastFailure(), engine::Prefs::Failure::None);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs.SetInt("c", 3);
    prefs.SaveInBackground("the saved game could not be written");
    // The wait must come while the other connection still holds the lock. After the COMMIT the
    // writer could get through, and the failure this test needs might not occur.
    prefs.WaitForWrites();
    ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const std::vector<std::string> failed = prefs.Poll();
    ASSERT_EQ(failed.size(), 1u);
    // rfind with a start position of 0 can match only at the beginning, so this tests for a
    // prefix. The caller's words come first and the reason follows the colon.
    EXPECT_EQ(failed[0].rfind("the saved game could not be written: ", 0), 0u) << failed[0];
    EXPECT_EQ(prefs.lastFailure(), engine::Prefs::Failure::Busy);
    EXPECT_TRUE(prefs.Poll().empty()) << "a failure is reported once";

    prefs.SetInt("d", 4);
    // The scope ends right after this call, so closing has to wait for the writer. The write also
    // carries c, left over from the refused one, which is why both c and d are expected below.
    prefs.SaveInBackground("third");
  }  // closed at once, the last write still in the writer's hands
  engine::Prefs reader;
  ASSERT_TRUE(reader.OpenReadOnly(path, err)) << err;
  EXPECT_EQ(reader.Dump(), (Json{{"a", 2}, {"b", "第2天"}, {"c", 3}, {"d", 4}}));
}

// The user's data directory: XDG first, then the home directory; with neither and the working
// directory deleted under the game, a path still comes back (the store then refuses to open
// with a message) instead of the start-up throwing.
TEST(PrefsTest, DataDirectoryFollowsXdgThenHomeAndSurvivesAVanishedWorkingDirectory) {
  // Copies the value into a string, because the pointer from getenv may no longer be valid after
  // setenv. An unset variable gives nullopt, which keeps it apart from one that is set but empty.
  auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  const std::filesystem::path cwd = std::filesystem::current_path();

  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  setenv("HOME", "/home/cook", 1);
  EXPECT_EQ(engine::DefaultDataDir(), "/xdg/data/snackstall");
  // An empty XDG_DATA_HOME counts as not set, so the home directory is used and the result is not
  // a path starting at the root.
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(engine::DefaultDataDir(), "/home/cook/.local/share/snackstall");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  {
    testing_support::TempDir gone;
    // The process first moves into the directory and then deletes it, which leaves it with a
    // working directory that can no longer be looked up.
    std::filesystem::current_path(gone.path());
    std::filesystem::remove(gone.path());
    std::string dir;
    EXPECT_NO_THROW(dir = engine::DefaultDataDir());
    EXPECT_NE(dir.find(".snackstall"), std::string::npos) << dir;
    // The working directory belongs to the whole process, so it is put back before later tests
    // resolve relative paths.
    std::filesystem::current_path(cwd);
  }
  // Only variables that were set before are put back. One that was absent stays absent, as the
  // unsetenv calls above left it.
  if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
  if (home) setenv("HOME", home->c_str(), 1);
}

// ---- resources --------------------------------------------------------------------------------

TEST(ResourcesTest, TextByNameFromTheAssetsDirectory) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() + "/Data");
  const std::string csv = "id,name,\r\n编号,名称,\r\n";
  // Binary mode keeps the "\r\n" endings exactly as written. The stream is a temporary, closed at
  // the end of the statement, so the whole file is there before it is read.
  std::ofstream(dir.path() + "/Data/Meal.csv", std::ios::binary) << csv;
  std::ofstream(dir.path() + "/settings.json", std::ios::binary) << "{}";
  engine::Resources res;
  res.assetsDir = dir.path();
  ASSERT_TRUE(res.LoadText("Data/Meal").has_value());
  EXPECT_EQ(*res.LoadText("Data/Meal"), csv) << "bytes as stored, line endings included";
  EXPECT_EQ(res.LoadText("settings.json").value_or(""), "{}") << "a name with its own extension stands as it is";
  EXPECT_FALSE(res.LoadText("Data/Crazy").has_value());
  EXPECT_FALSE(res.LoadText("Data").has_value()) << "a directory is not a text";
}

// ---- input, log, random, clock ---------------------------------------------------------------

TEST(InputTest, KeyGoesDownInTheNextFrameOnlyAndOnlyWithDebugKeys) {
  for (bool debug : {true, false}) {
    engine::EngineConfig cfg;
    cfg.debugKeys = debug;
    engine::Engine eng(cfg);
    Probe* p = eng.scene().root()->AddChild("P")->Add<Probe>("P");
    std::vector<int> downAt;
    p->onUpdate = [&](Probe& self) {
      if (self.engine().input().GetKeyDown('D')) downAt.push_back(self.updates);
      // The check comes before this press within the same update, and frame 3 must not report the
      // key. The presses before frame 1 and during frame 3 are seen in frames 1 and 4, which gives
      // the expected {1, 4}.
      if (self.updates == 3) self.engine().input().Press('D');  // pressed during frame 3
    };
    eng.scene().Begin();
    eng.input().Press('D');  // pressed before frame 1
    EXPECT_FALSE(eng.input().GetKeyDown('D')) << "not down before the frame";
    for (int i = 0; i < 6; ++i) eng.Frame(1.0f / 60);
    if (debug)
      EXPECT_THAT(downAt, ElementsAre(1, 4));
    else
      EXPECT_THAT(downAt, ElementsAre());
    Journal().clear();
  }
}

TEST(LogTest, KeepsPlainAndErrorLinesInOrder) {
  engine::Log log;
  log.Info("第1天");
  log.Error("File does not exist.");
  log.Info("day 2");
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].text, "第1天");
  EXPECT_FALSE(log.lines()[0].error);
  EXPECT_EQ(log.lines()[1].text, "File does not exist.");
  EXPECT_TRUE(log.lines()[1].error);
  EXPECT_FALSE(log.lines()[2].error);
}

TEST(RandomTest, SameSeedSameSequence) {
  engine::Random a(42), b(42), c(43);
  std::vector<int32_t> sa, sb, sc;
  for (int i = 0; i < 50; ++i) {
    sa.push_back(a.Range(0, 1000));
    sb.push_back(b.Range(0, 1000));
    sc.push_back(c.Range(0, 1000));
  }
  EXPECT_EQ(sa, sb);
  // The seeds are fixed, so this outcome is the same on every run of the same generator and cannot
  // fail now and then by chance.
  EXPECT_NE(sa, sc);
  a.Seed(42);
  EXPECT_EQ(a.Range(0, 1000), sa[0]) << "reseeding restarts the sequence";
}

TEST(RandomTest, IntegerRangesAreHalfOpen) {
  struct Case {
    int32_t lo, hi;
  };
  engine::Random r(7);
  // The ranges cover a single value, a start at zero, a span across zero (-2, -1 and 0) and ten
  // values starting at 1.
  for (Case c : {Case{3, 4}, Case{0, 3}, Case{-2, 1}, Case{1, 11}}) {
    std::set<int32_t> seen;
    // 2000 draws over at most ten values make it practically certain that each one turns up, so
    // the size of the set shows that no value of the range is left out.
    for (int i = 0; i < 2000; ++i) {
      int32_t v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi) << "the upper bound is never drawn";
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo)) << "every value of [" << c.lo << ", " << c.hi << ") drawn";
  }
  EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its lower bound";
  for (int i = 0; i < 100; ++i) {
    float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

TEST(RandomTest, EngineSeedMakesTheGameRepeatable) {
  engine::EngineConfig cfg;
  cfg.seed = 99;
  // Both engines are built from the same configuration and each has its own generator. Drawing
  // from one must not move the other, or the pairs would drift apart.
  engine::Engine a(cfg), b(cfg);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.random().Range(0, 100000), b.random().Range(0, 100000));
}

TEST(ClockTest, WallClockCanBePinnedAndReleased) {
  engine::WallClock clock;
  clock.Set(1700000000);
  EXPECT_EQ(clock.NowUnixSeconds(), 1700000000);
  // Zero is a time like any other. A pinned clock must not take it to mean "not pinned", which is
  // why releasing the clock is a separate call.
  clock.Set(0);
  EXPECT_EQ(clock.NowUnixSeconds(), 0);
  clock.Unpin();
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The two clocks are read one after the other and both are cut to whole seconds, so they may
  // differ by one when a second passes in between. The tolerance allows for that.
  EXPECT_NEAR(static_cast<double>(clock.NowUnixSeconds()), static_cast<double>(now), 2.0);
}

// ---- scene loading ----------------------------------------------------------------------------

TEST_F(ServicesTest, LoadingASceneByNameRebuildsItAtTheEndOfTheFrame) {
  // Counts how often the scene was built and goes into the probe's label, so that Screen1 and
  // Screen2 can be told apart in the journal.
  int builds = 0;
  eng->RegisterScene("Test", [&](engine::Scene& s, std::string&) {
    ++builds;
    s.root()->AddChild("Screen")->Add<Probe>("Screen" + std::to_string(builds));
    return true;
  });
  std::string err;
  ASSERT_TRUE(eng->LoadSceneNow("Test", err)) << err;
  Frame();
  Probe* first = eng->scene().root()->child(0)->Get<Probe>();
  bool oldCallRan = false;
  // Scheduled in the old scene with no owner, so it cannot be dropped on account of an owner being
  // destroyed. Only the change of scene can cancel it.
  eng->scheduler().After(0.5f, nullptr, [&] { oldCallRan = true; });
  // The request comes from inside the update of a probe that the load will free. It has to wait
  // until the updates are over, or the object would be destroyed while its own callback is
  // running.
  first->onUpdate = [&](Probe& self) { self.engine().LoadScene("Test"); };
  Journal().clear();
  Frame();
  EXPECT_EQ(builds, 2);
  // The old scene is freed before the new one is built, so the two never exist side by side. From
  // here on the pointer to the first probe must not be used.
  EXPECT_THAT(Journal(), ElementsAre("update:Screen1", "freed:Screen1", "create:Screen2"));
  // Two frames of a third of a second make about 0.67 s, which is past the 0.5 s the old call was
  // waiting for.
  Frame(1.0f / 3.0f);
  Frame(1.0f / 3.0f);
  EXPECT_FALSE(oldCallRan) << "calls of the old scene do not run in the new one";
  EXPECT_EQ(eng->scene().root()->child(0)->Get<Probe>()->label, "Screen2");

  // An unknown scene is refused with a log line and the running scene stays.
  eng->LoadScene("Nowhere");
  // LoadScene returns no result, so an unknown name can only show up once the frame has handled
  // the request, as an error line in the log.
  Frame();
  EXPECT_EQ(eng->scene().root()->child(0)->Get<Probe>()->label, "Screen2");
  ASSERT_FALSE(eng->log().lines().empty());
  EXPECT_TRUE(eng->log().lines().back().error);
  EXPECT_NE(eng->log().lines().back().text.find("Nowhere"), std::string::npos);
}

// ---- reflection -------------------------------------------------------------------------------

TEST_F(ServicesTest, RegistryReachesFieldsAndOperationsByName) {
  Probe* p = ProbeAt(root(), "P");
  Node* other = root()->AddChild("Other");
  p->other = other;
  const engine::TypeInfo& t = p->Type();
  EXPECT_EQ(t.name, "Probe");
  std::string err;
  Json result;
  ASSERT_TRUE(t.Field("count")->set(p, Json(12), err)) << err;
  EXPECT_EQ(p->count, 12);
  EXPECT_EQ(t.Field("count")->get(p), Json(12));
  ASSERT_TRUE(t.Field("factor")->set(p, Json(2), err)) << "an integer is a fine number: " << err;
  EXPECT_EQ(p->factor, 2.0f);
  // A reference to a node reads as the node's path from the root, since a pointer has no meaning
  // in JSON.
  EXPECT_EQ(t.Field("other")->get(p), Json("Root/Other"));
  EXPECT_EQ(t.Field("other")->kind, engine::FieldKind::NodeRef);
  EXPECT_EQ(t.Field("peer")->kind, engine::FieldKind::ComponentRef);
  ASSERT_TRUE(t.Op("Add")->invoke(p, Json::array({3}), result, err)) << err;
  EXPECT_EQ(p->count, 15);
  EXPECT_TRUE(result.is_null());
  // 7 times 1.5 is 10.5, and the operation returns an integer, so 10 comes back.
  ASSERT_TRUE(t.Op("Scaled")->invoke(p, Json::array({7, 1.5}), result, err)) << err;
  EXPECT_EQ(result, Json(10));
  ASSERT_TRUE(t.Op("Greet")->invoke(p, Json::array({"小吃摊", true}), result, err)) << err;
  EXPECT_EQ(result, Json("HELLO 小吃摊"));
  EXPECT_EQ(t.Field("nope"), nullptr);
  EXPECT_EQ(t.Op("nope"), nullptr);
  // A dump holds the values, not the references.
  Json dump = t.Dump(p);
  EXPECT_EQ(dump["count"], 15);
  EXPECT_EQ(dump["label"], "P");
  EXPECT_FALSE(dump.contains("other"));
}

TEST_F(ServicesTest, RegistryRefusesValuesOfTheWrongTypeAndChangesNothing) {
  Probe* p = ProbeAt(root(), "P");
  // A value other than 0 is used so that a refused write which reset the field would be noticed as
  // well.
  p->count = 4;
  const engine::TypeInfo& t = p->Type();
  struct FieldCase {
    const char* field;
    Json value;
  };
  // 4294967296 is 2 to the power of 32 and would wrap to 0 in 32 bits, and -2147483649 is one
  // below the smallest value and would wrap to the largest. 1e300 and -3.5e38 lie outside the
  // range of a float, which ends near 3.4e38. Booleans are not accepted as numbers.
  const FieldCase fields[] = {
      {"count", "4"},          {"count", 1.5},           {"count", true},     {"count", Json::array()},
      {"count", 4294967296LL}, {"count", -2147483649LL}, {"count", nullptr},  {"factor", "fast"},
      {"factor", false},       {"factor", 1e300},        {"factor", -3.5e38}, {"label", 3},
      {"label", nullptr},
  };
  for (const auto& c : fields) {
    std::string err;
    EXPECT_FALSE(t.Field(c.field)->set(p, c.value, err)) << c.field << " = " << c.value.dump();
    EXPECT_FALSE(err.empty());
  }
  EXPECT_EQ(p->count, 4);
  EXPECT_EQ(p->factor, 1.0f);
  EXPECT_EQ(p->label, "P");

  struct OpCase {
    const char* op;
    Json args;
  };
  // Covers a wrong type, too few and too many arguments, an object where a list belongs, a
  // fraction for an integer and a number too large for a float. In the two-argument calls with a
  // wrong type, one or the other position is at fault, so both must be checked before the
  // operation runs.
  const OpCase ops[] = {
      {"Add", Json::array({"1"})},        {"Add", Json::array()},
      {"Add", Json::array({1, 2})},       {"Add", Json::object()},
      {"Add", Json::array({2.5})},        {"Scaled", Json::array({1, "x"})},
      {"Greet", Json::array({"a", 1})},   {"Greet", Json::array({1, true})},
      {"Scaled", Json::array({1, 1e39})},
  };
  for (const auto& c : ops) {
    std::string err;
    Json result = "untouched";
    EXPECT_FALSE(t.Op(c.op)->invoke(p, c.args, result, err)) << c.op << " " << c.args.dump();
    EXPECT_FALSE(err.empty());
  }
  EXPECT_EQ(p->count, 4) << "a refused call must not run the operation";
  EXPECT_THAT(Journal(), ElementsAre()) << "nothing ran";
}

// ---- console ----------------------------------------------------------------------------------

// The engine's console knows the engine's commands; the player state, tips, toasts and ads are
// a game's, which adds them beside the built-in ones under the same rules.
TEST_F(ServicesTest, ConsoleKnowsNoGameCommandUntilTheGameAddsItUnderTheSameRules) {
  Probe* p = ProbeAt(root(), "P");
  Begin();
  engine::Console console(*eng);
  // The answer to any line, an error included, must be valid JSON, because parse throws on
  // anything else.
  auto answer = [&](const std::string& line) { return Json::parse(console.Handle(line)); };
  // The extra word after the name shows that an unknown command is reported as unknown, before any
  // question of its arguments.
  for (const std::string name : {"state", "tips", "toasts", "ads"})
    EXPECT_EQ(answer(name + " fill")["error"], "unknown command " + name);

  int32_t ran = 0;
  // With Refused, the console itself turns away a line that has arguments, so the handler can
  // ignore its first parameter. The counter shows whether it was called.
  console.AddCommand("probes", engine::Console::Arguments::Refused, [&](const std::string&, Json& value, std::string&) {
    ++ran;
    value = static_cast<int32_t>(scene().FindAll<Probe>().size());
    return true;
  });
  console.AddCommand("echo", engine::Console::Arguments::Taken,
                     [](const std::string& rest, Json& value, std::string& err) {
                       // The comma operator stores the message and then yields false, so one
                       // statement both sets the error and refuses the command.
                       if (rest.empty()) return err = "echo: expected words", false;
                       value = rest;
                       return true;
                     });
  EXPECT_EQ(answer("probes"), Json::parse(R"({"ok":true,"value":1})"));
  EXPECT_EQ(answer("probes all"), Json::parse(R"({"ok":false,"error":"probes takes no arguments"})"));
  EXPECT_EQ(ran, 1) << "a refused line never reaches the handler";
  // The blanks around the words are dropped, but the two spaces between them stay, so a handler
  // gets its text as it was typed.
  EXPECT_EQ(answer("  echo \t a  b ")["value"], "a  b") << "the rest of the line, trimmed";
  EXPECT_EQ(answer("echo")["error"], "echo: expected words");
  EXPECT_EQ(answer("call Probe Add 3")["ok"], true) << "the built-in commands stay beside the added ones";
  EXPECT_EQ(p->count, 3);
  // A refused quit must have no effect: the request flag stays false and the game goes on running.
  EXPECT_EQ(answer("quit now")["error"], "quit takes no arguments");
  EXPECT_FALSE(console.quitRequested());
}

}  // namespace
}  // namespace enginetest
