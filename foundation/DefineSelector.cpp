/*
 * Acts at each enable, so a later activation is undone too.
 */
#include "foundation/DefineSelector.h"

void DefineSelector::OnEnable() {
  if (!m_activeInAndroid) gameObject().SetActive(false);
}
