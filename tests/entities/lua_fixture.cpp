/*
 * Implements the LuaTest fixture: SetUp gives each test a fresh current folder, environment,
 * clock, desktop mode and a started CApplication, and TearDown undoes them while the process-wide
 * Lua state and resource cache outlive each test. Scripts run through Run, and Number, Text and
 * Bool read values back through a temporary global. Step runs counted frames on the manual clock,
 * and the input helpers post window messages that the next Step delivers. Results are read from
 * outside: log rows parsed from the HTML log in the save folder, the live-entity count, and the
 * render device's back buffer, compared per colour channel.
 */
#include "lua_fixture.h"

#include "App/resource_manager.h"

#include <png.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "App/script_manager.h"
#include "counted_frames.h"
#include "Entities/bind_entities.h"
#include "engine/kite_impl.h"
#include "framework/count_base.h"
#include "framework/log.h"
#include "startup_registration.h"
#include "tests/framework/reported_rows.h"

namespace entitytest {
namespace {

void RegisterOnce() {
  // The Lua state lives for the whole process, so its classes are
  // registered once, as at start-up.
  static const bool registered = [] {
    RunStartupRegistration();
    RegisterVectorAndRect(CScriptManager::GetInstance()->GetLuaState());
    return true;
  }();
  // Only marks the flag as used.
  static_cast<void>(registered);
}

// The text from `from` up to the first `end` after it, or to the end of the text when there is
// none; e.g. "Error:x" from 0 with end ":" gives "Error".
std::string Between(const std::string& text, std::size_t from, const std::string& end) {
  const std::size_t to = text.find(end, from);
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace

void LuaTest::SetUp() {
  // Kept so that TearDown can restore the directory the process had before.
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  save_ = dir_ / "save/";
  std::filesystem::create_directories(save_);
  // The last argument of 1 overwrites any value the environment already had.
  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  frameworktest::WriteFile(dir_ / "app.ini", "[SYSTEM]\r\nWindowed=1\r\nSysCursor=0\r\n");
  // Both overrides must be in place before Init, which reads the clock and the desktop mode.
  platform::SetClock(&clock_);
  platform::OverrideDesktopMode(&desktop_);
  ROZOFramework::CLog* log = ROZOFramework::CLog::GetInstance();
  // Value-initialised time and facts, so log rows do not depend on the real clock or machine.
  log->SetClock([] { return ROZOFramework::LogTime{}; });
  log->SetFactsSource([] { return ROZOFramework::SystemFacts{}; });
  RegisterOnce();
  // Script errors are read from the log; the console, which would show them
  // on the screen, stays out of the pictures.
  CScriptManager::GetInstance()->SetConsoleSink(
      [this](const std::string& message) { consoleLines_.push_back(message); });

  // The program runs from its own folder: the engine's application folder
  // and the current directory are one, here the test's.
  Kite* kite = kiteCreate(KITE_VERSION);
  static_cast<Kite_Impl*>(kite)->SetAppFolder(dir_.Path());
  app_ = MakeApplication();
  app_->m_saveFolder = save_;
  app_->m_width = 800;
  app_->m_height = 600;
  // The lambda holds its own shared_ptr to the fake device and returns it for any name, so Audio()
  // sees each stream the application opens.
  app_->SetAudioDeviceOpener([audio = audio_](const std::string&) -> std::shared_ptr<platform::AudioDevice> {
    return audio;
  });
  // Runs in the fixture's folder before Init, so the files and settings it writes are there at
  // start.
  PrepareStart(*app_);
  const bool started = app_->Init();
  // Held until the application holds the engine itself: the engine and its
  // application folder would go with the last reference.
  kite->Release();
  ASSERT_TRUE(started);
  testsupport::UseCountedFrames(*app_);
}

// After this, TearDown's reset finds nothing left to end.
void LuaTest::ShutDown() { app_.reset(); }

void LuaTest::TearDown() {
  // The application goes first, before the cache release and before the overrides it might still
  // use are removed.
  app_.reset();
  // The cache lives for the process, the engine only for the test: its
  // fonts and textures go with the engine that loaded them.
  CResourceManager::GetInstance()->ReleaseAll();
  CScriptManager::GetInstance()->SetConsoleSink(nullptr);
  ROZOFramework::CLog::GetInstance()->SetPath("");
  platform::OverrideDesktopMode(nullptr);
  platform::SetClock(nullptr);
  unsetenv("XDG_DATA_HOME");
  // Restored last, once nothing else needs the fixture's folder.
  std::filesystem::current_path(previous_);
}

bool LuaTest::Run(const std::string& lua) { return CScriptManager::GetInstance()->DoString(lua); }

namespace {

// Pushes the expression's value, or nil when it fails.
void PushValue(const std::string& expression) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  // The parentheses make any expression assignable and cut a call's several results down to one;
  // on failure the test records a non-fatal failure and nil is pushed, so each caller still pops
  // exactly one slot.
  if (!CScriptManager::GetInstance()->DoString("__fixture_value = (" + expression + ")")) {
    ADD_FAILURE() << "the expression failed: " << expression;
    lua_pushnil(L);
    return;
  }
  lua_getglobal(L, "__fixture_value");
  // Clearing the global keeps the fixture from holding the value, such as an entity value, past
  // this read.
  lua_pushnil(L);
  lua_setglobal(L, "__fixture_value");
}

}  // namespace

double LuaTest::Number(const std::string& expression) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  PushValue(expression);
  EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER) << expression;
  // A value of the wrong type has already been reported; 0 is returned and the one pushed slot is
  // still popped to keep the stack balanced.
  const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return value;
}

