// Renderer fields of the engine object.
#pragma once

struct GraphicsState {
  bool device = false;
  bool sceneOpen = false;
};
