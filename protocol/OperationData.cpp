/*
 * Turns operation records into bytes and back, with one serializer per record type held in a
 * process-wide map. Encoding and decoding both go through GetSerializer, so whichever comes first
 * for a type builds its serializer.
 */
#include "protocol/OperationData.h"

#include <string>

#include "protocol/TypeMap.h"

namespace MMO::Common {

using Serialization::TeskSerializer;

namespace {

Serialization::TypeMap<TeskSerializer>& Serializers() {
  static Serialization::TypeMap<TeskSerializer> map;
  return map;
}

}  // namespace

TeskSerializer& OperationData::GetSerializer(const base::TypeDesc& type) {
  return Serializers().GetOrAdd(type, [&] {
    auto s = std::make_unique<TeskSerializer>();
    const base::TypeDesc* t = &type;
    s->Initialize(std::span<const base::TypeDesc* const>(&t, 1));
    return s;
  });
}

size_t OperationData::SerializerCount() {
  return Serializers().Count();
}

std::vector<uint8_t> OperationData::To() const {
  const base::TypeDesc& type = GetType();
  Serialization::ByteWriter w;
  // Casting to void yields the start of the most derived object, the address that fits the type
  // from GetType; `this` alone may point at a base part inside it.
  GetSerializer(type).Serialize(dynamic_cast<const void*>(this), type, w);
  return w.Take();
}

std::shared_ptr<void> OperationData::Decode(const base::TypeDesc& type,
                                            std::span<const uint8_t> data, int32_t offset) {
  // An offset equal to the size passes and leaves a body of zero bytes for the serializer to
  // judge.
  if (offset < 0 || static_cast<size_t>(offset) > data.size())
    throw base::DecodeError("The body offset " + std::to_string(offset) +
                            " lies outside the message of " + std::to_string(data.size()) +
                            " bytes.");
  auto obj = GetSerializer(type).Deserialize(data, type, static_cast<size_t>(offset),
                                             data.size() - static_cast<size_t>(offset));
  if (!obj) throw base::DecodeError("The body of " + std::string(type.name) + " is absent.");
  return obj;
}

base::Ptr<OperationData> OperationData::From(const base::TypeDesc& type,
                                             std::span<const uint8_t> data, int32_t offset) {
  if (!type.asObject) throw base::InvalidCast("Not an operation record: " + std::string(type.name));
  auto obj = Decode(type, data, offset);
  auto object = std::const_pointer_cast<base::Object>(
      std::static_pointer_cast<const base::Object>(type.asObject(obj)));
  // The type is known only at run time, so this cast is what proves that the decoded object is an
  // OperationData.
  auto record = std::dynamic_pointer_cast<OperationData>(object);
  if (!record) throw base::InvalidCast("Not an operation record: " + std::string(type.name));
  return base::Ptr<OperationData>(std::move(record));
}

}  // namespace MMO::Common
