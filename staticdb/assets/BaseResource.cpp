/*
 * Unloads the owned asset through Dispose or, failing that, the destructor.
 */
#include "staticdb/assets/BaseResource.h"

#include <exception>

#include "engine/Debug.h"

BaseResource::~BaseResource() {
  if (m_finalized || !m_resourceOwner) return;
  // An exception leaving a destructor would end the program.
  try {
    engine::Resources::UnloadAsset(m_resourceOwner);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}

void BaseResource::Dispose() {
  if (m_finalized || !m_resourceOwner) return;
  engine::Resources::UnloadAsset(m_resourceOwner);
  // Set last, so that after a throwing unload the destructor tries again.
  m_finalized = true;
}
