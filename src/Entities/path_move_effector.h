// Moves its parent entity along a path of points: straight from point to
// point, or along B-spline samples through them, at a velocity with an
// acceleration, once or cyclically. Within one update the target cuts the
// corners it passes. A building block for native code; nothing in the game
// creates one yet.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/kite_vector.h"
#include "framework/effector.h"

class PathMoveEffector : public ROZOFramework::CEffector {
 public:
  enum SmoothType { kStraight = 0, kBSpline = 1 };

  // The most samples a B-spline path takes, and the highest polynomial
  // degree (used as the B-spline's order) it accepts. A smooth path on a
  // screen needs a few hundred samples and a degree of 3 or 4; a B-spline
  // path file setting either above its limit is refused with one Warning
  // row, and BuildSpline makes no samples for them.
  static constexpr int kMaxResolution = 4096;
  static constexpr int kMaxPolynomialDegree = 16;

  PathMoveEffector(int smoothType, bool cyclic, bool concatenateFirstAndLast, int resolution,
                   float velocity, float acceleration, int polynomialDegree);
  // The settings and points of a path file; a file that cannot be read, or
  // a B-spline path file past a limit, gives no points, and the effector
  // then does nothing.
  explicit PathMoveEffector(const std::string& pathFile);
  ~PathMoveEffector() override = default;

  void Update(float dt) override;

  // Appends a control point; the B-spline samples are made again.
  void AddPoint(float x, float y);
  // Samples the B-spline through the control points and places the target
  // on the first sample. A curve the B-spline refuses, or one past a limit,
  // leaves no samples.
  void BuildSpline();
  // The sum of the straight distances along the path in use.
  float GetLength();
  // Spreads a velocity change over a time, replacing a pending one; warns
  // when the velocity would drop below zero for good.
  void SetVelocityBy(float change, float time);
  // Called once, when a path that is not cyclic ends.
  void SetFinishCallback(std::function<void()> callback) { m_finishCallback = std::move(callback); }

  float GetVelocity() const { return m_velocity; }
  float GetAcceleration() const { return m_acceleration; }
  int GetSmoothType() const { return m_smoothType; }
  bool IsCyclic() const { return m_cyclic; }
  bool ConcatenatesFirstAndLast() const { return m_concatenateFirstAndLast; }
  int GetResolution() const { return m_resolution; }
  int GetPolynomialDegree() const { return m_polynomialDegree; }
  const std::vector<kiteVector>& GetControlPoints() const { return m_controlPoints; }
  const std::vector<kiteVector>& GetSamples() const { return m_samples; }
  int GetSegment() const { return m_segment; }

 private:
  static constexpr int kNotStarted = -1;

  // A change spread over time: what is left of it and of its time.
  struct SpreadChange {
    float amount = 0;
    float time = 0;
    void ApplyTo(float& value, float dt);
  };

  // The control points or the samples; null for a smooth type that moves
  // nothing.
  const std::vector<kiteVector>* PathInUse();
  // Walks the target the distance d along the path.
  void Walk(const std::vector<kiteVector>& path, float d);
  // The distance that one more lap subtracts from d, seen from the
  // target's position: the walk measures every point from where the target
  // stands.
  float LapDistance(const std::vector<kiteVector>& path, const kiteVector& from) const;
  void Finish(const std::vector<kiteVector>& path);
  void Place(const kiteVector& point);
  kiteVector TargetPosition() const;

  std::function<void()> m_finishCallback;
  std::vector<kiteVector> m_controlPoints;
  std::vector<kiteVector> m_samples;
  int m_segment = kNotStarted;
  bool m_finished = false;
  float m_velocity = 0;
  SpreadChange m_velocityChange;
  float m_acceleration = 0;
  SpreadChange m_accelerationChange;
  int m_polynomialDegree = 0;
  int m_resolution = 0;
  int m_smoothType = kStraight;
  bool m_cyclic = false;
  bool m_concatenateFirstAndLast = false;
};
