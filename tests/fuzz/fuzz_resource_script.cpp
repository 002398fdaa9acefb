// Resource scripts: parsed (with their includes), every described resource
// created, and the drawable ones updated and drawn. The run's folder holds
// a texture, a font, a particle file and a string table under the names the
// seed scripts use.
#include "engine/kite_animation.h"
#include "engine/kite_distort.h"
#include "engine/kite_font.h"
#include "engine/kite_particle.h"
#include "engine/kite_resource_desc.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "fuzz_engine.h"

namespace {

// Walks each drawable kind's descriptions, linked through next, and fetches each resource by its
// name; a fetch that gives null is skipped, so a description whose resource failed to be created
// draws nothing. It must run between the scene's begin and end, as DrawFrame gives it.
void DrawEverything(kiteResourceManager& manager) {
  for (const ResDesc* d = manager.FirstDesc(RESKIND_SPRITE); d; d = d->next) {
    if (kiteSprite* sprite = manager.GetSprite(d->name.c_str())) {
      sprite->Render(8, 8);
      sprite->RenderEx(32, 32, 0.5f, 2.0f);
    }
  }
  for (const ResDesc* d = manager.FirstDesc(RESKIND_ANIMATION); d; d = d->next) {
    if (kiteAnimation* animation = manager.GetAnimation(d->name.c_str())) {
      animation->Play();
      animation->Update(0.25f);
      animation->Render(16, 16);
    }
  }
  for (const ResDesc* d = manager.FirstDesc(RESKIND_FONT); d; d = d->next) {
    if (kiteFont* font = manager.GetFont(d->name.c_str())) font->Render(32, 32, KITETEXT_CENTER, "Ab\n1");
  }
  for (const ResDesc* d = manager.FirstDesc(RESKIND_PARTICLE); d; d = d->next) {
    // The system is fired before its update, so the update and render run on particles the file's
    // values produced.
    if (kiteParticleSystem* system = manager.GetParticleSystem(d->name.c_str())) {
      system->FireAt(32, 32);
      system->Update(0.1f);
      system->Render();
    }
  }
  for (const ResDesc* d = manager.FirstDesc(RESKIND_DISTORTION); d; d = d->next) {
    if (kiteDistortionMesh* mesh = manager.GetDistortionMesh(d->name.c_str())) {
      mesh->SetDisplacement(1, 1, 3, 4, KITEDISP_NODE);
      mesh->Render(4, 4);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Places the files under the names the seed scripts refer to; copying happens only once per run.
  fuzz::CopyFixture("sans14.png", "res/hero.png");
  fuzz::CopyFixture("sans14.png", "sans14.png");
  fuzz::CopyFixture("sans14.fnt", "res/title.fnt");
  fuzz::CopyFixture("particles/spark.psi", "res/sparks.psi");
  fuzz::CopyFixture("res/texts.txt", "res/texts.txt");
  // The input is the script the manager parses on the next line.
  fuzz::WriteInput("fuzz.res", data, size);
  kiteResourceManager manager("fuzz.res");
  manager.Precache(0);
  // Targets and string tables are never drawn, so they are only fetched; each string table is
  // fetched with its own resource group.
  for (const ResDesc* d = manager.FirstDesc(RESKIND_TARGET); d; d = d->next) {
    manager.GetTarget(d->name.c_str());
  }
  for (const ResDesc* d = manager.FirstDesc(RESKIND_STRINGTABLE); d; d = d->next) {
    manager.GetStringTable(d->name.c_str(), d->resgroup);
  }
  fuzz::DrawFrame([&] { DrawEverything(manager); });
  // Purged only after the frame has ended, so nothing is freed while the scene still draws it.
  manager.Purge(0);
  return 0;
}
