// The notification center (order, filters, observers added during a post,
// the lifetime of notifications and their senders) and invocation arguments
// calling script functions and script objects' methods.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <new>
#include <string>
#include <vector>

#include "App/invocation_arg.h"
#include "App/notification.h"
#include "App/notification_center.h"
#include "App/pointer.h"
#include "App/script_manager.h"
#include "App/script_object_ref.h"
#include "startup_registration.h"
#include "script_error_capture.h"
#include "tests/leak_check.h"

namespace {

using apptest::ScriptErrorCapture;

// A sender that counts its destructions. Like a control, it belongs to its
// owner (here the test) unless told to live by its count.
class Sender : public CRefCounter {
 public:
  // The destruction counter may be null, in which case destructions simply go uncounted; the
  // ownership default is OwnedElsewhere, and the release tests pass DeletedAtZero to get a sender
  // that lives by its references.
  explicit Sender(int* destroyed = nullptr, RefOwnership ownership = RefOwnership::OwnedElsewhere)
      : CRefCounter(ownership), m_destroyed(destroyed) {}
  ~Sender() override {
    if (m_destroyed) ++*m_destroyed;
  }

 private:
  // Not owned: points at a counter in the test, or is null.
  int* m_destroyed;
};

// Writes "label:name" for every notification it receives.
class Recorder : public CNotificationInvocationArg {
 public:
  Recorder(std::vector<std::string>* calls, std::string label) : m_calls(calls), m_label(std::move(label)) {}
  // For example, label "changed" and notification "TextChanged" give "changed:TextChanged"; tests
  // compare whole vectors, so the order of calls is checked as well as their presence.
  void Invoke(CNotification* notification) override { m_calls->push_back(m_label + ":" + notification->GetName()); }

 private:
  // Not owned: points at the test's vector, which every recorder shares.
  std::vector<std::string>* m_calls;
  std::string m_label;
};

using Calls = std::vector<std::string>;

// An observer matches on name and sender: an empty name stands for any name, and a null sender
// stands for any sender.
TEST(NotificationCenterTest, ReachesMatchingObserversInRegistrationOrder) {
  CNotificationCenterImpl center;
  Calls calls;
  Sender textField;
  Sender otherField;
  // Empty name and null sender make this the catch-all observer, which is first in every expected
  // list below.
  center.AddObserver(new Recorder(&calls, "any name"), "", nullptr);
  center.AddObserver(new Recorder(&calls, "changed from field"), kTextChangedNotification, &textField);
  center.AddObserver(new Recorder(&calls, "changed"), kTextChangedNotification, nullptr);
  center.AddObserver(new Recorder(&calls, "closed"), "Closed", nullptr);

  struct Post {
    const char* name;
    CRefCounter* sender;
    Calls expected;
  };
  // Each row gives what is posted and the labels expected, in order. The sender filter drops
  // "changed from field" for otherField and for a null sender. The "textchanged" row shows names
  // match case-sensitively. The last row shows an empty name reaches no observer, not even the one
  // registered with "".
  const std::vector<Post> posts = {
      {kTextChangedNotification, &textField, {"any name:TextChanged", "changed from field:TextChanged", "changed:TextChanged"}},
      {kTextChangedNotification, &otherField, {"any name:TextChanged", "changed:TextChanged"}},
      {kTextChangedNotification, nullptr, {"any name:TextChanged", "changed:TextChanged"}},
      {"Closed", &textField, {"any name:Closed", "closed:Closed"}},
      {"textchanged", nullptr, {"any name:textchanged"}},
      {"", &textField, {}},
  };
  for (const Post& post : posts) {
    SCOPED_TRACE(post.name);
    calls.clear();
    // Create's result is handed straight to the post, which releases it, as the release test below
    // checks.
    center.PostNotification(CNotification::Create(post.name, post.sender));
    EXPECT_EQ(calls, post.expected);
  }
  // A null notification must be tolerated.
  center.PostNotification(nullptr);
}

// Observers are not deduplicated: one object registered twice gets two entries, while the null
// callback adds none.
TEST(NotificationCenterTest, TheSameCallbackTwiceFiresTwiceAndNullCallbacksAreIgnored) {
  CNotificationCenterImpl center;
  Calls calls;
  // The test keeps its own reference, so the recorder lives on whatever the center does with its
  // two entries.
  CPointer<Recorder> recorder(new Recorder(&calls, "twice"));
  center.AddObserver(recorder.Get(), "Ping", nullptr);
  center.AddObserver(recorder.Get(), "Ping", nullptr);
  center.AddObserver(nullptr, "Ping", nullptr);
  center.PostNotification(CNotification::Create("Ping", nullptr));
  EXPECT_EQ(calls, (Calls{"twice:Ping", "twice:Ping"}));
}

// Bound to an object, so it can be removed by that object.
class TargetedRecorder : public Recorder {
 public:
  TargetedRecorder(Calls* calls, CRefCounter* target) : Recorder(calls, "targeted"), m_target(target) {}
  // Reporting the target is what lets RemoveObserver(target) find this observer.
  CRefCounter* GetTarget() const override { return m_target; }

