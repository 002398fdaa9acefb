// Path files for the path walker: read into an effector, sampled as a
// B-spline where the file asks for one, and walked for a few updates.
#include <memory>

#include "Entities/path_move_effector.h"
#include "framework/entity.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Engine();
  fuzz::WriteInput("fuzz_path.xml", data, size);
  ROZOFramework::CEntity target;
  auto walker = std::make_unique<PathMoveEffector>(fuzz::PathOf("fuzz_path.xml"));
  walker->AttachTo(&target);
  walker->GetLength();
  for (int i = 0; i < 4; ++i) walker->Update(0.25f);
  return 0;
}
