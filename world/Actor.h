#pragma once
// The demonstration walker: a click on the grid asks its seeker for a way from the walker's own
// cell to the clicked one, and the walker then walks it cell by cell, drawing the way.

#include <memory>

#include "engine/MonoBehaviour.h"
#include "world/HexGrid.h"
#include "world/HexPath.h"
#include "world/HexSeeker.h"

class Actor : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Actor, engine::MonoBehaviour, m_fSpeed, m_iCurrCell)

  engine::Ref<Hex::Grid> m_greed;
  float m_fSpeed = 1.0f;  // units per second
  std::unique_ptr<Hex::Seeker> m_seeker;
  base::Ptr<Hex::Path> m_path;
  int m_iCurrCell = 0;  // the next cell of the way to reach

 protected:
  void Start() override;
  void Update() override;

 private:
  void OnClick();
  void Walk();
};