 private:
  CRefCounter* m_target;
};

// Removing an unrelated object or null leaves both observers in place, as the first post shows;
// removing the target then drops only the targeted one.
TEST(NotificationCenterTest, RemovingAnObjectRemovesOnlyObserversBoundToIt) {
  CNotificationCenterImpl center;
  Calls calls;
  Sender target;
  Sender unrelated;
  center.AddObserver(new Recorder(&calls, "plain"), "Ping", nullptr);
  center.AddObserver(new TargetedRecorder(&calls, &target), "Ping", nullptr);
  center.RemoveObserver(&unrelated);
  center.RemoveObserver(nullptr);
  center.PostNotification(CNotification::Create("Ping", nullptr));
  EXPECT_EQ(calls, (Calls{"plain:Ping", "targeted:Ping"}));

  calls.clear();
  center.RemoveObserver(&target);
  center.PostNotification(CNotification::Create("Ping", nullptr));
  EXPECT_EQ(calls, (Calls{"plain:Ping"}));
}

// Adds observers while a post runs: enough to make the list move.
class Recruiter : public CNotificationInvocationArg {
 public:
  Recruiter(CNotificationCenter* center, Calls* calls) : m_center(center), m_calls(calls) {}
  // Only the first invocation recruits: m_recruited stops another run from adding another batch.
  // Recruits register for any name, so they match this very post.
  void Invoke(CNotification* notification) override {
    m_calls->push_back("recruiter:" + notification->GetName());
    if (m_recruited) return;
    m_recruited = true;
    for (int i = 0; i < kRecruits; ++i) m_center->AddObserver(new Recorder(m_calls, "recruit"), "", nullptr);
  }
  // Also used to build the expected list: 64 "recruit:Ping" entries.
  static constexpr int kRecruits = 64;

