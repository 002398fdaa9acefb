#include "Screens/Level/rope_simulation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/engine.h"
#include "framework/log.h"

namespace {

// The rope's physics runs in single precision throughout; these constants
// keep it there.
constexpr float kGravity = 9.81f;
constexpr float kForceScale = 20.0f;
constexpr float kReelRateLetGo = 50.0f;  // reel steps per second while let go
constexpr float kReelRateSlack = 10.0f;  // while held but slack
constexpr float kDragVelocityFactor = 0.2f;
constexpr float kQuadHalfWidth = 5.0f;   // each link is drawn 10 pixels wide
constexpr float kInitialQuadWidth = 10.0f;
constexpr float kDrawLimit = 100.0f;     // quads reaching left of or above this are not drawn
constexpr float kQuadZ = 1.0f;
constexpr std::uint32_t kQuadColor = 0xFFFFFFFF;
constexpr int kQuadBlend = BLEND_ALPHABLEND;
// At least this many masses always hang below the anchor.
constexpr int kMinHanging = 3;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

void Warn(const std::string& text) { ROZOFramework::CLog::GetInstance()->Warning("RopeSimulation: " + text); }

// The offset from a quad's edge centre to one of its two corners: across the
// direction, kQuadHalfWidth long, in whole pixels. Zero length: no offset,
// and the edge's corners go to the origin (the caller's business). The length
// is truncated as a float: a chain thrown apart by long frames has links
// longer than any int.
struct EdgeOffset {
  bool degenerate;
  float x, y;
};

EdgeOffset OffsetAcross(float dx, float dy) {
  const float length = std::trunc(Length(dx, dy));
  if (length == 0) return {true, 0, 0};
  return {false, std::trunc(-dy / length * kQuadHalfWidth), std::trunc(dx / length * kQuadHalfWidth)};
}

void SetCorner(kiteVertex& v, float x, float y, float tx, float ty) {
  v.x = x;
  v.y = y;
  v.tx = tx;
  v.ty = ty;
}

}  // namespace

RopeSimulation::RopeSimulation(const std::string& textureName) : m_textureName(textureName) {}

RopeSimulation::~RopeSimulation() = default;

void RopeSimulation::Initialization(int count, float mass, float airFriction, float stiffness, float restLength,
                                    float springFriction, float anchorX, float anchorY, float direction) {
  // The last quad reaches back two masses and at least three hang, so a
  // shorter chain has nothing to index; a mass of 0 has no acceleration.
  if (count < kMinHanging) {
    Warn("Initialization needs at least 3 masses, not " + std::to_string(count));
    return;
  }
  if (mass == 0) {
    Warn("Initialization needs a mass other than 0");
    return;
  }
  // Textures first: an unresolvable name ends the call here, with the rope
  // as it was.
  CResourceManager* cache = CResourceManager::GetInstance();
  CResourceManager::TextureHandle ropeTexture = cache->GetTexture(m_textureName, true);
  CResourceManager::TextureHandle endTexture = cache->GetTexture(kEndTexture, true);

  m_count = static_cast<float>(count);
  m_firstLive = count - 1;
  m_airFriction = airFriction;
  m_anchorX = anchorX;
  m_anchorY = anchorY;
  m_direction = static_cast<int>(direction);
  m_linkLength = static_cast<int>(restLength);

  m_masses.assign(count, RopeMass(mass));
  for (int i = 0; i < count; ++i) {
    const float step = static_cast<float>(i) * restLength;
    RopeMass& m = m_masses[i];
    switch (m_direction) {
      case 1: m.x = anchorX - step, m.y = anchorY; break;
      case 2: m.x = anchorX, m.y = anchorY + step; break;
      case 3: m.x = anchorX + step, m.y = anchorY; break;
      case 4: m.x = anchorX, m.y = anchorY - step; break;
      default: break;
    }
  }

  m_springs.clear();
  for (int i = 0; i + 1 < count; ++i) {
    const bool last = i == count - 2;
    m_springs.push_back({i, stiffness, last ? 2 * restLength : restLength, springFriction});
  }

  m_ropeTexture = std::move(ropeTexture);
  m_endTexture = std::move(endTexture);
  const kiteTexture link = m_ropeTexture.IsEmpty() ? 0 : m_ropeTexture.GetValue();
  const kiteTexture end = m_endTexture.IsEmpty() ? 0 : m_endTexture.GetValue();

  // Placeholders until the first update lays the quads along the chain.
  m_quads.assign(count - 1, kiteQuad());
  for (int i = 0; i + 1 < count; ++i) {
    const RopeMass& p = m_masses[i];
    const RopeMass& q = m_masses[i + 1];
    kiteQuad& quad = m_quads[i];
    SetCorner(quad.v[0], p.x - kInitialQuadWidth, p.y, 0, 0);
    SetCorner(quad.v[1], p.x, p.y + kInitialQuadWidth, 1, 0);
    SetCorner(quad.v[2], p.x, q.y + kInitialQuadWidth, 1, 1);
    SetCorner(quad.v[3], p.x - kInitialQuadWidth, q.y, 1, 1);
    for (kiteVertex& v : quad.v) {
      v.z = kQuadZ;
      v.col = kQuadColor;
    }
    quad.tex = i == count - 2 ? end : link;
    quad.blend = kQuadBlend;
  }
}

