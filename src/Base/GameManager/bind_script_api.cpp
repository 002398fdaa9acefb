// Ownership of what this file registers: particle system and sprite
// entities belong to the entity manager, scripts hold them through
// CEntityRef; a particle system belongs to its entity and an animation of
// the resource script to the engine's resource manager, both borrowed. An
// animation from "CreateAnimation" waits in the registry of unowned script
// objects until an owner takes it. The engine object and the sequences of
// strings handed out by value are the engine's and the script's own.
#include "Base/GameManager/bind_script_api.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/localized_strings.h"
#include "Base/GameManager/script_functions.h"
#include "Base/Screen/screen_ex.h"
#include "Entities/animation.h"
#include "Entities/entity_binding.h"
#include "Entities/particle_system_entity.h"
#include "engine/kite_particle.h"
#include "engine/kite_resource_manager.h"
#include "framework/animation_effector.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/engine_pointer.h"
#include "framework/entity_manager.h"
#include "framework/log.h"
#include "framework/sprite_entity.h"
#include "framework/track.h"
#include "framework/unowned_script_objects.h"
#include "framework/utilities.h"

using ROZOFramework::CEngine;
using ROZOFramework::CEntity;
using ROZOFramework::g_pEngine;
using StringVector = std::vector<std::string>;

namespace {

// Music and sounds are loaded a hair under full volume.
constexpr float kLoadVolume = 0.999f;
constexpr const char* kLogPrefix = "Lua: ";

ROZOFramework::CAudioManager& Audio() { return *g_pEngine->GetAudioManager(); }

// ---- particle systems ----

kiteParticleSystem* ParticleSystemOf(const CParticleSystemEntity* entity) { return entity->GetParticleSystem(); }
void StopParticleSystem(kiteParticleSystem* system, bool killParticles) { system->Stop(killParticles); }

// A system's "info" as scripts see it: the system's own settings (a script
// writes "sparks.info.fDirection = x"), reached through the system each
// time, so settings kept past their system are a script error, not freed
// memory.
struct ParticleInfoView {
  CScriptRef<kiteParticleSystem> system;
  kiteParticleSystemInfo& Info() const { return system.Get()->info; }
};
ParticleInfoView InfoOf(kiteParticleSystem* system) { return {{system, "kiteParticleSystemInfo"}}; }
void SetInfo(kiteParticleSystem* system, const ParticleInfoView& info) { system->info = info.Info(); }
float DirectionOf(const ParticleInfoView& info) { return info.Info().direction; }
void SetDirection(const ParticleInfoView& info, float direction) { info.Info().direction = direction; }

// ---- "Engine" ----

void SetCursorSprite(CEngine* engine, const std::string& name) { engine->m_cursorSprite = name; }
std::string CursorSprite(const CEngine* engine) { return engine->m_cursorSprite; }

// ---- "vector_string" ----

std::size_t CheckedIndex(const StringVector& strings, int index, const char* operation) {
  if (index < 0 || static_cast<std::size_t>(index) >= strings.size())
    throw std::runtime_error(std::string("vector_string: ") + operation + " of " + std::to_string(index) +
                             " beyond the size " + std::to_string(strings.size()));
  return static_cast<std::size_t>(index);
}

void PushBackString(StringVector* strings, const std::string& text) { strings->push_back(text); }
std::string StringAt(const StringVector* strings, int index) { return (*strings)[CheckedIndex(*strings, index, "get")]; }
int StringCount(const StringVector* strings) { return static_cast<int>(strings->size()); }
void EraseString(StringVector* strings, int index) {
  strings->erase(strings->begin() + static_cast<std::ptrdiff_t>(CheckedIndex(*strings, index, "erase")));
}

// ---- global functions ----

bool KeyState(int key) { return g_pEngine->GetKite()->Input_GetKeyState(key); }

void MakeKeysBySpline(ROZOFramework::CAnimationEffector* effector, const kiteVector& start, const kiteVector& control1,
                      const kiteVector& end, const kiteVector& control2, int count, float timeScale, float timeOffset) {
  MakePositionKeysBySpline(*effector, start, control1, end, control2, count, timeScale, timeOffset);
}

std::string LocalizedString(const std::string& key) { return CLocalizedStrings::GetInstance()->GetString(key); }
StringVector Explode(const std::string& delimiters, const std::string& text) {
  return ROZOFramework::ExplodeString(delimiters, text);
}

std::string CurrentMusicTrackName() { return Audio().GetCurrentMusicName(); }
void LoadMusic(const std::string& name, const std::string& file) { Audio().LoadMusic(name, file, kLoadVolume); }
void LoadSound(const std::string& name, const std::string& file) {
  if (!Audio().GetSound(name)) Audio().LoadSound(name, file, kLoadVolume);
}
// Without a fade the first track of the name falls silent and rewinds at
// once and stays the current music: its name still reads back, and playing
// it again, even in the same frame, starts it over from the beginning.
void StopMusicAtOnce(const std::string& name) {
  if (ROZOFramework::CMusicTrack* music = Audio().FindMusic(name)) music->StopAtOnce();
}
void TerminateMusic(const std::string& name, bool /*unused*/) { StopMusicAtOnce(name); }
void StopMusic(const std::string& name, bool fade) {
  if (fade) {
    Audio().StopMusic(name, true);
  } else {
    StopMusicAtOnce(name);
  }
}
void PlayMusic(const std::string& name, bool fade) { Audio().PlayMusic(name, fade); }
void StopSound(const std::string& name) { Audio().StopAllSounds(name); }
void PlaySoundCyclic(const std::string& name) { Audio().PlaySound(name, true); }
void PlaySoundOnce(const std::string& name) { Audio().PlaySound(name, false); }

// A nil screen has nothing to give or take the focus.
void ReleaseFocus(CScreenEx* screen) {
  if (screen) g_pEngine->GetEntityManager()->ReleaseFocus(screen);
}
void SetFocusTo(CScreenEx* screen) {
  if (screen) g_pEngine->GetEntityManager()->SetFocusTo(screen);
}
// The screen with the input focus: the current screen, or an overlay that
// took the focus over it without being made current (the pause over a
// level); nil when no screen has it.
CScreenEx* FocusedScreen() {
  const std::vector<CEntity*>& focus = g_pEngine->GetEntityManager()->GetFocusStack();
  return focus.empty() ? nullptr : dynamic_cast<CScreenEx*>(focus.back());
}

CEngine* GetEngine() { return g_pEngine; }

void Log(const std::string& text) { ROZOFramework::CLog::GetInstance()->Info(kLogPrefix + text); }
void LogInt(int value) { Log(std::to_string(value)); }
void LogFloat(float value) {
  std::ostringstream text;
  text << value;
  Log(text.str());
}

kiteVector MousePosition() {
  kiteVector position;
  g_pEngine->GetKite()->Input_GetMousePos(&position.x, &position.y);
  return position;
}

kiteAnimation* ResourceAnimation(const std::string& name) {
  kiteResourceManager* resources = g_pEngine->GetResourceManager();
  return resources ? resources->GetAnimation(name.c_str()) : nullptr;
}

CAnimation* CreateAnimationFromScript(const std::string& texture, float x, float y, float w, float h, int frames,
                                      float fps) {
  CAnimation* animation = CreateAnimation(texture, x, y, w, h, frames, fps);
  ROZOFramework::CUnownedScriptObjects::Instance().Keep(animation);
  return animation;
}

}  // namespace

