#pragma once
// Shorthands for the member types of the catalogue records. A list or a map member is a shared
// reference that may be absent on the wire (01); a record held in one is a shared reference too.

#include <vector>

#include "base/OrderedMap.h"
#include "base/Ptr.h"

namespace MMO::Common {

// A list member (List<E> of the peers).
template <class E>
using NetList = base::Ptr<std::vector<E>>;

// A map member (Dictionary<K, V> of the peers), entries kept in wire order.
template <class K, class V>
using NetMap = base::Ptr<base::OrderedMap<K, V>>;

template <class E>
NetList<E> NewList() {
  return base::New<std::vector<E>>();
}

template <class K, class V>
NetMap<K, V> NewMap() {
  return base::New<base::OrderedMap<K, V>>();
}

}  // namespace MMO::Common
