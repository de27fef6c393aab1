/*
 * Drives the sound, particle, rotation and removal components through frames of chosen length and
 * compares play counts, clips, angles and object lifetimes with values worked out by hand. Random
 * draws come from a scripted source that a test fills before the call that uses them. Components
 * are mostly added to an inactive object, given their fields and then activated, because
 * activation is what sets them going. Frame lengths are chosen so that a deadline falls between
 * two frames and not on one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/Audio.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/AudioEvent.h"
#include "foundation/AutoRemove.h"
#include "foundation/ConstRotation.h"
#include "foundation/ParticleEffects.h"
#include "foundation/PhysHitSound.h"
#include "foundation/SoundLooper.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;
using engine::Vector3;

// Installs the scripted random source for the length of one test and takes it out again, since the
// installed source is global. Members are destroyed in reverse order, so the loop goes before the
// clips and the random source.
class SoundAndParticles : public ::testing::Test {
 protected:
  SoundAndParticles() {
    random = std::make_shared<engine::testing::ScriptedRandom>();
    engine::Random::Install(random);
  }
  ~SoundAndParticles() override { engine::Random::Install(nullptr); }

  // The vector holds the shared pointer for the rest of the test; callers get only a Ref to the
  // clip, which they can pass on without owning it.
  Ref<AudioClip> Clip(const std::string& name, float length) {
    clips.push_back(AudioClip::Create(name, length));
    return clips.back().get();
  }

  // A looper on an inactive object with its own source; the test activates it.
  Ref<Utils::SoundLooper> MakeLooper(bool loop, std::vector<Ref<AudioClip>> list) {
    Ref<GameObject> go = GameObject::Create("Looper");
    go->SetActive(false);
    go->AddComponent<AudioSource>()->SetPlayOnAwake(false);
    Ref<Utils::SoundLooper> looper = go->AddComponent<Utils::SoundLooper>();
    // Set while the object is inactive: with m_loop on, activation alone starts the looping, and
    // it has to find the final clip list.
    looper->m_loop = loop;
    looper->m_randomClips = std::move(list);
    return looper;
  }

  std::vector<std::shared_ptr<AudioClip>> clips;
  std::shared_ptr<engine::testing::ScriptedRandom> random;
  engine::testing::ManualLoop loop;
};

TEST_F(SoundAndParticles, SimpleAudioEventPlaysARandomClipAtRandomVolumeAndPitch) {
  Ref<Utils::Audio::SimpleAudioEvent> event =
      engine::ScriptableObject::CreateInstance<Utils::Audio::SimpleAudioEvent>();
  Ref<AudioSource> source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  event->Play(*source);  // no clips: nothing
  EXPECT_EQ(source->playCount(), 0);

  Ref<AudioClip> a = Clip("a", 1.0f), b = Clip("b", 1.0f);
  event->m_clips = {a, b};
  event->m_volume = {0.5f, 0.8f};
  event->m_pitch = {1.0f, 1.0f};
  // Queued in the order of the draws: clip index, volume, pitch. Index 1 picks b, and 0.6 lies
  // inside the volume range of 0.5 to 0.8.
  random->QueueInt(1);
  random->QueueFloat(0.6f);
  random->QueueFloat(1.0f);
  event->Play(*source);
  EXPECT_EQ(source->clip().get(), b.get());
  EXPECT_FLOAT_EQ(source->volume(), 0.6f);
  EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
  EXPECT_EQ(source->playCount(), 1);
}

TEST_F(SoundAndParticles, FixedIntervalLoopPlaysFirstAfterOneIntervalEvenWithoutClips) {
  for (bool withClips : {false, true}) {
    SCOPED_TRACE(withClips ? "with clips" : "without clips");
    std::vector<Ref<AudioClip>> list;
    if (withClips) list = {Clip("step", 0.05f)};
    Ref<Utils::SoundLooper> looper = MakeLooper(true, list);
    looper->m_loopTime = 0.5f;
    looper->gameObject().SetActive(true);
    Ref<AudioSource> source = looper->Audio();
    ASSERT_TRUE(source);
    // Without clips the source plays the clip the editor gave it.
    if (!withClips) source->SetClip(Clip("editor", 0.05f));
    const int expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2};  // after 0.1 .. 1.0 s, less a little
    for (int frame = 0; frame < 10; ++frame) {
      // The longer fifth frame brings the sum to 0.55 s, clearly past the 0.5 s interval, where
      // five frames of 0.1 s would land on it and leave the result to rounding. Five more frames
      // reach 1.05 s, when the second play is due.
      loop.Frame(frame < 4 ? 0.1f : (frame == 4 ? 0.15f : 0.1f));
      EXPECT_EQ(source->playCount(), expected[frame]) << "frame " << frame + 1;
    }
    if (withClips) {
      EXPECT_EQ(source->clip().get(), list[0].get());
    }
    GameObject::Destroy(looper->gameObject());
    // Lets the destruction take effect, so the next pass starts without the old looper.
    loop.Frame(0.1f);
  }
}

TEST_F(SoundAndParticles, StartLoopChainsClipsByLengthOverPitch) {
  Ref<AudioClip> a = Clip("a", 1.0f), b = Clip("b", 0.5f);
  Ref<Utils::SoundLooper> looper = MakeLooper(false, {a, b});
  looper->gameObject().SetActive(true);
  Ref<AudioSource> source = looper->Audio();
  source->SetPitch(2.0f);
  loop.Frame(0.1f);
  // One index for each of the three expected plays: a, b, a. The second StartLoop must not draw,
  // or it would use up the index meant for b.
  random->QueueInt(0);
  random->QueueInt(1);
  random->QueueInt(0);
  looper->StartLoop();
  looper->StartLoop();  // already looping: nothing
  EXPECT_EQ(source->playCount(), 1);
  EXPECT_EQ(source->clip().get(), a.get());
  // a lasts 0.5 s at pitch 2, then b 0.25 s, then a again; each wait starts in the frame that
  // ended the last one.
  struct Expect {
    float dt;
    int plays;
    const AudioClip* clip;
  };
  // The steps end 0.2, 0.4, 0.6, 0.7, 0.8 and 0.9 s after StartLoop. The wait for a passes 0.5 s
  // in the third step, and the wait for b counts from 0.6 s. At 0.8 s only 0.2 of its 0.25 s are
  // over, so b stays; a wait counted from 0.5 s would have ended by then.
  const Expect steps[] = {{0.2f, 1, a.get()}, {0.2f, 1, a.get()}, {0.2f, 2, b.get()},
                          {0.1f, 2, b.get()}, {0.1f, 2, b.get()}, {0.1f, 3, a.get()}};
  for (const Expect& e : steps) {
    loop.Frame(e.dt);
    EXPECT_EQ(source->playCount(), e.plays) << "at " << engine::Time::time();
    EXPECT_EQ(source->clip().get(), e.clip);
  }
  looper->StopLoop();
  EXPECT_FALSE(looper->isLooping());
  // One second is twice the 0.5 s that a lasts at pitch 2, so a wait that survived StopLoop would
  // show up as a fourth play.
  loop.RunFrames(10, 0.1f);
  EXPECT_EQ(source->playCount(), 3);
}

TEST_F(SoundAndParticles, StopEndsLoopingAndStopsTheSoundOnlyWhenForced) {
  for (bool force : {false, true}) {
    SCOPED_TRACE(force ? "forced" : "not forced");
    // At 5 s the clip far outlasts the single frame, so whether it still sounds after Stop depends
    // on m_forceStop alone.
    Ref<Utils::SoundLooper> looper = MakeLooper(false, {Clip("hum", 5.0f)});
    looper->m_forceStop = force;
    looper->gameObject().SetActive(true);
    Ref<AudioSource> source = looper->Audio();
    // Switched on by hand, so the check after Stop shows that the loop flag is cleared in both
    // cases, forced or not.
    source->SetLoop(true);
    looper->StartLoop();
    loop.Frame(0.1f);
    looper->Stop();
    EXPECT_FALSE(source->loop());
    EXPECT_EQ(source->isPlaying(), !force);
    GameObject::Destroy(looper->gameObject());
    loop.Frame(0.1f);
  }
}

// The first argument allows a play while the source is still sounding; the second is the least
// time in seconds since the last play. Both clips last 2 s, longer than all the frames here
// together, so the source is never silent between the calls.
TEST_F(SoundAndParticles, PlayOnceHonoursThePlayingTestAndTheDelay) {
  Ref<AudioClip> a = Clip("a", 2.0f), b = Clip("b", 2.0f);
  Ref<Utils::SoundLooper> looper = MakeLooper(false, {a, b});
  looper->gameObject().SetActive(true);
  Ref<AudioSource> source = looper->Audio();
  loop.Frame(0.1f);
  random->QueueInt(0);
  looper->PlayOnce(false, 0.0f);
  EXPECT_EQ(source->playCount(), 1);
  loop.Frame(0.1f);
  looper->PlayOnce(false, 0.0f);  // playing: nothing
  EXPECT_EQ(source->playCount(), 1);
  random->QueueInt(1);
  looper->PlayOnce(true, 0.0f);  // restarts with a new clip
  EXPECT_EQ(source->playCount(), 2);
  EXPECT_EQ(source->clip().get(), b.get());
  loop.Frame(0.2f);
  looper->PlayOnce(true, 0.5f);  // 0.2 s after the last play
  EXPECT_EQ(source->playCount(), 2);
  loop.Frame(0.2f);
  // A refused call leaves the time of the last play alone. If this one restarted the count, the
  // call at 0.6 s would come only 0.2 s later and be refused as well.
  looper->PlayOnce(true, 0.5f);  // 0.4 s
  EXPECT_EQ(source->playCount(), 2);
  loop.Frame(0.2f);
  looper->PlayOnce(true, 0.5f);  // 0.6 s
  EXPECT_EQ(source->playCount(), 3);
}

TEST_F(SoundAndParticles, RandomIndexRestartsTheLoopOnlyOnAChangeAndIsChecked) {
  Ref<AudioClip> a = Clip("a", 1.0f), b = Clip("b", 1.0f), c = Clip("c", 1.0f);
  Ref<Utils::SoundLooper> looper = MakeLooper(false, {a, b, c});
  // The clip is now chosen by SetRandomIndex and not by a draw, so this test queues no random
  // numbers.
  looper->m_externalControl = true;
  looper->gameObject().SetActive(true);
  Ref<AudioSource> source = looper->Audio();
  looper->SetRandomIndex(0);  // its current value
  EXPECT_FALSE(looper->isLooping());
  EXPECT_EQ(source->playCount(), 0);
  looper->SetRandomIndex(2);  // starts the loop although it was not running
  EXPECT_TRUE(looper->isLooping());
  EXPECT_EQ(source->clip().get(), c.get());
  loop.Frame(0.25f);
  looper->SetRandomIndex(1);  // restarts at once with b
  EXPECT_EQ(source->clip().get(), b.get());
  EXPECT_EQ(source->playCount(), 2);
  // The restart has to drop the wait begun for c. That wait had 0.75 s left when b took over and
  // would have ended within these 0.9 s, giving a third play too early.
  loop.Frame(0.3f);
  loop.Frame(0.3f);
  loop.Frame(0.3f);  // 0.9 s: still b
  EXPECT_EQ(source->playCount(), 2);
  loop.Frame(0.2f);  // past 1 s: b again
  EXPECT_EQ(source->playCount(), 3);
  EXPECT_EQ(source->clip().get(), b.get());
  // With three clips the valid indices are 0 to 2, so these two calls sit just outside either end.
  EXPECT_THROW(looper->SetRandomIndex(3), base::IndexOutOfRange);
  EXPECT_THROW(looper->SetRandomIndex(-1), base::IndexOutOfRange);

  Ref<Utils::SoundLooper> empty = MakeLooper(false, {});
  empty->gameObject().SetActive(true);
  EXPECT_THROW(empty->StartLoop(), base::IndexOutOfRange);
  // Playing over a running sound is allowed and the delay is negative, so neither quiet refusal
  // applies and the empty list itself is reported.
  EXPECT_THROW(empty->PlayOnce(true, -1.0f), base::IndexOutOfRange);
}

TEST_F(SoundAndParticles, ParticleDeathsPlayTheSourcesInTurnOncePerFrame) {
  Ref<GameObject> go = GameObject::Create("Sparks");
  go->SetActive(false);
  Ref<ParticleSystem> system = go->AddComponent<ParticleSystem>();
  // With emission off, the particles are exactly those emitted by hand, and their deaths come at
  // known times.
  system->emission().enabled = false;
  std::vector<Ref<AudioSource>> sources;
  for (int i = 0; i < 3; ++i) {
    sources.push_back(go->AddComponent<AudioSource>());
    sources.back()->SetPlayOnAwake(false);
    sources.back()->SetClip(Clip("pop", 0.01f));
  }
  Ref<Utils::Particles::PlaySoundOnParticleDeath> death =
      go->AddComponent<Utils::Particles::PlaySoundOnParticleDeath>();
  death->m_particles = system;
  go->SetActive(true);
  // Deaths in four frames, two of them at once in the third.
  for (float life : {0.12f, 0.22f, 0.32f, 0.32f, 0.42f}) {
    ParticleSystem::EmitParams p;
    p.startLifetime = life;
    system->Emit(p, 1);
  }
  // The half step puts the later frame ends at 0.15, 0.25, 0.35 and 0.45 s, midway between the
  // lifetimes. The deaths at 0.12, 0.22, 0.32 (two) and 0.42 s then fall into one frame each.
  loop.Frame(0.05f);
  std::vector<int> order;
  std::vector<int> before(3, 0);
  for (int frame = 0; frame < 6; ++frame) {
    loop.Frame(0.1f);
    for (int i = 0; i < 3; ++i) {
      const int plays = sources[static_cast<size_t>(i)]->playCount();
      if (plays != before[static_cast<size_t>(i)]) order.push_back(i);
      before[static_cast<size_t>(i)] = plays;
    }
  }
  // The two deaths in the third frame count as one play, on source 2, and the turn then wraps to
  // source 0. One play per death would start sources 0 and 2 in that frame and give 0, 1, 0, 2, 1.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(system->particleCount(), 0);
}

TEST_F(SoundAndParticles, ParticleDeathWithoutSourcesIsALoggedFailure) {
  engine::testing::LogCapture log;
  Ref<GameObject> go = GameObject::Create("Sparks");
  go->SetActive(false);
  Ref<ParticleSystem> system = go->AddComponent<ParticleSystem>();
  system->emission().enabled = false;
  go->AddComponent<Utils::Particles::PlaySoundOnParticleDeath>()->m_particles = system;
  go->SetActive(true);
  ParticleSystem::EmitParams p;
  p.startLifetime = 0.1f;
  system->Emit(p, 1);
  loop.Frame(0.05f);
  // The frames add up to 0.35 s, past the 0.1 s lifetime. The failure raised at the death ends up
  // in the log and does not leave the frame loop.
  loop.RunFrames(3, 0.1f);
  EXPECT_TRUE(log.Contains("PlaySoundOnParticleDeath: source 0 of 0"));
}

TEST_F(SoundAndParticles, ContactSoundsOnlyForMaskedLayers) {
  for (int layer : {3, 5}) {
    SCOPED_TRACE("layer " + std::to_string(layer));
    Ref<GameObject> ground = GameObject::Create("Ground");
    ground->SetLayer(layer);
    // The top of the ground lies at y = 0 and the ball's lowest point at 0.6 - 0.5 = 0.1, so the
    // two start apart and the contact begins during the frames.
    ground->transform().SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10, 1, 10));
    Ref<GameObject> ball = GameObject::Create("Ball");
    ball->SetActive(false);
    ball->transform().SetPosition(Vector3(0, 0.6f, 0));
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    ball->AddComponent<engine::Rigidbody>();
    Ref<AudioSource> player = ball->AddComponent<AudioSource>();
    Ref<Utils::Sound::PhysHitSound> hit = ball->AddComponent<Utils::Sound::PhysHitSound>();
    hit->m_player = player;
    hit->m_sound = Clip("thud", 0.2f);
    // The mask holds one bit per layer: 1 << 3 is 8, while layer 5 has bit 32, and 8 & 32 is 0, so
    // that contact stays silent.
    hit->m_collisionMask = engine::LayerMask(1 << 3);
    ball->SetActive(true);
    loop.RunFrames(30, 0.02f);
    EXPECT_EQ(player->playCount(), layer == 3 ? 1 : 0);
    if (layer == 3) {
      EXPECT_EQ(player->clip().get(), hit->m_sound.get());
    }
    GameObject::Destroy(*ground);
    GameObject::Destroy(*ball);
    loop.Frame(0.02f);
  }
}

TEST_F(SoundAndParticles, AlignToDirTurnsParticlesAlongTheirFlight) {
  Ref<GameObject> go = GameObject::Create("Trail");
  go->SetActive(false);
  Ref<ParticleSystem> system = go->AddComponent<ParticleSystem>();
  system->emission().enabled = false;
  Ref<Utils::Particles::AlignToDir> align = go->AddComponent<Utils::Particles::AlignToDir>();
  align->m_particlesSystem = system;
  align->m_addYrotation = 10.0f;
  go->SetActive(true);
  // A recognisable rotation given to every particle; finding it unchanged later means that the
  // component did not write to that particle.
  const Vector3 marker(1, 2, 3);
  for (Vector3 v : {Vector3(1, 0, 0), Vector3(0, 0, 0.05f), Vector3(0, 0, 2)}) {
    ParticleSystem::EmitParams p;
    p.velocity = v;
    p.rotation3D = marker;
    p.startLifetime = 10.0f;
    system->Emit(p, 1);
  }
  loop.Frame(0.01f);
  std::vector<ParticleSystem::Particle> out(3);
  ASSERT_EQ(system->GetParticles(out), 3);
  // The expected angles are those of looking along v, with m_addYrotation (10) added to the y
  // angle.
  const auto angles = [](Vector3 v) {
    return engine::Quaternion::LookRotation(v).eulerAngles() + Vector3(0, 10, 0);
  };
  EXPECT_EQ(out[0].rotation3D, angles(Vector3(1, 0, 0)));
  EXPECT_EQ(out[1].rotation3D, marker);  // too slow: skipped
  EXPECT_EQ(out[2].rotation3D, angles(Vector3(0, 0, 2)));

  // With the velocity module on, every particle looks along its constant velocity.
  system->velocityOverLifetime().enabled = true;
  system->velocityOverLifetime().x = 0.0f;
  system->velocityOverLifetime().y = 3.0f;
  system->velocityOverLifetime().z = 3.0f;
  loop.Frame(0.01f);
  ASSERT_EQ(system->GetParticles(out), 3);
  // The slow particle, skipped before, turns as well: what counts now is the module's speed, about
  // 4.24 for (0, 3, 3), and not the particle's own 0.05.
  for (const auto& particle : out) EXPECT_EQ(particle.rotation3D, angles(Vector3(0, 3, 3)));

  // A module velocity below the limit changes nothing.
  system->velocityOverLifetime().y = 0.05f;
  system->velocityOverLifetime().z = 0.0f;
  // This particle was emitted at speed 1, enough to be turned by its own velocity. Keeping the
  // marker shows that the limit is applied to the module's 0.05 while the module is on.
  ParticleSystem::Particle first = out[0];
  first.rotation3D = marker;
  // Writing back a single particle also cuts the system down to one, which the count below relies
  // on.
  system->SetParticles(std::span<const ParticleSystem::Particle>(&first, 1), 1);
  loop.Frame(0.01f);
  ASSERT_EQ(system->GetParticles(out), 1);
  EXPECT_EQ(out[0].rotation3D, marker);
}

TEST_F(SoundAndParticles, SnapshotFreezesItsParticlesAndDestroysThemLater) {
  Ref<GameObject> owner = GameObject::Create("Owner");
  Ref<GameObject> frozen = GameObject::Create("Frozen");
  Ref<ParticleSystem> system = frozen->AddComponent<ParticleSystem>();
  system->velocityOverLifetime().enabled = true;
  owner->SetActive(false);
  Ref<Utils::Particles::Snapshot> snap = owner->AddComponent<Utils::Particles::Snapshot>();
  snap->m_particles = system;
  snap->m_lifeTime = 1.0f;
  // Activating the owner does the freezing: it changes the other object's system, whose start
  // lifetime of 100 s is far longer than the 1 s until removal.
  owner->SetActive(true);
  EXPECT_FALSE(system->velocityOverLifetime().enabled);
  EXPECT_EQ(system->main().startLifetime, 100.0f);
  EXPECT_EQ(system->emission().rateOverTime, 0.0f);
  // Four frames make 0.8 s, short of m_lifeTime; two more make 1.2 s. Only the object with the
  // particles goes, and the owner stays.
  loop.RunFrames(4, 0.2f);
  EXPECT_TRUE(frozen);
  loop.RunFrames(2, 0.2f);
  EXPECT_FALSE(frozen);
  EXPECT_TRUE(owner);
}

TEST_F(SoundAndParticles, ConstRotationFollowsElapsedTimeAcrossInvisibleFrames) {
  Ref<GameObject> spinner = GameObject::Create("Spinner");
  spinner->SetActive(false);
  Ref<engine::Renderer> renderer = spinner->AddComponent<engine::MeshRenderer>();
  Ref<GameObject> twin = GameObject::Create("Twin");
  Ref<Utils::ConstRotation> spin = spinner->AddComponent<Utils::ConstRotation>();
  spin->yangle = 90.0f;
  // The null entry must be passed over without disturbing the twin, which takes the same local
  // rotation as the spinner.
  spin->m_synchObjects = {twin, nullptr};
  spinner->SetActive(true);
  loop.Frame(0.25f);
  EXPECT_EQ(spinner->transform().localRotation(), engine::Quaternion::Euler(0, 22.5f, 0));
  renderer->SetIsVisibleForTest(false);
  loop.Frame(0.25f);
  loop.Frame(0.25f);
  EXPECT_EQ(spinner->transform().localRotation(), engine::Quaternion::Euler(0, 22.5f, 0));
  renderer->SetIsVisibleForTest(true);
  // At 90 degrees per second the angle follows all of the 1.0 s gone by, hidden frames included,
  // and so jumps from 22.5 to 90. Counting visible frames alone would give 45.
  loop.Frame(0.25f);
  EXPECT_EQ(spinner->transform().localRotation(), engine::Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(twin->transform().localRotation(), engine::Quaternion::Euler(0, 90, 0));
}

TEST_F(SoundAndParticles, AutoRemoveDestroysItsObjectAfterItsTime) {
  Ref<GameObject> go = GameObject::Create("Shell");
  go->SetActive(false);
  go->AddComponent<Utils::AutoRemove>()->m_time = 0.5f;
  loop.RunFrames(5, 0.2f);  // not yet active: no timer
  EXPECT_TRUE(go);
  go->SetActive(true);
  // The time counts from activation: the object is still there after 0.4 s and gone by 0.8 s, with
  // m_time at 0.5 s. The full second spent inactive before does not count.
  loop.RunFrames(2, 0.2f);
  EXPECT_TRUE(go);
  loop.RunFrames(2, 0.2f);
  EXPECT_FALSE(go);
}

}  // namespace
