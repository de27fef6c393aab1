/*
 * Looks objects up by path and answers whether they are shown, where they are and what a ray at a
 * point would hit. Placement comes from a rectangle or the main camera, visibility from active
 * state, graphic and alpha, and hits from the current event system. Only EnsureEventSystem creates
 * an object.
 */
#include "engine/UiQuery.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/Find.h"
#include "engine/Graphic.h"

namespace engine::ui {

Ref<GameObject> FindPath(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  if (head.empty()) return Ref<GameObject>();
  for (GameObject* go : detail::AllGameObjects()) {
    // Roots sharing the name are tried in turn until one holds the rest of the path:
    // "/Canvas/Shop/Buy" looks for "Shop/Buy" under each root named Canvas.
    if (go->transform().parentRaw() || go->name() != head) continue;
    if (rest.empty()) return Ref<GameObject>(go);
    if (Ref<Transform> t = go->transform().Find(rest)) return Ref<GameObject>(&t->gameObject());
  }
  return Ref<GameObject>();
}

std::optional<Vector2> ScreenPoint(const GameObject& go) {
  if (Ref<RectTransform> rt = go.GetComponent<RectTransform>()) {
    auto c = rt->GetWorldCorners();
    // Corners 0 and 2 are opposite, so their average is the centre: (100, 50) and (300, 150) give
    // (200, 100).
    Vector3 mid = (c[0] + c[2]) * 0.5f;
    return Vector2(mid.x, mid.y);
  }
  if (Ref<Camera> cam = Camera::main()) {
    Vector3 p = cam->WorldToScreenPoint(go.transform().position());
    if (p.z > 0.0f) return Vector2(p.x, p.y);
  }
  return std::nullopt;
}

float EffectiveAlpha(const GameObject& go) {
  float a = CanvasGroup::EffectiveAlpha(go);
  if (Ref<Graphic> g = go.GetComponent<Graphic>()) a *= g->color().a;
  return a;
}

bool IsShown(const GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  if (Ref<Graphic> g = go.GetComponent<Graphic>())
    if (!g->enabled()) return false;
  return EffectiveAlpha(go) > 0.0f;
}

// No value means that no Text was found; an empty string means that one was found with nothing in
// it.
std::optional<std::string> ReadText(const GameObject& go) {
  if (Ref<Text> t = go.GetComponent<Text>()) return t->text();
  if (Ref<Text> t = go.GetComponentInChildren<Text>(true)) return t->text();
  return std::nullopt;
}

bool IsTopmostAt(const GameObject& go, const Vector2& point) {
  Ref<EventSystem> es = EventSystem::current();
  if (!es) return false;
  std::vector<RaycastResult> hits = es->RaycastAll(point);
  if (hits.empty() || !hits.front().gameObject) return false;
  // Climbs from the front hit, so a label inside a button counts as the button.
  for (Transform* t = &hits.front().gameObject->transform(); t; t = t->parentRaw())
    if (&t->gameObject() == &go) return true;
  return false;
}

// IsTopmostAt answers false without a current event system, so this has to run before it.
void EnsureEventSystem() {
  if (EventSystem::current()) return;
  Ref<GameObject> go = GameObject::Create("EventSystem");
  go->AddComponent<EventSystem>();
}

}  // namespace engine::ui
