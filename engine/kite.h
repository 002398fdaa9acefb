// The engine interface. Every caller holds a Kite pointer and reaches the
// window, the frame loop, graphics, input, the ini file, the text log and
// resource files through it. The virtual operations are declared in their
// fixed slot order; do not reorder them.
#pragma once

#include <cstdint>

namespace platform {
// Only pointers to these classes appear below, through kiteWindow and kiteCursor, so a declaration
// is enough and callers need not include their definitions.
class Window;
class Cursor;
}

// Callers pass this to kiteCreate, whose comment names the same value; the two must change
// together or every caller gets null.
constexpr int KITE_VERSION = 0x180;

using kiteCallback = bool (*)();
using kiteWindow = platform::Window*;
using kiteCursor = const platform::Cursor*;

// A texture handle is the device texture itself; a target handle is the
// engine's render-target record. Both are 0 when absent.
using kiteTexture = std::uintptr_t;
using kiteTarget = std::uintptr_t;

// Handles of the sound library (unused here: the sound layer is inert).
using kiteEffect = std::uint32_t;
using kiteMusic = std::uint32_t;
using kiteStream = std::uint32_t;
using kiteChannel = std::uint32_t;

// Each state enum is passed only to the setter and getter of its own type, here
// System_SetStateBool and System_GetStateBool, so a number is read in the context of its enum.
enum kiteBoolState {
  Windowed = 1,
  DepthBuffer = 2,
  TextureFilter = 3,
  SoundEnabled = 4,
  RunWhenInactive = 5,
  HideMouse = 6,
  NoEffect = 7,
  TextureClamp = 8,
};

// Each callback is a plain function returning bool, stored with System_SetStateFunc and read back
// with System_GetStateFunc; the last three sit at 50 to 52, apart from the 1 to 29 run of the
// other states.
enum kiteFuncState {
  FrameCallback = 8,
  RenderCallback = 9,
  FocusLostCallback = 10,
  FocusGainCallback = 11,
  GfxRestoreCallback = 12,
  ExitCallback = 13,
  AfterModeSwitchCallback = 14,
  BeforeModeSwitchCallback = 50,
  // The window was minimised or hidden; it shows again. Nobody sees or
  // hears a game in between.
  MinimizeCallback = 51,
  RestoreCallback = 52,
};

// These states hold kiteWindow values, pointers to the platform window, through
// System_SetStateHwnd and System_GetStateHwnd.
enum kiteHwndState {
  WindowHandle = 15,
  ParentWindow = 16,
};

// Plain integers set and read through System_SetStateInt and System_GetStateInt; the three volumes
// and the sample rate belong to the sound calls, which the comment on the handle types calls
// inert.
enum kiteIntState {
  ScreenWidth = 17,
  ScreenHeight = 18,
  ScreenBpp = 19,
  SampleRate = 20,
  EffectVolume = 21,
  MusicVolume = 22,
  StreamVolume = 23,
  FrameRate = 24,
  PowerStatus = 25,
};

enum kiteStringState {
  IconName = 26,
  WindowTitle = 27,
  IniFile = 28,
  LogFile = 29,
};

// Blend word bits (ordinary mode).
constexpr int BLEND_COLORADD = 1;
// The bits are ORed into one word, as kiteQuad::blend holds it: alpha blending with depth writes
// is 2 | 4 = 6. The default is alpha blending alone, with no colour add, depth write or explicit
// bit.
constexpr int BLEND_ALPHABLEND = 2;
constexpr int BLEND_ZWRITE = 4;
constexpr int BLEND_EXPLICIT = 8;
constexpr int BLEND_DEFAULT = BLEND_ALPHABLEND;

// Primitive kinds: the number of vertices per primitive.
constexpr int KITEPRIM_LINES = 2;
// Because a kind is its own vertex count, a batch of n primitives fills n times kind vertices, and
// GraphicsState::MaxPrimitives divides its 4000-vertex buffer by the kind: 2000 lines, 1333
// triples or 1000 quads.
constexpr int KITEPRIM_TRIPLES = 3;
constexpr int KITEPRIM_QUADS = 4;

