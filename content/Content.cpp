#include "content/Content.h"

#include "content/LoaderScene.h"

namespace content {

void Register() {
  RegisterLoaderScene();
}

}  // namespace content
