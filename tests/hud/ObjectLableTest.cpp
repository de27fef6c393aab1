// The name plate driven as the remote avatar view drives it, on the manual loop with a
// registered rule view, a local player and its camera at the origin looking along +z.

#include "hud/ObjectLable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/Rc.h"
#include "engine/Camera.h"
#include "engine/Sprite.h"
#include "engine/Time.h"
#include "engine/testing/ManualLoop.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/Player.h"
#include "world/GameRules.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using UI::ObjectLable;

// A shown child of `parent` carrying a component of type T.
template <typename T>
Ref<T> Child(GameObject& parent, const char* name) {
  auto go = GameObject::Create(name);
  go->transform().SetParent(&parent.transform(), false);
  return go->AddComponent<T>();
}

// Like Child, but for the plate's fields that hold an object and not a component.
Ref<GameObject> ChildObject(GameObject& parent, const char* name) {
  auto go = GameObject::Create(name);
  go->transform().SetParent(&parent.transform(), false);
  return go;
}

// Provides what the plate looks up globally: the registered rule view with its local player, and
// the static active camera. Tests also fill the shared factory and may create an account client.
// The destructor undoes this, as global state would otherwise carry over into the next test.
class ObjectLableTest : public ::testing::Test {
 protected:
  ObjectLableTest() {
    auto rulesObject = GameObject::Create("Rules");
    rules = rulesObject->AddComponent<GameRules>();
    auto playerObject = GameObject::Create("Local");
    player = playerObject->AddComponent<LevelObjects::Player>();
    player->SetEnabled(false);  // only its presence matters here
    rules->LocalPlayer = player;
    camera = GameObject::Create("Camera")->AddComponent<engine::Camera>();
    LevelObjects::Player::ActiveCamera = camera;
    anchor = GameObject::Create("Anchor");
    // Lets the components above go through their start-up before any plate exists.
    loop.Frame();
  }
  ~ObjectLableTest() override {
    LevelObjects::Player::ActiveCamera.reset();
    // The squad test creates an account client, which must not remain for tests that expect none.
    Reseption::Rc::SetInstance(nullptr);
    auto factory = LevelObjects::Factory::Instance();
    // The factory outlives the test but holds only references to sprites that `sprites` owns. They
    // are cleared here, in the destructor's body, while the sprites are still alive.
    factory->m_emoji.clear();
    factory->m_levelIcons.clear();
    factory->m_squadColors.clear();
  }

  // A plate with every editor element, following the anchor.
  Ref<ObjectLable> MakePlate() {
    // Every field is set before a frame runs, so the plate's first update does not meet a missing
    // element. The object is parentless and belongs to the scene; a test that makes several plates
    // has to destroy each one itself.
    auto root = GameObject::Create("Plate");
    auto plate = root->AddComponent<ObjectLable>();
    plate->m_canvasGroup = root->AddComponent<engine::CanvasGroup>();
    plate->m_content = ChildObject(*root, "Content");
    GameObject& content = *plate->m_content;
    plate->m_lowDistView = ChildObject(content, "Near");
    plate->m_higthDistView = ChildObject(content, "FarFriend");
    plate->m_higthDistViewEnamy = ChildObject(content, "FarEnemy");
    plate->m_name = Child<engine::Text>(*plate->m_lowDistView, "Name");
    plate->m_higthDistViewEnamyName = Child<engine::Text>(*plate->m_higthDistViewEnamy, "Name");
    plate->m_higthDistViewEnamyHp = Child<engine::Image>(*plate->m_higthDistViewEnamy, "Hp");
    plate->m_hp = Child<engine::Image>(*plate->m_lowDistView, "HpBack");
    plate->m_hpProgress = Child<engine::Image>(*plate->m_lowDistView, "Hp");
    plate->m_OldHpProgress = Child<engine::Image>(*plate->m_lowDistView, "OldHp");
    plate->m_levelIconMin = Child<engine::Image>(*plate->m_lowDistView, "Level");
    plate->m_levelIconMax = Child<engine::Image>(*plate->m_higthDistView, "Level");
    plate->m_targetMask = Child<engine::Image>(content, "TargetMask");
    plate->m_targetLock = Child<engine::Image>(content, "TargetLock");
    plate->m_emojiCloud = Child<engine::Image>(content, "Cloud");
    plate->m_emojiView = Child<engine::Image>(plate->m_emojiCloud->gameObject(), "Emoji");
    // Has to start hidden, since a visible cloud alone switches the plate to its near view and
    // keeps it on screen.
    plate->m_emojiCloud->gameObject().SetActive(false);
    plate->m_friendColor = Color(0, 1, 0, 1);
    plate->m_enamyColor = Color(1, 0, 1, 1);
    // Two images, so that the squad test can check that the colour goes to all of them.
    plate->m_squadColor = {Child<engine::Image>(content, "Squad1"),
                           Child<engine::Image>(content, "Squad2")};
    // The plate takes its position and its distance from this transform, and ends itself once the
    // transform is gone.
    plate->Anchore = Ref<engine::Transform>(anchor->transform());
    return plate;
  }

