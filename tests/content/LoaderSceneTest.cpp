// The first scene as the content builds it: the application entry with its music and click
// sources starts up, the loader reports and goes on to the connection scene, and the entry lives
// on there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/LoaderScene.h"
#include "engine/Audio.h"
#include "engine/SceneManager.h"
#include "game/AppEntry.h"
#include "tests/support/EntryTestSupport.h"

namespace {

class LoaderSceneTest : public support::EntryFixture {
 protected:
  LoaderSceneTest() { content::RegisterLoaderScene(); }
};

TEST_F(LoaderSceneTest, StartsTheApplicationAndGoesOnToTheConnectionScene) {
  RegisterScene("ConnectToServer");
  engine::SceneManager::LoadScene(0);
  loop.RunFrames(3, 0.05f);

  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "ConnectToServer");
  EXPECT_EQ(Builds("ConnectToServer"), 1);
  EXPECT_EQ(analytics->EventNames(),
            (std::vector<std::string>{"app_entry_begin", "first_start_1", "app_entry_success",
                                      "load_scene_connect"}));
  const auto entry = AppEntry::Instance();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Version(), "1.0.0");
  ASSERT_TRUE(entry->m_music);
  ASSERT_TRUE(entry->m_click);
  EXPECT_EQ(entry->m_music->clip()->name(), "MenuMusic");
  EXPECT_TRUE(entry->m_music->loop());
  EXPECT_FALSE(entry->m_music->isPlaying());  // the start screen turns it on
  EXPECT_EQ(entry->m_click->clip()->name(), "Click");
  EXPECT_FALSE(entry->m_click->loop());
  EXPECT_TRUE(entry->IsInvoking("RcNetUpdate"));
  EXPECT_TRUE(entry->IsInvoking("NetUpdate"));
}

TEST_F(LoaderSceneTest, WithoutTheConnectionSceneTheFirstSceneStays) {
  engine::SceneManager::LoadScene(0);
  loop.RunFrames(3, 0.05f);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 0);
  EXPECT_TRUE(AppEntry::Instance());
  EXPECT_EQ(analytics->EventNames().back(), "load_scene_connect");
  EXPECT_TRUE(log.Contains("ConnectToServer"));
}

}  // namespace