void RopeSimulation::Update(float dt) {
  if (!IsInitialized()) return;
  const int n = static_cast<int>(m_masses.size());
  RopeMass& end = m_masses[n - 1];
  const float endX = end.x, endY = end.y;

  if (!m_active && !m_fixed) m_reelAccumulator += dt * kReelRateLetGo;
  if (m_reelAccumulator >= 1) {
    ++m_firstLive;
    m_reelAccumulator = 0;
    if (m_firstLive > m_count - kMinHanging) m_firstLive = static_cast<int>(m_count - kMinHanging);
  }

  if (m_active && !m_fixed) Drag(dt, endX, endY);

  AccumulateForces();

  for (RopeMass& m : m_masses) {
    m.vx = m.vx + (m.fx / m.mass) * dt;
    m.vy = m.vy + (m.fy / m.mass) * dt;
    m.x = m.x + m.vx * dt;
    m.y = m.y + m.vy * dt;
  }

  if (m_hasBounds) {
    if (end.x < m_left) end.x = m_left;
    if (end.x > m_right) end.x = m_right;
    if (end.y < m_top) end.y = m_top;
    if (end.y > m_bottom) end.y = m_bottom;
  }

  m_masses[m_firstLive].x = m_anchorX;
  m_masses[m_firstLive].y = m_anchorY;
  if (m_fixed) {
    end.x = m_fixedX;
    end.y = m_fixedY;
  }
  for (int i = 0; i < m_firstLive; ++i) {
    RopeMass& m = m_masses[i];
    m.vx = m.vy = 0;
    m.x = m_anchorX;
    m.y = m_anchorY;
  }

  RebuildQuads();
}

// The free end follows the mouse while the rope reaches it and stays at the
// last reachable point beyond; a taut rope pays out a link, a slack one
// slowly reels in.
void RopeSimulation::Drag(float dt, float endX, float endY) {
  float mouseX = 0, mouseY = 0;
  if (ROZOFramework::CEngine* engine = GetOwner()) {
    mouseX = engine->GetMouseX();
    mouseY = engine->GetMouseY();
  }
  if (m_referenceX <= -1 && m_referenceY <= -1) {
    m_referenceX = mouseX;
    m_referenceY = mouseY;
  }
  const float reachX = (endX - m_anchorX) + (mouseX - m_referenceX);
  const float reachY = (endY - m_anchorY) + (mouseY - m_referenceY);
  if ((m_count - 2) * m_linkLength > Length(reachX, reachY)) {
    m_referenceX = mouseX;
    m_referenceY = mouseY;
  }

  RopeMass& end = m_masses.back();
  end.x = m_referenceX;
  end.y = m_referenceY;
  end.vx = (endX - m_referenceX) * kDragVelocityFactor;
  end.vy = (endY - m_referenceY) * kDragVelocityFactor;

  const RopeMass& first = m_masses[m_firstLive];
  const float span = Length(endX - first.x, endY - first.y);
  if ((m_count - m_firstLive + 2) * m_linkLength < span) m_firstLive = std::max(m_firstLive - 1, 0);
  if ((m_count - m_firstLive + 1) * m_linkLength > span) m_reelAccumulator += dt * kReelRateSlack;
}

