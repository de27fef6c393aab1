#pragma once
// The base of every replicated scene object of a battle map (flags, capture points, destroyable
// props, spawners, the shrinking zone, the per-mode rule objects). The battle server addresses an
// object by its id (the object's UniqueId) and changes its public fields by name.
//
// A kind declares its fields with the member declaration of base/Type.h, the replicated ones
// marked with World::SynchPropertyAttribute:
//
//   class Destroyable : public World::SceneObjectWrapper {
//    public:
//     int32_t hp = 0;
//     base::Ptr<Mathv::Vec3> bound;
//     engine::Ref<engine::Template> m_destroyEffect;
//     BASE_DERIVED_MEMBER_LIST(Destroyable, World::SceneObjectWrapper,
//                              BASE_MARKED_FIELD(hp, World::SynchPropertyAttribute),
//                              BASE_MARKED_FIELD(bound, World::SynchPropertyAttribute),
//                              BASE_FIELD(m_destroyEffect))
//   };
//
// Only declared fields can be written by name. A value must already have the field's type: the
// values of a replication are those of the property bag (int32_t, float, uint8_t, bool,
// base::NullableString for texts, base::Ptr<Mathv::Vec3> and base::Ptr<Mathv::Vec4> for
// vectors), so replicated fields use exactly these types.
//
// Note: `SetEnabled` is the scene object's "$enabled" switch (it changes the game object's own
// active flag); `Behaviour::SetEnabled` still switches the component alone.

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Failure.h"
#include "base/Ptr.h"
#include "engine/MonoBehaviour.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/WorldObjects.h"
#include "protocol/WorldScene.h"

class MyItem;

namespace World {

// A property value of the flattened table as a std::any holding the same alternative.
std::any PropertyValueToAny(const MMO::Common::PropertyValue& value);

// The parameter `name` of an event table as a T: throws base::KeyNotFound when it is absent and
// base::InvalidCast when it holds another kind.
template <class T>
const T& EventParam(const MMO::Common::PropertyTable& params, const std::string& name) {
  const MMO::Common::PropertyValue& value = params.at(name);
  const T* typed = std::get_if<T>(&value);
  if (!typed) throw base::InvalidCast("The event parameter \"" + name + "\" has another type");
  return *typed;
}

// The parameter as a T, or null when it is absent or of another kind.
template <class T>
const T* TryEventParam(const MMO::Common::PropertyTable& params, const std::string& name) {
  const MMO::Common::PropertyValue* value = params.find(name);
  return value ? std::get_if<T>(value) : nullptr;
}

class SceneObjectWrapper : public engine::MonoBehaviour, public ISceneObject {
 public:
  static constexpr std::string_view Prop_Enabled = "$enabled";

  // The cached id: -1 until it is first read from the object's UniqueId.
  int32_t m_id = -1;

  SceneObjectWrapper();

  // True while the scene applies a replication that arrived within 5 s of the scene's start.
  bool InReplication() const { return m_bInReplication; }
  void SetInReplication(bool value) { m_bInReplication = value; }

  // ISceneObject.
  // The concrete class's name, as its member declaration gives it ("Destroyable").
  std::string Type() const override;
  int32_t Id() override;
  Mathv::Vec3 Pos() const override;
  Mathv::Vec3 RotEuler() const override;
  // The first scene object on the nearest ancestor that carries one, or null.
  ISceneObject* Parent() const override;
  // True unless the object is marked static.
  bool Updatable() const override;
  // Whether the object is active in the hierarchy.
  bool Enabled() const override;
  // When the object still exists and its active-in-hierarchy state differs from `value`, sets
  // its own active flag and calls OnEnabledChanged.
  void SetEnabled(bool value) override;
  void Init(const MMO::Common::PropertyTable& properties) override;
  void OnUpdate() override;
  bool IsHaveProperty(const std::string& name) const override;
  // "$enabled" takes a bool and switches the object (no notification). Any other name writes the
  // declared field of that name and notifies (OnPropertyChangedWhithValue, then
  // OnPropertyChanged), also when the value is unchanged; false for a name with no field. A value
  // of another type throws base::InvalidCast and changes nothing.
  bool SetProperty(const std::string& name, const std::any& value) override;
  // The field's value, or an empty value when there is no such field.
  std::any GetProperty(const std::string& name) const override;
  // The object's entry of the level description (LevelDescription.cpp).
  base::Ptr<SceneObjectSerializeWrapper> ToSerialize() override;
  // The client never loads a level description: throws base::NotImplemented.
  void FromSerialize(const SceneObjectSerializeWrapper& wrapper) override;

  // Level export only: gives the object a new UniqueId with the next id of UniqueId::s_oldId
  // and the mode of the nearest rule object above it, and reads the id again.
  void RebuildId();
  // The game mode of the object's UniqueId (the rule objects report their own).
  virtual MMO::Common::EGameRules RulesType();
  // Called by the scene once the local avatar's properties have arrived.
  virtual void OnSpawnLocalPlayer(const base::Ptr<MyItem>& avatar);
  // A numbered event of the server for this object, with its parameters.
  virtual void HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params);

  BASE_DERIVED_MEMBER_LIST(SceneObjectWrapper, engine::MonoBehaviour, BASE_FIELD(m_id))

 protected:
  virtual void OnObjEnable() {}
  virtual void OnObjDisable() {}
  virtual void OnStart() {}
  virtual void OnPropertyChangedWhithValue(const std::string& name, const std::any& value);
  virtual void OnPropertyChanged(const std::string& name);
  virtual void OnEnabledChanged() {}

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  const base::Member* FindField(const std::string& name) const;

  bool m_bInReplication = false;
  bool m_bStarted = false;
};

}  // namespace World