std::string LuaTest::Text(const std::string& expression) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  PushValue(expression);
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING) << expression;
  std::string value;
  if (lua_type(L, -1) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    value.assign(text, length);
  }
  lua_pop(L, 1);
  return value;
}

bool LuaTest::Bool(const std::string& expression) {
  lua_State* L = CScriptManager::GetInstance()->GetLuaState();
  PushValue(expression);
  EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN) << expression;
  // lua_toboolean reads nil as false, so a failed expression gives false.
  const bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

// Each frame advances the manual clock by dt.
void LuaTest::Step(int frames, float dt) { testsupport::RunCountedFrames(*app_, clock_, frames, dt); }

void LuaTest::Post(const platform::Message& message) {
  static_cast<Kite_Impl*>(app_->GetKite())->GetWindow().Post(message);
}

void LuaTest::MoveMouse(int x, int y) { Post(platform::MouseMessage(platform::MessageKind::MouseMove, x, y)); }

void LuaTest::PressMouse(int button) {
  float x = 0, y = 0;
  // The press uses the engine's mouse position, which a MoveMouse changes only once a Step has
  // delivered it; ClickAt runs a frame between the two for that reason.
  app_->GetKite()->Input_GetMousePos(&x, &y);
  Post(platform::MouseMessage(platform::MessageKind::ButtonDown, static_cast<int>(x), static_cast<int>(y), button));
}

void LuaTest::ReleaseMouse(int button) {
  float x = 0, y = 0;
  app_->GetKite()->Input_GetMousePos(&x, &y);
  Post(platform::MouseMessage(platform::MessageKind::ButtonUp, static_cast<int>(x), static_cast<int>(y), button));
}

void LuaTest::ClickAt(int x, int y) {
  MoveMouse(x, y);
  Step();
  PressMouse(1);
  Step();
  ReleaseMouse(1);
  Step();
}

void LuaTest::PressKey(int key) { Post(platform::KeyMessage(platform::MessageKind::KeyDown, key)); }
void LuaTest::ReleaseKey(int key) { Post(platform::KeyMessage(platform::MessageKind::KeyUp, key)); }

void LuaTest::TypeChar(char c) {
  const unsigned char character = static_cast<unsigned char>(c);
  // Lowercase letters send the uppercase key code, and anything else sends its own byte as the
  // key; e.g. 'b' gives key 'B' with character 'b', and '\b' gives key 8; only the key-down
  // carries the character.
  const int key = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : character;
  Post(platform::KeyMessage(platform::MessageKind::KeyDown, key, character));
  Post(platform::KeyMessage(platform::MessageKind::KeyUp, key));
}

std::vector<std::string> LuaTest::LogRows() const {
  // The log is flushed first so the file holds every row written so far, then each counted repeat
  // is expanded into rows of its own.
  frameworktest::FlushLog();
  return frameworktest::ExpandRepeats(WrittenRows());
}

std::vector<std::string> LuaTest::WrittenRows() const {
  static const std::string kRowStart = "<FONT color=\"black\" size=\"2\">\n\t\t<STRONG><FONT color=\"";
  static const std::string kLabelEnd = ":</FONT>\n\t\t</STRONG></FONT>";
  static const std::string kRowEnd = "\t</FONT></TD>\n</TR>";
  const std::string document = frameworktest::ReadFile(save_ + "Log.html");
  std::vector<std::string> rows;
  // For each row start, the kind is the label after the tag's closing quote and bracket, up to the
  // label end; the text then runs to the row end, and the search resumes from there.
  for (std::size_t at = document.find(kRowStart); at != std::string::npos; at = document.find(kRowStart, at)) {
    at = document.find("\">", at + kRowStart.size()) + 2;
    const std::string kind = Between(document, at, kLabelEnd);
    at += kind.size() + kLabelEnd.size();
    rows.push_back(kind + ": " + Between(document, at, kRowEnd));
  }
  return rows;
}

namespace {

// Keeps only the rows that begin with the prefix, each with the prefix removed.
std::vector<std::string> RowsAfter(const std::vector<std::string>& rows, const std::string& prefix) {
  std::vector<std::string> texts;
  for (const std::string& row : rows)
    if (row.compare(0, prefix.size(), prefix) == 0) texts.push_back(row.substr(prefix.size()));
  return texts;
}

}  // namespace

std::vector<std::string> LuaTest::LuaRows() const { return RowsAfter(LogRows(), "Info: Lua: "); }

