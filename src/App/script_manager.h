// CScriptManager owns the process's one Lua 5.1 state. Native code enters
// the scripts only through it: run a file, run a text, or call a global
// function (or a script object's method) by name. A script error never
// reaches the native caller: it becomes one line on the console and one
// "Lua error: " row in "Log.html", and the caller carries on.
#pragma once

#include <functional>
#include <string>

struct lua_State;
class CScriptObjectRef;

class CScriptManager {
 public:
  // Receives each script error's message. The console installs its own
  // sink (add the line, show and open the console); until one is installed
  // the messages go to stderr.
  using ConsoleSink = std::function<void(const std::string& message)>;

  // Pushes a call's arguments onto the stack and returns how many it pushed.
  using ArgumentPusher = std::function<int(lua_State*)>;

  // The host, made on first use with the standard and debug libraries, the
  // binding library and the error handler; closed at process exit.
  static CScriptManager* GetInstance();

  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  lua_State* GetLuaState() const { return m_state; }

  // Each returns false after reporting a script error. The stack is left as
  // it was found, results and error values included.
  bool DoString(const std::string& text);
  bool DoFile(const std::string& path);
  bool CallFunction(const std::string& name);
  bool CallFunction(const std::string& name, const ArgumentPusher& pushArguments);
  // The function's first result when it is a string; empty after an error
  // or for any other result.
  std::string CallFunctionForText(const std::string& name, const ArgumentPusher& pushArguments);
  // The function's first result when it is a number. A result of any other
  // type is reported like a script error; false then, as after an error.
  bool CallFunctionForNumber(const std::string& name, const ArgumentPusher& pushArguments, double* number);
  // object[name](object, arguments...)
  bool CallMethod(const CScriptObjectRef& object, const std::string& name, const ArgumentPusher& pushArguments);

  // Writes "Lua error: " and the error value on top of the stack to the log.
  void ReportError();

  // The message of the last script error reported; empty before the first.
  const std::string& GetLastError() const { return m_lastError; }
  // Whether that error ended a call the host stopped because the program is
  // asked to end and the scripts had their time, rather than one of the
  // scripts' own (the same text raised by a script is one of its own).
  bool LastErrorWasTheStop() const { return m_lastErrorWasTheStop; }

  void SetConsoleSink(ConsoleSink sink);

  // The message handler of every protected call into the scripts, the
  // binding library's included: reports the error once and leaves the error
  // value in place.
  static int LuaErrorHandler(lua_State* L);

 private:
  CScriptManager();
  ~CScriptManager();
  static void DestroyInstance();

  bool RunLoadedChunk(int loadResult);
  // Reads a successful call's result from the top of the stack; false
  // makes the call count as failed (the reader reports why).
  using ResultReader = std::function<bool(lua_State*)>;
  // The global function's call; the reader, when given, takes its result.
  bool CallGlobal(const std::string& name, const ArgumentPusher& pushArguments, const ResultReader& readResult);
  bool ProtectedCall(int (*thunk)(lua_State*), const std::function<int()>& pushOperands,
                     const ResultReader& readResult = nullptr);
  void ReportErrorOnTop();
  void Report(const std::string& message);  // console line and log row
  void SendToConsole(const std::string& message) const;
  static void WriteLogRow(const std::string& message);

  lua_State* m_state = nullptr;
  ConsoleSink m_consoleSink;
  std::string m_lastError;
  bool m_lastErrorWasTheStop = false;
};
