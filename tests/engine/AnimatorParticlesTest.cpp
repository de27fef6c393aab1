/*
 * Checks what the animator and the particle system remember and report, by calling them directly
 * and reading the state back. The animator tests cover parameter hashes, typed parameters, layer
 * weights and the record of played states. The particle tests cover how play and stop travel to a
 * child object and how activation starts a system. No test here steps a frame, so the results must
 * hold as soon as a call returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::Animator;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;

class AnimatorParticles : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
};

TEST_F(AnimatorParticles, StringToHashIsTheCrc32OfTheName) {
  // Reference values of the standard CRC-32 (IEEE), seen as signed.
  struct Row {
    const char* name;
    uint32_t crc;
  };
  // Reading as signed turns a hash with its top bit set negative: 0xE8B7BE43 for "a" becomes
  // -390611389, while 0x414FA339 stays positive.
  const Row rows[] = {{"", 0x00000000u},
                      {"a", 0xE8B7BE43u},
                      {"123456789", 0xCBF43926u},
                      {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const Row& row : rows)
    EXPECT_EQ(Animator::StringToHash(row.name), static_cast<int>(row.crc)) << row.name;
}

TEST_F(AnimatorParticles, ParametersReadBackByNameOrHashAndKeepTheirKind) {
  engine::testing::LogCapture log;
  auto go = GameObject::Create("mech");
  Ref<Animator> a = go->AddComponent<Animator>();

  EXPECT_EQ(a->GetFloat("speed"), 0.0f);
  EXPECT_FALSE(a->GetBool("grounded"));
  EXPECT_FALSE(a->HasParameter(Animator::StringToHash("speed")));

  a->SetFloat("speed", 2.5f);
  a->SetInteger(Animator::StringToHash("weapon"), 3);
  a->SetBool("grounded", true);
  a->SetTrigger("jump");
  EXPECT_EQ(a->GetFloat(Animator::StringToHash("speed")), 2.5f);
  EXPECT_EQ(a->GetInteger("weapon"), 3);
  EXPECT_TRUE(a->GetBool("grounded"));
  EXPECT_TRUE(a->IsTriggerSet("jump"));
  // Setting by name and reading by hash, or the reverse, meets the same entry, so the four names
  // set above make four parameters.
  EXPECT_EQ(a->parameterCount(), 4);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);

  // Another kind neither overwrites nor reads the parameter.
  a->SetInteger("speed", 7);
  EXPECT_EQ(a->GetFloat("speed"), 2.5f);
  EXPECT_EQ(a->GetInteger("speed"), 0);
  // One warning comes from the mismatched set and one from the mismatched read, which answers 0
  // rather than converting 2.5.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2);

  a->ResetTrigger("jump");
  EXPECT_FALSE(a->IsTriggerSet("jump"));
}

TEST_F(AnimatorParticles, LayerWeightsAndPlayedStates) {
  auto go = GameObject::Create("drop");
  Ref<Animator> a = go->AddComponent<Animator>();
  EXPECT_EQ(a->GetLayerWeight(0), 1.0f);
  EXPECT_EQ(a->GetLayerWeight(2), 0.0f);
  a->SetLayerWeight(2, 0.25f);
  EXPECT_EQ(a->GetLayerWeight(2), 0.25f);
  EXPECT_THROW(a->SetLayerWeight(-1, 1.0f), base::ArgumentOutOfRange);

  EXPECT_EQ(a->GetCurrentStateName(), "");
  a->Play("airdrop");
  a->Play("wave", 1);
  a->Play("idle");
  EXPECT_TRUE(a->IsInState("idle"));
  EXPECT_TRUE(a->IsInState("wave", 1));
  using History = std::vector<std::pair<int, std::string>>;
  // Calls are kept in order across layers, and Play without a layer counts as layer 0, where
  // "idle" took the place of "airdrop".
  EXPECT_EQ(a->playHistory(), (History{{0, "airdrop"}, {1, "wave"}, {0, "idle"}}));
}

TEST_F(AnimatorParticles, PlayAndStopReachTheChildSystemsOnRequest) {
  auto root = GameObject::Create("zone");
  auto child = GameObject::Create("sparks");
  child->transform().SetParent(&root->transform());
  // The child is inactive before its system is added, so activation cannot start it and a Play
  // passed down from the root has to.
  child->SetActive(false);
  Ref<ParticleSystem> top = root->AddComponent<ParticleSystem>();
  Ref<ParticleSystem> below = child->AddComponent<ParticleSystem>();
  top->main().playOnAwake = false;
  top->Stop();
  EXPECT_FALSE(top->isPlaying());

  struct Step {
    const char* what;
    std::function<void()> act;
    bool topPlays, belowPlays;
  };
  const Step steps[] = {
      {"play alone", [&] { top->Play(false); }, true, false},
      {"play with children (inactive too)", [&] { top->Play(); }, true, true},
      {"stop alone", [&] { top->Stop(false); }, false, true},
      {"stop with children", [&] { top->Stop(); }, false, false},
  };
  // The steps build on one another: "stop alone" tells something because the step before it left
  // both systems playing.
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(top->isPlaying(), s.topPlays) << s.what;
    EXPECT_EQ(below->isPlaying(), s.belowPlays) << s.what;
  }
  EXPECT_EQ(top->playCount(), 2);
}

TEST_F(AnimatorParticles, PlayOnAwakeFollowsActivationAndDisablingClears) {
  auto go = GameObject::Create("border");
  go->SetActive(false);
  Ref<ParticleSystem> ps = go->AddComponent<ParticleSystem>();
  EXPECT_FALSE(ps->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  ps->Emit(5);
  // A negative amount is ignored: the count stays 5 and does not fall to 3.
  ps->Emit(-2);
  EXPECT_EQ(ps->particleCount(), 5);
  // This stop keeps the five living particles, unlike the deactivation below, which clears them.
  ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Play();
  go->SetActive(false);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  go->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  // Three plays: the first activation, the explicit Play and the second activation.
  EXPECT_EQ(ps->playCount(), 3);

  ps->main().startColor = engine::Color(0, 1, 0, 0.15f);
  ps->shape().radius = 42.0f;
  EXPECT_EQ(ps->main().startColor, engine::Color(0, 1, 0, 0.15f));
  EXPECT_EQ(ps->shape().radius, 42.0f);
}

}  // namespace
