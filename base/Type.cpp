/*
 * Implements the generic walks over values known only by a TypeDesc and an untyped address. A deep
 * copy first assigns the whole value, which leaves references shared with the source, then
 * DeepenInPlace goes through the copy and its source side by side and gives each reference its own
 * target. DeepEquals recurses in the same way by kind, and CheckLayout compares a record's
 * declared fields with its memory. The walks keep no record of visited objects, so two references
 * to one target become two separate copies.
 */
#include "base/Type.h"

#include <cstring>

namespace base {

std::string_view TypeKindName(TypeKind kind) {
  // Indexed by the numeric value of TypeKind, so the order must match the enumeration: Ptr is 18
  // and finds "Ptr". A new kind needs its name at the same position.
  static constexpr std::string_view names[] = {
      "Bool",   "Int8",     "UInt8",  "Int16",  "UInt16", "Int32",          "UInt32",   "Int64",
      "UInt64", "Float",    "Double", "Char16", "String", "NullableString", "DateTime", "TimeSpan",
      "Enum",   "Optional", "Ptr",    "List",   "Map",    "Record",         "Opaque"};
  auto i = static_cast<size_t>(kind);
  return i < std::size(names) ? names[i] : "?";
}

const Member* TypeDesc::Find(std::string_view memberName) const {
  if (!record) return nullptr;
  // The last declaration of a name wins, so a derived member hides a base member of that name.
  const Member* found = nullptr;
  for (const Member& m : record->members)
    if (m.name == memberName) found = &m;
  return found;
}

std::span<const Member> TypeDesc::Members() const {
  if (!record) return {};
  return record->members;
}

// Climbs from `other` through its base records until it meets this type. For a type that is not a
// record only the first comparison counts.
bool TypeDesc::IsBaseOf(const TypeDesc& other) const {
  for (const TypeDesc* t = &other; t;) {
    if (t == this || *t->info == *info) return true;
    if (!t->record || !t->record->baseType) break;
    t = &t->record->baseType();
  }
  return false;
}

std::string TypeMismatchText(const Member& m, const std::type_info& asked) {
  return "Member '" + std::string(m.name) + "' is of type " + DemangledName(*m.Type().info) +
         ", not " + DemangledName(asked);
}

namespace {

// A flat value is finished after a plain assignment. Opaque falls under the default, so whatever
// an opaque value refers to stays shared after a deep copy.
bool IsFlat(TypeKind k) {
  switch (k) {
    case TypeKind::Optional:
    case TypeKind::Ptr:
    case TypeKind::List:
    case TypeKind::Map:
    case TypeKind::Record:
      return false;
    default:
      return true;
  }
}

void Assign(const TypeDesc& type, void* dst, const void* src) {
  if (!type.copyAssign)
    throw InvalidOperation("The type cannot be copied: " + DemangledName(*type.info));
  type.copyAssign(dst, src);
}

// Replaces every reference reachable from `dst` (already a shallow copy of `src`) by a copy.
void DeepenInPlace(const TypeDesc& type, void* dst, const void* src);

void DeepenRecord(const TypeDesc& type, void* dst, const void* src) {
  for (const Member& m : type.record->members) {
    // Properties have no address, and statics belong to no single object; the record's own
    // assignment has already dealt with the state behind a property.
    if (!m.IsField()) continue;
    const TypeDesc& mt = m.Type();
    if (IsFlat(mt.kind)) continue;
    DeepenInPlace(mt, m.address(dst), m.address(const_cast<void*>(src)));
  }
}

// Makes the new target for a reference. `actual` must be the exact type of `srcObj`, or a derived
// object would be cut down to its base. Cloning is preferred; a type that cannot be cloned is
// default-made and then assigned, which still needs copyAssign.
std::shared_ptr<void> CopyTarget(const TypeDesc& actual, const void* srcObj) {
  if (actual.cloneShared) {
    auto copy = actual.cloneShared(srcObj);
    if (!IsFlat(actual.kind)) DeepenInPlace(actual, copy.get(), srcObj);
    return copy;
  }
  if (actual.makeShared) {
    auto copy = actual.makeShared();
    DeepCopyInto(actual, copy.get(), srcObj);
    return copy;
  }
  throw InvalidOperation("The type cannot be copied: " + DemangledName(*actual.info));
}

void DeepenInPlace(const TypeDesc& type, void* dst, const void* src) {
  switch (type.kind) {
    case TypeKind::Optional: {
      const void* v = type.optionalOps->value(src);
      // The shallow copy has made `dst` present whenever `src` is, so its value can be used
      // without another test.
      if (v && !IsFlat(type.element().kind))
        DeepenInPlace(type.element(), const_cast<void*>(type.optionalOps->value(dst)), v);
      break;
    }
    case TypeKind::Ptr: {
      if (!type.ptrOps->has(src)) {
        type.ptrOps->reset(dst);
        break;
      }
      // The actual type, not the declared element type, decides what is copied: a reference to a
      // base that holds a derived record gets a new derived record.
      const TypeDesc& actual = type.ptrOps->targetType(src);
      type.ptrOps->assign(dst, CopyTarget(actual, type.ptrOps->target(src)), actual);
      break;
    }
    case TypeKind::List: {
      const TypeDesc& et = type.element();
      // Leaving early saves the walk and also keeps a list of bool away from `at`, which throws
      // for it.
      if (IsFlat(et.kind)) break;
      size_t n = type.listOps->size(src);
      for (size_t i = 0; i < n; ++i)
        DeepenInPlace(et, type.listOps->at(dst, i), type.listOps->at(const_cast<void*>(src), i));
      break;
    }
    case TypeKind::Map: {
      if (IsFlat(type.mapValue().kind) && IsFlat(type.element().kind)) break;
      // The entries are rebuilt because forEach hands out read-only addresses. Clearing first is
      // required, since `add` throws on a key that is already present.
      type.mapOps->clear(dst);
      // The callback is a plain function pointer and cannot capture, so the type and the
      // destination travel through the context pointer.
      struct Ctx {
        const TypeDesc* type;
        void* dst;
      } ctx{&type, dst};
      type.mapOps->forEach(src, &ctx, [](void* c, const void* key, const void* value) {
        auto* x = static_cast<Ctx*>(c);
        void* slot = x->type->mapOps->add(x->dst, key);
        DeepCopyInto(x->type->mapValue(), slot, value);
      });
      break;
    }
    case TypeKind::Record:
      DeepenRecord(type, dst, src);
      break;
    default:
      break;
  }
}

}  // namespace

void DeepCopyInto(const TypeDesc& type, void* dst, const void* src) {
  // Without this, copying a map onto itself would clear it before its entries were read.
  if (dst == src) return;
  // The assignment must come first: it gives lists in `dst` the same length and optionals the same
  // presence as in `src`, which DeepenInPlace relies on.
  Assign(type, dst, src);
  if (!IsFlat(type.kind)) DeepenInPlace(type, dst, src);
}

namespace {

// A value of a member's type in temporary storage, for reading properties.
class Temp {
 public:
  // Rounds the size up to whole max_align_t elements and adds one: if that type takes 16 bytes, a
  // 20-byte value gets (20 + 15) / 16 + 1 = 3 elements. If the constructor throws, the destructor
  // does not run, so no value is destroyed that was never made.
  explicit Temp(const TypeDesc& t)
      : m_type(t),
        m_mem(new std::max_align_t[(t.size + sizeof(std::max_align_t) - 1) /
                                       sizeof(std::max_align_t) +
                                   1]) {
    if (!t.construct || !t.destroy)
      throw InvalidOperation("The type cannot be made: " + DemangledName(*t.info));
    t.construct(m_mem.get());
  }
  ~Temp() { m_type.destroy(m_mem.get()); }
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
  void* get() { return m_mem.get(); }

