// The rope of the rope mini-game: a chain of masses joined by springs that
// hangs from an anchor. The player drags its free end with the mouse; the
// rope pays out links while it is pulled and reels them in again when it
// hangs slack or is let go. It is drawn as a strip of textured quads, the
// last one with an end piece of its own. The level scripts create, configure
// and read it; the native game never makes one.
#pragma once

#include <string>
#include <vector>

#include "App/resource_manager.h"
#include "Entities/auto_register_entity.h"
#include "engine/kite.h"
#include "engine/kite_vector.h"

// One point of the chain. All in 32-bit floats, as the simulation runs.
struct RopeMass {
  explicit RopeMass(float m) : mass(m) {}
  float mass;
  float x = 0, y = 0;
  float vx = 0, vy = 0;
  float fx = 0, fy = 0;
};

// The link between masses `first` and `first + 1`.
struct RopeSpring {
  int first;
  float stiffness;
  float restLength;
  float friction;
};

class RopeSimulation : public CAutoRegisterEntity {
 public:
  // The end piece drawn as the last link.
  static constexpr const char* kEndTexture = "data/Texture/Minigames/Rope/klema.png";

  // In the entity manager's hands from here, not yet initialised: until
  // Initialization it neither moves nor draws.
  explicit RopeSimulation(const std::string& textureName);
  ~RopeSimulation() override;

  // Builds the chain of count masses from the anchor in the direction (1
  // toward -x, 2 toward +y, 3 toward +x, 4 toward -y; any other leaves the
  // masses at the origin), the last spring at twice the rest length. Fewer
  // than 3 masses or a mass of 0 are refused with a Warning row and leave
  // the rope as it was; a second call replaces the first chain. A link
  // texture whose name cannot be resolved during a script call raises the
  // texture cache's error, and the rope stays as it was.
  void Initialization(int count, float mass, float airFriction, float stiffness, float restLength,
                      float springFriction, float anchorX, float anchorY, float direction);

  void Update(float dt) override;
  // The quads of the hanging links whose corners all lie at x >= 100 and
  // y >= 100.
  void Render() override;

  // The free end; (0, 0) before Initialization.
  kiteVector GetPosition() const;
  // Held: the end follows the mouse and is no longer fixed. Let go: the drag
  // reference is forgotten.
  void SetActive(bool held);
  // From the first call on the free end stays inside these bounds.
  void SetRect(int left, int top, int right, int bottom);
  // Pins the free end at the point at once.
  void Fixed(float x, float y);
  // The gravity of the rope while it is neither held nor fixed.
  void SetAngleGravity(const kiteVector& gravity);

  bool IsInitialized() const { return !m_masses.empty(); }
  const std::vector<RopeMass>& GetMasses() const { return m_masses; }
  const std::vector<RopeSpring>& GetSprings() const { return m_springs; }
  const std::vector<kiteQuad>& GetQuads() const { return m_quads; }
  // Masses below this index are reeled in and rest at the anchor.
  int GetFirstLiveIndex() const { return m_firstLive; }

 private:
  void Drag(float dt, float endX, float endY);
  void AccumulateForces();
  void RebuildQuads();

  std::vector<RopeMass> m_masses;
  std::vector<RopeSpring> m_springs;
  float m_anchorX = 0, m_anchorY = 0;
  std::string m_textureName;
  CResourceManager::TextureHandle m_ropeTexture;
  CResourceManager::TextureHandle m_endTexture;
  std::vector<kiteQuad> m_quads;
  float m_referenceX = -1, m_referenceY = -1;
  int m_firstLive = 0;
  float m_reelAccumulator = 0;
  bool m_hasBounds = false;
  float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  int m_direction = 0;
  float m_count = 0;
  float m_airFriction = 0;
  float m_sideGravityX = 0, m_sideGravityY = 0;
  bool m_fixed = false;
  float m_fixedX = 0, m_fixedY = 0;
  bool m_active = false;
  int m_linkLength = 0;
};

// "CreateRopeSimulation": a new rope with that link texture, registered with
// the entity manager and not yet initialised.
RopeSimulation* CreateRopeSimulation(const std::string& textureName);
