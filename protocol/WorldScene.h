#pragma once
// The records in which a scene is described for export, and the scene-side interfaces that the
// client's scene, scene objects and rules objects implement.

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/Mathv.h"
#include "protocol/WorldObjects.h"
#include "protocol/ops/OpCodes.h"

namespace World {

// One synchronised field of a scene object: its name and its value, of any kind.
struct SOPropertyWrapper {
  base::NullableString name;
  std::any value;
  BASE_MEMBERS(SOPropertyWrapper, name, value)
};

// Stands for a scene object in a property value (-1 for none).
struct SceneObjectId {
  int32_t id = 0;
  BASE_MEMBERS(SceneObjectId, id)
};

struct SceneObjectSerializeWrapper {
  int32_t id = 0;
  base::NullableString type;
  int32_t rulesType = 0;
  base::Ptr<Mathv::Vec3> pos;
  base::Ptr<Mathv::Vec3> rot;  // Euler angles
  int32_t parentId = 0;
  bool updatable = false;
  bool enabled = false;
  MMO::Common::NetList<base::Ptr<SOPropertyWrapper>> properties;
  MMO::Common::NetList<int32_t> brothers;
  BASE_MEMBERS(SceneObjectSerializeWrapper, id, type, rulesType, pos, rot, parentId, updatable,
               enabled, properties, brothers)
};

struct SceneSerializeWrapper {
  base::NullableString name;
  // The scene-object id of each rules object, -1 for a rules object without one.
  MMO::Common::NetList<int32_t> rulesObjectIds;
  MMO::Common::NetList<base::Ptr<SceneObjectSerializeWrapper>> objects;
  BASE_MEMBERS(SceneSerializeWrapper, name, rulesObjectIds, objects)
};

class ISceneObject;

// The rules object of the played game mode.
class ISceneRules {
 public:
  virtual ~ISceneRules() = default;
  virtual MMO::Common::EGameRules GameRules() const = 0;
  virtual int32_t State() const = 0;
  // A replicated property of the rules object changed; `value` is its new value.
  virtual void OnRulesPropertyChanged(const std::string& name, const std::any& value) = 0;
};

// The scene of a map: its objects addressed by the ids fixed in the map. Returned pointers are
// borrowed for the current call.
class IScene {
 public:
  virtual ~IScene() = default;
  virtual std::string Name() const = 0;
  virtual std::vector<ISceneObject*> Objects() const = 0;
  virtual ISceneRules* Rules() const = 0;
  virtual void Load(const std::string& file, MMO::Common::EGameRules rules) = 0;
  // The per-frame step.
  virtual void Update() = 0;
  virtual base::Ptr<SceneSerializeWrapper> ToSerialize() = 0;
  virtual void FromSerialize(const SceneSerializeWrapper& wrapper,
                             MMO::Common::EGameRules rules) = 0;
};

// One replicated scene object; its properties are set and read by name.
class ISceneObject {
 public:
  virtual ~ISceneObject() = default;
  virtual std::string Type() const = 0;
  virtual int32_t Id() = 0;
  virtual Mathv::Vec3 Pos() const = 0;
  virtual Mathv::Vec3 RotEuler() const = 0;
  // The nearest scene object above this one, or null; borrowed for the current call.
  virtual ISceneObject* Parent() const = 0;
  virtual bool Updatable() const = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual void Init(const MMO::Common::PropertyTable& properties) = 0;
  virtual void OnUpdate() = 0;
  virtual bool IsHaveProperty(const std::string& name) const = 0;
  // False when the object has no such property.
  virtual bool SetProperty(const std::string& name, const std::any& value) = 0;
  // The current value, or an empty value when the object has no such property.
  virtual std::any GetProperty(const std::string& name) const = 0;
  virtual base::Ptr<SceneObjectSerializeWrapper> ToSerialize() = 0;
  virtual void FromSerialize(const SceneObjectSerializeWrapper& wrapper) = 0;
};

}  // namespace World
