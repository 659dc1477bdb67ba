/*
 * Clips a parametric segment to an axis-aligned box by narrowing its parameter range edge by edge.
 */
#include "platform/Geometry.h"

#include <algorithm>

namespace tessera {

bool ClipSegment(double x0, double y0, double dx, double dy, double xmin, double ymin, double xmax,
                 double ymax, double& t0, double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
  for (int i = 0; i < 4; ++i) {
    // A zero component means the segment is parallel to that edge: it is wholly outside when q is
    // negative, and otherwise that edge sets no limit.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p marks an entering edge, which raises t0; a positive p marks a leaving edge,
    // which lowers t1.
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t0 <= t1;
}

}  // namespace tessera