void RopeSimulation::AccumulateForces() {
  for (RopeMass& m : m_masses) m.fx = m.fy = 0;

  for (std::size_t s = m_firstLive; s < m_springs.size(); ++s) {
    const RopeSpring& spring = m_springs[s];
    RopeMass& a = m_masses[spring.first];
    RopeMass& b = m_masses[spring.first + 1];
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float length = Length(vx, vy);
    float fx = 0, fy = 0;
    if (length != 0) {
      fx = -(vx / length) * (length - spring.restLength) * spring.stiffness;
      fy = -(vy / length) * (length - spring.restLength) * spring.stiffness;
    }
    fx = fx - (b.vx - a.vx) * spring.friction;
    fy = fy - (b.vy - a.vy) * spring.friction;
    b.fx += fx;
    b.fy += fy;
    a.fx -= fx;
    a.fy -= fy;
  }

  const bool pulledDown = m_fixed || m_active;
  for (std::size_t i = m_firstLive; i < m_masses.size(); ++i) {
    RopeMass& m = m_masses[i];
    if (pulledDown) {
      m.fy += kGravity * m.mass * kForceScale;
    } else {
      m.fx += m_sideGravityX * m.mass * kForceScale;
      m.fy += m_sideGravityY * m.mass * kForceScale;
    }
    m.fx = m.fx - m.vx * m_airFriction;
    m.fy = m.fy - m.vy * m_airFriction;
  }
}

// Each quad spans two consecutive masses, its edges laid across the chain;
// the last one, the end piece, is laid from the free end back.
void RopeSimulation::RebuildQuads() {
  const int n = static_cast<int>(m_masses.size());
  for (int i = 0; i + 1 < n; ++i) {
    const bool last = i == n - 2;
    const RopeMass& a = m_masses[last ? i + 1 : i];
    const RopeMass& b = m_masses[last ? i : i + 1];
    const RopeMass& c = m_masses[last ? i - 1 : i + 2];
    const EdgeOffset first = OffsetAcross(a.x - b.x, a.y - b.y);
    const EdgeOffset second = OffsetAcross(b.x - c.x, b.y - c.y);
    kiteQuad& quad = m_quads[i];
    if (first.degenerate) {
      SetCorner(quad.v[0], 0, 0, 0, 0);
      SetCorner(quad.v[1], 0, 0, 1, 0);
    } else {
      SetCorner(quad.v[0], a.x + first.x, a.y + first.y, 0, 0);
      SetCorner(quad.v[1], a.x - first.x, a.y - first.y, 1, 0);
    }
    if (second.degenerate) {
      SetCorner(quad.v[2], 0, 0, 1, 1);
      SetCorner(quad.v[3], 0, 0, 0, 1);
    } else {
      SetCorner(quad.v[2], b.x - second.x, b.y - second.y, 1, 1);
      SetCorner(quad.v[3], b.x + second.x, b.y + second.y, 0, 1);
    }
  }
}

void RopeSimulation::Render() {
  if (!IsInitialized()) return;
  ROZOFramework::CEngine* engine = GetOwner();
  if (!engine || !engine->GetKite()) return;
  Kite* kite = engine->GetKite();
  for (std::size_t i = m_firstLive; i < m_quads.size(); ++i) {
    const kiteQuad& quad = m_quads[i];
    const bool inside = std::all_of(std::begin(quad.v), std::end(quad.v), [](const kiteVertex& v) {
      return v.x >= kDrawLimit && v.y >= kDrawLimit;
    });
    if (inside) kite->Gfx_RenderQuad(&quad);
  }
}

kiteVector RopeSimulation::GetPosition() const {
  if (!IsInitialized()) return kiteVector();
  return kiteVector(m_masses.back().x, m_masses.back().y);
}

void RopeSimulation::SetActive(bool held) {
  m_active = held;
  if (held) {
    m_fixed = false;
  } else {
    m_referenceX = -1;
    m_referenceY = -1;
  }
}

void RopeSimulation::SetRect(int left, int top, int right, int bottom) {
  m_hasBounds = true;
  m_left = static_cast<float>(left);
  m_top = static_cast<float>(top);
  m_right = static_cast<float>(right);
  m_bottom = static_cast<float>(bottom);
}

void RopeSimulation::Fixed(float x, float y) {
  m_fixedX = x;
  m_fixedY = y;
  if (IsInitialized()) {
    m_masses.back().x = x;
    m_masses.back().y = y;
  }
  m_fixed = true;
}

void RopeSimulation::SetAngleGravity(const kiteVector& gravity) {
  m_sideGravityX = gravity.x;
  m_sideGravityY = gravity.y;
}

RopeSimulation* CreateRopeSimulation(const std::string& textureName) { return new RopeSimulation(textureName); }
