// What each kind of description reads from a script, and how it creates and
// releases its resource.
#include "engine/kite_resource_desc.h"

#include <utility>

#include "engine/kite_animation.h"
#include "engine/kite_distort.h"
#include "engine/kite_font.h"
#include "engine/kite_particle.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_resource_script.h"
#include "engine/kite_sprite.h"
#include "engine/kite_strings.h"

namespace {

// Turns an object pointer into the integer handle every description stores; a null pointer becomes
// 0, which Get reads as not yet created.
template <class T>
std::uintptr_t AsHandle(T* object) {
  return reinterpret_cast<std::uintptr_t>(object);
}

// T must be the exact type the matching Create allocated, since the handle carries no type of its
// own.
template <class T>
void DeleteHandle(std::uintptr_t resource) {
  delete reinterpret_cast<T*>(resource);
}

}  // namespace

// ---- the common part ----

std::uintptr_t ResDesc::Get(kiteResourceManager* manager) {
  // Creation is lazy and needs an engine reference. A Create that fails returns 0, which leaves
  // handle 0, so every later Get tries again instead of caching the failure.
  if (!handle && kite_.get()) handle = Create(manager);
  return handle;
}

// Destroy runs only for a real handle. Clearing the handle, handedOut and uses returns the
// description to its unloaded state, so a later Get can create the resource afresh.
void ResDesc::Free() {
  if (handle) Destroy(handle);
  handle = 0;
  handedOut = false;
  uses.clear();
}

// The bottom of every ReadParameter chain: each kind takes its own keywords and passes the rest
// down. False means no level knew the keyword.
bool ResDesc::ReadParameter(int keyword, ResScriptReader& in) {
  if (keyword != TOKEN_RESGROUP) return false;
  resgroup = in.ReadInt();
  return true;
}

bool RFileDesc::ReadParameter(int keyword, ResScriptReader& in) {
  if (keyword != TOKEN_FILENAME) return ResDesc::ReadParameter(keyword, in);
  filename = in.ReadText();
  return true;
}

// Returns false on a keyword it does not know, without falling back to ResDesc, so a caller can
// chain it with || ahead of the common part.
bool ResLook::ReadParameter(int keyword, ResScriptReader& in) {
  switch (keyword) {
    case TOKEN_BLENDMODE:
      blend = in.ReadBlendFlags(blend);
      return true;
    case TOKEN_COLOR:
      color = in.ReadColor();
      return true;
    case TOKEN_ZORDER:
      z = in.ReadFloat();
      return true;
    default:
      return false;
  }
}

// The texture name and a rectangle of four floats, read in the order tx, ty, w, h. Any other
// keyword goes to the look, then to the common part.
bool RTexturedDesc::ReadParameter(int keyword, ResScriptReader& in) {
  switch (keyword) {
    case TOKEN_TEXTURE_PARAM:
      texture = in.ReadText();
      return true;
    case TOKEN_RECT:
      tx = in.ReadFloat();
      ty = in.ReadFloat();
      w = in.ReadFloat();
      h = in.ReadFloat();
      return true;
    default:
      // With || short-circuiting, the common part sees the keyword only when the look did not take
      // it.
      return look.ReadParameter(keyword, in) || ResDesc::ReadParameter(keyword, in);
  }
}

// ---- files, textures, sounds and targets ----

std::uintptr_t RResource::Create(kiteResourceManager*) {
  // A failed load gives a null pointer and so handle 0.
  return AsHandle(kite_->Resource_Load(filename.c_str()));
}

void RResource::Destroy(std::uintptr_t resource) {
  kite_->Resource_Free(reinterpret_cast<void*>(resource));
}

bool RTexture::ReadParameter(int keyword, ResScriptReader& in) {
  // The mipmap flag is read here; a file name or resgroup falls through to RFileDesc.
  if (keyword != TOKEN_MIPMAP) return RFileDesc::ReadParameter(keyword, in);
  mipmap = in.ReadBool();
  return true;
}

std::uintptr_t RTexture::Create(kiteResourceManager*) {
  return kite_->Texture_Load(filename.c_str(), 0, mipmap);
}

void RTexture::Destroy(std::uintptr_t resource) { kite_->Texture_Free(resource); }

std::uintptr_t REffect::Create(kiteResourceManager*) {
  return kite_->Effect_Load(filename.c_str());
}

void REffect::Destroy(std::uintptr_t resource) {
  kite_->Effect_Free(static_cast<kiteEffect>(resource));
}

