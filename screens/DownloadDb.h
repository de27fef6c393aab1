#pragma once
// The database-download panel that the start screen shows for an outdated static database. It
// has no behaviour of its own: the panel is only shown.

#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"

namespace UI {

class DownloadDb : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(DownloadDb, engine::MonoBehaviour)

  engine::Ref<engine::Image> m_progress;
  engine::Ref<engine::Text> m_progressText;

  // Does nothing.
  void TryOwerrideDb() {}
};

}  // namespace UI
