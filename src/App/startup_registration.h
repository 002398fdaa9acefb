// The start-up registration of every script class, from one ordered table:
// a class's script bases are registered by an earlier row or by the same
// function, so the rows run in table order, each once.
//
// The entry function calls RunStartupRegistration before anything else. It
// does not run from a static initialiser: the binding library numbers each
// class in a template's static member, which each file initialises in the
// order the linker happened to place it, so registering during static
// initialisation could read the numbers before they are made and mix the
// classes up.
#pragma once

#include <vector>

struct lua_State;

struct StartupRegistrationRow {
  int row;
  const char* scriptNames;                     // what the row gives the scripts
  void (*registerBindings)(lua_State* L);      // null until its classes are built
};

const std::vector<StartupRegistrationRow>& StartupRegistrationTable();

// Registers the table's classes into the script host's state (creating the
// host); later calls do nothing. A registration that fails is reported on
// stderr and the others go on.
void RunStartupRegistration();
