/*
 * Registers a small scene in which an actor walks over a hex grid. The builder makes the grid
 * first, because the walker needs a reference to it, then the ground, the camera and the walker.
 */
#include "content/HexWalkScene.h"

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "world/Actor.h"
#include "world/HexGrid.h"

namespace content {

void RegisterHexWalkScene() {
  engine::SceneManager::Register(kHexWalkSceneName, kHexWalkSceneIndex, [] {
    // 12 x 8 cells of radius 1 from the origin: about 17 units along x and 14 along z.
    auto gridObject = engine::GameObject::Create("HexGrid");
    auto grid = gridObject->AddComponent<Hex::Grid>();
    grid->m_iWidth = 12;
    grid->m_iHeight = 8;
    grid->m_fRadius = 1.0f;
    grid->m_bDebugDraw = true;

    auto ground = engine::GameObject::Create("Ground");
    // The middle of the cell centres: columns are 1.5 apart, so x is 11 * 1.5 / 2 = 8.25, and z
    // runs from 0 to about 12.99. The slab is 1 thick, so its top lies at y 0, the walker's
    // height.
    ground->transform().SetPosition(engine::Vector3(8.25f, -0.5f, 6.5f));
    ground->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(40.0f, 1.0f, 40.0f));

    auto eye = engine::GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition(engine::Vector3(8.25f, 20.0f, 6.5f));
    eye->transform().SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    eye->AddComponent<engine::Camera>();

    // At the centre of cell (1, 3), west of the blocked clusters.
    auto walker = engine::GameObject::Create("Walker");
    // x is 1 * 1.5; z is 3.5 * 1.7320508, as odd columns are shifted by half a cell.
    walker->transform().SetPosition(engine::Vector3(1.5f, 0.0f, 6.0621778f));
    auto actor = walker->AddComponent<Actor>();
    actor->m_greed = grid;
    actor->m_fSpeed = 3.0f;
  });
}

}  // namespace content
