/*
 * Numbers objects and handles their destruction and their survival of scene loads. Destroy queues
 * a request in the world, whereas DestroyImmediate acts before it returns.
 */
#include "engine/Object.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/detail/World.h"

namespace engine {

namespace {
int g_nextInstanceId = 0;
}

// Ids count up from 1.
Object::Object() : m_instanceId(++g_nextInstanceId), m_life(std::make_shared<const int>(0)) {}

Object::~Object() = default;

std::string Object::ToString() const {
  std::string type(GetType().name);
  return name() + " (" + type + ")";
}

void Object::Destroy(Object* obj, float t) {
  if (!obj || obj->IsDestroyed()) return;
  detail::DestroyRequest request;
  // A weak reference, so waiting in the queue does not keep the object alive.
  request.target = obj->weak_from_this();
  // A zero or negative delay leaves the request's default timing.
  if (t > 0.0f) {
    request.endOfFrame = false;
    request.dueUs = Time::timeMicros() + Time::ToMicros(t);
  }
  detail::TheWorld().destroyQueue.push_back(std::move(request));
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj || obj->IsDestroyed()) return;
  // Holds the object so that it is not freed while DestroyObject is still working on it.
  std::shared_ptr<Object> keep = obj->weak_from_this().lock();
  detail::Access::DestroyObject(*obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
  if (!obj || obj->IsDestroyed()) return;
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (!go) {
    // A component stands for its game object.
    if (auto* c = dynamic_cast<Component*>(obj)) go = &c->gameObject();
  }
  if (!go) return;  // assets survive scene loads anyway
  if (go->transform().parentRaw()) {
    Debug::LogWarning(
        "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  detail::Access::DontDestroyFlag(*go) = true;
}

}  // namespace engine
