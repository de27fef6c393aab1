// The static database's JSON reader: the input is a JSON text, read as the replicated table set
// and as single records and cells, the exact way (Parse), with errors skipped
// (ParseAndSkipErrors) and as a try (TryParse). None of these may crash, whatever the text; a
// value read is written again, and that text reads to a value that writes the same text.
// Format re-indents the text, and the result holds the same tree.

#include <cstdint>
#include <exception>
#include <string>

#include "FuzzSupport.h"
#include "base/Ptr.h"
#include "staticdb/Data.h"
#include "staticdb/Records.h"
#include "staticdb/json/JSON.h"

namespace {

using MMO::DbProxy::JSON;

template <class T>
void CheckStable(const T& value) {
  const std::string first = JSON::Serialize(value);
  T again{};
  try {
    again = JSON::Parse<T>(first);
  } catch (const std::exception&) {
    fuzzing::Finding();  // the reader refuses what the writer wrote
  }
  fuzzing::Check(JSON::Serialize(again) == first);
}

template <class T>
void ReadAs(const base::NullableString& text) {
  T tried{};
  if (JSON::TryParse(text, tried, false)) CheckStable(tried);
  CheckStable(JSON::ParseAndSkipErrors<T>(text));
  try {
    CheckStable(JSON::Parse<T>(text));
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const base::NullableString text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  // The first byte picks the type; the table set is the reader's main input.
  switch (data[0] % 8) {
    case 0:
    case 1:
    case 2:
      ReadAs<base::Ptr<StaticData::Data::ReplicateTables>>(text);
      break;
    case 3:
      ReadAs<base::Ptr<StaticData::weapon>>(text);
      break;
    case 4:
      ReadAs<base::Ptr<StaticData::vehicle>>(text);
      break;
    case 5:
      ReadAs<base::Ptr<StaticData::box_item_drop>>(text);
      break;
    case 6:
      ReadAs<base::Ptr<Sql2Cs::DateTimeCell>>(text);
      break;
    default: {
      if (text.IsNullOrEmpty()) return 0;  // Format gives it back as it is
      base::NullableString formatted;
      try {
        formatted = JSON::Format(text);
      } catch (const base::FormatError&) {
        return 0;
      }
      fuzzing::Check(JSON::Render(JSON::Parse(formatted.Value())) ==
                     JSON::Render(JSON::Parse(text.Value())));
      break;
    }
  }
  return 0;
}
