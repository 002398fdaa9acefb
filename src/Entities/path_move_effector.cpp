/*
 * Moves the parent entity along a polyline, made either of the control points or of B-spline
 * samples built from them. Settings come from the constructor or from a PathMoveParser. AddPoint
 * drops the samples, and PathInUse rebuilds them when they are next needed. Each Update walks
 * velocity times dt from the target's current position, with m_segment tracking the point it heads
 * for. It then applies acceleration and any spread changes. A path that is not cyclic ends in
 * Finish.
 */
#include "Entities/path_move_effector.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Entities/path_move_parser.h"
#include "framework/bspline.h"
#include "framework/log.h"

using ROZOFramework::CEntity;
using ROZOFramework::Point3D;

namespace {
constexpr char kVelocityBelowZero[] =
    "PathMoveEffector::SetVelocityBy - target velocity will be less than zero"
    "\t\t\t\t\t"
    "if nothing more will change";

// What of a B-spline path's settings passes its limit, or empty when
// nothing does.
std::string PastLimits(int resolution, int polynomialDegree) {
  std::string what;
  if (resolution > PathMoveEffector::kMaxResolution) {
    what = "Resolution " + std::to_string(resolution) + " is above " +
           std::to_string(PathMoveEffector::kMaxResolution);
  }
  if (polynomialDegree > PathMoveEffector::kMaxPolynomialDegree) {
    // When both settings are over their limits, the two findings are joined by a comma.
    if (!what.empty()) what += ", ";
    what += "PolynomialDegree " + std::to_string(polynomialDegree) + " is above " +
            std::to_string(PathMoveEffector::kMaxPolynomialDegree);
  }
  return what;
}
}  // namespace

PathMoveEffector::PathMoveEffector(int smoothType, bool cyclic, bool concatenateFirstAndLast,
                                   int resolution, float velocity, float acceleration,
                                   int polynomialDegree)
    : m_velocity(velocity),
      m_acceleration(acceleration),
      m_polynomialDegree(polynomialDegree),
      m_resolution(resolution),
      m_smoothType(smoothType),
      m_cyclic(cyclic),
      m_concatenateFirstAndLast(concatenateFirstAndLast) {}

PathMoveEffector::PathMoveEffector(const std::string& pathFile) {
  auto parser = std::make_unique<PathMoveParser>();
  parser->ParseFile(pathFile);  // failures are logged by the parser
  m_smoothType = parser->m_smoothType;
  m_cyclic = parser->m_cyclic;
  m_concatenateFirstAndLast = parser->m_concatenateFirstAndLast;
  m_resolution = parser->m_resolution;
  m_velocity = parser->m_velocity;
  m_acceleration = parser->m_acceleration;
  m_polynomialDegree = parser->m_polynomialDegree;
  // Only B-spline paths are checked; a straight path never samples, so it keeps any resolution and
  // degree.
  if (m_smoothType == kBSpline) {
    const std::string refusal = PastLimits(m_resolution, m_polynomialDegree);
    if (!refusal.empty()) {
      ROZOFramework::CLog::GetInstance()->Warning("Path file refused (" + pathFile + "): " + refusal);
      // Returning before the points are added leaves no control points, so Update does nothing.
      return;
    }
  }
  for (const kiteVector& point : parser->m_points) AddPoint(point.x, point.y);
}

void PathMoveEffector::AddPoint(float x, float y) {
  m_controlPoints.emplace_back(x, y);
  m_samples.clear();
}

void PathMoveEffector::BuildSpline() {
  if (m_controlPoints.size() < 2) return;
  std::vector<kiteVector> points = m_controlPoints;
  // The midpoint of the last and first points goes at both ends. For example, (0,0) and (10,0) add
  // (5,0) before the first point and after the last.
  if (m_concatenateFirstAndLast) {
    const kiteVector middle = (points.front() + points.back()) * 0.5f;
    points.push_back(middle);
    points.insert(points.begin(), middle);
  }
  m_samples.clear();
  // The samples are cleared first, so a refused or failed build leaves an empty path.
  if (m_resolution < 1 || !PastLimits(m_resolution, m_polynomialDegree).empty()) return;
  std::vector<Point3D> control(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    control[i].x = points[i].x;
    control[i].y = points[i].y;
  }
  std::vector<Point3D> curve(static_cast<std::size_t>(m_resolution));
  // BSplineCurve takes the highest control index, not the count: 5 points give n = 4.
  const int n = static_cast<int>(control.size()) - 1;
  if (!ROZOFramework::BSplineCurve(control.data(), n, m_polynomialDegree, curve.data(), m_resolution)) {
    return;
  }
  m_samples.reserve(curve.size());
  for (const Point3D& sample : curve) {
    m_samples.emplace_back(static_cast<float>(sample.x), static_cast<float>(sample.y));
  }
  Place(m_samples.front());
}

