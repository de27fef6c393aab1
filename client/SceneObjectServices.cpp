/*
 * Holds the current services weakly in a function-local static, so whoever sets them must keep
 * them alive.
 */
#include "client/SceneObjectServices.h"

#include "base/Failure.h"

namespace World {

namespace {
base::WPtr<ISceneObjectServices>& Current() {
  static base::WPtr<ISceneObjectServices> services;
  return services;
}
}  // namespace

ISceneObjectServices& ISceneObjectServices::Instance() {
  base::Ptr<ISceneObjectServices> services = Current().Obj();
  if (!services) throw base::NullReference("There is no battle client");
  // The reference carries no ownership; fetch it anew for each use.
  return *services;
}

void ISceneObjectServices::SetInstance(base::WPtr<ISceneObjectServices> services) {
  Current() = std::move(services);
}

}  // namespace World
