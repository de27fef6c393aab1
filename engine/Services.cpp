/*
 * Puts the injectable services back to their defaults by installing null in each, and also drops
 * the subscribers to remote settings updates, so nothing from an earlier setup keeps being called.
 */
#include "engine/Services.h"

#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RemoteSettings.h"

namespace engine {

namespace detail {
void ResetApplicationServices();
}

void ResetServices() {
  Clock::Install(nullptr);
  Random::Install(nullptr);
  PlayerPrefs::Install(nullptr);
  RemoteSettings::Install(nullptr);
  RemoteSettings::Updated().Clear();
  Analytics::Install(nullptr);
  Input::Install(nullptr);
  detail::ResetApplicationServices();
}

}  // namespace engine
