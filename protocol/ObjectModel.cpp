// Classification of types into plans and the walkers that write and read bodies by them.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "protocol/TeskSerializer.h"

namespace MMO::Serialization {

using base::TypeDesc;
using base::TypeKind;
using detail::Access;
using detail::Op;
using P = PrimitivesConvertion;

namespace {

// Writing and reading share this limit. A record that is not flat, a nonempty list and a nonempty
// map each take one level while open; a reference takes none of its own, and neither does a flat
// record of numbers and flags.
constexpr int kMaxDepth = 64;

[[noreturn]] void Unsupported(const TypeDesc& type, const char* why) {
  throw base::InvalidOperation("The type cannot be serialized: " + base::DemangledName(*type.info) +
                               " (" + why + ")");
}

// A value of some type in temporary storage (map keys, property values, offset probes).
class Temp {
 public:
  explicit Temp(const TypeDesc& type) : m_type(type) {
    if (!type.construct || !type.destroy)
      throw base::InvalidOperation("The type cannot be made: " + base::DemangledName(*type.info));
    // Types of up to 96 bytes with ordinary alignment live inside the Temp; others get a heap
    // block of whole max_align_t units, rounded up. With 16-byte units, a type of 100 bytes takes
    // (100 + 15) / 16 = 7 units, which is 112 bytes.
    if (type.size <= sizeof(m_inline) && type.align <= alignof(std::max_align_t)) {
      m_ptr = m_inline;
    } else {
      m_heap.reset(new std::max_align_t[(type.size + sizeof(std::max_align_t) - 1) /
                                        sizeof(std::max_align_t)]);
      m_ptr = m_heap.get();
    }
    // Should construct throw, the destructor does not run, so destroy is not called on an object
    // that was never made, while m_heap still frees its block.
    type.construct(m_ptr);
  }
  ~Temp() { m_type.destroy(m_ptr); }
  // A copy would hold an m_ptr into the other Temp's m_inline, so copying is ruled out.
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
  void* get() { return m_ptr; }

 private:
  const TypeDesc& m_type;
  alignas(std::max_align_t) unsigned char m_inline[96];
  // Owns raw storage alone; the object placed in it ends through destroy in the destructor, before
  // this block is freed.
  std::unique_ptr<std::max_align_t[]> m_heap;
  void* m_ptr = nullptr;
};

// ---- Classification ------------------------------------------------------------------------

// The most bytes a fixed-size number or flag takes, or 0 for the other kinds.
size_t ScalarBytes(Op op) {
  // A varint holds 7 bits a byte, so 32 bits need up to 5 bytes (35 bits) and 64 bits up to 10 (70
  // bits). The figures size the writer's reservations and decide when the reader may skip its end
  // checks, so one that is too small would let either run past its buffer. An op with a figure
  // here joins runs, and then needs its own case in PutScalars and GetScalarsFrom.
  switch (op) {
    case Op::Bool:
    case Op::Int8:
    case Op::UInt8:
      return 1;
    case Op::Char16:
      return 2;
    case Op::Int16:
    case Op::UInt16:
      return 3;
    case Op::Int32:
    case Op::UInt32:
    case Op::Enum32:
    case Op::Float:
      return 5;
    case Op::Double:
      return 9;
    case Op::Int64:
    case Op::UInt64:
    case Op::TimeSpan:
      return 10;
    default:
      return 0;
  }
}

// Describes one type and the types it reaches, in a single pass made under the cache's lock. A
// plan with parts enters m_pending before its parts are classified, which is what ends the
// recursion when a type leads back to itself. Nothing is visible to other threads until Classify
// publishes the whole batch.
class Classifier {
 public:
  Classifier(std::vector<std::pair<const TypeDesc*, std::unique_ptr<TeskMemberInfo>>>& made,
             std::vector<std::unique_ptr<TeskMemberInfo>>& extras,
             const TypeMap<TeskMemberInfo>& published)
      : m_made(made), m_extras(extras), m_published(published) {}

  const TeskMemberInfo* Get(const TypeDesc& type) {
    if (const TeskMemberInfo* info = m_published.Find(type)) return info;
    auto it = m_pending.find(&type);
    if (it != m_pending.end()) return it->second;
    return Make(type);
  }

 private:
  // The plan lives on the heap, so the returned pointer stays good while m_made grows and when
  // ownership passes to the cache later.
  TeskMemberInfo* Add(const TypeDesc& type, std::unique_ptr<TeskMemberInfo> info) {
    TeskMemberInfo* raw = info.get();
    raw->Type = &type;
    m_pending.emplace(&type, raw);
    m_made.emplace_back(&type, std::move(info));
    return raw;
  }

  static void Plain(TeskMemberInfo& i, Op op, EnTeskKnownType kind) {
    i.op = op;
    i.KnownType = kind;
  }

  const TeskMemberInfo* Make(const TypeDesc& type) {
    if (type.kind == TypeKind::Record) return MakeRecord(type);
    auto info = std::make_unique<TeskMemberInfo>();
    TeskMemberInfo& i = *info;
    switch (type.kind) {
      case TypeKind::Bool:
        Plain(i, Op::Bool, EnTeskKnownType::Bool);
        break;
      case TypeKind::Int8:
        Plain(i, Op::Int8, EnTeskKnownType::SByte);
        break;
      case TypeKind::UInt8:
        Plain(i, Op::UInt8, EnTeskKnownType::Byte);
        break;
      case TypeKind::Int16:
        Plain(i, Op::Int16, EnTeskKnownType::Int16);
        i.IsSupportedPrimitive = true;
        break;
      case TypeKind::UInt16:
        Plain(i, Op::UInt16, EnTeskKnownType::UInt16);
        break;
      case TypeKind::Int32:
        Plain(i, Op::Int32, EnTeskKnownType::Int32);
        i.IsSupportedPrimitive = true;
        break;
      case TypeKind::UInt32:
        Plain(i, Op::UInt32, EnTeskKnownType::UInt32);
        break;
      case TypeKind::Int64:
        Plain(i, Op::Int64, EnTeskKnownType::Int64);
        i.IsSupportedPrimitive = true;
        break;
      case TypeKind::UInt64:
        Plain(i, Op::UInt64, EnTeskKnownType::UInt64);
        break;
      case TypeKind::Float:
        Plain(i, Op::Float, EnTeskKnownType::Single);
        break;
      case TypeKind::Double:
        Plain(i, Op::Double, EnTeskKnownType::Double);
        break;
      case TypeKind::Char16:
        Plain(i, Op::Char16, EnTeskKnownType::Char);
        // The least bytes one value takes. ReadCount multiplies a collection's count by it: 10
        // characters need 20 bytes, so with 19 left the count is refused. A figure above the real
        // least would turn away good input.
        i.minSize = 2;
        break;
      case TypeKind::String:
        Plain(i, Op::String, EnTeskKnownType::String);
        i.IsSupportedPrimitive = true;
        break;
      case TypeKind::NullableString:
        Plain(i, Op::NullableString, EnTeskKnownType::String);
        i.IsSupportedPrimitive = true;
        i.IsNullable = true;
        break;
      case TypeKind::DateTime:
        Plain(i, Op::DateTime, EnTeskKnownType::DateTime);
        i.minSize = 2;
        break;
      case TypeKind::TimeSpan:
        Plain(i, Op::TimeSpan, EnTeskKnownType::TimeSpan);
        break;
      case TypeKind::Enum:
        // An enumeration over another integer type is classified all the same. WriteBody throws on
        // it, and ReadBody stores the number through enumOps->set, as the member is not an int32_t
        // in memory.
        Plain(i, type.enumOps->underlying == TypeKind::Int32 ? Op::Enum32 : Op::EnumOther,
              EnTeskKnownType::Enum);
        break;
      case TypeKind::Opaque:
        ClassifyOpaque(type, i);
        break;
      case TypeKind::Optional:
        return MakeOptional(type, std::move(info));
      case TypeKind::Ptr:
        return MakePtr(type, std::move(info));
      case TypeKind::List:
        return MakeList(type, std::move(info));
      case TypeKind::Map:
        return MakeMap(type, std::move(info));
      default:
        Unsupported(type, "kind");
    }
    return Add(type, std::move(info));
  }

