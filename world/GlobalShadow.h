#pragma once
// Pre-made ("global") shadows: a GlobalShadowRender on an orthographic camera holds a baked
// shadow texture and the matrix from world positions into it; GlobalShadowTrigger zones tell the
// objects that enter and leave them, and the receivers on those objects' root nodes put the
// texture and matrix of the zone entered last into their materials as "_GlobalShadowMap" and
// "_GlobalShadowMtx".

#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"

class GlobalShadowTrigger;

// What a zone tells the components on the root node of a collider that enters or leaves it.
class IGlobalShadowReceiver {
 public:
  virtual ~IGlobalShadowReceiver() = default;
  virtual void OnShadowTriggerEnter(GlobalShadowTrigger& zone) = 0;
  virtual void OnShadowTriggerExit(GlobalShadowTrigger& zone) = 0;
};

class GlobalShadowRender : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(GlobalShadowRender, engine::MonoBehaviour, m_shadowSize)

  // Used by the baking step, which is not part of the game.
  engine::Ref<engine::Shader> m_renderShadowShader;
  engine::Color m_shadowColor = engine::Color::black();
  int m_shadowSize = 1024;
  engine::Ref<engine::Texture> m_shadowTexture;
  // World to shadow-texture space, computed when the component is made.
  engine::Matrix4x4 m_shadowMatrix = engine::Matrix4x4::identity();

  int shadowSize() const { return m_shadowSize; }
  engine::Ref<engine::Texture> shadowTexture() const { return m_shadowTexture; }
  void SetShadowTexture(const engine::Ref<engine::Texture>& texture) { m_shadowTexture = texture; }
  const engine::Matrix4x4& shadowMatrix() const { return m_shadowMatrix; }

  // TRS(translation (0.5, 0.5, 0.5), no rotation, scale (0.5, 0.5, 0.5)) times the matrix of
  // rows (1/s, 0, 0, 0), (0, 1/s, 0, 0), (0, 0, -2/(far - near), 0), (0, 0, 0, 1), with s the
  // camera's orthographic size and near and far its clip planes.
  static engine::Matrix4x4 CalculateUVProjectionMatrix(const engine::Camera& camera);
  // CalculateUVProjectionMatrix of this object's camera times its world-to-camera matrix.
  engine::Matrix4x4 CalcShadowMatrix() const;

 protected:
  void Awake() override;
};

// A trigger zone handing its render's texture and matrix to the objects inside it.
class GlobalShadowTrigger : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(GlobalShadowTrigger, engine::MonoBehaviour)

  engine::Ref<GlobalShadowRender> m_shadowRender;

  // The render's matrix; the identity without a render.
  engine::Matrix4x4 GetShadowMatrix() const;
  // The render's texture; none without a render.
  engine::Ref<engine::Texture> GetShadowTexture() const;

 protected:
  // Tell every IGlobalShadowReceiver on the root node of the other collider's hierarchy.
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

// The zone list that both receivers keep: the zone entered last is applied; leaving it applies
// the one entered before it (the identity matrix and no texture when there is none), leaving an
// older one only drops it from the list.
class GlobalShadowReceiverBase : public engine::MonoBehaviour, public IGlobalShadowReceiver {
 public:
  BASE_DERIVED_MEMBERS(GlobalShadowReceiverBase, engine::MonoBehaviour, m_globalShadowMapPropID,
                       m_globalShadowMtxPropID)

  // The zones entered, oldest first.
  std::vector<engine::Ref<GlobalShadowTrigger>> m_shadowTriggers;
  int m_globalShadowMapPropID = -1;
  int m_globalShadowMtxPropID = -1;

  void OnShadowTriggerEnter(GlobalShadowTrigger& zone) override;
  void OnShadowTriggerExit(GlobalShadowTrigger& zone) override;
  // Puts the zone's matrix and texture into the target materials; an empty zone puts the
  // identity matrix and no texture.
  void Apply(const engine::Ref<GlobalShadowTrigger>& zone);

 protected:
  void Awake() override;
  // Writes the two properties into the target materials.
  virtual void SetShadow(const engine::Matrix4x4& matrix,
                         const engine::Ref<engine::Texture>& texture) = 0;
  // Sets the two properties on one material.
  void Write(engine::Material& material, const engine::Matrix4x4& matrix,
             const engine::Ref<engine::Texture>& texture);

 private:
  void ReadPropertyIds();
  void DropDestroyedZones();
};

// Receives into the shared materials of the renderers on its node and below.
class GlobalShadowReceiver : public GlobalShadowReceiverBase {
 public:
  BASE_DERIVED_MEMBERS(GlobalShadowReceiver, GlobalShadowReceiverBase)

  // Collected on first use.
  std::vector<engine::Ref<engine::Material>> m_materials;

  // Every shared material with a "_GlobalShadowMap" property of every renderer on this node or
  // below it, inactive ones included.
  void CollectMaterials();

 protected:
  void SetShadow(const engine::Matrix4x4& matrix,
                 const engine::Ref<engine::Texture>& texture) override;

 private:
  bool m_materialsCollected = false;
};

// Receives into the material of the projector on its node (or below it): on first use the
// projector's material is replaced by a copy of its own, which is written from then on.
class GlobalShadowProjectorReceiver : public GlobalShadowReceiverBase {
 public:
  BASE_DERIVED_MEMBERS(GlobalShadowProjectorReceiver, GlobalShadowReceiverBase)

  engine::Ref<engine::Material> m_material;

 protected:
  void SetShadow(const engine::Matrix4x4& matrix,
                 const engine::Ref<engine::Texture>& texture) override;
};
