/*
 * Turns a record into an event by encoding it into an array the event holds.
 */
#include "protocol/Messages.h"

#include "protocol/EventDataReader.h"

namespace MMO::Network::Packets {

EventData::EventData(const Common::Data& record)
    : m_code(record.EventDataId()),
      m_params(base::New<std::vector<uint8_t>>(record.To())),
      m_dataOffset(0) {}

}  // namespace MMO::Network::Packets