  static void ClassifyOpaque(const TypeDesc& type, TeskMemberInfo& i) {
    if (type.Is(typeid(Decimal))) {
      Plain(i, Op::Decimal, EnTeskKnownType::Decimal);
    } else if (type.Is(typeid(Guid))) {
      Plain(i, Op::Guid, EnTeskKnownType::Guid);
    } else if (type.Is(typeid(DateTimeOffset))) {
      Plain(i, Op::DateTimeOffset, EnTeskKnownType::DateTimeOffset);
      i.minSize = 2;
    } else if (type.Is(typeid(Version))) {
      Plain(i, Op::Version, EnTeskKnownType::Version);
      i.presence = true;  // a reference type held by value: written as present
      i.IsNullable = true;
    } else {
      Unsupported(type, "no byte form");
    }
  }

  const TeskMemberInfo* MakeOptional(const TypeDesc& type, std::unique_ptr<TeskMemberInfo> info) {
    const TypeDesc& et = type.element();
    TeskMemberInfo& i = *info;
    i.IsNullable = true;
    i.NullableUnderlyingType = &et;
    // Three outcomes: the signed 16, 32 and 64-bit integers get a nullable form with no separate
    // presence byte, strings, collections and references are refused, and what remains is written
    // as a presence byte with the value's body after it.
    switch (et.kind) {
      case TypeKind::Int16:
      case TypeKind::Int32:
      case TypeKind::Int64:
        // The supported primitives carry absence in their own nullable form.
        i.op = et.kind == TypeKind::Int16   ? Op::NullableInt16
               : et.kind == TypeKind::Int32 ? Op::NullableInt32
                                            : Op::NullableInt64;
        i.KnownType = et.kind == TypeKind::Int16   ? EnTeskKnownType::Int16
                      : et.kind == TypeKind::Int32 ? EnTeskKnownType::Int32
                                                   : EnTeskKnownType::Int64;
        i.IsSupportedPrimitive = true;
        return Add(type, std::move(info));
      case TypeKind::Optional:
      case TypeKind::Ptr:
      case TypeKind::List:
      case TypeKind::Map:
      case TypeKind::String:
      case TypeKind::NullableString:
        Unsupported(type, "an optional of a reference");
      default:
        break;
    }
    if (et.kind == TypeKind::Opaque && et.Is(typeid(Version)))
      Unsupported(type, "an optional of a reference");
    i.op = Op::Optional;
    TeskMemberInfo* raw = Add(type, std::move(info));
    // Numbers other than the supported primitives get their nullable form after the byte.
    Op present = Op::Struct;
    switch (et.kind) {
      case TypeKind::UInt16:
        present = Op::PresentUInt16;
        break;
      case TypeKind::UInt32:
        present = Op::PresentUInt32;
        break;
      case TypeKind::UInt64:
        present = Op::PresentUInt64;
        break;
      case TypeKind::Float:
        present = Op::PresentFloat;
        break;
      case TypeKind::Double:
        present = Op::PresentDouble;
        break;
      default:
        if (et.kind == TypeKind::Opaque && et.Is(typeid(Decimal))) present = Op::PresentDecimal;
        break;
    }
    const TeskMemberInfo* inner = Get(et);
    if (present != Op::Struct) {
      // The element's plan is shared by other uses of the type, so the nullable op goes on a copy.
      // The copy belongs to no type and has no key in the cache; m_extras keeps it alive for the
      // plans that point to it.
      auto form = std::make_unique<TeskMemberInfo>(*inner);
      form->op = present;
      inner = form.get();
      m_extras.push_back(std::move(form));
    }
    raw->element = inner;
    raw->KnownType = inner->KnownType;
    raw->object = inner->object;
    raw->IsContainerObject = inner->IsContainerObject;
    raw->IsStruct = inner->IsStruct;
    return raw;
  }

  const TeskMemberInfo* MakePtr(const TypeDesc& type, std::unique_ptr<TeskMemberInfo> info) {
    const TypeDesc& et = type.element();
    bool target = et.kind == TypeKind::Record || et.kind == TypeKind::List ||
                  et.kind == TypeKind::Map ||
                  (et.kind == TypeKind::Opaque && et.Is(typeid(Version)));
    if (!target) Unsupported(type, "a reference to a value that is not an object or collection");
    TeskMemberInfo* raw = Add(type, std::move(info));
    raw->op = Op::Ptr;
    raw->IsNullable = true;
    // Tells WritePtr to ask each object for its real type; for other records the declared plan is
    // used straight away.
    raw->targetPolymorphic = et.kind == TypeKind::Record && et.record->polymorphic;
    const TeskMemberInfo* inner = Get(et);
    raw->element = inner;
    // Set for a reference to a record and null for one to a collection or version; WritePtr and
    // ReadPtr choose their route by it.
    raw->object = inner->object;
    raw->KnownType = inner->KnownType;
    raw->IsContainerObject = inner->IsContainerObject;
    raw->IsCollection = inner->IsCollection;
    raw->IsArray = inner->IsArray;
    raw->IsDictionary = inner->IsDictionary;
    raw->IsGeneric = inner->IsGeneric;
    return raw;
  }

  const TeskMemberInfo* MakeList(const TypeDesc& type, std::unique_ptr<TeskMemberInfo> info) {
    const TypeDesc& et = type.element();
    if (et.kind == TypeKind::Bool) Unsupported(type, "std::vector<bool> has no element addresses");
    TeskMemberInfo* raw = Add(type, std::move(info));
    // A list held by value cannot be absent, yet its wire form starts with a presence byte, which
    // WriteValue writes as 0. Behind a reference that byte is the reference's own, so WritePtr and
    // ReadPtr go to the body and the byte appears once.
    raw->presence = true;
    raw->IsNullable = true;
    // Distance between neighbouring elements, with which the list walkers step from the first
    // element instead of asking for each address.
    raw->stride = et.size;
    if (et.kind == TypeKind::UInt8) {
      raw->op = Op::ByteList;
      raw->KnownType = EnTeskKnownType::ByteArray;
      raw->IsArray = true;
    } else {
      raw->op = Op::List;
      raw->IsCollection = raw->IsGeneric = raw->IsArray = true;
    }
    raw->element = Get(et);
    return raw;
  }

  const TeskMemberInfo* MakeMap(const TypeDesc& type, std::unique_ptr<TeskMemberInfo> info) {
    TeskMemberInfo* raw = Add(type, std::move(info));
    raw->op = Op::Map;
    raw->presence = true;
    raw->IsNullable = raw->IsDictionary = raw->IsGeneric = true;
    raw->element = Get(type.element());
    raw->value = Get(type.mapValue());
    return raw;
  }

  const TeskMemberInfo* MakeRecord(const TypeDesc& type) {
    auto info = std::make_unique<TeskTypeInfo>();
    TeskTypeInfo* raw = info.get();
    Add(type, std::move(info));
    // The plan's basic facts are set directly after Add and before the first member is classified,
    // so a member that refers back to this record finds op, object and canCreate in place.
    raw->op = Op::Struct;
    raw->object = raw;
    raw->IsContainerObject = true;
    // False for an abstract type: such a record can be described and written, but the read side
    // throws before trying to make one.
    raw->canCreate = type.makeShared != nullptr && type.construct != nullptr;
    // Offsets of the fields, measured on a real object where the type can be made.
    std::unique_ptr<Temp> probe;
    // The probe's field addresses give the offsets: a field 8 bytes into the probe is later
    // reached as obj + 8 with no call. A type that cannot be made has no probe, and its fields are
    // found through the descriptor's address function each time.
    if (type.construct && type.destroy) probe = std::make_unique<Temp>(type);
    auto addMembers = [&](bool properties) {
      for (const base::Member& m : type.Members()) {
        if (m.IsStatic() || m.IsProperty() != properties) continue;
        // A copy, because access, offset and nullability belong to this member, while the type's
        // own plan serves other uses too.
        TeskMemberInfo mi = *Get(m.Type());
        mi.Info = &m;
        mi.MemberType = properties ? EnTeskMemberType::Property : EnTeskMemberType::Field;
        if (mi.op == Op::Struct) {
          mi.IsStruct = true;  // a record held by value
          mi.IsNullable = false;
        }
        if (properties) {
          mi.access = Access::Property;
        } else if (probe) {
          mi.access = Access::Offset;
          mi.offset = static_cast<size_t>(static_cast<char*>(m.address(probe->get())) -
                                          static_cast<char*>(probe->get()));
        } else {
          mi.access = Access::Address;
        }
        raw->Members.push_back(mi);
      }
    };
    // Properties come before fields, each group in the order of Members(). The body carries no
    // names or numbers for its members, so this order is the wire format, and moving a member
    // changes what a peer reads.
    addMembers(true);
    addMembers(false);
    // The steps point into raw->Members, so they are built once that vector has its final size; a
    // later push_back could move the members away from under them.
    for (const TeskMemberInfo& mi : raw->Members) {
      detail::Step step;
      step.op = Op::Indirect;
      step.info = &mi;
      // A step can name its op directly when the member is a fixed distance from the record's
      // start and that distance fits 32 bits. The others stay Indirect and are worked out from
      // step.info.
      if (mi.access == Access::Offset && mi.offset <= UINT32_MAX) {
        step.op = mi.op;
        step.offset = static_cast<uint32_t>(mi.offset);
      }
      raw->steps.push_back(step);
    }
    MarkRuns(raw->steps);
    // One run must cover the whole record. A record without members is not flat, and neither is
    // one of more than 1000 numbers, because MarkRuns splits it.
    raw->allScalar = !raw->steps.empty() && raw->steps[0].run == raw->steps.size();
    return raw;
  }

