// The script API driven the way a careless or damaged script would drive it.
// Each input starts a headless game (the application with its entity
// manager, the start-up registration and the game manager, as the game
// tests set it up) and becomes a sequence of calls on the registered
// classes' members and the global functions, with numbers (NaN, infinities,
// huge ones), strings, nil, booleans, objects that earlier calls gave back
// and entities destroyed meanwhile as arguments, and frames between the
// calls, and script moves that keep what the game lends past its owner
// (a screen's or a level's timer across a screen pop or a level change, an
// action set from a collected coroutine, the hint list kept after its call).
// A Lua error is an answer; a sanitizer report or an abort is a finding.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>
#include <luabind/make_function.hpp>

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "App/application.h"
#include "App/resource_manager.h"
#include "App/script_manager.h"
#include "counted_frames.h"
#include "Base/GameManager/game_manager.h"
#include "Entities/bind_entities.h"
#include "engine/kite.h"
#include "engine/kite_impl.h"
#include "framework/log.h"
#include "platform/audio_fake.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "startup_registration.h"

namespace {

// Calls and frames of one input, at most.
constexpr int kMaxSteps = 96;
// Objects that earlier calls gave back, kept for later arguments.
constexpr int kPoolSize = 12;
constexpr const char* kLevelScript = "levels/fuzz.lua";

class Game {
 public:
  Game() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("qb-fuzz-script-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder / "save");
    std::filesystem::create_directories(folder / "img");
    std::filesystem::current_path(folder);
    setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
    std::ofstream("app.ini") << "[SYSTEM]\r\nWindowed=1\r\nSysCursor=0\r\n";
    std::filesystem::create_directories(std::filesystem::path(CGameManager::kInitScript).parent_path());
    std::ofstream(CGameManager::kInitScript) << "";
    std::filesystem::create_directories("levels");
    std::ofstream(kLevelScript) << "local level = play_field:GetLevelScreen()\n"
                                   "play_field:CreateObject('A', CreateAnimationByTextureName('img/obj.png'), 100, 100, "
                                   "1, 0, 1, 1)\n"
                                   "local task = CTask('T') task:AddObject('A') level:AddTask(task)\n";
    std::filesystem::copy_file(QB_FUZZ_FIXTURES "/sans14.png", "img/obj.png",
                               std::filesystem::copy_options::overwrite_existing);
    m_folder = folder.string();
    platform::SetClock(&m_clock);
    platform::OverrideDesktopMode(&m_desktop);
    ROZOFramework::CLog* log = ROZOFramework::CLog::GetInstance();
    log->SetClock([] { return ROZOFramework::LogTime{}; });
    log->SetFactsSource([] { return ROZOFramework::SystemFacts{}; });
    RunStartupRegistration();
    RegisterVectorAndRect(State());
    // Script errors are answers here, not news.
    CScriptManager::GetInstance()->SetConsoleSink([](const std::string&) {});
  }

  static lua_State* State() { return CScriptManager::GetInstance()->GetLuaState(); }

  bool Start() {
    Kite* kite = kiteCreate(KITE_VERSION);
    static_cast<Kite_Impl*>(kite)->SetAppFolder(m_folder);
    m_app = std::make_unique<CApplication>();
    m_app->m_saveFolder = m_folder + "/save/";
    m_app->m_width = 800;
    m_app->m_height = 600;
    m_app->SetAudioDeviceOpener(
        [audio = m_audio](const std::string&) -> std::shared_ptr<platform::AudioDevice> { return audio; });
    const bool started = m_app->Init();
    kite->Release();
    if (!started) return false;
    testsupport::UseCountedFrames(*m_app);
    GetGameManager();
    return true;
  }

  void Step(int frames, float dt) {
    testsupport::RunCountedFrames(*m_app, m_clock, frames, dt);
    Timer& timer = GetGameManager()->GetTimer();
    if (!timer.IsPaused()) timer.Update(dt);
  }

  void Post(const platform::Message& message) { static_cast<Kite_Impl*>(m_app->GetKite())->GetWindow().Post(message); }

  // As the program ends: the screens first, then the application with its
  // entity manager, then the game manager.
  void Stop() {
    if (CGameManager* manager = CSingleton<CGameManager>::PeekInstance()) manager->DetachScreens();
    m_app.reset();
    CSingleton<CGameManager>::DestroyInstance();
    CResourceManager::GetInstance()->ReleaseAll();
  }

