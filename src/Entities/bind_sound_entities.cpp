// Ownership of what this file registers: sound and music entities belong to
// the entity manager, which their factories hand them to; scripts hold them
// through CEntityRef and never delete them. Their tracks belong to the audio
// manager.
#include "Entities/bind_sound_entities.h"

#include <string>

#include "Entities/entity_binding.h"
#include "Entities/music_entity.h"
#include "Entities/sound_entity.h"
#include "framework/entity_manager.h"

using ROZOFramework::CEntity;

namespace {

template <class Entity>
Entity* CreateManaged(const std::string& name) {
  auto* entity = new Entity(name);
  ROZOFramework::CEntityManager::GetCurrent()->AddEntity(entity);
  return entity;
}

// "Stop" without arguments stays the entity's pause, through the virtual
// table; with a boolean it is the music's own stop. Both are defined here so
// that the binding layer chooses between them by the arguments.
void PauseEntity(CMusicEntity* music) { static_cast<CEntity*>(music)->Stop(); }
void StopMusic(CMusicEntity* music, bool fade) { music->Stop(fade); }

}  // namespace

void RegisterSoundEntityClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CSoundEntity, CEntity>("SoundEntity")
          .def("Play", &CSoundEntity::Play)
          .def("StopSound", &CSoundEntity::StopSound)
          .def("SetVolume", &CSoundEntity::SetVolume)
          .def("IsPlaying", &CSoundEntity::IsPlaying),
      luabind::def("CreateSoundEntity", &CreateManaged<CSoundEntity>)];
}

void RegisterMusicEntityClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<CMusicEntity, CEntity>("MusicEntity")
          .def("Play", &CMusicEntity::Play)
          .def("Stop", &StopMusic)
          .def("Stop", &PauseEntity)
          .def("SetVolume", &CMusicEntity::SetVolume),
      luabind::def("CreateMusicEntity", &CreateManaged<CMusicEntity>)];
}
