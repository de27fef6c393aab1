/*
 * Fills one table row from a player record. Each widget reference is tested first, so a row
 * without some column still works, and calling again overwrites the old values.
 */
#include "hud/TeamListElement.h"

#include <string>

#include "hud/RowText.h"

namespace UI::Battle {

void TeamListElement::Init(const World::PlayerInfo& info, bool selected) {
  if (m_name) m_name->SetText(PlainRowText(info.Name().ValueOrEmpty()));
  if (m_kills) m_kills->SetText(std::to_string(info.Kills()));
  if (m_death) m_death->SetText(std::to_string(info.Deads()));
  if (m_golds) m_golds->SetText(std::to_string(info.Golds()));
  if (m_xp) m_xp->SetText(std::to_string(info.Xp()));
  if (m_selected) m_selected->SetActive(selected);
}

}  // namespace UI::Battle