 private:
  std::string m_folder;
  platform::ManualClock m_clock{1000};
  platform::DisplayMode m_desktop{1280, 1024, 32};
  std::shared_ptr<platform::FakeAudioDevice> m_audio = std::make_shared<platform::FakeAudioDevice>();
  std::unique_ptr<CApplication> m_app;
};

// The registry references of the tables the run keeps: every native function
// the scripts can reach (the globals first, then the classes' members), and
// the pool of objects.
int g_functions = LUA_NOREF;
int g_globalCount = 0;
int g_functionCount = 0;
int g_pool = LUA_NOREF;

void CollectFunctions(lua_State* L) {
  lua_newtable(L);
  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) && luabind::detail::is_luabind_function(L, -1)) {
      lua_pushvalue(L, -1);
      lua_rawseti(L, -4, ++count);
    }
    lua_pop(L, 1);
  }
  g_globalCount = count;
  for (const auto& entry : luabind::detail::class_registry::get_registry(L)->get_classes()) {
    luabind::detail::class_rep* type = entry.second;
    if (type->get_class_type() != luabind::detail::class_rep::cpp_class) continue;
    type->get_table(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      if (lua_iscfunction(L, -1) && luabind::detail::is_luabind_function(L, -1)) {
        lua_pushvalue(L, -1);
        lua_rawseti(L, -5, ++count);
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  g_functionCount = count;
  g_functions = luaL_ref(L, LUA_REGISTRYINDEX);
}

const double kNumbers[] = {0,
                           1,
                           -1,
                           0.5,
                           3,
                           255,
                           1e9,
                           -1e9,
                           1e308,
                           -1e308,
                           2147483648.0,
                           4294967296.0,
                           9007199254740992.0,
                           1e-300,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};

const char* const kTexts[] = {"", "x", "img/obj.png", "IMG\\OBJ.PNG", "Default", "0xFF00FF00", "%s%n%d",
                              "..\\..\\..\\etc\\passwd", "OnUpdate", "Log", "1e400", "-5"};

void PushArgument(lua_State* L, FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 8)) {
    case 0:
      lua_pushnumber(L, input.PickValueInArray(kNumbers));
      break;
    case 1:
      lua_pushnumber(L, input.ConsumeFloatingPoint<double>());
      break;
    case 2:
      lua_pushnumber(L, input.ConsumeIntegralInRange(-2, 12));
      break;
    case 3: {
      const char* text = input.PickValueInArray(kTexts);
      lua_pushstring(L, text);
      break;
    }
    case 4: {
      const std::string text = input.ConsumeRandomLengthString(300);
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case 5:
      lua_pushboolean(L, input.ConsumeBool());
      break;
    case 6:
      lua_pushnil(L);
      break;
    default:
      lua_rawgeti(L, LUA_REGISTRYINDEX, g_pool);
      lua_rawgeti(L, -1, input.ConsumeIntegralInRange(1, kPoolSize));
      lua_remove(L, -2);
      break;
  }
}

// One call of a reachable function; an object it gives back may go to the
// pool. Errors are the script's answer and are dropped.
void Call(lua_State* L, FuzzedDataProvider& input) {
  const int top = lua_gettop(L);
  const int index = input.ConsumeIntegralInRange(1, g_functionCount);
  lua_rawgeti(L, LUA_REGISTRYINDEX, g_functions);
  lua_rawgeti(L, -1, index);
  lua_remove(L, -2);
  int arguments = input.ConsumeIntegralInRange(0, 6);
  // A member mostly gets an object from the pool first, as obj:Method() does.
  if (index > g_globalCount && arguments > 0 && input.ConsumeBool()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_pool);
    lua_rawgeti(L, -1, input.ConsumeIntegralInRange(1, kPoolSize));
    lua_remove(L, -2);
    --arguments;
    for (int i = 0; i < arguments; ++i) PushArgument(L, input);
    ++arguments;
  } else {
    for (int i = 0; i < arguments; ++i) PushArgument(L, input);
  }
  if (lua_pcall(L, arguments, 1, 0) == 0 && lua_type(L, -1) == LUA_TUSERDATA) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_pool);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, input.ConsumeIntegralInRange(1, kPoolSize));
  }
  lua_settop(L, top);
}