 private:
  CNotificationCenter* m_center;
  Calls* m_calls;
  bool m_recruited = false;
};

// The recruits land after "second" and are still reached by the same post, so the post has to see
// entries appended to the list while it walks it.
TEST(NotificationCenterTest, ObserversAddedDuringAPostAreReachedByThatPost) {
  CNotificationCenterImpl center;
  Calls calls;
  center.AddObserver(new Recruiter(&center, &calls), "Ping", nullptr);
  center.AddObserver(new Recorder(&calls, "second"), "Ping", nullptr);
  center.PostNotification(CNotification::Create("Ping", nullptr));

  Calls expected = {"recruiter:Ping", "second:Ping"};
  expected.insert(expected.end(), Recruiter::kRecruits, "recruit:Ping");
  EXPECT_EQ(calls, expected);
}

// Keeps a reference on every notification it receives.
class Keeper : public CNotificationInvocationArg {
 public:
  // Storing in a CPointer takes a reference, which is the only one left once the post returns.
  void Invoke(CNotification* notification) override { kept.push_back(notification); }
  std::vector<CPointer<CNotification>> kept;
};

TEST(NotificationCenterTest, ThePostReleasesItsNotificationButNotItsSender) {
  CNotificationCenterImpl center;
  CPointer<Keeper> keeper(new Keeper);
  center.AddObserver(keeper.Get(), "Ping", nullptr);

  int senderDestroyed = 0;
  // Count trace: 1 from counted; the live notification adds 1, giving 2; clearing kept frees the
  // notification and brings it back to 1.
  CPointer<Sender> counted(new Sender(&senderDestroyed, RefOwnership::DeletedAtZero));
  center.PostNotification(CNotification::Create("Ping", counted.Get()));
  ASSERT_EQ(keeper->kept.size(), 1u);
  // 1 here means the post dropped the reference Create handed it.
  EXPECT_EQ(keeper->kept[0]->GetRefCount(), 1);  // only the keeper's reference is left
  EXPECT_EQ(counted->GetRefCount(), 2);
  keeper->kept.clear();
  EXPECT_EQ(counted->GetRefCount(), 1);

  // A control starts at count 0 and belongs to the entity manager.
  int controlDestroyed = 0;
  // Default ownership, count 0. One notification is kept and later cleared, and the other is
  // released by its post, yet the count returns to 0 and nothing deletes the control.
  Sender* control = new Sender(&controlDestroyed);
  center.PostNotification(CNotification::Create("Ping", control));
  center.PostNotification(CNotification::Create("Unobserved", control));
  keeper->kept.clear();
  EXPECT_EQ(controlDestroyed, 0);
  EXPECT_EQ(control->GetRefCount(), 0);
  delete control;  // as its owner would
  // counted still holds its sender, so it has not been destroyed.
  EXPECT_EQ(senderDestroyed, 0);
}

TEST(NotificationCenterTest, NoPostedNotificationIsLeaked) {
  // Skipped rather than passed when the build has no leak checker.
  if (!testleaks::CheckerPresent()) GTEST_SKIP() << "needs the sanitizer build's leak checker";
  {
    CNotificationCenterImpl center;
    Calls calls;
    center.AddObserver(new Recorder(&calls, "observer"), "Ping", nullptr);
    center.PostNotification(CNotification::Create("Ping", nullptr));
    center.PostNotification(CNotification::Create("Unobserved", nullptr));
    center.PostNotification(CNotification::Create("", nullptr));
  }
  EXPECT_EQ(testleaks::Found(), 0);
}

TEST(NotificationCenterTest, AnObserverOfADeletedSenderNeverFiresForANewObjectAtItsAddress) {
  CNotificationCenterImpl center;
  Calls calls;
  // Placement new into one buffer forces the successor onto the same address, which ordinary new
  // cannot promise; the ASSERT below confirms it.
  alignas(Sender) unsigned char place[sizeof(Sender)];
  Sender* gone = new (place) Sender();
  center.AddObserver(new Recorder(&calls, "gone sender"), "Ping", gone);
  center.PostNotification(CNotification::Create("Ping", gone));
  EXPECT_EQ(calls, (Calls{"gone sender:Ping"}));
  // The observer still names this address as its sender after the destructor runs.
  gone->~Sender();

  Sender* successor = new (place) Sender();
  ASSERT_EQ(static_cast<void*>(successor), static_cast<void*>(gone));
  calls.clear();
  center.PostNotification(CNotification::Create("Ping", successor));
  // The observer bound to the destroyed sender must not match a new object that happens to reuse
  // its address.
  EXPECT_TRUE(calls.empty());
  successor->~Sender();
}

// Script observers and invocation arguments run in the program's script
// host, with the start-up registration done.
class ScriptCallbackTest : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test, so scripts can reach the NotificationCenter binding.
  static void SetUpTestSuite() { RunStartupRegistration(); }

