// The start-up registration of every script class, from one ordered table:
// a class's script bases are registered by an earlier row or by the same
// function, so the rows run in table order, each once.
#pragma once

#include <vector>

#include "App/startup_registration.h"

const std::vector<StartupRegistrationRow>& StartupRegistrationTable();

// Registers the table's classes into the script host's state (creating the
// host); later calls do nothing.
void RunStartupRegistration();