// Objects to start from, so that short inputs reach the classes' members;
// a maker that fails leaves its place empty.
void FillPool(lua_State* L) {
  const int loaded = luaL_loadstring(
      L,
      "local makers = { GetGameManager, CreateSprite, function() return CreateAnimationByTextureName('img/obj.png') "
      "end, function() return Vector(1, 2) end, function() return CreateTextEntityWOLocalization('Default', 'x') end, "
      "CreateAnimationEntity, CreateCompositionSequence, function() return CreateCompositionElement('img/obj.png') "
      "end, GetEngine, function() return CreateParticleSystemEntity('none.psi', 'none') end, "
      "function() return CreateButton('', '', '', 'b', nil) end, function() return ExplodeString(',', 'a,b') end }\n"
      "local pool = {}\n"
      "for i = 1, #makers do local ok, made = pcall(makers[i]) if ok then pool[i] = made end end\n"
      "return pool");
  if (loaded != 0 || lua_pcall(L, 0, 1, 0) != 0 || lua_type(L, -1) != LUA_TTABLE) {
    lua_settop(L, 0);
    lua_newtable(L);
  }
  g_pool = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Destroys the pool's object in that place, when it has a Destroy.
void Destroy(lua_State* L, int place) {
  luaL_loadstring(L, "local pool, place = ... local o = pool[place] if type(o) == 'userdata' then o:Destroy() end");
  lua_rawgeti(L, LUA_REGISTRYINDEX, g_pool);
  lua_pushinteger(L, place);
  lua_pcall(L, 2, 0, 0);
  lua_settop(L, 0);
}

// Script moves around what the game lends: each takes the pool and two
// places in it. A failing move is an answer like a failing call.
const char* const kMoves[] = {
    // A screen pushed; the screen and its timer kept.
    "local pool, a, b = ... local s = CreateScreen() GM:SetCurrentScreen(s) pool[a] = s:GetTimer() pool[b] = s",
    // The current screen popped.
    "local s = GM:GetCurrentScreen() if s then s:Destroy() end",
    // A level loaded; its play field's timer and a task kept.
    "local pool, a, b = ... load_level('levels/fuzz.lua') pool[a] = play_field:GetTimer() "
    "pool[b] = play_field:GetLevelScreen():GetTask('A')",
    // The level left.
    "play_field:GetLevelScreen():DestroySelf()",
    // An action set from a coroutine that is then collected.
    "local pool, a = ... local o = pool[a] local co = coroutine.create(function() o:SetAction('Log', {}) "
    "coroutine.yield() end) coroutine.resume(co) co = nil collectgarbage('collect')",
    // The hint list kept past its call, then a hint asked for.
    "local pool, a = ... function GetAdditionalHintObjects(list) pool[a] = list list:push_back('A') end "
    "play_field:GetLevelScreen():GetPanel():ButtonPress('Hint')",
    // A kept value used as a timer.
    "local pool, a = ... TimerDoString('Log(\"late\")', 0, pool[a]) pool[a]:Clear()",
    // A kept value used as a list.
    "local pool, a = ... local l = pool[a] l:push_back('B') l:get(0) l:erase(0) l:size()",
    // A kept value's action replaced.
    "local pool, a = ... pool[a]:SetAction('Log')",
};

void Move(lua_State* L, FuzzedDataProvider& input) {
  luaL_loadstring(L, input.PickValueInArray(kMoves));
  lua_rawgeti(L, LUA_REGISTRYINDEX, g_pool);
  lua_pushinteger(L, input.ConsumeIntegralInRange(1, kPoolSize));
  lua_pushinteger(L, input.ConsumeIntegralInRange(1, kPoolSize));
  lua_pcall(L, 3, 0, 0);
  lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Game* game = new Game;
  if (!game->Start()) std::abort();
  lua_State* L = Game::State();
  if (g_functions == LUA_NOREF) CollectFunctions(L);
  FillPool(L);

  FuzzedDataProvider input(data, size);
  for (int step = 0; step < kMaxSteps && input.remaining_bytes() > 0; ++step) {
    switch (input.ConsumeIntegralInRange(0, 12)) {
      case 0: {
        const float steps[] = {0.125f, 0.001f, 1.0f, 30.0f};
        game->Step(input.ConsumeIntegralInRange(1, 3), input.PickValueInArray(steps));
        break;
      }
      case 1:
        // An entity of the pool destroyed, then the frame that deletes it.
        Destroy(L, input.ConsumeIntegralInRange(1, kPoolSize));
        game->Step(1, 0.125f);
        break;
      case 2: {
        const int x = input.ConsumeIntegralInRange(-10, 810);
        const int y = input.ConsumeIntegralInRange(-10, 610);
        game->Post(platform::MouseMessage(platform::MessageKind::MouseMove, x, y));
        game->Post(platform::MouseMessage(platform::MessageKind::ButtonDown, x, y, 1));
        game->Post(platform::MouseMessage(platform::MessageKind::ButtonUp, x, y, 1));
        game->Step(1, 0.125f);
        break;
      }
      case 3:
        Move(L, input);
        break;
      default:
        Call(L, input);
        break;
    }
  }

  luaL_unref(L, LUA_REGISTRYINDEX, g_pool);
  g_pool = LUA_NOREF;
  lua_settop(L, 0);
  game->Stop();
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
