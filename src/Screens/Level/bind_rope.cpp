// Ownership of what this file registers: a rope belongs to the entity
// manager from the moment it is made; scripts hold it through CEntityRef and
// never delete it. "Vector" values travel by copy.
#include "Screens/Level/bind_rope.h"

#include "Entities/entity_binding.h"
#include "Screens/Level/rope_simulation.h"

void RegisterRopeSimulationClass(lua_State* L) {
  luabind::module(L)[
      EntityClass<RopeSimulation, CAutoRegisterEntity>("RopeSimulation")
          .def("Initialization", &RopeSimulation::Initialization)
          .def("Update", &RopeSimulation::Update)
          .def("GetPosition", &RopeSimulation::GetPosition)
          .def("SetActive", &RopeSimulation::SetActive)
          .def("SetRect", &RopeSimulation::SetRect)
          .def("Fixed", &RopeSimulation::Fixed)
          .def("SetAngleGravity", &RopeSimulation::SetAngleGravity),
      luabind::def("CreateRopeSimulation", &CreateRopeSimulation)];
}