  static void MarkRuns(std::vector<detail::Step>& steps) {
    // Marks each stretch of neighbouring fixed-size members on its first step, with the count and
    // the most bytes they take. Int32, Bool, NullableString, Float gives a run of 2 with 5 + 1 = 6
    // bytes, none on the string, and a run of 1 with 5 bytes.
    for (size_t i = 0; i < steps.size();) {
      size_t j = i, bytes = 0;
      // The cap of 1000 steps keeps both sums within uint16_t: 1000 members of 10 bytes are 10000.
      while (j < steps.size() && j - i < 1000 && ScalarBytes(steps[j].op) > 0)
        bytes += ScalarBytes(steps[j++].op);
      if (j > i) {
        steps[i].run = static_cast<uint16_t>(j - i);
        steps[i].runBytes = static_cast<uint16_t>(bytes);
        i = j;
      } else {
        ++i;
      }
    }
  }

  std::vector<std::pair<const TypeDesc*, std::unique_ptr<TeskMemberInfo>>>& m_made;
  std::vector<std::unique_ptr<TeskMemberInfo>>& m_extras;  // forms that belong to no type
  const TypeMap<TeskMemberInfo>& m_published;
  std::unordered_map<const TypeDesc*, TeskMemberInfo*> m_pending;
};

}  // namespace

const TeskMemberInfo& TeskTypeCache::Classify(const TypeDesc& type) {
  std::lock_guard<std::mutex> lock(m_map.Lock());
  // Looked up again under the lock, since another thread may have published the type while this
  // one waited for it.
  if (const TeskMemberInfo* info = m_map.Find(type)) return *info;
  std::vector<std::pair<const TypeDesc*, std::unique_ptr<TeskMemberInfo>>> made;
  std::vector<std::unique_ptr<TeskMemberInfo>> extras;
  Classifier classifier(made, extras, m_map);
  // If a part of the type has no byte form, this throws and the batch is dropped, so nothing
  // half-described reaches the cache.
  const TeskMemberInfo* result = classifier.Get(type);
  // Publish only complete descriptions, so a reader never sees one being built.
  for (auto& [t, info] : made) m_map.Insert(*t, std::move(info));
  // The plans hold plain pointers to these forms. Moving the owners leaves the forms where they
  // are, and m_extras keeps them for as long as the cache lives.
  for (auto& extra : extras) m_extras.push_back(std::move(extra));
  return *result;
}

const TeskTypeInfo& TeskTypeCache::GetRecordInfo(const TypeDesc& record) {
  const TeskMemberInfo& info = GetTypeInfo(record);
  // The kind check must come before the cast: MakeRecord alone makes a TeskTypeInfo, and the plan
  // of another kind is a bare TeskMemberInfo.
  if (record.kind != TypeKind::Record)
    throw base::InvalidCast("Not a record type: " + base::DemangledName(*record.info));
  return static_cast<const TeskTypeInfo&>(info);
}

void TeskTypeCache::Initialize(std::span<const TypeDesc* const> types) {
  // Classifying ahead of use means a type with no byte form fails here instead of at its first
  // message.
  for (const TypeDesc* t : types) GetTypeInfo(*t);
}

// ---- Writing -------------------------------------------------------------------------------

namespace {

struct WriteCtx {
  TeskTypeCache& cache;
  ByteWriter& w;
  int depth = 0;
};

void WriteValue(const TeskMemberInfo& n, const void* p, WriteCtx& c);
void WriteBody(const TeskMemberInfo& n, const void* p, WriteCtx& c);

// Counts the open levels and gives each back on the way out, also when a deeper level throws. An
// object graph that refers back to itself would otherwise recurse until the stack ran out; here
// the 65th level throws.
struct DepthGuard {
  explicit DepthGuard(int& d) : depth(d) {
    if (++depth > kMaxDepth)
      throw base::InvalidOperation("The object nests deeper than 64 levels (a cycle?)");
  }
  ~DepthGuard() { --depth; }
  int& depth;
};

[[noreturn, gnu::cold, gnu::noinline]] void TooManyElements() {
  throw base::InvalidOperation("A collection of more than 2^31-1 elements cannot be written");
}

inline void WriteCount(ByteWriter& w, size_t n) {
  // The count travels as a signed 32-bit number, the form ReadCount takes back, hence this limit.
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) [[unlikely]]
    TooManyElements();
  P::WriteIntZigzag(w, static_cast<int32_t>(n));
}

void WritePtr(const TeskMemberInfo& n, const void* p, WriteCtx& c);

// A member reached through its address function or its property accessors.
void WriteIndirect(const TeskMemberInfo& m, const void* obj, WriteCtx& c) {
  if (m.access == Access::Address) {
    WriteValue(m, m.Info->address(const_cast<void*>(obj)), c);
    return;
  }
  // A property has no address, so its getter's result goes into temporary storage and is written
  // from there.
  Temp tmp(m.Info->Type());
  m.Info->read(obj, tmp.get());
  WriteValue(m, tmp.get(), c);
}

// Writes `count` fixed-size members from `steps` at `out`; returns the position after them.
uint8_t* PutScalars(const detail::Step* steps, size_t count, const char* obj, uint8_t* out) {
  // No bounds are checked: the caller has reserved the run's runBytes, and Commit is told how many
  // of them were used.
  for (const detail::Step* s = steps; s != steps + count; ++s) {
    const char* p = obj + s->offset;
    switch (s->op) {
      case Op::Int32:
      case Op::Enum32: {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        out = P::PutUIntStepped(out, P::Zigzag32(v));
        break;
      }
      case Op::UInt32:
        out = P::PutUIntStepped(out, *reinterpret_cast<const uint32_t*>(p));
        break;
      case Op::Int64:
        out = P::PutUIntStepped(out, P::Zigzag64(*reinterpret_cast<const int64_t*>(p)));
        break;
      case Op::UInt64:
        out = P::PutUIntStepped(out, *reinterpret_cast<const uint64_t*>(p));
        break;
      case Op::TimeSpan:
        out = P::PutUIntStepped(out,
                                P::Zigzag64(reinterpret_cast<const base::TimeSpan*>(p)->Ticks()));
        break;
      case Op::Bool:
        *out++ = *reinterpret_cast<const bool*>(p) ? 1 : 0;
        break;
      case Op::Int8:
      case Op::UInt8:
        *out++ = *reinterpret_cast<const uint8_t*>(p);
        break;
      case Op::Int16:
      case Op::UInt16:
        out = P::PutFlagged16(out, *reinterpret_cast<const uint16_t*>(p));
        break;
      case Op::Char16: {
        // Low byte first whatever the machine's byte order: 0x20AC goes out as AC 20.
        char16_t v = *reinterpret_cast<const char16_t*>(p);
        *out++ = static_cast<uint8_t>(v);
        *out++ = static_cast<uint8_t>(v >> 8);
        break;
      }
      case Op::Float:
        out = P::PutTrimmedHigh(out, std::bit_cast<uint32_t>(*reinterpret_cast<const float*>(p)));
        break;
      case Op::Double:
        out = P::PutTrimmedHigh(out, std::bit_cast<uint64_t>(*reinterpret_cast<const double*>(p)));
        break;
      default:
        break;  // never part of a run
    }
  }
  return out;
}

void WriteMembers(const TeskTypeInfo& t, const void* object, WriteCtx& c) {
  ByteWriter& w = c.w;
  const char* obj = static_cast<const char*>(object);
  const detail::Step* steps = t.steps.data();
  if (t.allScalar) {
    // A record of numbers and flags only (a vector, an owned item): one run, nothing nested.
    uint8_t* start = w.Reserve(steps[0].runBytes);
    w.Commit(static_cast<size_t>(PutScalars(steps, steps[0].run, obj, start) - start));
    return;
  }
  DepthGuard guard(c.depth);
  const size_t count = t.steps.size();
  for (size_t i = 0; i < count;) {
    const detail::Step& s = steps[i];
    // A lone 32-bit number goes straight to the writer. The bytes must be the same as a run of one
    // would give, since ReadMembers takes this member through GetScalars like other runs.
    if (s.run == 1 && (s.op == Op::Int32 || s.op == Op::Enum32)) {
      int32_t v;
      std::memcpy(&v, obj + s.offset, sizeof v);
      P::WriteIntZigzag(w, v);
      ++i;
      continue;
    }
    if (s.run > 0) {
      // Consecutive numbers and flags through one reservation and a local cursor.
      uint8_t* start = w.Reserve(s.runBytes);
      w.Commit(static_cast<size_t>(PutScalars(&s, s.run, obj, start) - start));
      // Jumps over the whole run; the steps inside it carry no count of their own, so the loop
      // must not land on one.
      i += s.run;
      continue;
    }
    const char* p = obj + s.offset;
    switch (s.op) {
      case Op::NullableString:
        TeskSerializer::WriteString(w, *reinterpret_cast<const base::NullableString*>(p));
        break;
      case Op::DateTime:
        TeskSerializer::WriteDateTime(w, *reinterpret_cast<const base::DateTime*>(p));
        break;
      case Op::Ptr:
        WritePtr(*s.info, p, c);
        break;
      case Op::Indirect:
        WriteIndirect(*s.info, obj, c);
        break;
      default:
        WriteValue(*s.info, p, c);
        break;
    }
    ++i;
  }
}

// The members of the object a reference or a top-level value points to, by its actual type.
void WriteObject(const TeskTypeInfo& declared, const void* obj, const TypeDesc& actual,
                 WriteCtx& c) {
  const TeskTypeInfo* info = &declared;
  // An object of a derived type is written by its own plan. No type name or number goes out with
  // it, and ReadPtr reads the body by the declared type.
  if (&actual != declared.Type) info = &c.cache.GetRecordInfo(actual);
  WriteMembers(*info, obj, c);
}

// Carries the two plans and the call's state through forEach, which passes its context as an
// untyped pointer.
struct MapWriteCtx {
  const TeskMemberInfo* key;
  const TeskMemberInfo* value;
  WriteCtx* c;
};

// A list element, map key or map value: the common kinds inline, the rest through WriteValue.
// `Known`, when not Indirect, is the element's op known ahead, which drops the dispatch.
template <Op Known = Op::Indirect>
inline void WriteElement(const TeskMemberInfo& n, const void* p, WriteCtx& c) {
  ByteWriter& w = c.w;
  switch (Known == Op::Indirect ? n.op : Known) {
    case Op::Int32:
    case Op::Enum32: {
      int32_t v;
      std::memcpy(&v, p, sizeof v);
      P::WriteIntZigzag(w, v);
      return;
    }
    case Op::Int64:
      P::WriteIntZigzag(w, *static_cast<const int64_t*>(p));
      return;
    case Op::Int8:
    case Op::UInt8:
      w.WriteByte(*static_cast<const uint8_t*>(p));
      return;
    case Op::Bool:
      w.WriteByte(*static_cast<const bool*>(p) ? 1 : 0);
      return;
    case Op::Float:
      P::WriteVarDecimal(w, *static_cast<const float*>(p));
      return;
    case Op::NullableString:
      TeskSerializer::WriteString(w, *static_cast<const base::NullableString*>(p));
      return;
    case Op::String:
      TeskSerializer::WriteString(w, std::string_view(*static_cast<const std::string*>(p)));
      return;
    case Op::Ptr:
      WritePtr(n, p, c);
      return;
    // Lists, maps, byte lists and versions held as elements must come this way, because WriteValue
    // adds the presence byte they start with.
    default:
      WriteValue(n, p, c);
      return;
  }
}

void WriteList(const TeskMemberInfo& n, const void* p, WriteCtx& c) {
  const base::ListOps& ops = *n.Type->listOps;
  size_t count = ops.size(p);
  WriteCount(c.w, count);
  // An empty list ends with its count, and the address of element 0 is not asked for.
  if (count == 0) return;
  DepthGuard guard(c.depth);
  const char* base = static_cast<const char*>(ops.at(const_cast<void*>(p), 0));
  const TeskMemberInfo& e = *n.element;
  // The same bytes as WritePtr gives for each element, with the checks on the plan made once for
  // the list. Polymorphic targets are left out because each may need a different plan.
  if (e.op == Op::Ptr && e.object && !e.targetPolymorphic) {
    // References to records of one type: the common list of objects.
    const base::PtrOps& eops = *e.Type->ptrOps;
    for (size_t i = 0; i < count; ++i) {
      // Elements lie one after another: with a stride of 16, element 3 is 48 bytes past the first.
      const void* target = eops.target(base + i * n.stride);
      if (!target) {
        c.w.WriteByte(1);
        continue;
      }
      c.w.WriteByte(0);
      if (e.object->allScalar) {
        const detail::Step* steps = e.object->steps.data();
        uint8_t* start = c.w.Reserve(steps[0].runBytes);
        c.w.Commit(static_cast<size_t>(
            PutScalars(steps, steps[0].run, static_cast<const char*>(target), start) - start));
      } else {
        WriteMembers(*e.object, target, c);
      }
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) WriteElement(e, base + i * n.stride, c);
}

// Writes one map entry, the key and value looked up (maps whose entries cannot be measured).
void WriteEntry(void* x, const void* key, const void* value) {
  auto* m = static_cast<MapWriteCtx*>(x);
  WriteElement(*m->key, key, *m->c);
  WriteElement(*m->value, value, *m->c);
}

// Writes `count` entries laid out one after another from `entry`, whose key and value ops are
// known ahead (Indirect: looked up): the whole map in one loop, with no call per entry.
template <Op K, Op V>
void WriteEntries(const MapWriteCtx& m, const char* entry, size_t count, size_t stride,
                  size_t valueOffset) {
  const TeskMemberInfo& key = *m.key;
  const TeskMemberInfo& value = *m.value;
  WriteCtx& c = *m.c;
  // Each entry starts with its key, with the value valueOffset bytes further on: for a stride of
  // 24 and an offset of 8, the second entry has its key at 24 and its value at 32.
  for (const char* end = entry + count * stride; entry != end; entry += stride) {
    WriteElement<K>(key, entry, c);
    WriteElement<V>(value, entry + valueOffset, c);
  }
}

using EntriesWriter = void (*)(const MapWriteCtx&, const char*, size_t, size_t, size_t);

// The forms keys and values are written in by the entries writers: the common kinds known ahead,
// the rest (Indirect) looked up per element.
constexpr Op kKeyForms[] = {Op::NullableString, Op::Int32, Op::UInt8, Op::Indirect};
// KeyForm and ValueForm return positions in these two arrays, so the order here and the numbers
// there must change together. An op that maps to the wrong position would be written in another
// kind's form.
constexpr Op kValueForms[] = {Op::Int32,          Op::UInt8, Op::Bool,    Op::Float,
                              Op::NullableString, Op::Ptr,   Op::Indirect};
// Counts on Indirect being the last Op: one declared after it would index past the tables below.
constexpr size_t kOpCount = static_cast<size_t>(Op::Indirect) + 1;

// Ops that WriteElement treats alike share a form: an enumeration goes as Int32, a signed byte as
// UInt8.
constexpr uint8_t KeyForm(Op op) {
  switch (op) {
    case Op::NullableString:
      return 0;
    case Op::Int32:
    case Op::Enum32:
      return 1;
    case Op::Int8:
    case Op::UInt8:
      return 2;
    default:
      return 3;
  }
}

constexpr uint8_t ValueForm(Op op) {
  switch (op) {
    case Op::Int32:
    case Op::Enum32:
      return 0;
    case Op::Int8:
    case Op::UInt8:
      return 1;
    case Op::Bool:
      return 2;
    case Op::Float:
      return 3;
    case Op::NullableString:
      return 4;
    case Op::Ptr:
      return 5;
    default:
      return 6;
  }
}

template <class F, size_t... I>
constexpr std::array<uint8_t, kOpCount> FormTable(F form, std::index_sequence<I...>) {
  return {form(static_cast<Op>(I))...};
}
constexpr auto kKeyFormOf = FormTable(KeyForm, std::make_index_sequence<kOpCount>{});
constexpr auto kValueFormOf = FormTable(ValueForm, std::make_index_sequence<kOpCount>{});

template <size_t K, size_t... V>
constexpr std::array<EntriesWriter, sizeof...(V)> WriterRow(std::index_sequence<V...>) {
  return {&WriteEntries<kKeyForms[K], kValueForms[V]>...};
}
// Four key forms by seven value forms instantiate WriteEntries 28 times; adding a form adds a
// whole row or column of functions.
template <size_t... K>
constexpr auto WriterTable(std::index_sequence<K...>) {
  return std::array{WriterRow<K>(std::make_index_sequence<std::size(kValueForms)>{})...};
}
// Every pair of forms, looked up with one indexed load per map rather than a dispatch.
constexpr auto kEntriesWriters = WriterTable(std::make_index_sequence<std::size(kKeyForms)>{});

inline EntriesWriter EntriesWriterFor(Op key, Op value) {
  // A map from NullableString to references takes row 0, column 5. An uncommon key, such as Int64,
  // takes row 3 and is looked up per entry.
  return kEntriesWriters[kKeyFormOf[static_cast<size_t>(key)]]
                        [kValueFormOf[static_cast<size_t>(value)]];
}

void WriteMap(const TeskMemberInfo& n, const void* p, WriteCtx& c) {
  const base::MapOps& ops = *n.Type->mapOps;
  size_t count = ops.size(p);
  WriteCount(c.w, count);
  if (count == 0) return;
  DepthGuard guard(c.depth);
  MapWriteCtx ctx{n.element, n.value, &c};
  // entries is null for a map whose entries are not evenly laid out; forEach then calls WriteEntry
  // for each one.
  if (ops.entries) {
    EntriesWriterFor(n.element->op, n.value->op)(ctx, static_cast<const char*>(ops.entries(p)),
                                                 count, ops.stride, ops.valueOffset);
  } else {
    ops.forEach(p, &ctx, &WriteEntry);
  }
}

void WriteOptional(const TeskMemberInfo& n, const void* p, WriteCtx& c) {
  const base::OptionalOps& ops = *n.Type->optionalOps;
  const void* v = ops.value(p);
  switch (n.op) {
    // These three carry absence inside the number's own form, so no presence byte goes before
    // them.
    case Op::NullableInt16:
      P::WriteVarInt(c.w,
                     v ? std::optional<int16_t>(*static_cast<const int16_t*>(v)) : std::nullopt);
      return;
    case Op::NullableInt32:
      P::WriteVarInt(c.w,
                     v ? std::optional<int32_t>(*static_cast<const int32_t*>(v)) : std::nullopt);
      return;
    case Op::NullableInt64:
      P::WriteVarInt(c.w,
                     v ? std::optional<int64_t>(*static_cast<const int64_t*>(v)) : std::nullopt);
      return;
    default:
      break;
  }
  // The byte says absent, not present: 1 is none and 0 means a value follows. References and the
  // presence byte of lists keep the same sense.
  if (!v) {
    c.w.WriteByte(1);
    return;
  }
  c.w.WriteByte(0);
  // For the kinds given a Present form in MakeOptional, WriteBody still writes the nullable
  // encoding after this 0 byte, and ReadOptional expects it.
  WriteBody(*n.element, v, c);
}

void WritePtr(const TeskMemberInfo& n, const void* p, WriteCtx& c) {
  const base::PtrOps& ops = *n.Type->ptrOps;
  const void* target = ops.target(p);  // null when absent
  if (!target) {
    c.w.WriteByte(1);
    return;
  }
  c.w.WriteByte(0);
  if (!n.object) {
    // A collection: its writer at once, without the dispatch of a body.
    const TeskMemberInfo& e = *n.element;
    // The body alone is written: the 0 above already stands for the collection's presence byte,
    // and a second one would shift what the reader sees.
    if (e.op == Op::Map) {
      WriteMap(e, target, c);
    } else if (e.op == Op::List) {
      WriteList(e, target, c);
    } else {
      WriteBody(e, target, c);
    }
  } else if (n.targetPolymorphic) {
    WriteObject(*n.object, target, ops.targetType(p), c);
  } else if (n.object->allScalar) {
    const detail::Step* steps = n.object->steps.data();
    uint8_t* start = c.w.Reserve(steps[0].runBytes);
    c.w.Commit(static_cast<size_t>(
        PutScalars(steps, steps[0].run, static_cast<const char*>(target), start) - start));
  } else {
    WriteMembers(*n.object, target, c);
  }
}

// The value after any presence byte.
void WriteBody(const TeskMemberInfo& n, const void* p, WriteCtx& c) {
  ByteWriter& w = c.w;
  switch (n.op) {
    case Op::Bool:
      w.WriteByte(*static_cast<const bool*>(p) ? 1 : 0);
      break;
    case Op::Int8:
    case Op::UInt8:
      w.WriteByte(*static_cast<const uint8_t*>(p));
      break;
    case Op::Int16:
      P::WriteVarInt(w, *static_cast<const int16_t*>(p));
      break;
    case Op::UInt16:
      P::WriteVarInt(w, *static_cast<const uint16_t*>(p));
      break;
    case Op::Int32:
      P::WriteIntZigzag(w, *static_cast<const int32_t*>(p));
      break;
    case Op::UInt32:
      P::WriteUIntStepped(w, *static_cast<const uint32_t*>(p));
      break;
    case Op::Int64:
      P::WriteIntZigzag(w, *static_cast<const int64_t*>(p));
      break;
    case Op::UInt64:
      P::WriteUIntStepped(w, *static_cast<const uint64_t*>(p));
      break;
    case Op::Float:
      P::WriteVarDecimal(w, *static_cast<const float*>(p));
      break;
    case Op::Double:
      P::WriteVarDecimal(w, *static_cast<const double*>(p));
      break;
    case Op::Char16:
      TeskSerializer::WriteChar(w, *static_cast<const char16_t*>(p));
      break;
    case Op::String:
      TeskSerializer::WriteString(w, std::string_view(*static_cast<const std::string*>(p)));
      break;
    case Op::NullableString:
      TeskSerializer::WriteString(w, *static_cast<const base::NullableString*>(p));
      break;
    case Op::DateTime:
      TeskSerializer::WriteDateTime(w, *static_cast<const base::DateTime*>(p));
      break;
    case Op::TimeSpan:
      TeskSerializer::WriteTimeSpan(w, *static_cast<const base::TimeSpan*>(p));
      break;
    case Op::Enum32:
      P::WriteIntZigzag(w, *static_cast<const int32_t*>(p));
      break;
    case Op::EnumOther:
      throw base::InvalidCast("An enumeration member must be a 32-bit signed integer: " +
                              base::DemangledName(*n.Type->info));
    case Op::Decimal:
      P::WriteVarDecimal(w, *static_cast<const Decimal*>(p));
      break;
    case Op::Guid:
      TeskSerializer::WriteGuid(w, *static_cast<const Guid*>(p));
      break;
    case Op::DateTimeOffset:
      TeskSerializer::WriteDateTimeOffset(w, *static_cast<const DateTimeOffset*>(p));
      break;
    case Op::Version:
      TeskSerializer::WriteVersion(w, *static_cast<const Version*>(p));
      break;
    case Op::PresentUInt16:
      // Wrapping the number in an optional picks the nullable overload, the form ReadOptional
      // decodes for this op.
      P::WriteVarInt(w, std::optional<uint16_t>(*static_cast<const uint16_t*>(p)));
      break;
    case Op::PresentUInt32:
      P::WriteVarInt(w, std::optional<uint32_t>(*static_cast<const uint32_t*>(p)));
      break;
    case Op::PresentUInt64:
      P::WriteVarInt(w, std::optional<uint64_t>(*static_cast<const uint64_t*>(p)));
      break;
    case Op::PresentFloat:
      P::WriteVarDecimal(w, std::optional<float>(*static_cast<const float*>(p)));
      break;
    case Op::PresentDouble:
      P::WriteVarDecimal(w, std::optional<double>(*static_cast<const double*>(p)));
      break;
    case Op::PresentDecimal:
      P::WriteVarDecimal(w, std::optional<Decimal>(*static_cast<const Decimal*>(p)));
      break;
    case Op::NullableInt16:
    case Op::NullableInt32:
    case Op::NullableInt64:
    case Op::Optional:
      WriteOptional(n, p, c);
      break;
    case Op::Ptr:
      WritePtr(n, p, c);
      break;
    case Op::List:
      WriteList(n, p, c);
      break;
    case Op::ByteList: {
      const auto& v = *static_cast<const std::vector<uint8_t>*>(p);
      TeskSerializer::WriteBytes(w, std::span<const uint8_t>(v.data(), v.size()));
      break;
    }
    case Op::Map:
      WriteMap(n, p, c);
      break;
    case Op::Struct:
      WriteMembers(*n.object, p, c);
      break;
    case Op::Indirect:
      // Indirect marks a step and is not set as a plan's op, so getting here means the plan is
      // broken.
      throw base::InvalidOperation("An indirect member outside a record");
  }
}

inline void WriteValue(const TeskMemberInfo& n, const void* p, WriteCtx& c) {
  // A value held in place exists, so the byte is 0 even for an empty list or map.
  if (n.presence) c.w.WriteByte(0);
  WriteBody(n, p, c);
}

}  // namespace

void TeskSerializer::Serialize(const void* obj, const TypeDesc& type, ByteWriter& output) {
  if (!obj) throw base::ArgumentError("Object cannot be null.", "obj");
  WriteCtx c{m_cache, output};
  if (type.kind == TypeKind::Record) {
    const TeskTypeInfo& declared = m_cache.GetRecordInfo(type);
    const TypeDesc* actual = &type;
    if (type.record->polymorphic) {
      // The declared type may be a base. The pointer moves to the start of the whole object,
      // because the offsets in the real type's plan count from there.
      actual = &type.record->actualType(obj);
      // An object of exactly `type` is the whole object already.
      if (actual != &type) obj = type.record->actualObject(obj);
    }
    const TeskTypeInfo& info = actual == &type ? declared : m_cache.GetRecordInfo(*actual);
    size_t start = output.Size();
    // Reserves what the last body of this type took, so the buffer need not grow step by step for
    // a message of similar size.
    output.Reserve(info.sizeHint.load(std::memory_order_relaxed));
    output.WriteByte(0);
    WriteMembers(info, obj, c);
    size_t written = output.Size() - start;
    // Capped at 1 << 20, about a million bytes, so one huge message does not make later small ones
    // reserve as much. Relaxed order is enough, as a stale hint costs space or time and not
    // correctness.
    info.sizeHint.store(static_cast<uint32_t>(std::min<size_t>(written, 1u << 20)),
                        std::memory_order_relaxed);
    return;
  }
  WriteValue(m_cache.GetTypeInfo(type), obj, c);
}

// ---- Reading -------------------------------------------------------------------------------

namespace {

struct ReadCtx {
  ByteReader& r;
  int depth = 0;
};

void ReadValue(const TeskMemberInfo& n, void* p, ReadCtx& c);
void ReadBody(const TeskMemberInfo& n, void* p, ReadCtx& c);

struct ReadDepth {
  explicit ReadDepth(int& d) : depth(d) {
    if (++depth > kMaxDepth) throw base::DecodeError("The body nests deeper than 64 levels.");
  }
  ~ReadDepth() { --depth; }
  int& depth;
};

void ReadPtr(const TeskMemberInfo& n, void* p, ReadCtx& c);

void ReadIndirect(const TeskMemberInfo& m, void* obj, ReadCtx& c) {
  if (m.access == Access::Address) {
    ReadValue(m, m.Info->address(obj), c);
    return;
  }
  // The setter runs once, with the finished value; if reading throws, it is not called at all.
  Temp tmp(m.Info->Type());
  ReadValue(m, tmp.get(), c);
  m.Info->write(obj, tmp.get());
}

// A 32-bit varint read with no end checks, where the caller knows that 5 bytes remain; an
// overlong one is read again by the checked reader, which fails as it does.
inline const uint8_t* GetUIntSteppedInRoom(const uint8_t* p, const uint8_t* end, uint32_t& v) {
  // Low groups come first, 7 bits a byte, and a set top bit says that more follow. AC 02 gives
  // 0x2C + (2 << 7) = 44 + 256 = 300.
  uint32_t b = p[0];
  if (b < 0x80) {
    v = b;
    return p + 1;
  }
  uint32_t r = b & 0x7Fu;
  for (int i = 1; i < 5; ++i) {
    b = p[i];
    r |= (b & 0x7Fu) << (7 * i);
    if (b < 0x80) {
      v = r;
      return p + i + 1;
    }
  }
  return P::GetUIntStepped(p, end, v);
}

// Reads up to `count` fixed-size members of `steps` from [cur, end), stopping at the end of the
// input before a member; returns the position after the last one read. `InRoom`: the input
// holds the most bytes the members can take, so no member meets the end.
template <bool InRoom>
const uint8_t* GetScalarsFrom(const detail::Step* steps, size_t count, char* obj,
                              const uint8_t* cur, const uint8_t* end, size_t& read) {
  size_t k = 0;
  // The end is tested before each member, which covers the single-byte kinds read with a bare
  // *cur++. Longer members get end passed to their readers, so one that is cut off midway is left
  // to them to refuse.
  for (; k < count && (InRoom || cur < end); ++k) {
    const detail::Step& s = steps[k];
    char* p = obj + s.offset;
    switch (s.op) {
      case Op::Int32:
      case Op::Enum32: {
        uint32_t u;
        cur = InRoom ? GetUIntSteppedInRoom(cur, end, u) : P::GetUIntStepped(cur, end, u);
        int32_t v = P::Unzigzag32(u);
        std::memcpy(p, &v, sizeof v);
        break;
      }
      case Op::UInt32: {
        uint32_t u;
        cur = InRoom ? GetUIntSteppedInRoom(cur, end, u) : P::GetUIntStepped(cur, end, u);
        std::memcpy(p, &u, sizeof u);
        break;
      }
      case Op::Int64: {
        uint64_t u;
        cur = P::GetUIntStepped(cur, end, u);
        *reinterpret_cast<int64_t*>(p) = P::Unzigzag64(u);
        break;
      }
      case Op::UInt64:
        cur = P::GetUIntStepped(cur, end, *reinterpret_cast<uint64_t*>(p));
        break;
      case Op::TimeSpan: {
        uint64_t u;
        cur = P::GetUIntStepped(cur, end, u);
        *reinterpret_cast<base::TimeSpan*>(p) = base::TimeSpan(P::Unzigzag64(u));
        break;
      }
      // Any nonzero byte reads as true, so the stored bool has one of its two legal values.
      case Op::Bool:
        *reinterpret_cast<bool*>(p) = *cur++ != 0;
        break;
      case Op::Int8:
      case Op::UInt8:
        *reinterpret_cast<uint8_t*>(p) = *cur++;
        break;
      case Op::Int16:
      case Op::UInt16:
        cur = P::GetFlagged16(cur, end, *reinterpret_cast<uint16_t*>(p));
        break;
      case Op::Char16: {
        // The loop has made sure of one byte, not two, unless InRoom holds.
        if (end - cur < 2) ByteReader::ThrowEnd();
        *reinterpret_cast<char16_t*>(p) = static_cast<char16_t>(cur[0] | (cur[1] << 8));
        cur += 2;
        break;
      }
      case Op::Float: {
        uint32_t bits;
        cur = P::GetTrimmedHigh(cur, end, bits);
        *reinterpret_cast<float*>(p) = std::bit_cast<float>(bits);
        break;
      }
      case Op::Double: {
        uint64_t bits;
        cur = P::GetTrimmedHigh(cur, end, bits);
        *reinterpret_cast<double*>(p) = std::bit_cast<double>(bits);
        break;
      }
      default:
        break;  // never part of a run
    }
  }
  read = k;
  return cur;
}

// `count` members from the first of a run, whose most bytes are `runBytes`.
inline const uint8_t* GetScalars(const detail::Step* steps, size_t count, size_t runBytes,
                                 char* obj, const uint8_t* cur, const uint8_t* end, size_t& read) {
  // For an Int32 and a Bool runBytes is 6. With 6 or more bytes left the fast form is chosen; with
  // 4 left the checked form is, although the members may well fit.
  if (static_cast<size_t>(end - cur) >= runBytes)
    return GetScalarsFrom<true>(steps, count, obj, cur, end, read);
  return GetScalarsFrom<false>(steps, count, obj, cur, end, read);
}

void ReadMembers(const TeskTypeInfo& t, void* object, ReadCtx& c) {
  ByteReader& r = c.r;
  char* obj = static_cast<char*>(object);
  const detail::Step* steps = t.steps.data();
  if (t.allScalar) {
    // The count read is dropped: if the input ends early, the members after that point keep the
    // values the object was made with.
    size_t read = 0;
    r.Advance(
        GetScalars(steps, steps[0].run, steps[0].runBytes, obj, r.Current(), r.Limit(), read));
    return;
  }
  ReadDepth guard(c.depth);
  const size_t count = t.steps.size();
  for (size_t i = 0; i < count;) {
    // The limit is the end of the whole input, as a record writes no length of its own. So members
    // can be left off just at the tail of a message; in the middle, the next object's bytes would
    // be taken for them.
    if (r.AtEnd()) return;  // members not reached keep their defaults
    const detail::Step& s = steps[i];
    if (s.run > 0) {
      // Consecutive numbers and flags through a local cursor.
      size_t read = 0;
      r.Advance(GetScalars(&s, s.run, s.runBytes, obj, r.Current(), r.Limit(), read));
      // Less than the run is read just when the input has ended. The next pass then returns at the
      // AtEnd test, before it could take a step from the middle of a run.
      i += read;
      continue;
    }
    char* p = obj + s.offset;
    switch (s.op) {
      case Op::NullableString:
        *reinterpret_cast<base::NullableString*>(p) = TeskSerializer::ReadString(r);
        break;
      case Op::DateTime:
        *reinterpret_cast<base::DateTime*>(p) = TeskSerializer::ReadDateTime(r);
        break;
      case Op::Ptr:
        ReadPtr(*s.info, p, c);
        break;
      case Op::Indirect:
        ReadIndirect(*s.info, obj, c);
        break;
      default:
        ReadValue(*s.info, p, c);
        break;
    }
    ++i;
  }
}

// A count that the remaining bytes could not hold fails before anything is allocated.
size_t ReadCount(ByteReader& r, size_t minEach) {
  int32_t count = P::ReadInt32Zigzag(r);
  // A negative count is taken as an empty collection.
  if (count <= 0) return 0;
  if (minEach == 0) minEach = 1;
  // The product is made in 64 bits so that a large count does not wrap. A count of 1000 at 2 bytes
  // each with 1500 bytes left is 2000 > 1500 and throws. The check also caps what ReadList's
  // resize may allocate.
  if (static_cast<uint64_t>(count) * minEach > r.Remaining())
    throw base::DecodeError("The count " + std::to_string(count) +
                            " is larger than the remaining bytes could hold.");
  return static_cast<size_t>(count);
}

size_t ElementMin(const TeskMemberInfo& e) {
  return e.op == Op::Struct ? 1 : e.minSize;
}

// A list element or map value: the common kinds inline, the rest through ReadValue.
inline void ReadElement(const TeskMemberInfo& n, void* p, ReadCtx& c) {
  ByteReader& r = c.r;
  switch (n.op) {
    case Op::Int32:
    case Op::Enum32: {
      int32_t v = P::ReadInt32Zigzag(r);
      std::memcpy(p, &v, sizeof v);
      return;
    }
    case Op::Int64:
      *static_cast<int64_t*>(p) = P::ReadInt64Zigzag(r);
      return;
    case Op::Int8:
    case Op::UInt8:
      *static_cast<uint8_t*>(p) = r.ReadByte();
      return;
    case Op::Bool:
      *static_cast<bool*>(p) = r.ReadByte() != 0;
      return;
    case Op::Float:
      *static_cast<float*>(p) = P::ReadVarSingle(r);
      return;
    case Op::NullableString:
      *static_cast<base::NullableString*>(p) = TeskSerializer::ReadString(r);
      return;
    case Op::String:
      TeskSerializer::ReadStringInto(r, *static_cast<std::string*>(p));
      return;
    case Op::Ptr:
      ReadPtr(n, p, c);
      return;
    default:
      ReadValue(n, p, c);
      return;
  }
}

void ReadList(const TeskMemberInfo& n, void* p, ReadCtx& c) {
  const base::ListOps& ops = *n.Type->listOps;
  // Cleared before the count is read, so an empty list on the wire also replaces what was there.
  ops.clear(p);
  size_t count = ReadCount(c.r, ElementMin(*n.element));
  if (count == 0) return;
  ReadDepth guard(c.depth);
  ops.resize(p, count);
  // Taken after resize, which may move the storage; the list keeps this size from here on, so the
  // address holds.
  char* base = static_cast<char*>(ops.at(p, 0));
  const TeskMemberInfo& e = *n.element;
  // Unlike WriteList, this takes polymorphic targets too, since the reader makes the declared type
  // whatever was sent. An abstract target falls through to ReadPtr, which throws once a reference
  // is marked present.
  if (e.op == Op::Ptr && e.object && e.object->canCreate) {
    // References to records of one type, the common list of objects: read as ReadPtr does.
    const base::PtrOps& eops = *e.Type->ptrOps;
    const TeskTypeInfo& t = *e.object;
    const detail::Step* steps = t.steps.data();
    for (size_t i = 0; i < count; ++i) {
      void* slot = base + i * n.stride;
      if (c.r.ReadByte() != 0) {
        eops.reset(slot);
        continue;
      }
      char* target = static_cast<char*>(eops.makeTarget(slot));
      if (t.allScalar) {
        size_t read = 0;
        c.r.Advance(GetScalars(steps, steps[0].run, steps[0].runBytes, target, c.r.Current(),
                               c.r.Limit(), read));
      } else {
        ReadMembers(t, target, c);
      }
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) ReadElement(e, base + i * n.stride, c);
}

[[noreturn]] void AbsentKey() {
  throw base::DecodeError("A map key is absent.");
}

void ReadMap(const TeskMemberInfo& n, void* p, ReadCtx& c) {
  const base::MapOps& ops = *n.Type->mapOps;
  ops.clear(p);
  const TeskMemberInfo& key = *n.element;
  const TeskMemberInfo& value = *n.value;
  size_t count = ReadCount(c.r, key.minSize + (value.op == Op::Struct ? 0 : value.minSize));
  if (count == 0) return;
  ReadDepth guard(c.depth);
  // Returns the place of the new entry's value. A repeated key makes ops.add throw ArgumentError,
  // which is turned into a DecodeError since the input is at fault.
  auto add = [&](const void* k) -> void* {
    try {
      return ops.add(p, k);
    } catch (const base::ArgumentError&) {
      throw base::DecodeError("An item with the same key has already been added.");
    }
  };
  for (size_t i = 0; i < count; ++i) {
    void* slot;
    switch (key.op) {
      // The common key types in typed locals.
      case Op::NullableString: {
        base::NullableString k = TeskSerializer::ReadString(c.r);
        // Absence is a legal string on the wire but not a legal key, so it is refused here, before
        // the map sees it.
        if (k.IsNull()) AbsentKey();
        slot = add(&k);
        break;
      }
      case Op::String: {
        std::string k;
        if (!TeskSerializer::ReadStringInto(c.r, k)) AbsentKey();
        slot = add(&k);
        break;
      }
      case Op::Int32: {
        int32_t k = P::ReadInt32Zigzag(c.r);
        slot = add(&k);
        break;
      }
      case Op::Int64: {
        int64_t k = P::ReadInt64Zigzag(c.r);
        slot = add(&k);
        break;
      }
      case Op::UInt8: {
        uint8_t k = c.r.ReadByte();
        slot = add(&k);
        break;
      }
      default: {
        // The rest, enumerations and signed bytes among them, are built through the type's
        // descriptor in temporary storage.
        Temp k(*key.Type);
        ReadValue(key, k.get(), c);
        bool absent = false;
        switch (key.op) {
          case Op::Optional:
          case Op::NullableInt16:
          case Op::NullableInt32:
          case Op::NullableInt64:
            absent = !key.Type->optionalOps->has(k.get());
            break;
          default:
            break;
        }
        if (absent) AbsentKey();
        slot = add(k.get());
        break;
      }
    }
    // The value is read into its place in the map right after the key went in, before another add
    // could move the entries. A repeated key has failed by now, with its value unread.
    ReadElement(value, slot, c);
  }
}

// Moves a decoded optional into the member through the descriptor. emplace returns an untyped
// pointer, so T must be exactly the optional's element type.
template <class T>
void StoreOptional(const TeskMemberInfo& n, void* p, const std::optional<T>& v) {
  const base::OptionalOps& ops = *n.Type->optionalOps;
  if (!v) {
    ops.reset(p);
  } else {
    *static_cast<T*>(ops.emplace(p)) = *v;
  }
}

void ReadOptional(const TeskMemberInfo& n, void* p, ReadCtx& c) {
  ByteReader& r = c.r;
  switch (n.op) {
    case Op::NullableInt16:
      StoreOptional(n, p, P::ReadVarInt16Nullable(r));
      return;
    case Op::NullableInt32:
      StoreOptional(n, p, P::ReadVarInt32Nullable(r));
      return;
    case Op::NullableInt64:
      StoreOptional(n, p, P::ReadVarInt64Nullable(r));
      return;
    default:
      break;
  }
  const base::OptionalOps& ops = *n.Type->optionalOps;
  if (r.ReadByte() != 0) {
    ops.reset(p);
    return;
  }
  const TeskMemberInfo& e = *n.element;
  // A Present form can still say absent after a byte that said present; StoreOptional then empties
  // the member.
  switch (e.op) {
    case Op::PresentUInt16:
      StoreOptional(n, p, P::ReadVarUInt16Nullable(r));
      return;
    case Op::PresentUInt32:
      StoreOptional(n, p, P::ReadVarUInt32Nullable(r));
      return;
    case Op::PresentUInt64:
      StoreOptional(n, p, P::ReadVarUInt64Nullable(r));
      return;
    case Op::PresentFloat:
      StoreOptional(n, p, P::ReadVarSingleNullable(r));
      return;
    case Op::PresentDouble:
      StoreOptional(n, p, P::ReadVarDoubleNullable(r));
      return;
    case Op::PresentDecimal:
      StoreOptional(n, p, P::ReadVarDecimalNullable(r));
      return;
    default:
      break;
  }
  ReadBody(e, ops.emplace(p), c);
}

void ReadPtr(const TeskMemberInfo& n, void* p, ReadCtx& c) {
  const base::PtrOps& ops = *n.Type->ptrOps;
  if (c.r.ReadByte() != 0) {
    ops.reset(p);
    return;
  }
  // Tested after the presence byte, so an absent reference to an abstract type can still be read.
  if (n.object && !n.object->canCreate)
    throw base::DecodeError("Cannot create an instance of an abstract type: " +
                            base::DemangledName(*n.object->Type->info));
  void* target = ops.makeTarget(p);
  if (n.object) {
    ReadMembers(*n.object, target, c);
  } else {
    // ReadBody and not ReadValue: the byte read above was the collection's presence byte too.
    ReadBody(*n.element, target, c);
  }
}

void ReadBody(const TeskMemberInfo& n, void* p, ReadCtx& c) {
  ByteReader& r = c.r;
  switch (n.op) {
    case Op::Bool:
      *static_cast<bool*>(p) = r.ReadByte() != 0;
      break;
    case Op::Int8:
    case Op::UInt8:
      *static_cast<uint8_t*>(p) = r.ReadByte();
      break;
    case Op::Int16:
      *static_cast<int16_t*>(p) = P::ReadVarInt16(r);
      break;
    case Op::UInt16:
      *static_cast<uint16_t*>(p) = P::ReadVarUInt16(r);
      break;
    case Op::Int32:
      *static_cast<int32_t*>(p) = P::ReadInt32Zigzag(r);
      break;
    case Op::UInt32:
      *static_cast<uint32_t*>(p) = P::ReadUInt32Stepped(r);
      break;
    case Op::Int64:
      *static_cast<int64_t*>(p) = P::ReadInt64Zigzag(r);
      break;
    case Op::UInt64:
      *static_cast<uint64_t*>(p) = P::ReadUInt64Stepped(r);
      break;
    case Op::Float:
      *static_cast<float*>(p) = P::ReadVarSingle(r);
      break;
    case Op::Double:
      *static_cast<double*>(p) = P::ReadVarDouble(r);
      break;
    case Op::Char16:
      *static_cast<char16_t*>(p) = TeskSerializer::ReadChar(r);
      break;
    case Op::String:
      TeskSerializer::ReadStringInto(r, *static_cast<std::string*>(p));
      break;
    case Op::NullableString:
      *static_cast<base::NullableString*>(p) = TeskSerializer::ReadString(r);
      break;
    case Op::DateTime:
      *static_cast<base::DateTime*>(p) = TeskSerializer::ReadDateTime(r);
      break;
    case Op::TimeSpan:
      *static_cast<base::TimeSpan*>(p) = TeskSerializer::ReadTimeSpan(r);
      break;
    case Op::Enum32:
      *static_cast<int32_t*>(p) = P::ReadInt32Zigzag(r);
      break;
    case Op::EnumOther:
      n.Type->enumOps->set(p, P::ReadInt32Zigzag(r));
      break;
    case Op::Decimal:
      *static_cast<Decimal*>(p) = P::ReadVarDecimal(r);
      break;
    case Op::Guid:
      *static_cast<Guid*>(p) = TeskSerializer::ReadGuid(r);
      break;
    case Op::DateTimeOffset:
      *static_cast<DateTimeOffset*>(p) = TeskSerializer::ReadDateTimeOffset(r);
      break;
    case Op::Version:
      *static_cast<Version*>(p) = TeskSerializer::ReadVersion(r);
      break;
    case Op::NullableInt16:
    case Op::NullableInt32:
    case Op::NullableInt64:
    case Op::Optional:
      ReadOptional(n, p, c);
      break;
    case Op::PresentUInt16:
    case Op::PresentUInt32:
    case Op::PresentUInt64:
    case Op::PresentFloat:
    case Op::PresentDouble:
    case Op::PresentDecimal:
      // ReadOptional handles these itself, as the result may be absent and a plain value has no
      // way to hold that.
      throw base::InvalidOperation("A nullable form outside an optional");
    case Op::Ptr:
      ReadPtr(n, p, c);
      break;
    case Op::List:
      ReadList(n, p, c);
      break;
    case Op::ByteList: {
      int32_t length = P::ReadInt32Zigzag(r);
      // Zero is an empty array; a negative length is an error here, whereas ReadCount takes a
      // negative count as empty.
      if (length < 0) throw base::DecodeError("Invalid byte array length in the input stream.");
      auto run = r.ReadRun(static_cast<size_t>(length));
      static_cast<std::vector<uint8_t>*>(p)->assign(run.begin(), run.end());
      break;
    }
    case Op::Map:
      ReadMap(n, p, c);
      break;
    case Op::Struct:
      ReadMembers(*n.object, p, c);
      break;
    case Op::Indirect:
      throw base::InvalidOperation("An indirect member outside a record");
  }
}

// A value held by value that the body marks absent keeps its default (empty) state.
void ResetPlain(const TeskMemberInfo& n, void* p) {
  // The cases match the kinds whose plan sets presence; one more such kind needs a case here, or
  // the old value would stay when the input says absent.
  switch (n.op) {
    case Op::List:
    case Op::ByteList:
      n.Type->listOps->clear(p);
      break;
    case Op::Map:
      n.Type->mapOps->clear(p);
      break;
    case Op::Version:
      *static_cast<Version*>(p) = Version();
      break;
    default:
      break;
  }
}

inline void ReadValue(const TeskMemberInfo& n, void* p, ReadCtx& c) {
  if (n.presence && c.r.ReadByte() != 0) {
    ResetPlain(n, p);
    return;
  }
  ReadBody(n, p, c);
}

}  // namespace

std::shared_ptr<void> TeskSerializer::Deserialize(std::span<const uint8_t> bytes,
                                                  const TypeDesc& type, size_t index,
                                                  size_t count) {
  // Written as a subtraction so that a huge count cannot wrap round: with 10 bytes, index 8 and
  // count 3, 3 > 2 throws. The first test keeps the subtraction from going below zero.
  if (index > bytes.size() || count > bytes.size() - index)
    throw base::ArgumentOutOfRange("The range lies outside the byte array.", "count");
  ByteReader r(bytes.data() + index, count);
  ReadCtx c{r};
  if (type.kind == TypeKind::Record) {
    const TeskTypeInfo& info = m_cache.GetRecordInfo(type);
    // The presence byte of the top-level object: nonzero gives a null result, before the type's
    // being abstract matters.
    if (r.ReadByte() != 0) return nullptr;
    if (!info.canCreate)
      throw base::DecodeError("Cannot create an instance of an abstract type: " +
                              base::DemangledName(*type.info));
    std::shared_ptr<void> obj = type.makeShared();
    // The object is of the requested type even when a derived one was sent, and bytes left over
    // after the last member are not looked at.
    ReadMembers(info, obj.get(), c);
    return obj;
  }
  const TeskMemberInfo& info = m_cache.GetTypeInfo(type);
  if (!type.makeShared)
    throw base::InvalidOperation("The type cannot be made: " + base::DemangledName(*type.info));
  std::shared_ptr<void> obj = type.makeShared();
  // When the body marks a list or map absent, the result is an empty one; a null result is for
  // records alone.
  ReadValue(info, obj.get(), c);
  return obj;
}

}  // namespace MMO::Serialization
