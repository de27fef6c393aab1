/*
 * Holds the non-template parts of the helpers: logging for guarded callbacks, member-by-member
 * cloning through type descriptions, stream reading and day arithmetic. The header's templates
 * call into the detail functions here, which keeps the logging and engine headers out of it.
 */
#include "foundation/GeneralExtensions.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Debug.h"

namespace foundation::detail {

void LogNullCallback() {
  engine::Debug::LogWarning("Null callback");
}

void LogCallbackException(std::exception_ptr e) {
  engine::Debug::LogError("Exception in callback: " + ExceptionText(e));
}

void LogNotAnEnum(std::string_view typeName) {
  engine::Debug::LogError("Trying to parse enum to NOT a enum type " + std::string(typeName));
}

// Moves the start past each "::" found outside brackets: "a::B<c::D>" gives "B<c::D>", because the
// inner "::" is met at depth 1.
std::string ShortTypeName(const std::type_info& type) {
  std::string name = base::DemangledName(type);
  // Drop the namespaces and enclosing classes, but not inside template arguments.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

namespace {

// A value of a member's type in temporary storage.
class Temp {
 public:
  // Rounds the size up to whole max_align_t units and adds one, so the storage is aligned for
  // ordinary types and never empty; with 16-byte units, 20 bytes take 3 units.
  explicit Temp(const base::TypeDesc& t)
      : m_type(t),
        m_mem(new std::max_align_t[(t.size + sizeof(std::max_align_t) - 1) /
                                       sizeof(std::max_align_t) +
                                   1]) {
    // Checked before constructing, so the destructor can rely on destroy being set.
    if (!t.construct || !t.destroy)
      throw base::InvalidOperation("The type cannot be made: " + base::DemangledName(*t.info));
    t.construct(m_mem.get());
  }
  ~Temp() { m_type.destroy(m_mem.get()); }
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
  void* get() { return m_mem.get(); }

 private:
  const base::TypeDesc& m_type;
  std::unique_ptr<std::max_align_t[]> m_mem;
};

}  // namespace

// Fields go first, so property setters run on an object that already holds the copied fields and
// have the last word. An exception midway discards the partial copy.
std::shared_ptr<void> CloneMembers(const base::TypeDesc& type, const void* src) {
  if (!type.makeShared)
    throw base::InvalidOperation("The type has no parameterless constructor: " +
                                 base::DemangledName(*type.info));
  std::shared_ptr<void> copy = type.makeShared();
  for (const base::Member& m : type.Members()) {
    if (!m.IsField()) continue;
    const base::TypeDesc& mt = m.Type();
    if (!mt.copyAssign)
      throw base::InvalidOperation("The field cannot be copied: " + std::string(m.name));
    // The const_cast only serves to compute the field's address; the source is the assignment's
    // right-hand side.
    mt.copyAssign(m.address(copy.get()), m.address(const_cast<void*>(src)));
  }
  for (const base::Member& m : type.Members()) {
    if (!m.IsProperty() || !m.read || !m.write) continue;
    // A property has no address to copy from, so its value passes through a temporary that is
    // destroyed after each round.
    Temp value(m.Type());
    m.read(src, value.get());
    m.write(copy.get(), value.get());
  }
  return copy;
}

}  // namespace foundation::detail

std::vector<uint8_t> GeneralExtensions::ReadFully(base::Stream* stream) {
  if (!stream) return {};
  if (auto* memory = dynamic_cast<base::MemoryStream*>(stream)) return memory->ToArray();
  throw base::Failure("You can remove this exception, but BEWARE: this code branch was not tested");
}

std::vector<uint8_t> GeneralExtensions::ForcedReadBytes(base::Stream* stream, int32_t count) {
  if (count <= 0) return {};
  if (!stream) throw base::Failure("Null stream to read " + std::to_string(count) + " bytes from");
  const size_t wanted = static_cast<size_t>(count);
  std::vector<uint8_t> memory;
  memory.reserve(wanted);
  std::vector<uint8_t> buffer(std::min<size_t>(wanted, 4096));
  size_t total = 0;
  // For a count of 5000 the loop asks for 4096, then 904 if the first read was full; short reads
  // just add rounds. It ends when nothing is left to ask for or the stream gives 0 bytes.
  for (;;) {
    size_t ask = std::min(wanted - total, buffer.size());
    size_t got = ask == 0 ? 0 : stream->Read(std::span<uint8_t>(buffer.data(), ask));
    if (got == 0) break;
    got = std::min(got, ask);  // a stream never gives more than asked for
    memory.insert(memory.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    total += got;
  }
  if (total < wanted)
    throw base::Failure("Not enough data in stream to read. Required " + std::to_string(count) +
                        ", available " + std::to_string(total));
  return memory;
}

base::DateTime GeneralExtensions::MakeTime(double fromSecondsFromNow) {
  return engine::Clock::LocalNow().AddSeconds(fromSecondsFromNow);
}

int32_t GeneralExtensions::GetMultiplayerDayNumber(const base::DateTime& dateTime) {
  static const base::DateTime epoch(2015, 1, 1, 5, 0, 0);
  int64_t ticks = dateTime.Ticks() - epoch.Ticks();
  // The day changes at 05:00: 2015-01-02 04:59 gives 0 and 05:00 gives 1. Truncation makes
  // 2015-01-01 04:00 also 0, and -1 is first reached a full day before the epoch.
  return static_cast<int32_t>(ticks / base::TimeSpan::TicksPerDay);  // truncates toward zero
}