std::vector<std::string> LuaTest::LuaErrors() const {
  std::vector<std::string> errors;
  for (const std::string& row : LogRows()) {
    // The marker may follow any kind; 13 is the length of ": Lua error: ", so only the message
    // after it is kept.
    const std::size_t at = row.find(": Lua error: ");
    if (at != std::string::npos) errors.push_back(row.substr(at + 13));
  }
  return errors;
}

::testing::AssertionResult LuaTest::FailsWithOneError(const std::string& lua, const std::string& message) {
  // Errors logged earlier in the test are counted first, so only those this script text adds are
  // judged.
  const std::size_t before = LuaErrors().size();
  if (Run(lua)) return ::testing::AssertionFailure() << "no script error";
  const std::vector<std::string> errors = LuaErrors();
  if (errors.size() != before + 1) return ::testing::AssertionFailure() << errors.size() - before << " script errors";
  if (errors.back().find(message) == std::string::npos)
    return ::testing::AssertionFailure() << "the error reads \"" << errors.back() << "\"";
  return ::testing::AssertionSuccess();
}

int LuaTest::LiveEntities() const { return ROZOFramework::CCountBase::GetLiveCount(); }

std::uint32_t LuaTest::Pixel(int x, int y) const {
  const platform::SurfacePixels pixels = static_cast<Kite_Impl*>(app_->GetKite())->GetRenderDevice()->BackBuffer();
  if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) {
    ADD_FAILURE() << "no pixel at " << x << ", " << y;
    return 0;
  }
  // The row stride is pitch, in pixels, which may be larger than the width.
  return pixels.pixels[y * pixels.pitch + x];
}

namespace {

bool ColorsNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  // Shifts 0, 8 and 16 pick the blue, green and red bytes; the alpha byte is ignored. E.g.
  // 0xFF01FE00 against 0xFF00FF00 with tolerance 2 differs by 1 in red and green, so it is near.
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((actual >> shift) & 0xFFu);
    const int e = static_cast<int>((expected >> shift) & 0xFFu);
    if (a - e > tolerance || e - a > tolerance) return false;
  }
  return true;
}

}  // namespace

::testing::AssertionResult LuaTest::PixelNear(int x, int y, std::uint32_t color, int tolerance) const {
  const std::uint32_t actual = Pixel(x, y);
  if (ColorsNear(actual, color, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << "(" << std::dec << x << ", " << y << ") is 0x" << std::hex
                                       << actual << ", not near 0x" << color;
}

::testing::AssertionResult LuaTest::FrameNear(const std::function<std::uint32_t(int x, int y)>& expected,
                                              int tolerance) const {
  const platform::SurfacePixels pixels = static_cast<Kite_Impl*>(app_->GetKite())->GetRenderDevice()->BackBuffer();
  int differing = 0;
  std::string first;
  // Every pixel is checked, so the failure gives the full count, while only the first differing
  // pixel in row order is described.
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t actual = pixels.pixels[y * pixels.pitch + x];
      const std::uint32_t wanted = expected(x, y);
      if (ColorsNear(actual, wanted, tolerance)) continue;
      if (differing++ == 0) {
        std::ostringstream where;
        where << "(" << x << ", " << y << ") is 0x" << std::hex << actual << ", not near 0x" << wanted;
        first = where.str();
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ; the first: " << first;
}

void LuaTest::WriteFile(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path path = dir_ / relative;
  // Parent folders are created, so a relative path such as "a/b.png" needs no prior setup.
  std::filesystem::create_directories(path.parent_path());
  frameworktest::WriteFile(path.string(), bytes);
}

void LuaTest::WritePng(const std::string& relative, int width, int height, std::uint32_t argb) const {
  // The product is taken in size_t so that width times height is not computed in int.
  WritePng(relative, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
}

void LuaTest::WritePng(const std::string& relative, int width, int height,
                       const std::vector<std::uint32_t>& texels) const {
  // An ASSERT in a void function ends only this function; the caller goes on with the failure
  // recorded.
  ASSERT_EQ(texels.size(), static_cast<std::size_t>(width) * height) << relative;
  WritePngFile(dir_ / relative, width, height, texels);
}

void LuaTest::SaveFramePng(const std::string& path) const {
  const platform::SurfacePixels pixels = static_cast<Kite_Impl*>(app_->GetKite())->GetRenderDevice()->BackBuffer();
  std::vector<std::uint32_t> texels;
  texels.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) texels.push_back(pixels.pixels[y * pixels.pitch + x] | 0xFF000000u);
  WritePngFile(path, pixels.width, pixels.height, texels);
}

void LuaTest::WritePngFile(const std::filesystem::path& path, int width, int height,
                           const std::vector<std::uint32_t>& texels) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // Converts ARGB to the byte order R, G, B, A that PNG_FORMAT_RGBA expects; e.g. 0x80FF0000
  // becomes FF 00 00 80.
  std::vector<std::uint8_t> rgba(texels.size() * 4);
  for (std::size_t i = 0; i < texels.size(); ++i) {
    const std::uint32_t argb = texels[i];
    rgba[i * 4] = static_cast<std::uint8_t>(argb >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(argb);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means the rows are packed one after another, width times 4 bytes each.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) << path;
}

}  // namespace entitytest
