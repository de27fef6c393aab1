/*
 * Creates UI objects from a name, a parent and a rectangle, and returns the component the caller
 * goes on to use. MakeRect does the placing for panels, labels and buttons, so they share one
 * coordinate rule; the others add their graphic or control on top. A canvas is made first and
 * serves as the parent of the rest.
 */
#include "content/UiBuild.h"

#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/Find.h"

namespace content::ui {

engine::Ref<engine::RectTransform> MakeCanvas(const std::string& name, int order) {
  engine::Ref<engine::RectTransform> rt = engine::RectTransform::Create(name);
  rt->gameObject().AddComponent<engine::Canvas>()->SetSortingOrder(order);
  rt->gameObject().AddComponent<engine::GraphicRaycaster>();
  // A later canvas finds the event system made with an earlier one, so the scene does not get a
  // second.
  if (engine::FindObjectsOfType<engine::EventSystem>(true).empty())
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  return rt;
}

engine::Ref<engine::RectTransform> MakeRect(const std::string& name,
                                            const engine::Ref<engine::RectTransform>& parent,
                                            const engine::Rect& r) {
  engine::Ref<engine::RectTransform> rt = engine::RectTransform::Create(name, parent);
  // With both anchors and the pivot at the lower left corner, the size delta is the plain size and
  // the anchored position the plain offset: Rect(20, 20, 600, 40) covers x 20 to 620 and y 20 to
  // 60 of the parent.
  rt->SetAnchorMin(engine::Vector2(0, 0));
  rt->SetAnchorMax(engine::Vector2(0, 0));
  rt->SetPivot(engine::Vector2(0, 0));
  rt->SetSizeDelta(r.size());
  rt->SetAnchoredPosition(r.position());
  return rt;
}

engine::Ref<engine::RectTransform> MakePanel(const std::string& name,
                                             const engine::Ref<engine::RectTransform>& parent,
                                             const engine::Rect& r, bool shown) {
  engine::Ref<engine::RectTransform> rt = MakeRect(name, parent, r);
  rt->gameObject().AddComponent<engine::Image>();
  if (!shown) rt->gameObject().SetActive(false);
  return rt;
}

engine::Ref<engine::Text> MakeLabel(const std::string& name,
                                    const engine::Ref<engine::RectTransform>& parent,
                                    const engine::Rect& r, const std::string& text) {
  engine::Ref<engine::Text> label =
      MakeRect(name, parent, r)->gameObject().AddComponent<engine::Text>();
  label->SetText(text);
  return label;
}

engine::Ref<engine::Button> MakeButton(const std::string& name,
                                       const engine::Ref<engine::RectTransform>& parent,
                                       const engine::Rect& r, const std::string& caption,
                                       std::function<void()> onClick) {
  engine::Ref<engine::RectTransform> rt = MakeRect(name, parent, r);
  rt->gameObject().AddComponent<engine::Image>();
  engine::Ref<engine::Button> button = rt->gameObject().AddComponent<engine::Button>();
  // The caption's rectangle is relative to the button, so it starts at 0, 0 and fills it.
  MakeLabel("Text", rt, engine::Rect(0, 0, r.width, r.height), caption);
  // An empty function is not added, so a button without a handler has nothing to call.
  if (onClick) button->onClick.Add(std::move(onClick));
  return button;
}

}  // namespace content::ui