  void AddEmoji(const char* tag, bool visibleToEnemy) {
    // Stored in `sprites` first, because the factory's entry does not keep the sprite alive.
    sprites.push_back(engine::Sprite::Create({}, engine::Rect(0, 0, 8, 8), engine::Vector2()));
    LevelObjects::Factory::Instance()->m_emoji.push_back(
        {tag, Ref<engine::Sprite>(sprites.back().get()), true, visibleToEnemy});
  }

  static bool Shown(const Ref<GameObject>& go) { return go->activeSelf(); }
  template <typename T>
  static bool Shown(const Ref<T>& c) {
    return c->gameObject().activeSelf();
  }

  engine::testing::ManualLoop loop;
  Ref<GameRules> rules;
  Ref<LevelObjects::Player> player;
  Ref<engine::Camera> camera;
  Ref<GameObject> anchor;
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
};

TEST_F(ObjectLableTest, AnUntouchedEnemyFadesOutAndAHitOrANearEmojiBringsItBack) {
  AddEmoji("smile", true);
  anchor->transform().SetPosition(Vector3(0, 0, 30));
  auto plate = MakePlate();
  // A new plate counts as an enemy's and fades over five seconds, so a little more than that
  // brings alpha to 0.
  loop.RunFor(5.1f);
  EXPECT_FLOAT_EQ(plate->m_canvasGroup->alpha(), 0.0f);
  // SetLevel has not been called, so there is no icon to show in either view.
  EXPECT_FALSE(Shown(plate->m_levelIconMin));
  EXPECT_FALSE(Shown(plate->m_levelIconMax));

  plate->SetHpProgress(0.5f);  // a hit
  EXPECT_FLOAT_EQ(plate->m_canvasGroup->alpha(), 1.0f);
  loop.RunFor(2.5f);
  // The fade is linear: 2.5 of 5 seconds leave 1 - 0.5 = 0.5, with a tolerance for time passing in
  // whole frames.
  EXPECT_NEAR(plate->m_canvasGroup->alpha(), 0.5f, 0.02f);

  // Above the last value of 0.5, so it is taken as a heal. Only a drop in health restarts the
  // fade.
  plate->SetHpProgress(0.7f);  // a heal does not
  EXPECT_NEAR(plate->m_canvasGroup->alpha(), 0.5f, 0.02f);

  plate->OnShowEmoji(base::NullableString("smile"));  // within 60 units
  EXPECT_FLOAT_EQ(plate->m_canvasGroup->alpha(), 1.0f);
  EXPECT_TRUE(Shown(plate->m_emojiCloud));
  EXPECT_EQ(plate->m_emojiView->sprite().get(), sprites.back().get());
}

TEST_F(ObjectLableTest, EmojiRulesForEnemiesDistanceAndUnknownTags) {
  AddEmoji("secret", false);
  AddEmoji("wave", true);
  // Beyond the 60 units within which an emoji would also bring the faded plate back.
  anchor->transform().SetPosition(Vector3(0, 0, 80));
  auto plate = MakePlate();
  loop.RunFor(5.1f);
  ASSERT_FLOAT_EQ(plate->m_canvasGroup->alpha(), 0.0f);

  plate->OnShowEmoji(base::NullableString("nobody-knows"));
  plate->OnShowEmoji(base::NullableString("secret"));  // not for enemies
  EXPECT_FALSE(Shown(plate->m_emojiCloud));

  plate->OnShowEmoji(base::NullableString("wave"));  // far: shown, but the plate stays faded
  EXPECT_TRUE(Shown(plate->m_emojiCloud));
  EXPECT_FLOAT_EQ(plate->m_canvasGroup->alpha(), 0.0f);

  plate->SetIsEnemy(false);
  // Hidden by hand, so that a visible cloud can only come from the next call.
  plate->m_emojiCloud->gameObject().SetActive(false);
  plate->OnShowEmoji(base::NullableString("secret"));  // a friend sees every emoji
  EXPECT_TRUE(Shown(plate->m_emojiCloud));
}

