#include "engine/kite_resource_warning.h"

#include "engine/kite_impl.h"

namespace {

kiteWarningSink g_sink = nullptr;

}  // namespace

void kiteSetWarningSink(kiteWarningSink sink) { g_sink = sink; }

void kiteResourceWarning(const std::string& file, const std::string& why) {
  const std::string message = "Cannot load " + file + ": " + why;
  // A resource asked for every frame is told once.
  Kite_Impl* kite = Kite_Impl::Instance();
  if (kite && !kite->toldWarnings.First(message)) return;
  if (g_sink) g_sink(message);
}
