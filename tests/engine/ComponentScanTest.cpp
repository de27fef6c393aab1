// The engine's per-frame component searches find what FindObjectsOfType finds, in the same
// order: components of the class and of classes derived from it, on active objects only, none
// that is destroyed, also after the classes were met once and the scene changed.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/detail/ComponentScan.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::GameObject;
using engine::Ref;

class Base : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Base, engine::MonoBehaviour)
};
class Derived : public Base {
 public:
  BASE_DERIVED_MEMBERS(Derived, Base)
};

template <class T>
void ExpectSameAsFind() {
  const std::vector<Ref<T>> scanned = engine::detail::FindActiveComponents<T>();
  const std::vector<Ref<T>> found = engine::FindObjectsOfType<T>();
  ASSERT_EQ(scanned.size(), found.size());
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(scanned[i], found[i]) << i;
}

TEST(ComponentScanTest, FindsWhatFindObjectsOfTypeFindsAsTheSceneChanges) {
  engine::testing::ManualLoop loop;
  std::vector<Ref<GameObject>> objects;
  for (int i = 0; i < 12; ++i) {
    Ref<GameObject> go = GameObject::Create("Object" + std::to_string(i));
    if (i % 3 == 0) go->AddComponent<Base>();
    if (i % 4 == 0) go->AddComponent<Derived>();
    if (i % 5 == 0) go->AddComponent<engine::Camera>();
    if (i % 2 == 0) go->AddComponent<engine::BoxCollider>();
    objects.push_back(go);
  }
  objects[6]->SetActive(false);
  const auto check = [] {
    ExpectSameAsFind<Base>();
    ExpectSameAsFind<Derived>();
    ExpectSameAsFind<engine::Camera>();
    ExpectSameAsFind<engine::Collider>();
    ExpectSameAsFind<engine::Canvas>();
  };
  check();
  EXPECT_EQ(engine::detail::FindActiveComponents<Base>().size(), 6u)
      << "three of its own on active objects and three derived ones";

  // Later searches meet classes they have decided before.
  objects[6]->SetActive(true);
  objects[0]->AddComponent<engine::Canvas>();
  engine::Object::DestroyImmediate(objects[4]->GetComponent<Derived>());
  engine::Object::DestroyImmediate(objects[3]);
  check();
  EXPECT_EQ(engine::detail::FindActiveComponents<engine::Canvas>().size(), 1u);
}

}  // namespace
