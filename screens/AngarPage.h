#pragma once
// A page of the hangar that the back key can close: while enabled it has a navigation step on
// the hangar root whose close raises `m_onClose`.

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/UiEvent.h"

namespace UI2::Angar {

class AngarPage : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AngarPage, engine::MonoBehaviour, m_name)

  std::string m_name;
  engine::UiEvent<> m_onClose;

  void OnClose() { m_onClose.Raise(); }

 protected:
  void OnEnable() override;
};

}  // namespace UI2::Angar