TEST_F(ObjectLableTest, NearViewStrictlyUnderSixtyUnitsOrWithTheEmojiCloud) {
  AddEmoji("wave", true);
  struct Case {
    float distance;
    bool enemy;
    bool emoji;
    bool nearView;
  };
  // The limit is strict: 59.9 is near and 60 already far, for friend and enemy alike. At 200 the
  // emoji alone forces the near view.
  const Case cases[] = {
      {59.9f, true, false, true}, {60.0f, true, false, false}, {60.0f, false, false, false},
      {200.0f, true, true, true}, {10.0f, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " enemy " << c.enemy << " emoji " << c.emoji);
    anchor->transform().SetPosition(Vector3(0, 0, c.distance));
    auto plate = MakePlate();
    plate->SetIsEnemy(c.enemy);
    // Both far views are created shown. Switching them off means that one seen after the frame was
    // turned on by the plate itself.
    plate->m_higthDistView->SetActive(false);
    plate->m_higthDistViewEnamy->SetActive(false);
    if (c.emoji) plate->OnShowEmoji(base::NullableString("wave"));
    loop.Frame();
    EXPECT_EQ(Shown(plate->m_lowDistView), c.nearView);
    EXPECT_EQ(Shown(plate->m_higthDistViewEnamy), !c.nearView && c.enemy);
    EXPECT_EQ(Shown(plate->m_higthDistView), !c.nearView && !c.enemy);
    // Without this and the frame after it, plates of earlier cases would go on running beside the
    // next one on the same anchor.
    engine::Object::Destroy(plate->gameObject());
    loop.Frame();
  }
}

TEST_F(ObjectLableTest, PlacedOverTheAnchorAndHiddenBehindTheCameraUnlessAnEmojiClampsIt) {
  AddEmoji("wave", true);
  anchor->transform().SetPosition(Vector3(3, 2, 40));
  auto plate = MakePlate();
  loop.Frame();
  // Taken from the camera itself, so the expected position does not depend on the screen size.
  const Vector3 screen = camera->WorldToScreenPoint(anchor->transform().position());
  EXPECT_TRUE(Shown(plate->m_content));
  EXPECT_FLOAT_EQ(plate->transform().position().x, screen.x);
  EXPECT_FLOAT_EQ(plate->transform().position().y, screen.y);

  anchor->transform().SetPosition(Vector3(-30, -20, -50));  // behind, down to the left
  loop.Frame();
  EXPECT_FALSE(Shown(plate->m_content));
  // A plate hidden behind the camera is not moved, so it still stands where the previous frame put
  // it.
  const Vector3 stayed = plate->transform().position();
  EXPECT_FLOAT_EQ(stayed.x, screen.x);

  plate->OnShowEmoji(base::NullableString("wave"));
  loop.Frame();
  EXPECT_TRUE(Shown(plate->m_content));
  // While the cloud is shown the plate is kept within a border of 0.15 of the viewport. An anchor
  // behind, to the left and below must end in the lower left corner; the bare projection of a
  // point behind the camera is mirrored and would point to the opposite one.
  const Vector3 clamped = camera->ViewportToScreenPoint(Vector3(0.15f, 0.15f, 0.0f));
  EXPECT_NEAR(plate->transform().position().x, clamped.x, 0.01f);
  EXPECT_NEAR(plate->transform().position().y, clamped.y, 0.01f);
}

TEST_F(ObjectLableTest, EachEmojiHidesTheCloudFourSecondsAfterItself) {
  AddEmoji("wave", true);
  anchor->transform().SetPosition(Vector3(0, 0, 20));
  auto plate = MakePlate();
  plate->OnShowEmoji(base::NullableString("wave"));
  loop.RunFor(2.0f);
  // Starts a second hide timer without cancelling the first. At 2.0 + 1.9 = 3.9 s the cloud is
  // still up, and at 4.1 s the first timer has hidden it, although the second emoji has been shown
  // for only 2.1 s.
  plate->OnShowEmoji(base::NullableString("wave"));
  loop.RunFor(1.9f);
  EXPECT_TRUE(Shown(plate->m_emojiCloud));
  loop.RunFor(0.2f);  // the first emoji's hide, 2 s after the second
  EXPECT_FALSE(Shown(plate->m_emojiCloud));
}

