#pragma once
// The vocabulary of the typed scene objects shared with the battle server (property names and
// the m_eventId numbers of their SceneObjectEvents), the marker of synchronised scene-object
// fields and the observable named property.

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Enum.h"
#include "base/Event.h"
#include "base/Failure.h"

namespace World {

namespace SceneObjectTypes {

BASE_ENUM(EActivationRule, int32_t, ANY = 0, PLAYERS = 1)

struct ActivationTrigger {
  static constexpr std::string_view activationRule = "activationRule";
  static constexpr std::string_view bound = "bound";
  static constexpr std::string_view objects = "objects";
};

struct Destroyable {
  static constexpr std::string_view hp = "hp";
  static constexpr std::string_view teamId = "teamId";
  static constexpr std::string_view isDead = "isDead";
  static constexpr std::string_view bound = "bound";
  BASE_NESTED_ENUM(Events, int32_t, ON_DEATH = 0, ON_REVIVE = 1)
};

struct DominationPoint {
  static constexpr std::string_view TeamId = "teamId";
  static constexpr std::string_view CaptureProgress = "captureProgress";
  static constexpr std::string_view Radius = "radius";
  static constexpr std::string_view CaptureSpeed = "captureSpeed";
  static constexpr std::string_view CaptureTeam = "captureTeam";
};

struct PlayerSpawnPoint {
  static constexpr std::string_view TeamId = "teamId";
};

struct SpawnPoint {
  static constexpr std::string_view Prototype = "prototype";
  static constexpr std::string_view MaxCount = "max_count";
  static constexpr std::string_view Delay = "delay";
};

struct TeamFlag {
  static constexpr std::string_view Pos = "pos";
  static constexpr std::string_view Owner = "itemid";
  BASE_NESTED_ENUM(EFlagState, int32_t, eIN_SPAWN = 0, eON_GROUND = 1, eIN_PLAYER = 2)
  BASE_NESTED_ENUM(Events, int32_t, ON_UPDATE_POS = 0)
};

struct AirDropSpawn {
  BASE_NESTED_ENUM(Events, int32_t, ON_DROP = 0)
};

struct BigRoket {
  enum class Events : int32_t {};
};

}  // namespace SceneObjectTypes

// Marks the fields of a scene object that belong to its level description.
struct SynchPropertyAttribute {};

class IProperty {
 public:
  virtual ~IProperty() = default;
  // Writes the value, which must hold the property's own type (base::InvalidCast otherwise).
  virtual void SetValue(const std::any& value) = 0;
};

// A named value that tells its listeners of every change.
template <class T>
class Property : public IProperty {
 public:
  using Listener = std::function<void(const std::string&, const T&)>;
  using Token = typename base::Event<const std::string&, const T&>::Token;

  // Sets the name and the value without calling listeners.
  Property(std::string strName, T val) : m_name(std::move(strName)), m_value(std::move(val)) {}

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  const T& Value() const { return m_value; }
  // A value equal to the current one changes nothing; another is stored and every listener is
  // called with the name and the new value.
  void SetValue(T value) {
    if (m_value == value) return;
    m_value = std::move(value);
    m_listeners.Raise(m_name, m_value);
  }
  void SetValue(const std::any& value) override {
    const T* v = std::any_cast<T>(&value);
    if (!v) throw base::InvalidCast();
    SetValue(*v);
  }

  Token AddListener(Listener action) { return m_listeners.Add(std::move(action)); }
  // With bInitCall, the listener is also called once with the name and the current value.
  Token AddListener(Listener action, bool bInitCall) {
    Token t = m_listeners.Add(action);
    if (bInitCall) action(m_name, m_value);
    return t;
  }
  bool RemoveListener(Token token) { return m_listeners.Remove(token); }

 private:
  std::string m_name;
  T m_value;
  base::Event<const std::string&, const T&> m_listeners;
};

}  // namespace World
