// The event data reader: the first byte is the event code, the rest the body as an event frame
// carries it. A record that decodes is encoded again; that encoding must decode to a record of
// the same type that encodes to the same bytes. The receiver's entry (ReadData) is run too, with
// a receiver that handles every code.

#include <cstdint>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "base/Failure.h"
#include "protocol/EventDataReader.h"

namespace {

using MMO::Common::Data;
using MMO::Common::EDataType;
using MMO::Common::EventDataReader;

class EveryCode : public MMO::Common::IEventDataDb {
 public:
  base::Ptr<MMO::Common::IEventHandler> Instance(EDataType) override {
    return base::New<MMO::Common::EventHandler<Data>>(
        [this](const base::Ptr<Data>& d) { m_last = d; });
  }
  base::Ptr<Data> m_last;
};

void CheckStable(const Data& record) {
  const std::vector<uint8_t> first = record.To();
  base::Ptr<Data> again = EventDataReader::From(first, record.EventDataId(), 0);
  fuzzing::Check(again != nullptr);
  fuzzing::Check(&again->GetType() == &record.GetType());
  fuzzing::Check(again->To() == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> frame(data, size);  // data[0] stands where the code is
  const uint8_t code = data[0];
  base::Ptr<Data> record;
  try {
    record = EventDataReader::From(frame, code, 1);
  } catch (const base::DecodeError&) {
  }
  if (record) {
    fuzzing::Check(record->EventDataId() == code);
    CheckStable(*record);
  }
  EveryCode db;
  try {
    auto handler = EventDataReader::ReadData(db, static_cast<EDataType>(code), frame, 1);
    fuzzing::Check(handler != nullptr);
    fuzzing::Check(record != nullptr);  // the same bytes decoded above
    fuzzing::Check(handler->Exec());
    fuzzing::Check(db.m_last != nullptr && db.m_last->To() == record->To());
  } catch (const base::DecodeError&) {
    fuzzing::Check(record == nullptr);
  }
  return 0;
}
