// The script face of the GUI controls: one registration function per
// start-up row. The binding library stays in bind_gui.cpp.
#pragma once

struct lua_State;

// "GUIControl" (its base "RefCounter" is registered by the application core).
void RegisterGUIControlClass(lua_State* L);
// "Slider", "CreateSlider".
void RegisterSliderClass(lua_State* L);
// "CheckBox", "CreateCheckBox".
void RegisterCheckBoxClass(lua_State* L);
// "ProgressBar", "CreateProgressBar".
void RegisterProgressBarClass(lua_State* L);
// "Text", "CreateTextField".
void RegisterTextFieldClass(lua_State* L);
// "CTextEntity", "CreateTextEntity", "CreateTextEntityWOLocalization".
void RegisterTextEntityClass(lua_State* L);
// "CButtonExEntity", "CreateButton".
void RegisterButtonClass(lua_State* L);
// "ScreenEntity".
void RegisterScreenEntityClass(lua_State* L);