void RegisterParticleSystemClasses(lua_State* L) {
  using luabind::class_;
  luabind::module(L)[
      EntityClass<CParticleSystemEntity, CEntity>("CParticleSystemEntity")
          .def("GetParticleSystem", &ParticleSystemOf),
      class_<kiteParticleSystem>("kiteParticleSystem")
          .def("Fire", &kiteParticleSystem::Fire)
          .def("Stop", &StopParticleSystem)
          .property("info", &InfoOf, &SetInfo),
      class_<ParticleInfoView>("kiteParticleSystemInfo").property("fDirection", &DirectionOf, &SetDirection)];
}

void RegisterSpriteEntityClass(lua_State* L) {
  luabind::module(L)[EntityClass<ROZOFramework::CSpriteEntity, CEntity>("SpriteEntity")];
}

void RegisterEngineClass(lua_State* L) {
  luabind::module(L)[luabind::class_<CEngine>("Engine")
                         .def("SetCursor", &SetCursorSprite)
                         .def("GetCursor", &CursorSprite)];
}

void RegisterStringVectorClass(lua_State* L) {
  luabind::module(L)[luabind::class_<StringVector>("vector_string")
                         .def("push_back", &PushBackString)
                         .def("get", &StringAt)
                         .def("size", &StringCount)
                         .def("erase", &EraseString)];
}

void RegisterMediaAndFocusFunctions(lua_State* L) {
  using luabind::def;
  luabind::module(L)[
      def("CreateParticleSystemEntity", &CreateParticleSystemEntity),
      def("Input_GetKeyState", &KeyState),
      def("MakePositionKeysBySpline", &MakeKeysBySpline),
      def("GetString", &LocalizedString),
      def("ExplodeString", &Explode),
      def("GetCurrentMusicTrackName", &CurrentMusicTrackName),
      def("LoadMusic", &LoadMusic),
      def("LoadSound", &LoadSound),
      def("TerminateMusic", &TerminateMusic),
      def("StopMusic", &StopMusic),
      def("PlayMusic", &PlayMusic),
      def("StopSound", &StopSound),
      def("PlaySoundCyclic", &PlaySoundCyclic),
      def("PlaySound", &PlaySoundOnce),
      def("ReleaseFocus", &ReleaseFocus),
      def("SetFocusTo", &SetFocusTo),
      def("GetFocusedScreen", &FocusedScreen)];
}

void RegisterEngineAndLogFunctions(lua_State* L) {
  using luabind::def;
  luabind::module(L)[
      def("GetEngine", &GetEngine),
      def("LogFloat", &LogFloat),
      def("LogInt", &LogInt),
      def("Log", &Log),
      def("GetMousePos", &MousePosition),
      def("GetAnimation", &ResourceAnimation),
      def("CreateAnimation", &CreateAnimationFromScript)];
}
