/*
 * Holds two parts that share no state: a zone that hides the item views entering its box from the
 * radar until they leave, and a view whose mesh is shown and hidden by turns.
 */
#include "world/EnamyRadar.h"

#include "engine/Collider.h"
#include "engine/Renderer.h"
#include "game/ItemView.h"

namespace LevelObjects {

namespace {

void Hide(engine::Collider& other, bool hide) {
  if (engine::Ref<ItemView> view = other.GetComponent<ItemView>()) view->HideFromRadar(hide);
}

}  // namespace

void EnamyRadarHideZone::Start() {
  // Enter and exit callbacks need a trigger; a solid box would block objects instead.
  if (engine::Ref<engine::BoxCollider> box = GetComponent<engine::BoxCollider>())
    box->SetIsTrigger(true);
}

void EnamyRadarHideZone::OnTriggerEnter(engine::Collider& other) {
  Hide(other, true);
}

void EnamyRadarHideZone::OnTriggerExit(engine::Collider& other) {
  Hide(other, false);
}

void EnamyRadarView::Start() {
  StartCoroutine(Blink());
}

engine::Routine EnamyRadarView::Blink() {
  while (true) {
    co_await engine::WaitForSeconds(kShownTime);
    // Looked up again after each wait, since the renderer may have gone meanwhile.
    if (engine::Ref<engine::MeshRenderer> mesh = GetComponent<engine::MeshRenderer>())
      mesh->SetEnabled(false);
    co_await engine::WaitForSeconds(kHiddenTime);
    if (engine::Ref<engine::MeshRenderer> mesh = GetComponent<engine::MeshRenderer>())
      mesh->SetEnabled(true);
  }
}

}  // namespace LevelObjects