TEST_F(ObjectLableTest, TheOldHealthSlidesOneSecondAfterTheFirstOfASeriesOfHits) {
  anchor->transform().SetPosition(Vector3(0, 0, 20));
  auto plate = MakePlate();
  const float start = engine::Time::time();
  plate->SetHpProgress(0.8f);
  EXPECT_FLOAT_EQ(plate->m_hpProgress->fillAmount(), 0.8f);
  // The enemy's far view has a health bar of its own, which is updated in the same call.
  EXPECT_FLOAT_EQ(plate->m_higthDistViewEnamyHp->fillAmount(), 0.8f);
  loop.RunFor(0.5f);
  // Falls within the first hit's wait of one second and does not restart it; a restarted wait
  // would end only at 1.5 s.
  plate->SetHpProgress(0.6f);
  loop.RunUntil([&] { return engine::Time::time() - start > 0.95f; }, 200);
  // Just before the wait is over the old bar still shows the full 1, untouched by either hit.
  EXPECT_FLOAT_EQ(plate->m_OldHpProgress->fillAmount(), 1.0f);
  loop.RunUntil([&] { return engine::Time::time() - start > 1.6f; }, 200);
  // Caught during the slide from 1 to 0.6. The bounds are wide because the exact value depends on
  // which frame passes 1.6 s.
  const float midway = plate->m_OldHpProgress->fillAmount();
  EXPECT_LT(midway, 0.95f);
  EXPECT_GT(midway, 0.65f);
  loop.RunFor(1.0f);
  // The slide ends at the latest health, 0.6, and not at the 0.8 of the hit that started it.
  EXPECT_FLOAT_EQ(plate->m_OldHpProgress->fillAmount(), 0.6f);

  plate->SetHpProgress(0.9f);  // a heal lifts the old bar at once
  EXPECT_FLOAT_EQ(plate->m_hpProgress->fillAmount(), 0.9f);
  EXPECT_FLOAT_EQ(plate->m_OldHpProgress->fillAmount(), 0.9f);
}

TEST_F(ObjectLableTest, SidesLevelsAndDeath) {
  anchor->transform().SetPosition(Vector3(0, 0, 20));
  auto plate = MakePlate();
  const Color untouched = plate->m_hpProgress->color();
  plate->SetIsEnemy(true);  // a new plate is an enemy already
  // Colours are applied only when the side changes. Setting the side the plate already has leaves
  // the editor's colour in place.
  EXPECT_EQ(plate->m_hpProgress->color(), untouched);
  plate->SetIsEnemy(false);
  EXPECT_FALSE(plate->IsEnemy());
  EXPECT_EQ(plate->m_hpProgress->color(), plate->m_friendColor);
  EXPECT_EQ(plate->m_name->color(), Color::white());
  plate->SetIsEnemy(true);
  EXPECT_EQ(plate->m_hpProgress->color(), plate->m_enamyColor);
  EXPECT_EQ(plate->m_name->color(), Color::red());

  sprites.push_back(engine::Sprite::Create({}, engine::Rect(0, 0, 8, 8), engine::Vector2()));
  sprites.push_back(engine::Sprite::Create({}, engine::Rect(0, 0, 8, 8), engine::Vector2()));
  auto& icons = LevelObjects::Factory::Instance()->m_levelIcons;
  icons = {Ref<engine::Sprite>(sprites[0].get()), Ref<engine::Sprite>(sprites[1].get())};
  // The level is used directly as an index, so 1 picks the second of the two icons, for the near
  // and the far view alike.
  plate->SetLevel(1);
  EXPECT_EQ(plate->m_levelIconMin->sprite().get(), sprites[1].get());
  EXPECT_EQ(plate->m_levelIconMax->sprite().get(), sprites[1].get());
  // 2 and -1 lie just outside the two icons on either side. Both are ignored and the last valid
  // icon stays.
  plate->SetLevel(2);
  plate->SetLevel(-1);
  EXPECT_EQ(plate->m_levelIconMin->sprite().get(), sprites[1].get());

  // Hides the content as a whole and keeps the plate itself, so OnIdle can show it again.
  plate->OnDeath();
  EXPECT_FALSE(Shown(plate->m_content));
  plate->OnIdle();
  EXPECT_TRUE(Shown(plate->m_content));
}

