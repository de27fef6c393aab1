#pragma once
// The events of UI controls (onClick, onValueChanged, ...): add, remove, Clear removes every
// listener, and raising calls a snapshot of the listeners taken when it starts.

#include "base/Event.h"

namespace engine {

template <class... Args>
using UiEvent = base::Event<Args...>;

}  // namespace engine
