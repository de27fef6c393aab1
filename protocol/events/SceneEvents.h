#pragma once
// Events of the battle server for the scene objects of the map.

#include <cstdint>

#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/EventDataReader.h"
#include "protocol/ItemCustomProperties.h"

namespace MMO::Common {

// New property values of one scene object, or, with id -1, of several (m_compaund).
class SceneObjectReplication : public Data {
 public:
  int32_t m_id = 0;
  base::Ptr<ItemCustomProperties> m_properties = base::New<ItemCustomProperties>();
  base::Ptr<ItemCustomProperties> m_compaund = base::New<ItemCustomProperties>();
  EDataType Type() const override { return EDataType::SceneObjectReplication; }
  BASE_DERIVED_MEMBERS(SceneObjectReplication, Data, m_id, m_properties, m_compaund)
};

// A numbered event for one scene object.
class SceneObjectEvent : public Data {
 public:
  int32_t m_id = 0;
  int32_t m_eventId = 0;
  base::Ptr<ItemCustomProperties> m_params = base::New<ItemCustomProperties>();
  EDataType Type() const override { return EDataType::SceneObjectEvent; }
  BASE_DERIVED_MEMBERS(SceneObjectEvent, Data, m_id, m_eventId, m_params)
};

class CreateInteractor : public Data {
 public:
  int32_t m_interactorId = 0;
  int32_t m_instanceId = 0;
  NetList<int32_t> m_objects = NewList<int32_t>();
  EDataType Type() const override { return EDataType::CreateInteractor; }
  BASE_DERIVED_MEMBERS(CreateInteractor, Data, m_interactorId, m_instanceId, m_objects)
};

class DestroyInteractor : public Data {
 public:
  int32_t m_instanceId = 0;
  EDataType Type() const override { return EDataType::DestroyInteractor; }
  BASE_DERIVED_MEMBERS(DestroyInteractor, Data, m_instanceId)
};

}  // namespace MMO::Common