  // The host comes from a singleton shared by every test in the suite, so each test uses its own
  // global and notification names.
  CScriptManager* Host() const { return CScriptManager::GetInstance(); }
  lua_State* L() const { return Host()->GetLuaState(); }
  ::testing::AssertionResult Holds(const std::string& expression) {
    // Wrapping the expression in assert makes a false value a script error; on failure the message
    // lists the captured console lines.
    if (Host()->DoString("assert(" + expression + ")")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "script errors: " << ::testing::PrintToString(capture.ConsoleLines());
  }
  CScriptObjectRef GlobalObject(const char* name) {
    // Pushes the global, builds the reference from the top slot, then pops, so the Lua stack is
    // left as it was found.
    lua_getglobal(L(), name);
    CScriptObjectRef ref = CScriptObjectRef::FromStack(L(), -1);
    lua_pop(L(), 1);
    return ref;
  }

  // A fresh capture per test fixture.
  ScriptErrorCapture capture;
};

// Script posts and native posts go through the same center. Each post reaches FirstObserver and
// then the catch-all SecondObserver, and the script post comes first, giving four entries.
TEST_F(ScriptCallbackTest, ScriptObserversReceiveNativeAndScriptPostsInOrder) {
  ASSERT_TRUE(Host()->DoString(
      "script_calls = {}\n"
      "function FirstObserver(n) table.insert(script_calls, 'first:' .. n:GetName()) end\n"
      "function SecondObserver(n) table.insert(script_calls, 'second:' .. n:GetName()) end\n"
      "NotificationCenter:AddObserver('FirstObserver', 'OrderTest', nil)\n"
      "NotificationCenter:AddObserver('SecondObserver', '', nil)\n"
      "NotificationCenter:PostNotification('OrderTest', nil)"));
  CNotificationCenter::GetInstance()->PostNotification(CNotification::Create("OrderTest", nullptr));
  EXPECT_TRUE(Holds("table.concat(script_calls, ',') == "
                    "'first:OrderTest,second:OrderTest,first:OrderTest,second:OrderTest'"));
  EXPECT_TRUE(capture.ConsoleLines().empty());
}

// A missing global reports "attempt to call a nil value", a failing one reports its error text,
// and LastObserver still runs. The same two messages reach both the console and the error log.
TEST_F(ScriptCallbackTest, AFailingOrMissingScriptObserverIsReportedAndThePostGoesOn) {
  ASSERT_TRUE(Host()->DoString(
      "function FailingObserver(n) error('observer failed') end\n"
      "function LastObserver(n) last_observer_ran = true end\n"
      "NotificationCenter:AddObserver('MissingObserver', 'GoesOn', nil)\n"
      "NotificationCenter:AddObserver('FailingObserver', 'GoesOn', nil)\n"
      "NotificationCenter:AddObserver('LastObserver', 'GoesOn', nil)"));
  const int top = lua_gettop(L());
  CNotificationCenter::GetInstance()->PostNotification(CNotification::Create("GoesOn", nullptr));
  // Failed calls must leave nothing behind on the Lua stack.
  EXPECT_EQ(lua_gettop(L()), top);
  EXPECT_TRUE(Holds("last_observer_ran"));
  ASSERT_EQ(capture.ConsoleLines().size(), 2u);
  EXPECT_EQ(capture.ConsoleLines()[0], "attempt to call a nil value");
  EXPECT_NE(capture.ConsoleLines()[1].find("observer failed"), std::string::npos);
  EXPECT_EQ(capture.LogErrorMessages(), capture.ConsoleLines());
}

TEST_F(ScriptCallbackTest, AScriptMayKeepANotificationAfterThePost) {
  ASSERT_TRUE(Host()->DoString(
      "function KeepNotification(n) kept_notification = n end\n"
      "NotificationCenter:AddObserver('KeepNotification', 'Keep', nil)"));
  // Count trace: 1 from sender, plus 1 from the notification the script keeps, giving 2; after the
  // script drops it and collects, it is back to 1.
  CPointer<Sender> sender(new Sender(nullptr, RefOwnership::DeletedAtZero));
  CNotificationCenter::GetInstance()->PostNotification(CNotification::Create("Keep", sender.Get()));
  EXPECT_EQ(sender->GetRefCount(), 2);  // ours, and the kept notification's
  EXPECT_TRUE(Holds("kept_notification:GetName() == 'Keep'"));
  EXPECT_TRUE(Holds("kept_notification:GetObject() ~= nil"));

  // The kept notification's reference goes away only once Lua has collected it.
  ASSERT_TRUE(Host()->DoString("kept_notification = nil collectgarbage('collect')"));
  EXPECT_EQ(sender->GetRefCount(), 1);
}

TEST_F(ScriptCallbackTest, InvocationArgumentCallsAGlobalFunction) {
  ASSERT_TRUE(Host()->DoString("function OnGlobalInvoke(n) global_invoked_with = n:GetName() end"));
  // Built with a name only, the invocation calls the global function of that name with the
  // notification.
  CPointer<CScriptInvocationArg<CNotification*>> callback(
      new CScriptInvocationArg<CNotification*>("OnGlobalInvoke"));
  CPointer<CNotification> notification(CNotification::Create("Global", nullptr));
  callback->Invoke(notification.Get());
  EXPECT_TRUE(Holds("global_invoked_with == 'Global'"));
}

TEST_F(ScriptCallbackTest, InvocationArgumentCallsAMethodOfAScriptObject) {
  ASSERT_TRUE(Host()->DoString(
      "plain_handler = { calls = 0 }\n"
      "function plain_handler:OnEvent(n) self.calls = self.calls + 1 self.last = n:GetName() end\n"
      "class 'Listener'\n"
      "function Listener:__init() self.calls = 0 end\n"
      "function Listener:OnEvent(n) self.calls = self.calls + 1 self.last = n:GetName() end\n"
      "listener = Listener()"));
  CPointer<CNotification> notification(CNotification::Create("Method", nullptr));
  // One plain table with a colon method and one luabind class instance. Two invocations each must
  // give calls == 2, which shows self reached the right object.
  for (const char* object : {"plain_handler", "listener"}) {
    SCOPED_TRACE(object);
    CPointer<CScriptInvocationArg<CNotification*>> callback(
        new CScriptInvocationArg<CNotification*>("OnEvent", GlobalObject(object)));
    callback->Invoke(notification.Get());
    callback->Invoke(notification.Get());
    EXPECT_TRUE(Holds(std::string(object) + ".calls == 2 and " + object + ".last == 'Method'"));
  }
  EXPECT_TRUE(capture.ConsoleLines().empty());
}

// A failing method and a missing method are each reported, in the order invoked, and the Lua stack
// ends where it began.
TEST_F(ScriptCallbackTest, AFailingOrMissingMethodIsReportedAndTheCallerGoesOn) {
  ASSERT_TRUE(Host()->DoString(
      "failing_handler = {}\n"
      "function failing_handler:OnEvent(n) error('handler failed on ' .. n:GetName()) end"));
  CPointer<CNotification> notification(CNotification::Create("Broken", nullptr));
  const int top = lua_gettop(L());
  CPointer<CScriptInvocationArg<CNotification*>> failing(
      new CScriptInvocationArg<CNotification*>("OnEvent", GlobalObject("failing_handler")));
  CPointer<CScriptInvocationArg<CNotification*>> missing(
      new CScriptInvocationArg<CNotification*>("NoSuchMethod", GlobalObject("failing_handler")));
  failing->Invoke(notification.Get());
  missing->Invoke(notification.Get());
  EXPECT_EQ(lua_gettop(L()), top);
  ASSERT_EQ(capture.ConsoleLines().size(), 2u);
  EXPECT_NE(capture.ConsoleLines()[0].find("handler failed on Broken"), std::string::npos);
  EXPECT_EQ(capture.ConsoleLines()[1], "attempt to call a nil value");
  EXPECT_EQ(capture.LogErrorMessages(), capture.ConsoleLines());
}

}  // namespace
