/*
 * Turns mouse clicks into a walk over the hex grid. Update first handles a click, which may
 * replace m_path, and then Walk follows that path by moving m_iCurrCell forward. Both do nothing
 * until Start has created the seeker.
 */
#include "world/Actor.h"

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Ray.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {

constexpr float kClickRayLength = 2000.0f;

}  // namespace

void Actor::Start() {
  m_seeker = std::make_unique<Hex::Seeker>(m_greed);
}

void Actor::Update() {
  if (!m_seeker) return;
  if (engine::Input::GetMouseButtonDown(0)) OnClick();
  Walk();
}

void Actor::OnClick() {
  engine::Ref<engine::Camera> camera = engine::Camera::main();
  if (!camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin(), ray.direction(), hit, kClickRayLength)) return;
  base::Ptr<Hex::Cell> target = m_greed->GetCell(hit.point);
  if (!target) {
    // A click on the ground outside the grid cancels the walk, while a ray that hits nothing
    // leaves it running.
    m_path = nullptr;
    return;
  }
  base::Ptr<Hex::Cell> own = m_greed->GetCell(transform().position());
  if (!own) return;
  m_path = m_seeker->FindPath(own, target, false);
  m_iCurrCell = 0;
}

void Actor::Walk() {
  // The path may still be unfinished after FindPath returned, so each frame checks again.
  if (!m_path || !m_path->Complite() || m_path->Error()) return;
  const std::optional<Hex::Path::Cells_t> cells = m_path->Cells();
  if (!cells || m_iCurrCell >= static_cast<int>(cells->size())) return;
  for (size_t k = 1; k < cells->size(); ++k) {
    engine::Debug::DrawLine((*cells)[k - 1]->WorldPos(), (*cells)[k]->WorldPos());
  }
  const base::Ptr<Hex::Cell>& target = (*cells)[static_cast<size_t>(m_iCurrCell)];
  engine::Transform& self = transform();
  const base::Ptr<Hex::Cell> own = m_greed->GetCell(self.position());
  // Outside every cell there is no own cell to walk from: the walker stays where it is.
  if (!own) return;
  if (own == target) {
    // Reaching a cell uses up this frame; the step towards the next one follows in the next frame.
    ++m_iCurrCell;
    return;
  }
  // The direction runs between cell centres, not from the walker's exact position. At speed 1 and
  // a frame of 0.02 seconds the step is 0.02 units.
  const engine::Vector3 dir = (target->WorldPos() - own->WorldPos()).normalized();
  const engine::Vector3 step = dir * m_fSpeed * engine::Time::deltaTime();
  self.SetPosition(self.position() + step);
}