const std::vector<kiteVector>* PathMoveEffector::PathInUse() {
  switch (m_smoothType) {
    case kStraight:
      return &m_controlPoints;
    case kBSpline:
      // An empty vector means either that AddPoint cleared the samples or that a build failed; a
      // failed build is therefore retried on every call.
      if (m_samples.empty()) BuildSpline();
      return &m_samples;
    default:
      return nullptr;
  }
}

float PathMoveEffector::GetLength() {
  const std::vector<kiteVector>* path = PathInUse();
  if (!path) return 0;
  float length = 0;
  // Example: the points (0,0), (3,4) and (3,10) give 5 + 6 = 11.
  for (std::size_t i = 1; i < path->size(); ++i) length += ((*path)[i] - (*path)[i - 1]).Length();
  return length;
}

void PathMoveEffector::SetVelocityBy(float change, float time) {
  // Warns only when nothing will bring the velocity back up; with a positive acceleration, a drop
  // below zero may pass.
  if (m_velocity + change < 0 && m_acceleration <= 0) {
    ROZOFramework::CLog::GetInstance()->Warning(kVelocityBelowZero);
  }
  // Replaces a pending change; whatever was left of the old one is lost.
  m_velocityChange.amount = change;
  m_velocityChange.time = time;
}

void PathMoveEffector::SpreadChange::ApplyTo(float& value, float dt) {
  // The last slice takes all that remains, so no rounding remainder is left over.
  if (dt >= time) {
    value += amount;
    amount = 0;
    time = 0;
    return;
  }
  // Applied in proportion to the share of the remaining time that has passed. For example, an
  // amount of 10 over 2 s with dt 0.5 adds 2.5, leaving 7.5 over 1.5 s, which is the same rate.
  const float part = amount * dt / time;
  value += part;
  amount -= part;
  time -= dt;
}

void PathMoveEffector::Update(float dt) {
  // m_finished keeps a completed path from moving again.
  if (!GetParent() || m_finished || m_controlPoints.size() < 2) return;
  const std::vector<kiteVector>* path = PathInUse();
  // A refused curve, or one of a single sample, gives nothing to walk.
  if (!path || path->size() < 2) return;
  // The first update that walks snaps the target to the start of the path.
  if (m_segment == kNotStarted) {
    m_segment = 0;
    Place(path->front());
  }
  // The step uses the velocity from before this update's acceleration and spread changes.
  Walk(*path, m_velocity * dt);
  m_velocity += m_acceleration * dt;
  m_velocityChange.ApplyTo(m_velocity, dt);
  m_accelerationChange.ApplyTo(m_acceleration, dt);
}

void PathMoveEffector::Walk(const std::vector<kiteVector>& path, float d) {
  const int last = static_cast<int>(path.size()) - 1;
  bool lapped = false;
  while (d > 0) {
    const kiteVector position = TargetPosition();
    // The target heads from where it stands, not from the segment's start point; min keeps the
    // index in range.
    kiteVector toNext = path[static_cast<std::size_t>(std::min(m_segment + 1, last))] - position;
    const float distance = toNext.Length();
    // The step ends inside this segment, so the target moves d toward the next point.
    if (distance > d) {
      Place(position + *toNext.Normalize() * d);
      return;
    }
    ++m_segment;
    d -= distance;
    // A point was passed, and the leftover distance carries on toward the next one.
    if (m_segment <= last) continue;
    if (!m_cyclic) {
      Finish(path);
      return;
    }
    m_segment = 0;
    // Every further lap subtracts the same distance, so whole laps are
    // skipped at once: a short lap (or one of length 0) and a long step
    // would otherwise keep the walk going for ever.
    if (!lapped) {
      lapped = true;
      const float lap = LapDistance(path, position);
      // A lap of length 0, or NaN, can never use up d, so the walk stops here.
      if (!(lap > 0)) return;
      // For example, d = 25 with a lap of 10 leaves 5.
      d = std::fmod(d, lap);
    }
  }
}

float PathMoveEffector::LapDistance(const std::vector<kiteVector>& path, const kiteVector& from) const {
  float lap = (path.back() - from).Length();
  for (std::size_t i = 1; i < path.size(); ++i) lap += (path[i] - from).Length();
  return lap;
}

void PathMoveEffector::Finish(const std::vector<kiteVector>& path) {
  Place(path.back());
  Stop();
  m_finished = true;
  // The callback runs after m_finished is set, so an Update it triggers moves nothing.
  if (m_finishCallback) m_finishCallback();
}

void PathMoveEffector::Place(const kiteVector& point) {
  // Without a parent nothing moves, and TargetPosition reports the origin.
  if (CEntity* target = GetParent()) target->SetXY(point.x, point.y);
}

kiteVector PathMoveEffector::TargetPosition() const {
  const CEntity* target = GetParent();
  return target ? kiteVector(target->GetX(), target->GetY()) : kiteVector();
}