// Input event kinds and flags.
enum kiteInputType {
  // kiteInputEvent::type holds one of these; the numbering starts at 1, so a zeroed event matches
  // none of them.
  INPUT_KEYDOWN = 1,
  INPUT_KEYUP = 2,
  INPUT_MBUTTONDOWN = 3,
  INPUT_MBUTTONUP = 4,
  INPUT_MOUSEMOVE = 5,
  INPUT_MOUSEWHEEL = 6,
};

// Bits ORed into kiteInputEvent::flags: a key repeat with Shift held carries 0x40 | 0x01 = 0x41.
constexpr int KITEINP_SHIFT = 0x01;
constexpr int KITEINP_CTRL = 0x02;
constexpr int KITEINP_ALT = 0x04;
constexpr int KITEINP_CAPSLOCK = 0x08;
constexpr int KITEINP_SCROLLLOCK = 0x10;
constexpr int KITEINP_NUMLOCK = 0x20;
constexpr int KITEINP_REPEAT = 0x40;

// Virtual-key codes used by the engine and its callers.
enum kiteKey {
  // Digits, letters, keypad digits and function keys run in consecutive codes, so only the first
  // of each run is named: '7' is KITEK_0 + 7 = 0x37, 'C' is KITEK_A + 2 = 0x43, F5 is KITEK_F1 + 4
  // = 0x74.
  KITEK_LBUTTON = 0x01,
  KITEK_RBUTTON = 0x02,
  KITEK_MBUTTON = 0x04,
  KITEK_BACKSPACE = 0x08,
  KITEK_TAB = 0x09,
  KITEK_ENTER = 0x0D,
  KITEK_SHIFT = 0x10,
  KITEK_CTRL = 0x11,
  KITEK_ALT = 0x12,
  KITEK_PAUSE = 0x13,
  KITEK_CAPSLOCK = 0x14,
  KITEK_ESCAPE = 0x1B,
  KITEK_SPACE = 0x20,
  KITEK_PGUP = 0x21,
  KITEK_PGDN = 0x22,
  KITEK_END = 0x23,
  KITEK_HOME = 0x24,
  KITEK_LEFT = 0x25,
  KITEK_UP = 0x26,
  KITEK_RIGHT = 0x27,
  KITEK_DOWN = 0x28,
  KITEK_INSERT = 0x2D,
  KITEK_DELETE = 0x2E,
  KITEK_0 = 0x30,
  KITEK_A = 0x41,
  KITEK_LWIN = 0x5B,
  KITEK_RWIN = 0x5C,
  KITEK_APPS = 0x5D,
  KITEK_NUMPAD0 = 0x60,
  KITEK_MULTIPLY = 0x6A,
  KITEK_ADD = 0x6B,
  KITEK_SUBTRACT = 0x6D,
  KITEK_DECIMAL = 0x6E,
  KITEK_DIVIDE = 0x6F,
  KITEK_F1 = 0x70,
  KITEK_F4 = 0x73,
  KITEK_F10 = 0x79,
  KITEK_F12 = 0x7B,
  KITEK_NUMLOCK = 0x90,
  KITEK_SCROLLLOCK = 0x91,
  KITEK_SEMICOLON = 0xBA,
  KITEK_EQUALS = 0xBB,
  KITEK_COMMA = 0xBC,
  KITEK_MINUS = 0xBD,
  KITEK_PERIOD = 0xBE,
  KITEK_SLASH = 0xBF,
  KITEK_GRAVE = 0xC0,
  KITEK_LBRACKET = 0xDB,
  KITEK_BACKSLASH = 0xDC,
  KITEK_RBRACKET = 0xDD,
  KITEK_APOSTROPHE = 0xDE,
};

// One vertex: 32 bytes, position, ARGB colour and two texture-coordinate sets.
struct kiteVertex {
  float x, y;
  float z;
  std::uint32_t col;
  float tx, ty;
  float tx2, ty2;
};

// Unlike kiteQuad it has no initialisers: a local one holds unspecified values until every field,
// the texture handle and blend word included, is set by the caller.
struct kiteTriple {
  kiteVertex v[3];
  kiteTexture tex;
  int blend;
};

