/*
 * Checks input, audio, object search, smoothed time, debug lines and blits by stepping an engine
 * loop by hand. A test makes a change, advances the loop by frames or by seconds, then reads the
 * result through the engine's static functions or from the object itself. Input set through an
 * InputScope reaches those reads at the next frame, so the order of change, frame and read
 * matters. The object search and blit tests need no frame at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/Find.h"
#include "engine/Input.h"
#include "engine/LineRenderer.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::TouchPhase;
using engine::Vector2;

class Extras : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
};

TEST_F(Extras, TouchesFollowTheNextFrameRuleWithPhasesAndDeltas) {
  engine::testing::InputScope scope;
  engine::ManualInput& in = scope.input();
  in.TouchDown(2, Vector2(10, 10));
  EXPECT_EQ(engine::Input::touchCount(), 0);  // not before the next frame
  loop.Frame();
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Began);
  // Finger 2 goes from (10, 10) to (15, 12), which gives the delta (5, 2), while finger 5 begins
  // in the same frame and takes the next index.
  in.TouchMove(2, Vector2(15, 12));
  in.TouchDown(5, Vector2(100, 100));
  loop.Frame();
  std::vector<engine::Touch> t = engine::Input::touches();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].fingerId, 2);
  EXPECT_EQ(t[0].phase, TouchPhase::Moved);
  EXPECT_EQ(t[0].deltaPosition, Vector2(5, 2));
  EXPECT_EQ(t[1].fingerId, 5);
  EXPECT_EQ(t[1].phase, TouchPhase::Began);
  // A frame with no event for finger 2 turns its phase to Stationary.
  loop.Frame();
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Stationary);
  // An ended touch can still be read for one frame; the frame after drops it, and finger 5 moves
  // down to index 0.
  in.TouchUp(2);
  loop.Frame();
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Ended);
  loop.Frame();
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 5);
  // The argument is a position in the touch list, not a finger id, so with one touch 3 is out of
  // range.
  EXPECT_THROW(engine::Input::GetTouch(3), base::IndexOutOfRange);
  // A touch lifted before its first frame still begins, and ends one frame later.
  in.TouchDown(7, Vector2(1, 1));
  // Finger 5 is still down at index 0, so finger 7 is read at index 1 in both frames.
  in.TouchUp(7);
  loop.Frame();
  EXPECT_EQ(engine::Input::GetTouch(1).phase, TouchPhase::Began);
  loop.Frame();
  EXPECT_EQ(engine::Input::GetTouch(1).phase, TouchPhase::Ended);
}

TEST_F(Extras, AxesComeFromTheSourceElseFromArrowsAndWasd) {
  engine::testing::InputScope scope;
  scope.Press(engine::KeyCode::A);
  scope.Press(engine::KeyCode::UpArrow);
  loop.Frame();
  EXPECT_EQ(engine::Input::GetAxis("Horizontal"), -1.0f);
  EXPECT_EQ(engine::Input::GetAxis("Vertical"), 1.0f);
  scope.Press(engine::KeyCode::RightArrow);
  // The source's value wins over the held UpArrow, which alone would give 1. Clearing it below
  // lets the key count again.
  scope.input().SetAxis("Vertical", 0.25f);
  loop.Frame();
  EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.0f);  // left and right cancel
  EXPECT_EQ(engine::Input::GetAxis("Vertical"), 0.25f);
  scope.input().ClearAxis("Vertical");
  loop.Frame();
  EXPECT_EQ(engine::Input::GetAxis("Vertical"), 1.0f);
  // An axis with neither a set value nor keys reads as zero instead of throwing.
  EXPECT_EQ(engine::Input::GetAxis("Fire"), 0.0f);
}

TEST_F(Extras, PausedAudioHoldsItsPlaceAndOneShotObjectsGoAway) {
  auto clip = engine::AudioClip::Create("boom", 1.0f);
  Ref<GameObject> go = GameObject::Create("Speaker");
  Ref<engine::AudioSource> s = go->AddComponent<engine::AudioSource>();
  s->SetClip(Ref<engine::AudioClip>(clip.get()));
  s->Play();
  loop.RunFor(0.5f, 0.1f);
  s->Pause();
  float at = s->time();
  // This is longer than the whole one second clip, so a position that still advanced would show.
  loop.RunFor(2.0f, 0.1f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_EQ(s->time(), at);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  // About 0.5 s of the clip is left, so 0.7 s carries it past the end.
  loop.RunFor(0.7f, 0.1f);
  EXPECT_FALSE(s->isPlaying());  // the rest of the clip has played

  engine::AudioSource::PlayClipAtPoint(Ref<engine::AudioClip>(clip.get()),
                                       engine::Vector3(1, 2, 3));
  // The two sources are Speaker's and the one made for the one-shot; after 1.2 s the one second
  // clip is over and Speaker's remains.
  ASSERT_EQ(engine::FindObjectsOfType<engine::AudioSource>().size(), 2u);
  loop.RunFor(1.2f, 0.1f);
  EXPECT_EQ(engine::FindObjectsOfType<engine::AudioSource>().size(), 1u);
}

TEST_F(Extras, TagsFindObjectsAndRenderersAreVisibleWhenEnabledAndActive) {
  Ref<GameObject> a = GameObject::Create("A");
  a->SetTag("Player");
  Ref<GameObject> b = GameObject::Create("B");
  b->SetTag("Player");
  b->SetActive(false);
  EXPECT_EQ(engine::FindWithTag("Player"), a);
  // B has the same tag but is inactive, so the search by tag skips it.
  EXPECT_EQ(engine::FindGameObjectsWithTag("Player").size(), 1u);
  EXPECT_TRUE(a->CompareTag("Player"));
  EXPECT_EQ(GameObject::Create("C")->tag(), "Untagged");

  Ref<engine::LineRenderer> line = b->AddComponent<engine::LineRenderer>();
  // A LineRenderer is found through its base type, but on an inactive object only when the search
  // is told to include those.
  EXPECT_EQ(engine::FindObjectsOfType<engine::Renderer>().size(), 0u);
  EXPECT_EQ(engine::FindObjectsOfType<engine::Renderer>(true).size(), 1u);
  EXPECT_FALSE(line->isVisible());
  b->SetActive(true);
  EXPECT_TRUE(line->isVisible());
  line->SetEnabled(false);
  EXPECT_FALSE(line->isVisible());
  // The forced value wins even though the renderer is still disabled.
  line->SetIsVisibleForTest(true);
  EXPECT_TRUE(line->isVisible());
  // Two positions make indexes 0 and 1 valid; 2 is the first that throws.
  line->SetPositionCount(2);
  line->SetPosition(1, engine::Vector3(0, 1, 0));
  EXPECT_EQ(line->GetPosition(1), engine::Vector3(0, 1, 0));
  EXPECT_THROW(line->SetPosition(2, engine::Vector3()), base::IndexOutOfRange);
}

TEST_F(Extras, SmoothedDeltaTimeMovesAFifthOfTheWay) {
  loop.Frame(0.1f);
  EXPECT_FLOAT_EQ(engine::Time::smoothedDeltaTime(), 0.1f);
  // The first frame set the value to 0.1 outright; this one moves it by a fifth of the gap: 0.1 +
  // (0.2 - 0.1) / 5 = 0.12.
  loop.Frame(0.2f);
  EXPECT_NEAR(engine::Time::smoothedDeltaTime(), 0.12f, 1e-6f);
}

TEST_F(Extras, DrawnLinesLastTheirFrameOrTheirDuration) {
  loop.Frame(0.1f);
  engine::Debug::DrawLine(engine::Vector3(0, 0, 0), engine::Vector3(1, 0, 0));
  engine::Debug::DrawRay(engine::Vector3(0, 0, 0), engine::Vector3(0, 2, 0), engine::Color::red(),
                         0.25f);
  ASSERT_EQ(engine::Debug::drawnLines().size(), 2u);
  EXPECT_EQ(engine::Debug::drawnLines()[1].end, engine::Vector3(0, 2, 0));
  // The line had no duration and goes with this frame, while the ray has used 0.1 s of its 0.25 s.
  // Two more frames bring it to 0.3 s, past its end.
  loop.Frame(0.1f);
  ASSERT_EQ(engine::Debug::drawnLines().size(), 1u);
  EXPECT_EQ(engine::Debug::drawnLines()[0].color, engine::Color::red());
  loop.Frame(0.1f);
  loop.Frame(0.1f);
  EXPECT_TRUE(engine::Debug::drawnLines().empty());
}

TEST_F(Extras, BlitsCopyPixelsScaledAndAreRecorded) {
  auto src = engine::Texture2D::Create("Src", 2, 2);
  src->SetPixel(0, 0, engine::Color::red());
  src->SetPixel(1, 1, engine::Color::blue());
  Ref<engine::RenderTexture> dst = engine::RenderTexture::GetTemporary(4, 4);
  auto mat = engine::Material::Create("Blur", "Hidden/BlurEffectConeTap");
  engine::Graphics::BlitMultiTap(Ref<engine::Texture>(src.get()), dst,
                                 Ref<engine::Material>(mat.get()),
                                 {Vector2(-1, -1), Vector2(1, 1)});
  // Scaling 2x2 to 4x4 turns a source pixel into a 2x2 block: (1, 1) reads source (0, 0), (3, 3)
  // reads (1, 1), and (3, 0) reads (1, 0), which was never set. The two offsets are recorded but
  // do not shift these pixels.
  EXPECT_EQ(dst->GetPixel(1, 1), engine::Color::red());
  EXPECT_EQ(dst->GetPixel(3, 3), engine::Color::blue());
  EXPECT_EQ(dst->GetPixel(3, 0), engine::Color::clear());
  ASSERT_EQ(engine::Graphics::blits().size(), 1u);
  EXPECT_EQ(engine::Graphics::blits()[0].offsets.size(), 2u);
  EXPECT_EQ(engine::RenderTexture::active(), dst);
  // The clear is limited to the viewport, here columns 0 and 1 of the active target, so the blue
  // at (3, 3) survives.
  engine::GL::Viewport(engine::Rect(0, 0, 2, 4));
  engine::GL::Clear(true, true, engine::Color::white());
  EXPECT_EQ(dst->GetPixel(1, 3), engine::Color::white());
  EXPECT_EQ(dst->GetPixel(3, 3), engine::Color::blue());
}

}  // namespace
