#pragma once

#include "engine/MonoBehaviour.h"

// Switches its own game object off when enabled, unless it is to be active on Android (this
// build's platform). The flag for the other mobile platform is kept but not read.
class DefineSelector : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(DefineSelector, engine::MonoBehaviour, m_activeInAndroid, m_activeInIOS)

  bool m_activeInAndroid = false;
  bool m_activeInIOS = false;

 protected:
  void OnEnable() override;
};