 private:
  const TypeDesc& m_type;
  std::unique_ptr<std::max_align_t[]> m_mem;
};

}  // namespace

bool DeepEquals(const TypeDesc& type, const void* a, const void* b) {
  switch (type.kind) {
    case TypeKind::Optional: {
      const void* va = type.optionalOps->value(a);
      const void* vb = type.optionalOps->value(b);
      // With at least one side absent, the addresses are equal only when both are null.
      if (!va || !vb) return va == vb;
      return DeepEquals(type.element(), va, vb);
    }
    case TypeKind::Ptr: {
      bool ha = type.ptrOps->has(a), hb = type.ptrOps->has(b);
      if (!ha || !hb) return ha == hb;
      const TypeDesc& ta = type.ptrOps->targetType(a);
      const TypeDesc& tb = type.ptrOps->targetType(b);
      // Both targets are walked with one description below, so their actual types must be the
      // same; a base and a derived object are unequal even when their common members agree.
      if (*ta.info != *tb.info) return false;
      return DeepEquals(ta, type.ptrOps->target(a), type.ptrOps->target(b));
    }
    case TypeKind::List: {
      size_t n = type.listOps->size(a);
      if (n != type.listOps->size(b)) return false;
      const TypeDesc& et = type.element();
      // The elements of such a list have no addresses, so the whole lists are compared with their
      // own operator.
      if (et.kind == TypeKind::Bool) return type.equals(a, b);
      for (size_t i = 0; i < n; ++i)
        if (!DeepEquals(et, type.listOps->at(const_cast<void*>(a), i),
                        type.listOps->at(const_cast<void*>(b), i)))
          return false;
      return true;
    }
    case TypeKind::Map: {
      if (type.mapOps->size(a) != type.mapOps->size(b)) return false;
      struct Entry {
        const void* key;
        const void* value;
      };
      // Gathers the entry addresses so both maps can be stepped through together. They point into
      // the maps, which stay unchanged meanwhile. Entries are matched by position, so the same
      // entries in a different order compare unequal.
      auto collect = [&](const void* m) {
        std::vector<Entry> out;
        type.mapOps->forEach(m, &out, [](void* c, const void* k, const void* v) {
          static_cast<std::vector<Entry>*>(c)->push_back({k, v});
        });
        return out;
      };
      auto ea = collect(a), eb = collect(b);
      for (size_t i = 0; i < ea.size(); ++i) {
        if (!DeepEquals(type.element(), ea[i].key, eb[i].key)) return false;
        if (!DeepEquals(type.mapValue(), ea[i].value, eb[i].value)) return false;
      }
      return true;
    }
    case TypeKind::Record: {
      for (const Member& m : type.record->members) {
        if (m.IsStatic()) continue;
        const TypeDesc& mt = m.Type();
        if (m.IsField()) {
          if (!DeepEquals(mt, m.address(const_cast<void*>(a)), m.address(const_cast<void*>(b))))
            return false;
        } else {
          // A property has no address to compare, so each getter's result is read into temporary
          // storage that is destroyed at the end of this block.
          Temp ta(mt), tb(mt);
          m.read(a, ta.get());
          m.read(b, tb.get());
          if (!DeepEquals(mt, ta.get(), tb.get())) return false;
        }
      }
      return true;
    }
    default:
      if (!type.equals)
        throw InvalidOperation("The type cannot be compared: " + DemangledName(*type.info));
      return type.equals(a, b);
  }
}

namespace detail {

// Follows the fields in declared order, keeping in `pos` the end of the previous one. After a
// one-byte field at 0, a four-byte field aligned to 4 is expected at 4; finding it at 8 means
// something undeclared lies between. The first problem is returned as text.
std::string CheckLayout(const TypeDesc& type, const void* obj, size_t objectSize,
                        size_t objectAlign, bool polymorphic, size_t aggregateFields) {
  auto alignUp = [](size_t v, size_t a) { return (v + a - 1) / a * a; };
  std::vector<const Member*> fields;
  for (const Member& m : type.record->members)
    if (m.IsField()) fields.push_back(&m);
  std::string name(type.name);
  // Zero means the number of data members could not be counted, so this comparison is skipped.
  if (aggregateFields && aggregateFields != fields.size())
    return name + " has " + std::to_string(aggregateFields) + " data members but declares " +
           std::to_string(fields.size());
  auto* base = static_cast<const char*>(obj);
  // A polymorphic object starts with its virtual table pointer, which is not a declared member.
  size_t pos = polymorphic ? sizeof(void*) : 0;
  size_t last = 0;
  bool first = true;
  for (const Member* m : fields) {
    const TypeDesc& mt = m->Type();
    auto off =
        static_cast<size_t>(static_cast<const char*>(m->address(const_cast<void*>(obj))) - base);
    if (!first && off < last)
      return name + ": member '" + std::string(m->name) + "' is declared out of its place";
    size_t expect = alignUp(pos, mt.align);
    if (off > expect)
      return name + ": undeclared data before member '" + std::string(m->name) + "' (offset " +
             std::to_string(off) + ", expected " + std::to_string(expect) + ")";
    last = off;
    first = false;
    pos = off + mt.size;
  }
  if (fields.empty()) {
    // Even an object without data takes one byte in C++.
    size_t empty = polymorphic ? sizeof(void*) : 1;
    if (objectSize != empty) return name + ": undeclared data (no member is declared)";
    return {};
  }
  // Tail padding is allowed: with the last field ending at 9 and alignment 8, the object must be
  // 16 bytes; 24 would mean more data follows.
  if (alignUp(pos, objectAlign) != objectSize)
    return name + ": undeclared data after the last declared member";
  return {};
}

}  // namespace detail

}  // namespace base
