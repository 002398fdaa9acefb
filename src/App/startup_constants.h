// Texts the program fixes for its whole run. They are constant-initialised,
// so they exist before any code runs and need no destruction at exit, which
// leaves nothing to order among the start-up and exit steps.
#pragma once

// The application text table's own English texts, which stand ahead of the
// entries of its file.
struct BuiltInText {
  const char* text;
  const char* key;
};
constexpr BuiltInText kBuiltInTexts[] = {
    {"Sound card not detected. The game will continue without audio.", "NO_SOUND_CARD"},
    {"Warning!", "WARNING"},
    {"Your screen resolution is not supported for windowed game mode.\n"
     "Game will be automatically switched to full screen.",
     "FORCING_FULLSCREEN"},
    {"The game cannot be switched to windowed mode\nbecause your screen resolution is not supported.",
     "CANNOT_SWITCH_WINDOWED"},
};

// What the application text table gives, followed by the key, for a key it lacks.
constexpr char kMissingTextMarker[] = "$ NO STRING $";
