/*
 * Checks when an audio source counts as playing as frames pass and as it is started, stopped,
 * switched off or left without a clip. The loop feeds frames of 0.1 seconds and the source's state
 * is read back afterwards. The tests keep the clips in shared pointers while the sources use them,
 * and hand over a Ref made from the raw pointer.
 */
#include <gtest/gtest.h>

#include "base/Failure.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::Ref;

class Audio : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  std::shared_ptr<AudioClip> clip = AudioClip::Create("engine_loop", 1.0f);
};

TEST_F(Audio, AClipPlaysForItsLengthOverThePitchInRealTime) {
  struct Case {
    const char* what;
    float pitch;
    float timeScale;
    bool loop;
    float after;  // seconds of real time
    bool playing;
  };
  // A clip lasts its length divided by the size of the pitch: one second at pitch 2 or -2 ends
  // after 0.5, before the 0.6 checked, and at pitch 0.5 it lasts 2, beyond the 1.5 checked.
  const Case cases[] = {
      {"before its end", 1.0f, 1.0f, false, 0.9f, true},
      {"at its end", 1.0f, 1.0f, false, 1.0f, false},
      {"twice as fast", 2.0f, 1.0f, false, 0.6f, false},
      {"half as fast", 0.5f, 1.0f, false, 1.5f, true},
      {"a negative pitch counts by its size", -2.0f, 1.0f, false, 0.6f, false},
      {"the time scale does not slow it", 1.0f, 0.1f, false, 1.2f, false},
      {"looping", 1.0f, 1.0f, true, 3.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::testing::ResetEngine();
    engine::Time::SetTimeScale(c.timeScale);
    auto go = GameObject::Create("mech");
    Ref<AudioSource> source = go->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(Ref<AudioClip>(clip.get()));
    source->SetPitch(c.pitch);
    source->SetLoop(c.loop);
    loop.Frame(0.1f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Adding a half before the cast rounds to the nearest frame, so a quotient just under 9 still
    // gives 9 frames.
    const int frames = static_cast<int>(c.after / 0.1f + 0.5f);
    loop.RunFrames(frames, 0.1f);
    EXPECT_EQ(source->isPlaying(), c.playing);
  }
}

TEST_F(Audio, PlayStopOneShotsAndActivation) {
  auto go = GameObject::Create("mech");
  go->SetActive(false);
  Ref<AudioSource> source = go->AddComponent<AudioSource>();
  source->SetClip(Ref<AudioClip>(clip.get()));
  source->Play();
  EXPECT_FALSE(source->isPlaying()) << "an inactive source plays nothing";

  go->SetActive(true);  // play on awake
  EXPECT_TRUE(source->isPlaying());
  // The Play on the inactive object was not counted; activation made the first.
  EXPECT_EQ(source->playCount(), 1);
  loop.RunFrames(5, 0.1f);
  EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
  source->Play();  // from the start again
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_EQ(source->playCount(), 2);

  auto hit = AudioClip::Create("hit", 0.2f);
  source->PlayOneShot(Ref<AudioClip>(hit.get()), 0.5f);
  ASSERT_EQ(source->oneShots().size(), 1u);
  EXPECT_EQ(source->oneShots()[0].clip.get(), hit.get());
  EXPECT_EQ(source->oneShots()[0].volumeScale, 0.5f);
  // The one-shot is listed apart and leaves the source's own clip in place.
  EXPECT_EQ(source->clip().get(), clip.get());

  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->SetPlayOnAwake(false);
  // With play on awake off, enabling again does not resume what disabling stopped.
  source->SetEnabled(true);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  source->SetClip(nullptr);
  source->Play();
  EXPECT_FALSE(source->isPlaying()) << "no clip, nothing to play";
  EXPECT_THROW(AudioClip::Create("bad", -1.0f), base::ArgumentOutOfRange);
}

}  // namespace
