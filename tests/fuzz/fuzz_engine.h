// What the fuzz targets share: one headless engine for the whole run, with a
// small render device and its own temporary folder, into which each input is
// written as the file a reader loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/kite.h"

namespace fuzz {

// Created and initiated on first use; released when the process exits.
Kite& Engine();

// The full path of a file in the engine's folder.
std::string PathOf(const char* name);

// Writes the bytes as the file `name` in the engine's folder.
void WriteInput(const char* name, const std::uint8_t* data, std::size_t size);

// Copies a file of the engine's test data (a path below tests/engine/data)
// into the engine's folder as `name`, creating its folder; once per run.
void CopyFixture(const char* fixture, const char* name);

// Draws one frame on the engine's back buffer around the callback.
template <typename Draw>
void DrawFrame(Draw&& draw) {
  Kite& kite = Engine();
  if (!kite.Gfx_BeginScene()) return;
  kite.Gfx_Clear(0);
  draw();
  kite.Gfx_EndScene();
}

}  // namespace fuzz
