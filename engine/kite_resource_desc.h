// Descriptions of the resources a resource script declares: one class per
// kind, each holding the parameters the script gave (or inherited, or the
// defaults) and, once created, the resource itself. The manager keeps them
// in one list per kind (kite_resource_manager.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/kite.h"
#include "engine/kite_engine_ref.h"

class kiteResourceManager;
class ResScriptReader;

// The kinds, in the order of the manager's lists.
enum ResKind {
  RESKIND_SCRIPT = 0,  // the scripts parsed so far, while parsing
  RESKIND_RESOURCE,
  RESKIND_TEXTURE,
  RESKIND_SOUND,
  RESKIND_MUSIC,
  RESKIND_STREAM,
  RESKIND_TARGET,
  RESKIND_SPRITE,
  RESKIND_ANIMATION,
  RESKIND_FONT,
  RESKIND_PARTICLE,
  RESKIND_DISTORTION,
  RESKIND_STRINGTABLE,
  RESKIND_COUNT
};

class ResDesc {
 public:
  ResDesc() = default;
  ResDesc& operator=(const ResDesc&) = delete;
  virtual ~ResDesc() = default;

  // The resource, created on the first call and kept; 0 when creation fails
  // (it is tried again on the next call).
  virtual std::uintptr_t Get(kiteResourceManager* manager);
  // Releases the kept resource; the next Get creates it again. It is no
  // longer handed out and uses nothing.
  virtual void Free();

  // A new description with this one's parameters (a script's "Name : Base"),
  // holding no resource and linked nowhere.
  virtual std::unique_ptr<ResDesc> Clone() const = 0;
  // Reads the value of a parameter keyword from the script; false when the
  // kind takes no such parameter. Every kind takes "resgroup".
  virtual bool ReadParameter(int keyword, ResScriptReader& in);

  std::string name;
  int resgroup = 0;  // 0: in no group
  std::uintptr_t handle = 0;
  ResDesc* next = nullptr;  // the next older description of the same kind
  // Whether the resource was given to a caller other than a precache; such
  // a caller keeps a plain pointer, which nothing tells us it has let go.
  bool handedOut = false;
  // The other descriptions whose resources this one's was made from (the
  // texture of a sprite, for example).
  std::vector<ResDesc*> uses;

 protected:
  // Copies the parameters, not the resource or the link.
  ResDesc(const ResDesc& other) : name(other.name), resgroup(other.resgroup), kite_(other.kite_) {}

  virtual std::uintptr_t Create(kiteResourceManager* manager) = 0;
  virtual void Destroy(std::uintptr_t resource) = 0;

  KiteEngineRef kite_;
};

// Gives a kind its Clone through its own copy constructor.
template <class Derived, class Base>
class ResDescOf : public Base {
 public:
  std::unique_ptr<ResDesc> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// The record of a script already parsed; it holds no resource.
class RScript final : public ResDescOf<RScript, ResDesc> {
 public:
  std::uintptr_t Get(kiteResourceManager*) override { return 0; }
  void Free() override {}

 protected:
  std::uintptr_t Create(kiteResourceManager*) override { return 0; }
  void Destroy(std::uintptr_t) override {}
};

// Kinds made from one file named by "filename".
class RFileDesc : public ResDesc {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  std::string filename;
};

class RResource final : public ResDescOf<RResource, RFileDesc> {
 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RTexture final : public ResDescOf<RTexture, RFileDesc> {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  bool mipmap = false;

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class REffect final : public ResDescOf<REffect, RFileDesc> {
 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RMusic final : public ResDescOf<RMusic, RFileDesc> {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  int amplify = 50;

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RStream final : public ResDescOf<RStream, RFileDesc> {
 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RTarget final : public ResDescOf<RTarget, ResDesc> {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  int width = 256, height = 256;
  bool zbuffer = false;

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

// How sprites, animations, meshes and fonts are drawn: "blendmode", "color"
// and "zorder".
struct ResLook {
  int blend = BLEND_DEFAULT;
  std::uint32_t color = 0xFFFFFFFF;
  float z = 0.5f;

  // False for a keyword that is none of the three.
  bool ReadParameter(int keyword, ResScriptReader& in);
};

// Kinds cut from a texture rectangle.
class RTexturedDesc : public ResDesc {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  std::string texture;  // a "Texture" description or a texture file
  float tx = 0, ty = 0, w = 0, h = 0;
  ResLook look;
};

class kiteSprite;

class RSprite : public ResDescOf<RSprite, RTexturedDesc> {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  float hotX = 0, hotY = 0;
  bool flipX = false, flipY = false;

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
  // Colour, depth, blend word, hot spot and flips.
  void ApplyLook(kiteSprite* sprite) const;
};

class RAnimation final : public RSprite {
 public:
  std::unique_ptr<ResDesc> Clone() const override;
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  int frames = 1;
  float fps = 12.0f;
  int mode = 4;  // forward, looping

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RFont final : public ResDescOf<RFont, RFileDesc> {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  bool mipmap = false;
  ResLook look;
  float scale = 1.0f, proportion = 1.0f, tracking = 0, spacing = 1.0f, rotation = 0;

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RParticle final : public ResDescOf<RParticle, RFileDesc> {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  std::string sprite;  // a "Sprite" description, or none

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RDistort final : public ResDescOf<RDistort, RTexturedDesc> {
 public:
  bool ReadParameter(int keyword, ResScriptReader& in) override;

  int columns = 2, rows = 2;

 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

class RStringTable final : public ResDescOf<RStringTable, RFileDesc> {
 protected:
  std::uintptr_t Create(kiteResourceManager* manager) override;
  void Destroy(std::uintptr_t resource) override;
};

// A description of the kind with its defaults (null for an unknown kind).
std::unique_ptr<ResDesc> NewResDesc(int kind);