TEST_F(ObjectLableTest, LockOnMarkerScaleVisibilityAndBlink) {
  auto plate = MakePlate();
  plate->StartTargeting();
  EXPECT_TRUE(Shown(plate->m_targetMask));
  EXPECT_FLOAT_EQ(plate->m_targetLock->transform().localScale().x, 2.0f);
  EXPECT_EQ(plate->m_targetLock->color(), ObjectLable::WHITE);
  EXPECT_FLOAT_EQ(ObjectLable::WHITE.a, 0.6f);
  EXPECT_FLOAT_EQ(ObjectLable::RED.a, 0.6f);

  // The lock appears only above 0.05; at exactly this value it is hidden, though StartTargeting
  // has already shown the mask.
  plate->SetTargetingProgress(0.05f);
  EXPECT_FALSE(Shown(plate->m_targetLock));
  plate->SetTargetingProgress(0.06f);
  EXPECT_TRUE(Shown(plate->m_targetLock));
  // The scale shrinks from 2 to 1 as progress goes from 0 to 1: 2 - 0.06 = 1.94.
  EXPECT_NEAR(plate->m_targetLock->transform().localScale().x, 1.94f, 1e-5f);

  // Two frames in a row cover both parities: at full progress the colour is WHITE on odd frame
  // numbers and RED on even ones.
  for (int i = 0; i < 2; ++i) {
    // Runs before the call, so that the plate and the expected colour are worked out from the same
    // frameCount.
    loop.Frame();
    plate->SetTargetingProgress(1.0f);
    const Color expected =
        engine::Time::frameCount() % 2 == 1 ? ObjectLable::WHITE : ObjectLable::RED;
    EXPECT_EQ(plate->m_targetLock->color(), expected);
    EXPECT_EQ(plate->m_targetMask->color(), expected);
    EXPECT_FLOAT_EQ(plate->m_targetLock->transform().localScale().x, 1.0f);
  }
  plate->StopTargeting();
  EXPECT_FALSE(Shown(plate->m_targetMask));

  // The local player's plate drops the name and takes the friend colour, although it began as an
  // enemy's.
  plate->SetLocalPlayer(true);
  EXPECT_FALSE(Shown(plate->m_name));
  EXPECT_EQ(plate->m_hpProgress->color(), plate->m_friendColor);
}

TEST_F(ObjectLableTest, SquadColourByTheMembersSlotEvenAfterEmptySlots) {
  const Color colors[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
  LevelObjects::Factory::Instance()->m_squadColors.assign(std::begin(colors), std::end(colors));
  auto plate = MakePlate();
  // Compared after each call that must do nothing: no account client, no squad, and a name that is
  // not in the squad.
  const Color before = plate->m_squadColor[0]->color();
  plate->InitForSquad("Wolf");  // no account client
  EXPECT_EQ(plate->m_squadColor[0]->color(), before);

  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  plate->InitForSquad("Wolf");  // not in a squad
  EXPECT_EQ(plate->m_squadColor[0]->color(), before);
  rc->Group = base::New<Reseption::Group>(7, base::NullableString("Me"));
  // An emptied slot 0 in front of the member makes the search step over null entries. Wolf sits in
  // slot 2, so the third colour is expected, whatever number of members comes before.
  rc->Group->Members()[0].reset();
  rc->Group->Members()[2] =
      base::New<Reseption::Group::MemberInfo>(8, base::NullableString("Wolf"));
  plate->InitForSquad("Bear");  // not a member
  EXPECT_EQ(plate->m_squadColor[0]->color(), before);
  plate->InitForSquad("Wolf");
  for (const auto& image : plate->m_squadColor) EXPECT_EQ(image->color(), colors[2]);
}

TEST_F(ObjectLableTest, WithoutALocalPlayerNothingMovesAndAGoneAnchorEndsThePlate) {
  anchor->transform().SetPosition(Vector3(0, 0, 20));
  auto plate = MakePlate();
  // Removed before the plate's first frame. A running plate would have faded to about 0.8 after
  // one second and moved to the middle of the screen, where an anchor straight ahead projects;
  // alpha 1 and x 0 show that it did neither.
  rules->LocalPlayer.reset();
  loop.RunFor(1.0f);
  EXPECT_FLOAT_EQ(plate->m_canvasGroup->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(plate->transform().position().x, 0.0f);

  // Put back first, because the plate does nothing without a local player and the check is for
  // what it does once its anchor is gone.
  rules->LocalPlayer = player;
  engine::Object::Destroy(anchor);
  loop.Frame();
  // The second frame leaves time for the plate's own destruction to take effect after it has
  // noticed the missing anchor.
  loop.Frame();
  EXPECT_FALSE(plate);
}

}  // namespace
