// A resource that cannot be loaded (missing, damaged, refused by a limit) is
// told to the layer above once per run and message, naming the file and why:
// the framework turns it into a Warning row of "Log.html", where a content
// author looks. Apart from this, the engine's text log "app.log" gets its own
// line for every load that fails.
#pragma once

#include <string>

using kiteWarningSink = void (*)(const std::string& message);

// Null: warnings go nowhere.
void kiteSetWarningSink(kiteWarningSink sink);

// "Cannot load <file>: <why>", unless this engine object has told it before.
void kiteResourceWarning(const std::string& file, const std::string& why);