struct kiteQuad {
  kiteVertex v[4];  // clockwise from the top left
  // A handle of 0 means no texture, as the handle types state; together with the blend default a
  // fresh quad draws untextured with alpha blending.
  kiteTexture tex = 0;
  int blend = BLEND_DEFAULT;
  // The second texture starts absent, with offset 0 and scale 1, so its coordinates are left as
  // they are until a caller sets these.
  kiteTexture tex2 = 0;
  int tex2Param = 0;
  float tex2OffsetU = 0, tex2OffsetV = 0;
  float tex2ScaleU = 1, tex2ScaleV = 1;

  // v{} value-initialises all four vertices: position, depth and both coordinate sets are 0 and
  // the colour is 0, fully transparent black, so a caller must set the colour to see the quad.
  kiteQuad() : v{} {}
};

// An input event as Input_GetEvent copies it out.
struct kiteInputEvent {
  int type;
  int key;
  int flags;
  int chr;
  int wheel;
  // The mouse position as floats, the same form Input_GetMousePos reports.
  float x;
  float y;
};

// An abstract interface whose virtual calls go through the slot numbered in each trailing comment,
// so callers built against this declaration index the table by position; adding a method anywhere
// but after the last slot shifts every later one.
class Kite {
 public:
  virtual void Release() = 0;                                   // 0
  virtual bool System_Initiate() = 0;                           // 1
  virtual void System_Shutdown() = 0;                           // 2
  virtual bool System_Start() = 0;                              // 3
  virtual const char* System_GetErrorMessage() = 0;             // 4
  // The implicit this counts as argument 1 to the format attribute, so the format string is
  // argument 2 and the values start at 3, letting the compiler check them against the format as it
  // would for printf.
  virtual void System_Log(const char* format, ...)              // 5
      __attribute__((format(printf, 2, 3))) = 0;
  virtual bool System_Launch(const char* path) = 0;             // 6
  // Default arguments on a virtual function come from the static type at the call, so callers
  // through a Kite pointer get the defaults written here, whatever the implementation declares.
  virtual void System_Snapshot(const char* fileName = nullptr) = 0;  // 7

  // Setters 8 to 12 and getters 13 to 17 pair one to one with the five state enums, in the same
  // order.
  virtual void System_SetStateBool(kiteBoolState state, bool value) = 0;            // 8
  virtual void System_SetStateFunc(kiteFuncState state, kiteCallback value) = 0;    // 9
  virtual void System_SetStateHwnd(kiteHwndState state, kiteWindow value) = 0;      // 10
  virtual void System_SetStateInt(kiteIntState state, int value) = 0;               // 11
  virtual void System_SetStateString(kiteStringState state, const char* value) = 0; // 12
  virtual bool System_GetStateBool(kiteBoolState state) = 0;                        // 13
  virtual kiteCallback System_GetStateFunc(kiteFuncState state) = 0;                // 14
  virtual kiteWindow System_GetStateHwnd(kiteHwndState state) = 0;                  // 15
  virtual int System_GetStateInt(kiteIntState state) = 0;                           // 16
  virtual const char* System_GetStateString(kiteStringState state) = 0;             // 17

  virtual void* Resource_Load(const char* fileName, std::uint32_t* size = nullptr) = 0;  // 18
  virtual void Resource_Free(void* resource) = 0;                                         // 19
  virtual bool Resource_AttachPack(const char* fileName, const char* password = nullptr) = 0;  // 20
  virtual void Resource_RemovePack(const char* fileName) = 0;                             // 21
  virtual void Resource_RemoveAllPacks() = 0;                                             // 22
  virtual char* Resource_MakePath(const char* fileName = nullptr) = 0;                    // 23
  virtual char* Resource_EnumFiles(const char* wildcard = nullptr) = 0;                   // 24
  virtual char* Resource_EnumFolders(const char* wildcard = nullptr) = 0;                 // 25