bool RMusic::ReadParameter(int keyword, ResScriptReader& in) {
  if (keyword != TOKEN_AMPLIFY) return RFileDesc::ReadParameter(keyword, in);
  amplify = in.ReadInt();
  return true;
}

std::uintptr_t RMusic::Create(kiteResourceManager*) {
  kiteMusic music = kite_->Music_Load(filename.c_str());
  // The amplification is applied only when the music was loaded.
  if (music) kite_->Music_SetAmplification(music, amplify);
  return music;
}

void RMusic::Destroy(std::uintptr_t resource) {
  kite_->Music_Free(static_cast<kiteMusic>(resource));
}

std::uintptr_t RStream::Create(kiteResourceManager*) {
  return kite_->Stream_Load(filename.c_str());
}

void RStream::Destroy(std::uintptr_t resource) {
  kite_->Stream_Free(static_cast<kiteStream>(resource));
}

// The size is read as two ints, width first and then height.
bool RTarget::ReadParameter(int keyword, ResScriptReader& in) {
  switch (keyword) {
    case TOKEN_SIZE:
      width = in.ReadInt();
      height = in.ReadInt();
      return true;
    case TOKEN_ZBUFFER:
      zbuffer = in.ReadBool();
      return true;
    default:
      return ResDesc::ReadParameter(keyword, in);
  }
}

std::uintptr_t RTarget::Create(kiteResourceManager*) {
  return kite_->Target_Create(width, height, zbuffer);
}

void RTarget::Destroy(std::uintptr_t resource) { kite_->Target_Free(resource); }

// ---- sprites and animations ----

bool RSprite::ReadParameter(int keyword, ResScriptReader& in) {
  switch (keyword) {
    case TOKEN_HOTSPOT:
      hotX = in.ReadFloat();
      hotY = in.ReadFloat();
      return true;
    case TOKEN_FLIP:
      flipX = in.ReadBool();
      flipY = in.ReadBool();
      return true;
    default:
      return RTexturedDesc::ReadParameter(keyword, in);
  }
}

// Shared by sprites and animations, so both take the same look settings from the script.
void RSprite::ApplyLook(kiteSprite* sprite) const {
  sprite->SetColor(look.color);
  sprite->SetZ(look.z);
  sprite->SetBlendMode(look.blend);
  sprite->SetHotSpot(hotX, hotY);
  sprite->SetFlip(flipX, flipY, false);
}

// A texture that cannot be loaded still gives a sprite, without a texture.
std::uintptr_t RSprite::Create(kiteResourceManager* manager) {
  auto* sprite = new kiteSprite(manager->GetTexture(texture.c_str(), resgroup), tx, ty, w, h);
  ApplyLook(sprite);
  return AsHandle(sprite);
}

void RSprite::Destroy(std::uintptr_t resource) { DeleteHandle<kiteSprite>(resource); }

// Copies every field of this description as an RAnimation, so the frame count, fps and mode
// survive the copy.
std::unique_ptr<ResDesc> RAnimation::Clone() const { return std::make_unique<RAnimation>(*this); }

// The frame count, fps and mode are read here; hotspot, flip, texture and look keywords fall
// through to RSprite.
bool RAnimation::ReadParameter(int keyword, ResScriptReader& in) {
  switch (keyword) {
    case TOKEN_FRAMES:
      frames = in.ReadInt();
      return true;
    case TOKEN_FPS:
      fps = in.ReadFloat();
      return true;
    case TOKEN_MODE:
      mode = in.ReadModeFlags(mode);
      return true;
    default:
      return RSprite::ReadParameter(keyword, in);
  }
}

// Made from the same texture rectangle and look as a sprite, plus the frame count and fps.
std::uintptr_t RAnimation::Create(kiteResourceManager* manager) {
  auto* animation = new kiteAnimation(manager->GetTexture(texture.c_str(), resgroup), frames, fps,
                                      tx, ty, w, h);
  ApplyLook(animation);
  // Placed on the first frame its mode plays: the last one when reversed.
  animation->SetMode(mode);
  return AsHandle(animation);
}

// An animation must be deleted as one: a sprite's destructor is not virtual.
void RAnimation::Destroy(std::uintptr_t resource) { DeleteHandle<kiteAnimation>(resource); }

// ---- fonts, particle systems, meshes and string tables ----

