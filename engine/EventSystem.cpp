/*
 * Turns the frame's touches or mouse state into handler calls on game objects. ProcessFrame picks
 * the current event system, whose Process updates one PointerEventData per pointer and passes it
 * to ProcessPointer. That raycasts, takes the front hit and runs press, release, hover and drag in
 * turn, all sharing the pointer's data, which lives from frame to frame in m_pointers. The raycast
 * lists UI graphics before 3-D colliders. Typed text goes last, to the object selected once the
 * pointers are done.
 */
#include "engine/EventSystem.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/Find.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/detail/ComponentScan.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

// The position of every game object in a depth-first walk of the scene (roots in creation
// order, children in sibling order): later means drawn on top.
std::unordered_map<const GameObject*, int> DrawOrder() {
  std::unordered_map<const GameObject*, int> order;
  int next = 0;
  std::vector<const Transform*> stack;
  std::vector<GameObject*> all = detail::AllGameObjects();
  // Roots and children are pushed in reverse so that the stack pops them in forward order. Root A
  // with children B and C, followed by root D, gives A 0, B 1, C 2, D 3.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (!(*it)->transform().parentRaw()) stack.push_back(&(*it)->transform());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    order[&t->gameObject()] = next++;
    for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(&t->GetChild(i));
  }
  return order;
}

// The canvas whose GraphicRaycaster handles graphics below `canvas`, or null.
bool HasRaycaster(Canvas* canvas) {
  for (Transform* t = canvas ? &canvas->transform() : nullptr; t; t = t->parentRaw())
    for (const Ref<Canvas>& c : t->gameObject().GetComponents<Canvas>()) {
      if (!c->isActiveAndEnabled()) continue;
      for (const Ref<GraphicRaycaster>& r : t->gameObject().GetComponents<GraphicRaycaster>())
        if (r->isActiveAndEnabled()) return true;
    }
  return false;
}

// Finds the nearest object that is a or b itself or an ancestor of both: two siblings give their
// parent, a parent and its child give the parent. Null when either is null or they share no root.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* x = &a->transform(); x; x = x->parentRaw())
    for (Transform* y = &b->transform(); y; y = y->parentRaw())
      if (x == y) return &x->gameObject();
  return nullptr;
}

}  // namespace

bool ExecuteEvents::CanReceive(const Component& c) {
  return detail::Access::IsLiveStarted(c);
}

Ref<EventSystem> EventSystem::current() {
  for (const Ref<EventSystem>& es : detail::FindActiveComponents<EventSystem>())
    if (es->isActiveAndEnabled()) return es;
  return Ref<EventSystem>();
}

void EventSystem::SetSelectedGameObject(const Ref<GameObject>& go) {
  // Selecting the same object again raises nothing. On a change, the old object is told while it
  // still counts as the selected one, and the new one after the switch.
  if (m_selected == go) return;
  BaseEventData data;
  if (GameObject* old = m_selected.get())
    ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
  m_selected = go;
  if (GameObject* now = m_selected.get())
    ExecuteEvents::Execute<ISelectHandler>(now, [&](ISelectHandler& h) { h.OnSelect(data); });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = m_pointers.find(pointerId);
  // The hovered object comes from the combined raycast, so a 3-D collider counts here as well as a
  // UI graphic.
  return it != m_pointers.end() && it->second.pointerEnter.alive();
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPosition) {
  PointerEventData data;
  data.position = screenPosition;
  std::vector<RaycastResult> out;
  RaycastAll(data, out);
  return out;
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) {
  results.clear();
  Vector2 p = eventData.position;
  std::unordered_map<const GameObject*, int> order = DrawOrder();
  struct Hit {
    RaycastResult result;
    int draw;
  };
  std::vector<Hit> ui;
  // A graphic is hit when it is an active raycast target, lies under an active raycaster and
  // contains the point, and no canvas group stops it from blocking raycasts.
  for (const Ref<Graphic>& g : FindObjectsOfType<Graphic>()) {
    if (!g->isActiveAndEnabled() || !g->raycastTarget()) continue;
    Canvas* canvas = g->canvas();
    if (!canvas || !HasRaycaster(canvas)) continue;
    if (!g->rectTransform().ContainsScreenPoint(p)) continue;
    if (!CanvasGroup::EffectiveBlocksRaycasts(g->gameObject())) continue;
    RaycastResult r;
    r.gameObject = Ref<GameObject>(&g->gameObject());
    r.screenPosition = p;
    r.worldPosition = Vector3(p.x, p.y, 0.0f);
    r.sortingOrder = canvas->effectiveSortingOrder();
    ui.push_back({r, order[&g->gameObject()]});
  }
  // Front to back: the higher sorting order wins, then the later drawn. Order 5 with draw 3 comes
  // before order 0 with draw 40, but at equal orders draw 40 comes first.
  std::stable_sort(ui.begin(), ui.end(), [](const Hit& a, const Hit& b) {
    if (a.result.sortingOrder != b.result.sortingOrder)
      return a.result.sortingOrder > b.result.sortingOrder;
    return a.draw > b.draw;
  });
  for (Hit& h : ui) results.push_back(std::move(h.result));

  // 3-D colliders behind the overlays, by camera depth (highest first), then distance.
  std::vector<Ref<PhysicsRaycaster>> casters = FindObjectsOfType<PhysicsRaycaster>();
  std::vector<std::pair<float, std::vector<RaycastResult>>> perCamera;
  for (const Ref<PhysicsRaycaster>& caster : casters) {
    if (!caster->isActiveAndEnabled()) continue;
    Ref<Camera> cam = caster->GetComponent<Camera>();
    if (!cam || !cam->isActiveAndEnabled()) continue;
    if (!cam->pixelRect().Contains(p)) continue;
    Ray ray = cam->ScreenPointToRay(Vector3(p.x, p.y, 0.0f));
    float length = cam->farClipPlane() - cam->nearClipPlane();
    std::vector<RaycastResult> hits;
    // A collider's layer must be in both the camera's culling mask and the caster's event mask.
    for (const RaycastHit& hit : Physics::RaycastAll(ray.origin(), ray.direction(), length,
                                                     cam->cullingMask() & caster->eventMask)) {
      if (!hit.collider) continue;
      RaycastResult r;
      r.gameObject = Ref<GameObject>(&hit.collider->gameObject());
      r.distance = hit.distance;
      r.worldPosition = hit.point;
      r.worldNormal = hit.normal;
      r.screenPosition = p;
      hits.push_back(std::move(r));
    }
    perCamera.push_back({cam->depth(), std::move(hits)});
  }
  // Cameras of equal depth keep the order in which they were found, and the hits of one camera
  // stay in the order the physics query returned.
  std::stable_sort(perCamera.begin(), perCamera.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [depth, hits] : perCamera)
    for (RaycastResult& r : hits) results.push_back(std::move(r));
}