  virtual void Ini_SetInt(const char* section, const char* name, int value) = 0;          // 26
  virtual int Ini_GetInt(const char* section, const char* name, int defValue) = 0;        // 27
  virtual void Ini_SetFloat(const char* section, const char* name, float value) = 0;      // 28
  virtual float Ini_GetFloat(const char* section, const char* name, float defValue) = 0;  // 29
  virtual void Ini_SetString(const char* section, const char* name, const char* value) = 0;         // 30
  virtual char* Ini_GetString(const char* section, const char* name, const char* defValue) = 0;     // 31

  virtual void Random_Seed(int seed = 0) = 0;                  // 32
  virtual int Random_Int(int min, int max) = 0;                // 33
  virtual float Random_Float(float min, float max) = 0;        // 34

  virtual float Timer_GetTime() = 0;                           // 35
  virtual float Timer_GetDelta() = 0;                          // 36
  virtual int Timer_GetFPS() = 0;                              // 37

  virtual kiteEffect Effect_Load(const char* fileName, std::uint32_t size = 0) = 0;   // 38
  virtual void Effect_Free(kiteEffect eff) = 0;                                        // 39
  virtual kiteChannel Effect_Play(kiteEffect eff) = 0;                                 // 40
  virtual kiteChannel Effect_PlayEx(kiteEffect eff, int volume = 100, int pan = 0,
                                    float pitch = 1.0f, bool loop = false) = 0;        // 41
  virtual kiteMusic Music_Load(const char* fileName, std::uint32_t size = 0) = 0;     // 42
  virtual void Music_Free(kiteMusic mus) = 0;                                          // 43
  virtual kiteChannel Music_Play(kiteMusic mus, bool loop, int order = -1,
                                 int row = -1) = 0;                                    // 44
  virtual void Music_SetAmplification(kiteMusic music, int ampl) = 0;                 // 45
  virtual int Music_GetAmplification(kiteMusic music) = 0;                             // 46
  virtual int Music_GetLength(kiteMusic music) = 0;                                    // 47
  virtual void Music_SetPos(kiteMusic music, int order, int row) = 0;                 // 48
  virtual bool Music_GetPos(kiteMusic music, int* order, int* row) = 0;               // 49
  virtual void Music_SetInstrVolume(kiteMusic music, int instr, int volume) = 0;      // 50
  virtual int Music_GetInstrVolume(kiteMusic music, int instr) = 0;                   // 51
  virtual void Music_SetChannelVolume(kiteMusic music, int channel, int volume) = 0;  // 52
  virtual int Music_GetChannelVolume(kiteMusic music, int channel) = 0;               // 53
  virtual kiteStream Stream_Load(const char* fileName, std::uint32_t size = 0) = 0;   // 54
  virtual void Stream_Free(kiteStream stream) = 0;                                     // 55
  virtual kiteChannel Stream_Play(kiteStream stream, bool loop, int volume = 100) = 0; // 56
  virtual void Channel_SetPanning(kiteChannel chn, int pan) = 0;                       // 57
  virtual void Channel_SetVolume(kiteChannel chn, int volume) = 0;                     // 58
  virtual void Channel_SetPitch(kiteChannel chn, float pitch) = 0;                     // 59
  virtual void Channel_Pause(kiteChannel chn) = 0;                                     // 60
  virtual void Channel_Resume(kiteChannel chn) = 0;                                    // 61
  virtual void Channel_Stop(kiteChannel chn) = 0;                                      // 62
  virtual void Channel_PauseAll() = 0;                                                 // 63
  virtual void Channel_ResumeAll() = 0;                                                // 64
  virtual void Channel_StopAll() = 0;                                                  // 65
  virtual bool Channel_IsPlaying(kiteChannel chn) = 0;                                 // 66
  virtual float Channel_GetLength(kiteChannel chn) = 0;                                // 67
  virtual float Channel_GetPos(kiteChannel chn) = 0;                                   // 68
  virtual void Channel_SetPos(kiteChannel chn, float seconds) = 0;                     // 69
  virtual void Channel_SlideTo(kiteChannel channel, float time, int volume,
                               int pan = -101, float pitch = -1) = 0;                  // 70
  virtual bool Channel_IsSliding(kiteChannel channel) = 0;                             // 71

