#pragma once
// The UI event system: turns this frame's pointers into UI events (step 3 of the frame).
//
// Pointers are the touches by finger id or, while no finger touches, the mouse (id -1, left
// button; only when the input source has a mouse). Each pointer is cast against the raycasters:
// GraphicRaycasters on canvases (the graphics below the canvas that are active, enabled ray targets
// containing the point, not under a canvas group that lets rays through), topmost first by canvas
// sorting order, then by hierarchy (later siblings and children on top); then PhysicsRaycasters on
// cameras (3-D colliders, nearest first). An event goes to the first object, from the topmost hit
// upward, with a component that handles it; only components that are active, enabled and started
// receive events. Click: up over the object that took the down. A drag begins once the pointer
// is `pixelDragThreshold` pixels from where it went down; when the drag is handled by another
// object than the press, the press is cancelled (it gets its up and no click).

#include <map>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

class Camera;

struct RaycastResult {
  Ref<GameObject> gameObject;
  float distance = 0.0f;
  Vector3 worldPosition;
  Vector3 worldNormal;
  Vector2 screenPosition;
  int sortingOrder = 0;
  bool isValid() const { return gameObject.alive(); }
};

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  bool used() const { return m_used; }
  void Use() { m_used = true; }
  void Reset() { m_used = false; }

 private:
  bool m_used = false;
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  int pointerId = -1;
  Vector2 position;
  Vector2 delta;  // since the previous frame's position
  Vector2 pressPosition;
  Vector2 scrollDelta;
  InputButton button = InputButton::Left;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerDrag;
  Ref<GameObject> lastPress;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0.0f;

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
  bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
};

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrop(PointerEventData& eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};

// Receives the characters typed while it is the selected object (after the pointer events).
class ITextInputReceiver {
 public:
  virtual ~ITextInputReceiver() = default;
  virtual void OnTextInput(const std::string& utf8) = 0;
};

// Calls handlers of type H on a game object's active, enabled, started components.
struct ExecuteEvents {
  template <class H, class F>
  static bool Execute(GameObject* target, F&& call);
  // The first object from `root` upward with a handler of type H (null when none).
  template <class H>
  static GameObject* GetEventHandler(GameObject* root);
  template <class H, class F>
  static GameObject* ExecuteHierarchy(GameObject* root, F&& call) {
    GameObject* h = GetEventHandler<H>(root);
    if (h) Execute<H>(h, std::forward<F>(call));
    return h;
  }
  static bool CanReceive(const Component& c);
};

class BaseRaycaster : public MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(BaseRaycaster, MonoBehaviour)
};

// Casts pointers against the graphics of its canvas (and of nested canvases without a
// raycaster of their own).
class GraphicRaycaster : public BaseRaycaster {
 public:
  BASE_DERIVED_MEMBERS(GraphicRaycaster, BaseRaycaster)
  bool ignoreReversedGraphics = true;
};

// Casts pointers from its camera against 3-D colliders on the layers of `eventMask`.
class PhysicsRaycaster : public BaseRaycaster {
 public:
  BASE_DERIVED_MEMBERS(PhysicsRaycaster, BaseRaycaster)
  int32_t eventMask = ~0;
};

class EventSystem final : public MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(EventSystem, MonoBehaviour)

  // The first active, enabled event system, or null.
  static Ref<EventSystem> current();

  int pixelDragThreshold() const { return m_pixelDragThreshold; }
  void SetPixelDragThreshold(int value) { m_pixelDragThreshold = value; }
  bool sendNavigationEvents = true;

  Ref<GameObject> currentSelectedGameObject() const { return m_selected; }
  // Sends OnDeselect to the old and OnSelect to the new selection.
  void SetSelectedGameObject(const Ref<GameObject>& go);
  // Whether a pointer (-1: the mouse) is over an object that a raycaster hit.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // Every hit at the event's position, topmost first.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
  std::vector<RaycastResult> RaycastAll(const Vector2& screenPosition);

  // Step 3 of the frame: pointer and text events of the current event system.
  static void ProcessFrame();

 protected:
  void OnDisable() override;

 private:
  struct Pointer {
    PointerEventData data;
    bool wasDown = false;
  };
  void Process();
  void ProcessPointer(PointerEventData& data, bool pressed, bool released, bool isTouch);
  void ProcessMove(PointerEventData& data, GameObject* target);
  void ProcessDrag(PointerEventData& data);
  void ReleasePointer(PointerEventData& data, GameObject* over, bool isTouch);

  int m_pixelDragThreshold = 10;
  Ref<GameObject> m_selected;
  std::map<int, PointerEventData> m_pointers;
};

template <class H, class F>
bool ExecuteEvents::Execute(GameObject* target, F&& call) {
  if (!target || target->IsDestroyed()) return false;
  bool any = false;
  for (const Ref<Component>& c : target->Components()) {
    Component* comp = c.get();
    if (!comp) continue;
    H* h = dynamic_cast<H*>(comp);
    if (!h || !CanReceive(*comp)) continue;
    Ref<Component> keep(comp);
    call(*h);
    any = true;
    if (target->IsDestroyed()) break;
  }
  return any;
}

template <class H>
GameObject* ExecuteEvents::GetEventHandler(GameObject* root) {
  for (Transform* t = root ? &root->transform() : nullptr; t; t = t->parentRaw()) {
    GameObject& go = t->gameObject();
    for (const Ref<Component>& c : go.Components()) {
      Component* comp = c.get();
      if (comp && dynamic_cast<H*>(comp) && CanReceive(*comp)) return &go;
    }
  }
  return nullptr;
}

}  // namespace engine