void EventSystem::OnDisable() {
  // No up, exit or end-drag calls are made for the dropped pointers; whatever is seen next starts
  // as a fresh pointer.
  m_pointers.clear();
}

void EventSystem::ProcessFrame() {
  if (Ref<EventSystem> es = current()) es->Process();
}

void EventSystem::Process() {
  std::vector<Touch> touches = Input::touches();
  // Touches take precedence: the mouse is not processed in a frame that has any.
  if (!touches.empty()) {
    for (const Touch& t : touches) {
      // Must be looked up before the index below, which creates the entry. A touch first seen
      // after its Began phase is then still handled as a press.
      bool fresh = m_pointers.find(t.fingerId) == m_pointers.end();
      PointerEventData& data = m_pointers[t.fingerId];
      data.pointerId = t.fingerId;
      bool pressed = t.phase == TouchPhase::Began;
      bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      // Uses the position of the previous frame, so it must come before the assignment. A move
      // from (100, 50) to (104, 53) gives (4, 3).
      data.delta = (pressed || fresh) ? Vector2() : t.position - data.position;
      data.position = t.position;
      ProcessPointer(data, pressed || fresh, released, true);
      if (released) m_pointers.erase(t.fingerId);
    }
  } else if (Input::mousePresent()) {
    bool fresh = m_pointers.find(-1) == m_pointers.end();
    PointerEventData& data = m_pointers[-1];
    data.pointerId = -1;
    Vector3 m = Input::mousePosition();
    Vector2 pos(m.x, m.y);
    data.delta = fresh ? Vector2() : pos - data.position;
    data.position = pos;
    ProcessPointer(data, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false);
  }
  // Fingers that vanished without an end: released over nothing.
  for (auto it = m_pointers.begin(); it != m_pointers.end();) {
    int id = it->first;
    // The mouse entry, under id -1, is kept even in frames with touches, so its hover and press
    // state carries over.
    bool seen = id == -1 || std::any_of(touches.begin(), touches.end(),
                                        [id](const Touch& t) { return t.fingerId == id; });
    if (seen) {
      ++it;
      continue;
    }
    ReleasePointer(it->second, nullptr, true);
    it = m_pointers.erase(it);
  }
  // Typed text to the selected object.
  std::string typed = Input::inputString();
  if (!typed.empty())
    if (GameObject* sel = m_selected.get())
      for (const Ref<Component>& c : sel->Components())
        if (auto* r = dynamic_cast<ITextInputReceiver*>(c.get()))
          if (ExecuteEvents::CanReceive(*c)) r->OnTextInput(typed);
}

