/*
 * Gives a scene object access to its declared fields by name, using the member description of the
 * concrete class. SetProperty finds the field, converts the std::any into it and then runs the two
 * change hooks, which derived kinds override to react. The engine's Start, OnEnable and OnDisable
 * are translated into the kinds' own hooks, with m_bStarted shared between them.
 */
#include "client/SceneObjectWrapper.h"

#include <variant>

#include "client/SceneHost.h"
#include "client/UniqueId.h"
#include "engine/Transform.h"

namespace World {

namespace {

std::string ValueTypeName(const std::any& value) {
  if (!value.has_value()) return "nothing";
  const std::type_info& t = value.type();
  if (t == typeid(float)) return "float";
  if (t == typeid(int32_t)) return "int";
  if (t == typeid(uint8_t)) return "byte";
  if (t == typeid(bool)) return "bool";
  if (t == typeid(base::NullableString)) return "string";
  if (t == typeid(base::Ptr<Mathv::Vec3>)) return "Vec3";
  if (t == typeid(base::Ptr<Mathv::Vec4>)) return "Vec4";
  return base::DemangledName(t);
}

Mathv::Vec3 ToVec3(const engine::Vector3& v) {
  return Mathv::Vec3(v.x, v.y, v.z);
}

}  // namespace

std::any PropertyValueToAny(const MMO::Common::PropertyValue& value) {
  // Unwraps the variant: std::any must hold the alternative itself, or a later any_cast to, say,
  // int32_t would not match.
  return std::visit([](const auto& v) { return std::any(v); }, value);
}

SceneObjectWrapper::SceneObjectWrapper() {
  m_id = -1;
}

std::string SceneObjectWrapper::Type() const {
  return std::string(GetType().name);
}

int32_t SceneObjectWrapper::Id() {
  if (m_id != -1) return m_id;
  m_id = GetComponent<UniqueId>()->id;
  return m_id;
}

MMO::Common::EGameRules SceneObjectWrapper::RulesType() {
  return GetComponent<UniqueId>()->rulesId;
}

Mathv::Vec3 SceneObjectWrapper::Pos() const {
  return ToVec3(transform().position());
}

Mathv::Vec3 SceneObjectWrapper::RotEuler() const {
  return ToVec3(transform().eulerAngles());
}

ISceneObject* SceneObjectWrapper::Parent() const {
  // The walk starts at the parent, so an object never reports itself.
  for (engine::Transform* t = transform().parentRaw(); t; t = t->parentRaw()) {
    if (auto so = t->gameObject().GetComponent<SceneObjectWrapper>()) return so.get();
  }
  return nullptr;
}

bool SceneObjectWrapper::Updatable() const {
  return !gameObject().isStatic();
}

bool SceneObjectWrapper::Enabled() const {
  return gameObject().activeInHierarchy();
}

void SceneObjectWrapper::SetEnabled(bool value) {
  if (IsDestroyed()) return;
  if (gameObject().activeInHierarchy() == value) return;
  gameObject().SetActive(value);
  // Runs after SetActive, so an override can read the new state from Enabled(), as BigRoket and
  // Destroyable do.
  OnEnabledChanged();
}

void SceneObjectWrapper::Init(const MMO::Common::PropertyTable&) {}

void SceneObjectWrapper::OnUpdate() {}

const base::Member* SceneObjectWrapper::FindField(const std::string& name) const {
  const base::Member* m = GetType().Find(name);
  // A described member that is not a field counts as not found, so SetProperty returns false for
  // its name.
  return m && m->IsField() ? m : nullptr;
}

bool SceneObjectWrapper::IsHaveProperty(const std::string& name) const {
  return FindField(name) != nullptr;
}

bool SceneObjectWrapper::SetProperty(const std::string& name, const std::any& value) {
  if (name == Prop_Enabled) {
    // The pointer form of any_cast yields null on a mismatch instead of throwing, which leaves
    // room for a message naming both types.
    const bool* on = std::any_cast<bool>(&value);
    if (!on)
      throw base::InvalidCast("The property \"$enabled\" of " + Type() + " takes a bool, not " +
                              ValueTypeName(value));
    SetEnabled(*on);
    return true;
  }
  const base::Member* field = FindField(name);
  if (!field) return false;
  // The member functions take the whole object of the described (actual) type.
  void* self = dynamic_cast<void*>(this);
  const base::TypeDesc& type = field->Type();
  // A field type without a converter is refused like a value of the wrong type. The throw comes
  // before both hooks, so they see only completed writes.
  if (!type.fromAny || !type.fromAny(field->address(self), value))
    throw base::InvalidCast("The property \"" + name + "\" of " + Type() + " is " +
                            std::string(type.name) + ", the value is " + ValueTypeName(value));
  OnPropertyChangedWhithValue(name, value);
  OnPropertyChanged(name);
  return true;
}

std::any SceneObjectWrapper::GetProperty(const std::string& name) const {
  const base::Member* field = FindField(name);
  if (!field || !field->Type().toAny) return {};
  const void* self = dynamic_cast<const void*>(this);
  // The const_cast only satisfies the parameter of address; the value is read here, not written.
  return field->Type().toAny(field->address(const_cast<void*>(self)));
}

void SceneObjectWrapper::FromSerialize(const SceneObjectSerializeWrapper&) {
  throw base::NotImplemented("SceneObjectWrapper.FromSerialize");
}

void SceneObjectWrapper::OnSpawnLocalPlayer(const base::Ptr<MyItem>&) {}

void SceneObjectWrapper::HandleEvent(int32_t, const MMO::Common::PropertyTable&) {}

void SceneObjectWrapper::OnPropertyChangedWhithValue(const std::string&, const std::any&) {}

void SceneObjectWrapper::OnPropertyChanged(const std::string&) {}

void SceneObjectWrapper::Start() {
  m_bStarted = true;
  m_bInReplication = false;
  // The kind's own set-up runs before the host hears of the object, so the host receives one that
  // OnStart has prepared. The replication flag is already cleared by then.
  OnStart();
  ISceneHost::Instance().OnSceneObjectAdded(*this);
}

void SceneObjectWrapper::OnEnable() {
  // An enable that comes before Start is not passed on; first-time set-up belongs in OnStart.
  if (m_bStarted) OnObjEnable();
}

void SceneObjectWrapper::OnDisable() {
  // Not held back until Start, so an override must not rely on OnStart having run.
  OnObjDisable();
}

}  // namespace World
