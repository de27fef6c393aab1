// The item view base: attaching and detaching in hook order, interactor effects by instance id,
// and the weapon controllers by slot id.

#include <gtest/gtest.h>

#include "game/GsInventory.h"
#include "game/InteractorView.h"
#include "game/ItemUserData.h"
#include "game/WeaponController.h"
#include "staticdb/StaticDb.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using LevelObjects::ItemView;

// Writes each hook it receives into a list owned by the test. Hooks are noted with a capital
// letter and the test notes the events with a small one, so the two stay distinct in one trace.
class RecordingView : public ItemView {
 public:
  // Stays null in tests that don't care about the order; Note then drops the text.
  std::vector<std::string>* trace = nullptr;
  void OnAttachItem() override { Note("OnAttachItem:" + std::to_string(Item()->Id())); }
  // Reads the item's id inside the hook, so the view must still hold the item while OnDetachItem
  // runs and may let go of it afterwards.
  void OnDetachItem() override { Note("OnDetachItem:" + std::to_string(Item()->Id())); }
  void OnStart() override { Note("OnStart"); }
  void OnEnd() override { Note("OnEnd"); }

 private:
  void Note(const std::string& s) {
    if (trace) trace->push_back(s);
  }
};

// Works with bare avatars and views joined by hand through AttachTo, and raises the items' events
// directly, so the view is tested without a server or a scene.
class ItemViewTest : public BattleViewsTest {
 protected:
  base::Ptr<AvatarItem> Avatar(int32_t id) {
    return base::New<AvatarItem>(id, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None,
                                 net);
  }
  // Takes the first row of the table instead of a fixed id, so the tests need at least one
  // interactor in the data but no particular one.
  int32_t AnInteractor() const {
    return static_cast<int32_t>(StaticDb::Instance().interactor->begin()->first);
  }
  // Counts direct children that carry an InteractorView, so other children of the view don't
  // disturb the number.
  int InteractorChildren(const engine::Ref<RecordingView>& v) const {
    int n = 0;
    for (int i = 0; i < v->transform().childCount(); ++i)
      if (v->transform().GetChild(i).GetComponent<InteractorView>()) ++n;
    return n;
  }

  std::vector<std::string> trace;
};

TEST_F(ItemViewTest, AttachingASecondItemDetachesTheFirstInOrder) {
  auto view = engine::GameObject::Create("View")->AddComponent<RecordingView>();
  view->trace = &trace;
  // Recorded next to the hooks to fix their order: for attaching and detaching alike, the hook
  // runs first and the event follows.
  view->onAttachItem.Add([&] { trace.push_back("onAttachItem"); });
  view->onDetachItem.Add([&] { trace.push_back("onDetachItem"); });
  auto first = Avatar(1);
  auto second = Avatar(2);
  view->AttachTo(first);
  // There is no detach call in between; attaching the second item must itself release the first
  // before it takes over.
  view->AttachTo(second);
  EXPECT_EQ(trace, (std::vector<std::string>{"OnAttachItem:1", "onAttachItem", "OnDetachItem:1",
                                             "onDetachItem", "OnAttachItem:2", "onAttachItem"}));
  EXPECT_EQ(view->Item(), base::Ptr<Item>(second));

  // The arguments after the sender are the effect's id and the instance id. The same effect is
  // raised on both items, so the item alone decides that the first gives 0 children and the second
  // gives 1.
  first->AddInteractor.Raise(*first, AnInteractor(), 5);
  EXPECT_EQ(InteractorChildren(view), 0) << "the first item's interactors no longer reach it";
  second->AddInteractor.Raise(*second, AnInteractor(), 5);
  EXPECT_EQ(InteractorChildren(view), 1);

  trace.clear();
  // Starts the view, which puts OnStart into the trace. Destroying takes effect in the frame after
  // the call, and there OnEnd must come before the detaching.
  loop.Frame();
  engine::Object::Destroy(view->gameObject());
  loop.Frame();
  EXPECT_EQ(trace,
            (std::vector<std::string>{"OnStart", "OnEnd", "OnDetachItem:2", "onDetachItem"}));
  EXPECT_FALSE(second->AddInteractor.HasSubscribers());
}

TEST_F(ItemViewTest, InteractorsGoByInstanceIdAllAtOnce) {
  auto view = engine::GameObject::Create("View")->AddComponent<RecordingView>();
  auto item = Avatar(3);
  view->AttachTo(item);
  // The same instance id twice makes two children, not one. Together with id 8 that is 3, and the
  // unknown effect adds none.
  item->AddInteractor.Raise(*item, AnInteractor(), 7);
  item->AddInteractor.Raise(*item, AnInteractor(), 7);
  item->AddInteractor.Raise(*item, AnInteractor(), 8);
  item->AddInteractor.Raise(*item, 100000, 9);  // no such effect: nothing made
  ASSERT_EQ(InteractorChildren(view), 3);

  item->RemoveInteractor.Raise(*item, 42);
  EXPECT_EQ(InteractorChildren(view), 3) << "no match changes nothing";
  // No frame runs before the count, so the removed effects must leave the parent at once rather
  // than at the end of a frame. With one child left, index 0 below has to be the effect with id 8.
  item->RemoveInteractor.Raise(*item, 7);
  EXPECT_EQ(InteractorChildren(view), 1) << "both copies with id 7 went at once";
  EXPECT_EQ(view->transform().GetChild(0).GetComponent<InteractorView>()->InstanceId(), 8);
}

TEST_F(ItemViewTest, WeaponControllersHaveOneEntryPerSlotId) {
  auto item = AvatarWithView(4, VehicleWithView([](int32_t v) { return v == 0; }));
  auto view = Core::ItemUserData::From(item->UserData())->transform->GetComponent<ItemView>();
  // The view can be asked before InitEquip; it then answers with an empty list instead of failing
  // on the absent inventory.
  EXPECT_TRUE(view->WeaponControllers().empty()) << "no inventory yet";

  item->InitEquip(*net, nullptr);
  auto inventory = view->Inventory();
  ASSERT_TRUE(inventory);
  inventory->Init();
  auto info = base::New<MMO::Common::ItemEquipmentSlotInfo>();
  info->m_weaponId = 14;
  info->m_params = base::New<MMO::Common::ItemEquipmentWeaponParams>();
  info->m_upgrades = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
  inventory->GetSlot(0)->SetValue(info);

  // Once there is an inventory the list has a fixed length with null in unarmed slots, so the
  // index is the slot id. Here one weapon in slot 0 gives one controller and seven nulls.
  const auto controllers = view->WeaponControllers();
  ASSERT_EQ(controllers.size(), 8u);
  ASSERT_TRUE(controllers[0]);
  EXPECT_EQ(controllers[0]->Id(), 14);
  for (size_t i = 1; i < controllers.size(); ++i) EXPECT_FALSE(controllers[i]) << i;
}

}  // namespace
}  // namespace game_test
