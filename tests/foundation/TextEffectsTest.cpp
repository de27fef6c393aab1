#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/TextChangeEffect.h"
#include "foundation/TextEffectsPlayer.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Ref;
using engine::ScriptableObject;
using engine::Text;
using Utils::UiAnim::TextChangeEffect;
using Utils::UiAnim::TextColorEffect;
using Utils::UiAnim::TextEffectsPlayer;
using Utils::UiAnim::TextRotateRandom;
using Utils::UiAnim::TextSizeEffect;
using Utils::UiAnim::TextSoundEffect;

// Counts what the player asks of it.
class RecordingEffect : public TextChangeEffect {
 public:
  void Play(const Ref<Text>& source) override { played.push_back(source->text()); }
  void Stop() override { ++stops; }
  std::vector<std::string> played;
  int stops = 0;
};

// A canvas with labels below it, each with a player; frames stay at or below 0.25 s (the engine
// caps a frame's scaled step at 1/3 s).
class TextEffectsTest : public ::testing::Test {
 protected:
  TextEffectsTest() : random(std::make_shared<engine::testing::ScriptedRandom>()) {
    engine::Random::Install(random);
    canvas = RectTransform::Create("Canvas");
    canvas->gameObject().AddComponent<engine::Canvas>();
  }

  Ref<TextEffectsPlayer> Label(const std::string& name,
                               std::vector<Ref<TextChangeEffect>> effects) {
    auto rect = RectTransform::Create(name, canvas);
    rect->gameObject().AddComponent<Text>();
    auto player = rect->gameObject().AddComponent<TextEffectsPlayer>();
    player->m_effects = std::move(effects);
    return player;
  }

  static Ref<TextColorEffect> Colour(float time) {
    auto fx = ScriptableObject::CreateInstance<TextColorEffect>();
    fx->m_startColor = Color::red();
    fx->m_endColor = Color::blue();
    fx->m_effectTime = time;
    return fx;
  }
  static Ref<TextSizeEffect> Size(int from, int to, float time) {
    auto fx = ScriptableObject::CreateInstance<TextSizeEffect>();
    fx->m_startSize = from;
    fx->m_endSize = to;
    fx->m_effectTime = time;
    return fx;
  }
  // The colour a red-to-blue tween shows at t.
  static void ExpectColourAt(const Ref<TextEffectsPlayer>& p, float t) {
    Color c = p->m_source->color();
    EXPECT_FLOAT_EQ(c.r, 1.0f - t);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, t);
  }

  engine::testing::ManualLoop loop;
  std::shared_ptr<engine::testing::ScriptedRandom> random;
  Ref<RectTransform> canvas;
};