bool RFont::ReadParameter(int keyword, ResScriptReader& in) {
  // Each float keyword paired with the field it fills. A match reads one float into that field and
  // stops.
  const std::pair<int, float*> numbers[] = {{TOKEN_SCALE, &scale},
                                            {TOKEN_PROPORTION, &proportion},
                                            {TOKEN_ROTATION, &rotation},
                                            {TOKEN_TRACKING, &tracking},
                                            {TOKEN_SPACING, &spacing}};
  for (const auto& [token, field] : numbers) {
    if (keyword != token) continue;
    *field = in.ReadFloat();
    return true;
  }
  // Checked after the float table: the mipmap flag, then the look, then the file name and
  // resgroup.
  if (keyword != TOKEN_MIPMAP) {
    return look.ReadParameter(keyword, in) || RFileDesc::ReadParameter(keyword, in);
  }
  mipmap = in.ReadBool();
  return true;
}

std::uintptr_t RFont::Create(kiteResourceManager*) {
  // The font is built from its file; the look's colour, z and blend, then scale, proportion,
  // tracking, spacing and rotation are set on it in turn.
  auto* font = new kiteFont(filename.c_str(), mipmap);
  font->SetColor(look.color);
  font->SetZ(look.z);
  font->SetBlendMode(look.blend);
  font->SetScale(scale);
  font->SetProportion(proportion);
  font->SetTracking(tracking);
  font->SetSpacing(spacing);
  font->SetRotation(rotation);
  return AsHandle(font);
}

void RFont::Destroy(std::uintptr_t resource) { DeleteHandle<kiteFont>(resource); }

bool RParticle::ReadParameter(int keyword, ResScriptReader& in) {
  // Only the sprite's name is read here. The sprite itself is looked up when the system is
  // created.
  if (keyword != TOKEN_SPRITE_PARAM) return RFileDesc::ReadParameter(keyword, in);
  sprite = in.ReadText();
  return true;
}

std::uintptr_t RParticle::Create(kiteResourceManager* manager) {
  // The sprite stays with its own description and the system keeps only the pointer, so that
  // sprite must outlive this system.
  return AsHandle(new kiteParticleSystem(filename.c_str(), manager->GetSprite(sprite.c_str())));
}

void RParticle::Destroy(std::uintptr_t resource) { DeleteHandle<kiteParticleSystem>(resource); }

// The mesh keyword reads two ints, columns and then rows.
bool RDistort::ReadParameter(int keyword, ResScriptReader& in) {
  if (keyword != TOKEN_MESH) return RTexturedDesc::ReadParameter(keyword, in);
  columns = in.ReadInt();
  rows = in.ReadInt();
  return true;
}

// Texture, texture rectangle and blend mode are set first. Clear then receives the look's colour
// and z.
std::uintptr_t RDistort::Create(kiteResourceManager* manager) {
  auto* mesh = new kiteDistortionMesh(columns, rows);
  mesh->SetTexture(manager->GetTexture(texture.c_str(), resgroup));
  mesh->SetTextureRect(tx, ty, w, h);
  mesh->SetBlendMode(look.blend);
  mesh->Clear(look.color, look.z);
  return AsHandle(mesh);
}

void RDistort::Destroy(std::uintptr_t resource) { DeleteHandle<kiteDistortionMesh>(resource); }

std::uintptr_t RStringTable::Create(kiteResourceManager*) {
  // The string table is built straight from its file name; no other parameter is read for it.
  return AsHandle(new kiteStringTable(filename.c_str()));
}

void RStringTable::Destroy(std::uintptr_t resource) { DeleteHandle<kiteStringTable>(resource); }

// Maps a kind constant to a new, empty description whose ReadParameter chain then fills it from
// the script. An unknown kind gives null, which the caller has to check.
std::unique_ptr<ResDesc> NewResDesc(int kind) {
  switch (kind) {
    case RESKIND_SCRIPT: return std::make_unique<RScript>();
    case RESKIND_RESOURCE: return std::make_unique<RResource>();
    case RESKIND_TEXTURE: return std::make_unique<RTexture>();
    case RESKIND_SOUND: return std::make_unique<REffect>();
    case RESKIND_MUSIC: return std::make_unique<RMusic>();
    case RESKIND_STREAM: return std::make_unique<RStream>();
    case RESKIND_TARGET: return std::make_unique<RTarget>();
    case RESKIND_SPRITE: return std::make_unique<RSprite>();
    case RESKIND_ANIMATION: return std::make_unique<RAnimation>();
    case RESKIND_FONT: return std::make_unique<RFont>();
    case RESKIND_PARTICLE: return std::make_unique<RParticle>();
    case RESKIND_DISTORTION: return std::make_unique<RDistort>();
    case RESKIND_STRINGTABLE: return std::make_unique<RStringTable>();
    default: return nullptr;
  }
}
