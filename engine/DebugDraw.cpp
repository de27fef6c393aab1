/*
 * Keeps the recorded debug lines in one static list, each stamped with the frame and time of its
 * drawing.
 */
#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/detail/Presentation.h"

namespace engine {

namespace {

std::vector<Debug::DrawnLine>& Lines() {
  static std::vector<Debug::DrawnLine> lines;
  return lines;
}

}  // namespace

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration,
                     bool depthTest) {
  std::vector<DrawnLine>& lines = Lines();
  // A bound on what a runaway caller can pile up between two frames.
  if (lines.size() >= 65536) lines.erase(lines.begin());
  lines.push_back({start, end, color, duration, depthTest, Time::frameCount(), Time::time()});
}

const std::vector<Debug::DrawnLine>& Debug::drawnLines() {
  return Lines();
}

void Debug::PruneDrawnLines() {
  int frame = Time::frameCount();
  float now = Time::time();
  // Both conditions must hold. A line drawn in frame 7 at time 2.0 with duration 1.5 goes at 3.5;
  // with duration 0 it still lasts through frame 7.
  std::erase_if(Lines(),
                [&](const DrawnLine& l) { return l.frame < frame && l.time + l.duration <= now; });
}

void detail::ResetDebugLines() {
  Lines().clear();
}

}  // namespace engine