TEST_F(TextEffectsTest, ColourAndSizeFollowTheirTime) {
  struct Case {
    const char* name;
    float time;
    int from, to;
    // Before the first frame, then after frames of these lengths.
    std::vector<float> dts, ts;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      // At the start, a quarter, half-way, three quarters, just before the end, exactly at the
      // end (t = 1, still the tween), just after it (the end value; the tween is over).
      {"growing",
       1.0f,
       10,
       30,
       {0.25f, 0.25f, 0.25f, 0.1875f, 0.0625f, 0.0625f},
       {0.0f, 0.25f, 0.5f, 0.75f, 0.9375f, 1.0f, 1.0f},
       {10, 15, 20, 25, 28, 30, 30}},  // 28.75 truncated
      {"shrinking",
       0.5f,
       30,
       10,
       {0.125f, 0.25f, 0.0625f, 0.0625f, 0.125f},
       {0.0f, 0.25f, 0.75f, 0.875f, 1.0f, 1.0f},
       {30, 25, 15, 12, 10, 10}},  // 12.5 truncated
      {"time 0", 0.0f, 10, 30, {0.25f}, {1.0f, 1.0f}, {30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto colour = Colour(c.time);
    auto size = Size(c.from, c.to, c.time);
    auto label = Label("Label", {colour, size});
    label->ChangeText("7");
    EXPECT_EQ(label->m_source->text(), "7");
    ExpectColourAt(label, c.ts[0]);
    EXPECT_EQ(label->m_source->fontSize(), c.sizes[0]);
    for (size_t i = 0; i < c.dts.size(); ++i) {
      loop.Frame(c.dts[i]);
      SCOPED_TRACE(::testing::Message() << "frame " << i + 1);
      ExpectColourAt(label, c.ts[i + 1]);
      EXPECT_EQ(label->m_source->fontSize(), c.sizes[i + 1]);
    }
    EXPECT_FALSE(colour->m_corutine.running());
    EXPECT_FALSE(size->m_corutine.running());
    GameObject::Destroy(label->gameObject());
    loop.Frame(0.0f);
  }
}

TEST_F(TextEffectsTest, OneColourAssetServesTwoLabels) {
  auto colour = Colour(1.0f);
  auto a = Label("A", {colour});
  auto b = Label("B", {colour});
  a->ChangeText("1");
  engine::Coroutine onA = colour->m_corutine;
  loop.RunFrames(2, 0.25f);
  // Playing on B leaves A's tween alone.
  b->ChangeText("1");
  EXPECT_TRUE(onA.running());
  loop.RunFrames(2, 0.25f);
  ExpectColourAt(a, 1.0f);
  ExpectColourAt(b, 0.5f);
  loop.Frame(0.25f);
  EXPECT_FALSE(onA.running());
  ExpectColourAt(b, 0.75f);
  // Playing B again replaces B's tween: it starts over and the earlier one stops.
  engine::Coroutine onB = colour->m_corutine;
  b->ChangeText("2");
  EXPECT_FALSE(onB.running());
  ExpectColourAt(b, 0.0f);
  // A again: the last tween ran on B, so nothing of B's stops.
  onB = colour->m_corutine;
  a->ChangeText("2");
  EXPECT_TRUE(onB.running());
  loop.Frame(0.25f);
  ExpectColourAt(a, 0.25f);
  ExpectColourAt(b, 0.25f);
}

TEST_F(TextEffectsTest, TwoSizeTweensOnOneLabelRunTogetherAndTheLaterDecides) {
  auto size = Size(10, 30, 1.0f);
  auto label = Label("Label", {size});
  label->ChangeText("one");
  engine::Coroutine first = size->m_corutine;
  loop.RunFrames(2, 0.25f);
  EXPECT_EQ(label->m_source->fontSize(), 20);
  label->ChangeText("two");
  EXPECT_TRUE(first.running());
  EXPECT_EQ(label->m_source->fontSize(), 10);
  // Each frame the earlier tween sets its size, then the later one its own.
  const int sizes[] = {15, 20, 25, 30, 30};
  for (int expected : sizes) {
    loop.Frame(0.25f);
    EXPECT_EQ(label->m_source->fontSize(), expected);
  }
  EXPECT_FALSE(first.running());
  EXPECT_FALSE(size->m_corutine.running());
}

TEST_F(TextEffectsTest, RotateTiltsByADrawFromItsRange) {
  auto rotate = ScriptableObject::CreateInstance<TextRotateRandom>();
  rotate->m_pitch = RangedFloat{-20.0f, 20.0f};
  auto label = Label("Label", {rotate});
  random->QueueFloat(-12.5f);
  label->ChangeText("a");
  EXPECT_EQ(random->calls(), 1);
  EXPECT_EQ(label->transform().rotation(), engine::Quaternion::Euler(0.0f, 0.0f, -12.5f));
  EXPECT_FLOAT_EQ(label->transform().eulerAngles().z, 347.5f);
  // On a label that is not active in the scene it draws nothing and leaves the label alone.
  label->gameObject().SetActive(false);
  rotate->Play(label->m_source);
  EXPECT_EQ(random->calls(), 1);
  EXPECT_FLOAT_EQ(label->transform().eulerAngles().z, 347.5f);
}

TEST_F(TextEffectsTest, SoundPlaysARandomClipOnTheLabelsSource) {
  std::vector<std::shared_ptr<engine::AudioClip>> clips = {engine::AudioClip::Create("Tick", 0.1f),
                                                           engine::AudioClip::Create("Tock", 0.1f),
                                                           engine::AudioClip::Create("Ding", 0.2f)};
  auto sound = ScriptableObject::CreateInstance<TextSoundEffect>();
  for (const auto& clip : clips) sound->m_clips.emplace_back(clip.get());
  sound->m_volume = RangedFloat{0.5f, 1.0f};
  sound->m_pitch = RangedFloat{0.8f, 1.2f};
  auto label = Label("Label", {sound});
  EXPECT_FALSE(label->GetComponent<engine::AudioSource>());

  // Clip, then volume, then pitch.
  random->QueueInt(2);
  random->QueueFloat(0.75f);
  random->QueueFloat(1.125f);
  label->ChangeText("a");
  auto source = label->GetComponent<engine::AudioSource>();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->clip().get(), clips[2].get());
  EXPECT_FLOAT_EQ(source->volume(), 0.75f);
  EXPECT_FLOAT_EQ(source->pitch(), 1.125f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(source->playOnAwake()) << "showing the label again stays quiet";

  // The source it added is used again.
  random->QueueInt(0);
  random->QueueFloat(0.5f);
  random->QueueFloat(0.8f);
  label->ChangeText("b");
  EXPECT_EQ(label->GetComponents<engine::AudioSource>().size(), 1u);
  EXPECT_EQ(source->clip().get(), clips[0].get());
  EXPECT_EQ(source->playCount(), 2);

  // Without clips nothing is drawn or added.
  auto silent = ScriptableObject::CreateInstance<TextSoundEffect>();
  auto other = Label("Other", {silent});
  const int calls = random->calls();
  other->ChangeText("a");
  EXPECT_EQ(random->calls(), calls);
  EXPECT_FALSE(other->GetComponent<engine::AudioSource>());
}

TEST_F(TextEffectsTest, TheSameTextPlaysNothing) {
  auto record = ScriptableObject::CreateInstance<RecordingEffect>();
  auto size = Size(10, 30, 1.0f);
  auto label = Label("Label", {record, size});
  label->m_source->SetText("5");
  label->ChangeText("5");
  EXPECT_TRUE(record->played.empty());
  EXPECT_EQ(label->m_source->fontSize(), 14);
  label->ChangeText("6");
  EXPECT_EQ(record->played, std::vector<std::string>{"6"});
  EXPECT_EQ(label->m_source->fontSize(), 10);
}

TEST_F(TextEffectsTest, ADisabledPlayerEmptiesItsLabelAndStopsItsEffects) {
  auto record = ScriptableObject::CreateInstance<RecordingEffect>();
  auto colour = Colour(1.0f);
  auto label = Label("Label", {record, colour});
  label->ChangeText("42");
  engine::Coroutine tween = colour->m_corutine;
  label->SetEnabled(false);
  EXPECT_EQ(label->m_source->text(), "");
  EXPECT_EQ(record->stops, 1);
  // Stop forgets the tween; it runs on to its end on the label.
  EXPECT_FALSE(colour->m_corutine.running());
  EXPECT_TRUE(tween.running());
  loop.RunFrames(5, 0.25f);
  ExpectColourAt(label, 1.0f);
  // Enabled again it takes its label and plays as before.
  label->SetEnabled(true);
  label->ChangeText("43");
  EXPECT_EQ(record->played, (std::vector<std::string>{"42", "43"}));
}

TEST_F(TextEffectsTest, AnUnloadedEffectLeavesItsTweenRunning) {
  engine::Resources::RegisterAsset<TextColorEffect>("UiEffects/Flash", [](TextColorEffect& fx) {
    fx.m_startColor = Color::red();
    fx.m_endColor = Color::blue();
    fx.m_effectTime = 1.0f;
  });
  auto flash = engine::Resources::Load<TextColorEffect>("UiEffects/Flash");
  ASSERT_TRUE(flash);
  auto label = Label("Label", {flash});
  label->ChangeText("1");
  loop.Frame(0.25f);
  engine::Resources::UnloadAsset(flash);
  EXPECT_FALSE(flash);
  const float steps[] = {0.5f, 0.75f, 1.0f, 1.0f};
  for (float t : steps) {
    loop.Frame(0.25f);
    ExpectColourAt(label, t);
  }
  // The unloaded effect is passed over.
  label->m_source->SetColor(Color::green());
  label->ChangeText("2");
  EXPECT_EQ(label->m_source->text(), "2");
  EXPECT_EQ(label->m_source->color(), Color::green());
}

TEST_F(TextEffectsTest, TweensEndWithTheirLabel) {
  engine::testing::LogCapture log;
  auto colour = Colour(1.0f);
  auto size = Size(10, 30, 1.0f);
  auto label = Label("Label", {colour, size});
  label->ChangeText("1");
  loop.RunFrames(2, 0.25f);
  label->gameObject().SetActive(false);
  EXPECT_FALSE(colour->m_corutine.running());
  EXPECT_FALSE(size->m_corutine.running());
  label->gameObject().SetActive(true);
  loop.RunFrames(4, 0.25f);
  ExpectColourAt(label, 0.5f);
  EXPECT_EQ(label->m_source->fontSize(), 20);

  // Destroyed mid-tween: the tweens end with it and the assets live on.
  label->ChangeText("2");
  loop.Frame(0.25f);
  GameObject::Destroy(label->gameObject());
  loop.RunFrames(6, 0.25f);
  EXPECT_FALSE(colour->m_corutine.running());
  EXPECT_TRUE(colour);
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

}  // namespace
