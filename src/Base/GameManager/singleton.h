// The process-wide instance of a class: built by the first GetInstance and
// destroyed at process exit. A class whose construction runs code that asks
// for the instance (the game manager runs the start-up script) announces
// itself with Building first, so those calls reach the instance being built
// instead of starting a second construction.
#pragma once

#include <cstdlib>

template <class T>
class CSingleton {
 public:
  static T* GetInstance() {
    if (s_instance) return s_instance;
    if (s_building) return s_building;
    T* made = nullptr;
    {
      // Ends the announcement however the construction ends: one that throws
      // must not leave the freed object announced.
      struct Announcement {
        ~Announcement() { s_building = nullptr; }
      } announcement;
      made = new T;
    }
    // Published only once the constructor has returned.
    s_instance = made;
    static const bool exitHandlerRegistered = (std::atexit(&DestroyInstance), true);
    static_cast<void>(exitHandlerRegistered);
    return s_instance;
  }

  // The instance, or null before the first GetInstance and after
  // DestroyInstance; never builds one.
  static T* PeekInstance() { return s_instance ? s_instance : s_building; }

  // Destroys the instance now; the next GetInstance builds a new one. The
  // exit handler ends here too.
  static void DestroyInstance() {
    T* instance = s_instance;
    s_instance = nullptr;
    delete instance;
  }

  // Called by T's constructor before it runs anything that may ask for the
  // instance.
  static void Building(T* instance) { s_building = instance; }

 private:
  static inline T* s_instance = nullptr;
  static inline T* s_building = nullptr;
};
