/*
 * Turns event bodies into records and back, by event code. For a received event, ReadData asks the
 * receiver for a handler, From looks up the record type and decodes with the serializer of that
 * code, and the handler keeps the result. Encode goes the other way, taking code and type from the
 * record itself. The type table is read without a lock, so it must be filled before threads share
 * the registry; serializers are built on demand.
 */
#include "protocol/EventDataReader.h"

#include "base/Enum.h"

namespace MMO::Common {

using Serialization::TeskSerializer;

namespace {

// A shared_ptr<void> has lost its type, so the descriptor's own asObject has to lead back to
// base::Object; from there a checked cast finds out whether it is a Data.
base::Ptr<Data> AsData(const base::TypeDesc& type, const std::shared_ptr<void>& obj) {
  if (!type.asObject) throw base::InvalidCast("Not an event record: " + std::string(type.name));
  auto object = std::const_pointer_cast<base::Object>(
      std::static_pointer_cast<const base::Object>(type.asObject(obj)));
  auto record = std::dynamic_pointer_cast<Data>(object);
  if (!record) throw base::InvalidCast("Not an event record: " + std::string(type.name));
  return base::Ptr<Data>(std::move(record));
}

}  // namespace

void EventRegistry::Add(const base::TypeDesc& recordType) {
  if (!recordType.makeShared)
    throw base::ArgumentError("An event record needs a default constructor");
  // The code comes from a virtual method, so an instance is needed to ask for it; it is not kept.
  base::Ptr<Data> sample = AsData(recordType, recordType.makeShared());
  uint8_t code = sample->EventDataId();
  // The code indexes the serializer arrays: 39 is the last that fits, 40 is refused.
  if (code >= kSlots)
    throw base::ArgumentOutOfRange("Event code " + std::to_string(code) + " is out of range",
                                   "recordType");
  // Just the address is kept, so the descriptor must outlive the registry.
  m_mapPackId2Type.Add(code, &recordType);
}

const base::TypeDesc* EventRegistry::Find(uint8_t eventId) const {
  const base::TypeDesc* const* t = m_mapPackId2Type.find(eventId);
  return t ? *t : nullptr;
}

// The type counts on the first call for a code only; later calls get the serializer already built.
TeskSerializer& EventRegistry::GetSerializer(uint8_t eventId, const base::TypeDesc& type) {
  if (eventId >= kSlots) throw base::IndexOutOfRange();
  // Pairs with the release store below: a thread that sees the pointer also sees a fully
  // initialised serializer.
  if (TeskSerializer* s = m_serializers[eventId].load(std::memory_order_acquire)) return *s;
  std::lock_guard<std::mutex> lock(m_lock);
  // Another thread may have built it while this one waited; the lock already gives the ordering,
  // so relaxed is enough.
  if (TeskSerializer* s = m_serializers[eventId].load(std::memory_order_relaxed)) return *s;
  auto s = std::make_unique<TeskSerializer>();
  const base::TypeDesc* t = &type;
  s->Initialize(std::span<const base::TypeDesc* const>(&t, 1));
  TeskSerializer* raw = s.get();
  m_owned[eventId] = std::move(s);
  m_serializers[eventId].store(raw, std::memory_order_release);
  return *raw;
}

base::Ptr<Data> EventRegistry::From(std::span<const uint8_t> data, uint8_t eventId,
                                    int32_t offset) {
  const base::TypeDesc* type = Find(eventId);
  if (!type)
    throw base::DecodeError("No event record has the code " + std::to_string(eventId) + ".");
  // An offset equal to the size passes: 10 bytes with offset 10 give the deserializer a body of
  // length 0.
  if (offset < 0 || static_cast<size_t>(offset) > data.size())
    throw base::DecodeError("The body offset " + std::to_string(offset) +
                            " lies outside the message of " + std::to_string(data.size()) +
                            " bytes.");
  auto obj = GetSerializer(eventId, *type)
                 .Deserialize(data, *type, static_cast<size_t>(offset),
                              data.size() - static_cast<size_t>(offset));
  if (!obj) throw base::DecodeError("The body of " + std::string(type->name) + " is absent.");
  return AsData(*type, obj);
}

base::Ptr<IEventHandler> EventRegistry::ReadData(IEventDataDb& eventDb, EDataType eventType,
                                                 std::span<const uint8_t> data, int32_t offset) {
  base::Ptr<IEventHandler> handler = eventDb.Instance(eventType);
  if (!handler) return nullptr;
  handler->SetData(From(data, static_cast<uint8_t>(eventType), offset));
  return handler;
}

std::vector<uint8_t> EventRegistry::Encode(const Data& record) {
  const base::TypeDesc& type = record.GetType();
  Serialization::ByteWriter w;
  // The cast to void gives the start of the complete object, which is what the actual type
  // describes; the address of the Data part may differ.
  GetSerializer(record.EventDataId(), type).Serialize(dynamic_cast<const void*>(&record), type, w);
  return w.Take();
}

EventRegistry& EventDataReader::Registry() {
  // Built once even when threads race here, and never deleted, so it stays usable while other
  // statics are destroyed.
  static EventRegistry* registry = [] {
    auto* r = new EventRegistry();
    for (base::TypeFn type : EventRecordTypes()) r->Add(type());
    return r;
  }();
  return *registry;
}

std::string EventDataReader::InvalidEventText(std::string_view prefix, EDataType code) {
  return std::string(prefix) + base::EnumName(code);
}

}  // namespace MMO::Common
