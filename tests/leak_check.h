// A leak check inside a test: the sanitizer build's leak checker reports
// what is unreachable at the time. Builds without it skip such tests, so
// that every build lists the same tests.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QB_TEST_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_TEST_LEAK_CHECKER 1
#endif
#endif

#ifdef QB_TEST_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace testleaks {

inline bool CheckerPresent() {
#ifdef QB_TEST_LEAK_CHECKER
  return true;
#else
  return false;
#endif
}

// Non-zero when unreachable memory was found (0 without a checker).
inline int Found() {
#ifdef QB_TEST_LEAK_CHECKER
  return __lsan_do_recoverable_leak_check();
#else
  return 0;
#endif
}

}  // namespace testleaks
