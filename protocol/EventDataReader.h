#pragma once
// The event side: event records (derived from Data), the registry from event code to record
// type with one serializer per code, and the handler table through which a receiver runs them.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/EDataType.h"
#include "protocol/TeskSerializer.h"

namespace MMO::Common {

class Data;
class IEventHandler;
class IEventDataDb;

// Event code to record type, and the serializer of each code. The serializers are made once
// per code on first use (any thread; made under a lock, read without one).
class EventRegistry {
 public:
  static constexpr size_t kSlots = 40;

  EventRegistry() = default;
  EventRegistry(const EventRegistry&) = delete;
  EventRegistry& operator=(const EventRegistry&) = delete;

  // Registers a record type under the code a default-made instance gives. Throws ArgumentError
  // for a code that has a record already and ArgumentOutOfRange for a code of 40 or more. Done
  // before the registry is used from several threads.
  void Add(const base::TypeDesc& recordType);
  template <class T>
  void Add() {
    Add(base::TypeOf<T>());
  }
  // The record type of a code, or null.
  const base::TypeDesc* Find(uint8_t eventId) const;

  Serialization::TeskSerializer& GetSerializer(uint8_t eventId, const base::TypeDesc& type);
  // Decodes the record of code `eventId` from `data[offset..end]`; throws base::DecodeError
  // for a code without a record and for a body that does not decode or says absent.
  base::Ptr<Data> From(std::span<const uint8_t> data, uint8_t eventId, int32_t offset);
  // The receiver's handler for the code with the decoded record stored in it, or null (and
  // nothing decoded) when the receiver has none.
  base::Ptr<IEventHandler> ReadData(IEventDataDb& eventDb, EDataType eventType,
                                    std::span<const uint8_t> data, int32_t offset);
  // The body of an event record, written as its actual type.
  std::vector<uint8_t> Encode(const Data& record);

 private:
  base::OrderedMap<uint8_t, const base::TypeDesc*> m_mapPackId2Type;
  std::array<std::atomic<Serialization::TeskSerializer*>, kSlots> m_serializers{};
  std::array<std::unique_ptr<Serialization::TeskSerializer>, kSlots> m_owned;
  std::mutex m_lock;
};

// The event record types of the catalogue, registered by their codes on first use.
std::span<const base::TypeFn> EventRecordTypes();

class EventDataReader : public base::Object {
 public:
  BASE_DERIVED_MEMBER_LIST(EventDataReader, base::Object)

  // The process-wide registry, built from EventRecordTypes() on first use.
  static EventRegistry& Registry();

  static base::Ptr<Data> From(std::span<const uint8_t> data, uint8_t eventId, int32_t offset) {
    return Registry().From(data, eventId, offset);
  }
  // The single entry a receiving client calls for each event frame. With no handler for the
  // code the result is null and the caller logs InvalidEventText(its prefix, code).
  static base::Ptr<IEventHandler> ReadData(IEventDataDb& eventDb, EDataType eventType,
                                           std::span<const uint8_t> data, int32_t offset) {
    return Registry().ReadData(eventDb, eventType, data, offset);
  }

  // Prefixes of the line a receiver logs for an event it has no handler for.
  static constexpr std::string_view kBattlePrefix = "NET: Invalid reading event data! Event:";
  static constexpr std::string_view kAccountPrefix = "RC_NET: Invalid reading event data! Event:";
  // The prefix followed by the code's name.
  static std::string InvalidEventText(std::string_view prefix, EDataType code);
};

// The base of the event records.
class Data : public EventDataReader {
 public:
  BASE_DERIVED_MEMBER_LIST(Data, EventDataReader)

  virtual EDataType Type() const = 0;
  uint8_t EventDataId() const { return static_cast<uint8_t>(Type()); }
  // The encoded body of this record, written as its actual type.
  std::vector<uint8_t> To() const { return EventDataReader::Registry().Encode(*this); }
};

class IEventHandler {
 public:
  virtual ~IEventHandler() = default;
  // The decoded record.
  virtual base::Ptr<EventDataReader> Data() const = 0;
  virtual void SetData(base::Ptr<EventDataReader> data) = 0;
  // Runs the handler; true when it ran.
  virtual bool Exec() = 0;
};

// A handler that hands the record, as a T, to a callback.
template <class T>
class EventHandler : public IEventHandler {
 public:
  using Callback = std::function<void(const base::Ptr<T>&)>;

  explicit EventHandler(Callback handler) : m_handler(std::move(handler)) {}

  base::Ptr<EventDataReader> Data() const override { return m_data; }
  // Throws base::InvalidCast for a record of another type.
  void SetData(base::Ptr<EventDataReader> data) override { m_data = base::Cast<T>(data); }
  bool Exec() override {
    if (!m_handler) throw base::NullReference();
    m_handler(m_data);
    return true;
  }

  base::Ptr<T> m_data;
  Callback m_handler;
};

// A receiver's table of handlers by event code.
class IEventDataDb {
 public:
  virtual ~IEventDataDb() = default;
  // A new handler for the code, or null when the receiver does not handle it.
  virtual base::Ptr<IEventHandler> Instance(EDataType code) = 0;
};

}  // namespace MMO::Common
