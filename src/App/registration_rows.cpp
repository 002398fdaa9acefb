/*
 * Runs each row's registration in order; a row that throws is reported to stderr and later rows
 * still run.
 */
#include <cstdio>
#include <exception>

#include "App/startup_registration.h"

void RunRegistrationRows(const std::vector<StartupRegistrationRow>& rows, lua_State* L) {
  for (const StartupRegistrationRow& row : rows) {
    try {
      row.registerBindings(L);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Registering %s failed: %s\n", row.scriptNames, e.what());
    }
  }
}
