// The machinery of the start-up registration: a row of the ordered table
// and the runner. The table itself stands at the top of the program, since
// it names the registration functions of every layer.
//
// The entry function runs the table before anything else. It does not run
// from a static initialiser: the binding library numbers each class in a
// template's static member, which each file initialises in the order the
// linker happened to place it, so registering during static initialisation
// could read the numbers before they are made and mix the classes up.
#pragma once

#include <vector>

struct lua_State;

struct StartupRegistrationRow {
  int row;
  const char* scriptNames;                 // what the row gives the scripts
  void (*registerBindings)(lua_State* L);  // never null
};

// Runs the rows' registration functions in order, each once. A registration
// that fails is reported on stderr and the others go on.
void RunRegistrationRows(const std::vector<StartupRegistrationRow>& rows, lua_State* L);
