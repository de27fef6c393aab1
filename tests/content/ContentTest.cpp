/*
 * Checks that registering the content makes the blur shader findable by name and gives the blur
 * background a material.
 */
#include <gtest/gtest.h>

#include "content/Content.h"
#include "engine/RenderTexture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/BlurBackground.h"

namespace {

TEST(Content, RegistersTheShadersOfTheGamesMaterials) {
  engine::testing::ManualLoop loop;
  // The lookup must fail before registration, or the later success would prove nothing.
  EXPECT_FALSE(engine::Shader::Find("Hidden/BlurEffectConeTap"));
  content::Register();
  EXPECT_TRUE(engine::Shader::Find("Hidden/BlurEffectConeTap"));
  EXPECT_TRUE(Utils::BlurBackground::Material());
}

}  // namespace
