/*
 * Keeps the battle client's host weakly in a function-local static, made on first use, so
 * registering it here never prolongs its life.
 */
#include "client/SceneHost.h"

#include "base/Failure.h"

namespace World {

namespace {
base::WPtr<ISceneHost>& Current() {
  static base::WPtr<ISceneHost> host;
  return host;
}
}  // namespace

ISceneHost& ISceneHost::Instance() {
  base::Ptr<ISceneHost> host = Current().Obj();
  if (!host) throw base::NullReference("There is no battle client");
  return *host;
}

void ISceneHost::SetInstance(base::WPtr<ISceneHost> host) {
  Current() = std::move(host);
}

}  // namespace World
