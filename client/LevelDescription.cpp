#include "client/Scene.h"
#include "client/SceneObjectWrapper.h"

namespace World {

base::Ptr<SceneSerializeWrapper> Scene::ToSerialize() {
  throw base::NotImplemented("The level description of a scene is not written yet");
}

base::Ptr<SceneObjectSerializeWrapper> SceneObjectWrapper::ToSerialize() {
  throw base::NotImplemented("The level description of a scene object is not written yet");
}

}  // namespace World