void EventSystem::ProcessPointer(PointerEventData& data, bool pressed, bool released,
                                 bool isTouch) {
  std::vector<RaycastResult> hits;
  RaycastAll(data, hits);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult() : hits.front();
  GameObject* over = data.pointerCurrentRaycast.gameObject.get();

  if (pressed) {
    data.eligibleForClick = true;
    data.delta = Vector2();
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // The selection is cleared before the press is delivered, unless the press falls on the object
    // already selected. A handler of the press can then make a new selection that stays.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != m_selected.get())
      SetSelectedGameObject(Ref<GameObject>());
    // A finger has no hover before it lands, so the enter calls are made here, ahead of the
    // pointer-down call.
    if (isTouch) ProcessMove(data, over);
    GameObject* pressedGo = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // With no pointer-down handler, the click handler is remembered as the pressed object, so that
    // the release can still match it.
    if (!pressedGo) pressedGo = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    data.pointerPress = Ref<GameObject>(pressedGo);
    data.rawPointerPress = Ref<GameObject>(over);
    data.clickCount = 1;
    data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
    // Runs before any movement counts as a drag, so the handler can still change the data, for
    // example clear useDragThreshold, which each press sets to true.
    if (GameObject* drag = data.pointerDrag.get())
      ExecuteEvents::Execute<IInitializePotentialDragHandler>(
          drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
  }
  if (released) {
    ReleasePointer(data, over, isTouch);
    // ReleasePointer has already sent the exits for a lifted finger. The mouse goes on hovering,
    // so it falls through to the move step.
    if (isTouch) return;
  }
  ProcessMove(data, over);
  ProcessDrag(data);
}

// Ends a press in a fixed order: pointer up, then click or drop, then end of drag, then, for a
// touch, the exits. A null `over` means released over nothing, which yields no click on the
// pressed object.
void EventSystem::ReleasePointer(PointerEventData& data, GameObject* over, bool isTouch) {
  if (GameObject* press = data.pointerPress.get())
    ExecuteEvents::Execute<IPointerUpHandler>(press,
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  GameObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  // Read again, because the up handlers were given the data by reference and may have changed it.
  GameObject* press = data.pointerPress.get();
  // A click needs the same click handler under the press and the release. Dragging the pressed
  // object itself does not cancel it; a drag taken by another object does.
  if (press && press == upHandler && data.eligibleForClick) {
    ExecuteEvents::Execute<IPointerClickHandler>(
        press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  } else if (data.pointerDrag && data.dragging) {
    // The drag fields are still set here, so the drop target can read what is being dropped; they
    // are cleared after the end-drag call.
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(data); });
  }
  data.lastPress = data.pointerPress;
  data.eligibleForClick = false;
  data.pointerPress.reset();
  data.rawPointerPress.reset();
  if (GameObject* drag = data.pointerDrag.get())
    if (data.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  data.dragging = false;
  data.pointerDrag.reset();
  if (isTouch) ProcessMove(data, nullptr);
}

void EventSystem::ProcessMove(PointerEventData& data, GameObject* target) {
  if (!target || !data.pointerEnter) {
    // Walks a copy, since the exit handlers receive the data and could alter its hovered list.
    std::vector<Ref<GameObject>> hovered = data.hovered;
    for (const Ref<GameObject>& h : hovered)
      ExecuteEvents::Execute<IPointerExitHandler>(
          h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    data.hovered.clear();
    if (!target) {
      data.pointerEnter.reset();
      return;
    }
  }
  if (data.pointerEnter.get() == target) return;
  // Ancestors shared by the old and new targets get neither exit nor enter. Moving between two
  // siblings under a panel exits one and enters the other, and the panel stays hovered.
  GameObject* common = CommonRoot(data.pointerEnter.get(), target);
  if (GameObject* old = data.pointerEnter.get()) {
    for (Transform* t = &old->transform(); t && &t->gameObject() != common; t = t->parentRaw()) {
      GameObject* go = &t->gameObject();
      ExecuteEvents::Execute<IPointerExitHandler>(
          go, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
      std::erase_if(data.hovered, [go](const Ref<GameObject>& h) { return h.get() == go; });
    }
  }
  data.pointerEnter = Ref<GameObject>(target);
  // Enters run from the target upwards. Without a previous target there is no common object, so
  // the walk goes up to the root.
  for (Transform* t = &target->transform(); t && &t->gameObject() != common; t = t->parentRaw()) {
    GameObject* go = &t->gameObject();
    ExecuteEvents::Execute<IPointerEnterHandler>(
        go, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    data.hovered.emplace_back(go);
  }
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  GameObject* drag = data.pointerDrag.get();
  if (!drag || !data.IsPointerMoving()) return;
  if (!data.dragging) {
    float t = static_cast<float>(m_pixelDragThreshold);
    // Measured from the press position, so slow movement adds up over frames. Squares avoid a
    // root: with a threshold of 10, an offset of (6, 8) gives 36 + 64 = 100 and starts the drag.
    if (!data.useDragThreshold || (data.pressPosition - data.position).sqrMagnitude() >= t * t) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag,
                                                [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // When the drag belongs to another object than the press, the pressed one gets its pointer-up
  // now and loses its click. With pointerPress emptied, the release does not send it a second up.
  if (data.pointerPress.get() != drag) {
    if (GameObject* press = data.pointerPress.get())
      ExecuteEvents::Execute<IPointerUpHandler>(press,
                                                [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress.reset();
    data.rawPointerPress.reset();
  }
  // Looked up afresh, as the handlers above may have changed the drag object. The first OnDrag
  // comes in the same frame as OnBeginDrag.
  if (GameObject* d = data.pointerDrag.get())
    ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

}  // namespace engine