  virtual void Input_GetMousePos(float* x, float* y) = 0;      // 72
  virtual void Input_SetMousePos(float x, float y) = 0;        // 73
  virtual int Input_GetMouseWheel() = 0;                       // 74
  virtual bool Input_IsMouseOver() = 0;                        // 75
  virtual bool Input_KeyDown(int key) = 0;                     // 76
  virtual bool Input_KeyUp(int key) = 0;                       // 77
  virtual bool Input_GetKeyState(int key) = 0;                 // 78
  virtual const char* Input_GetKeyName(int key) = 0;           // 79
  virtual int Input_GetKey() = 0;                              // 80
  virtual int Input_GetChar() = 0;                             // 81
  virtual bool Input_GetEvent(kiteInputEvent* event) = 0;      // 82

  // A target of 0, the absent handle, draws to the screen, matching GraphicsState::currentTarget
  // being null for the screen.
  virtual bool Gfx_BeginScene(kiteTarget target = 0) = 0;      // 83
  virtual void Gfx_EndScene() = 0;                             // 84
  virtual void Gfx_Clear(std::uint32_t color) = 0;             // 85
  virtual void Gfx_RenderLine(float x1, float y1, float x2, float y2,
                              std::uint32_t color = 0xFFFFFFFF, float z = 0.5f) = 0;  // 86
  virtual void Gfx_RenderTriple(const kiteTriple* triple) = 0;  // 87
  virtual void Gfx_RenderQuad(const kiteQuad* quad) = 0;        // 88
  // The returned array takes at most *maxPrim primitives of primType, each of primType vertices;
  // the number actually written is then passed to Gfx_FinishBatch.
  virtual kiteVertex* Gfx_StartBatch(int primType, kiteTexture tex, kiteTexture tex2,
                                     int blend, int* maxPrim) = 0;             // 89
  virtual void Gfx_FinishBatch(int primCount) = 0;              // 90
  virtual void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) = 0;  // 91
  virtual void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0,
                                float rot = 0, float hscale = 0, float vscale = 0) = 0;  // 92

  // The returned handle is the address of the engine's target record, not a texture;
  // Target_GetTexture gives the texture, which is made anew on each device reset and so should be
  // fetched at each draw rather than kept.
  virtual kiteTarget Target_Create(int width, int height, bool zbuffer) = 0;  // 93
  virtual void Target_Free(kiteTarget target) = 0;                             // 94
  virtual kiteTexture Target_GetTexture(kiteTarget target) = 0;                // 95

  virtual kiteTexture Texture_Create(int width, int height) = 0;              // 96
  virtual kiteTexture Texture_Load(const char* fileName, std::uint32_t size = 0,
                                   bool mipmap = false) = 0;                   // 97
  virtual void Texture_Free(kiteTexture tex) = 0;                              // 98
  // With imageSize false this is level 0 of the device texture; with true it is the size stored in
  // the image file, which may be smaller.
  virtual int Texture_GetWidth(kiteTexture tex, bool imageSize = false) = 0;  // 99
  virtual int Texture_GetHeight(kiteTexture tex, bool imageSize = false) = 0; // 100
  virtual std::uint32_t* Texture_Lock(kiteTexture tex, bool readOnly = true, int left = 0,
                                      int top = 0, int width = 0, int height = 0) = 0;  // 101
  virtual void Texture_Unlock(kiteTexture tex) = 0;                            // 102

  // Stores the cursor the window shows while the system cursor is not hidden.
  virtual void System_SetCursor(kiteCursor cursor) = 0;                        // 103

  // Every character typed this frame, in the order typed: the characters of
  // the frame's key-down events (Input_GetChar gives only the last), as a
  // string ended by a zero; a button-down takes none of them back.
  virtual const char* Input_GetChars() = 0;                                    // 104

 protected:
  // Being protected, the destructor cannot be reached by deleting through a Kite pointer, so the
  // object is ended with Release instead.
  virtual ~Kite() = default;
};

// Returns the one engine object for interface version 0x180 (adding a
// reference), or null for any other version.
Kite* kiteCreate(int version);
