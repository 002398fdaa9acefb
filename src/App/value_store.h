// Named values of mixed types (int, bool, float, text): a control's
// attributes. A name holds one value of one type; asking for another type
// finds nothing. Names compare exactly, letter case included.
#pragma once

#include <map>
#include <string>

#include "App/pointer.h"
#include "App/ref_counter.h"

class CValueStore {
 public:
  // Each replaces whatever the name held before, of any type.
  void SetIntValue(int value, const std::string& name);
  void SetBoolValue(bool value, const std::string& name);
  void SetFloatValue(float value, const std::string& name);
  void SetStringValue(const std::string& value, const std::string& name);

  // Each copies the value into out when the name holds a value of that type,
  // and leaves out untouched otherwise; true when it copied.
  bool GetIntValue(const std::string& name, int& out) const;
  bool GetBoolValue(const std::string& name, bool& out) const;
  bool GetFloatValue(const std::string& name, float& out) const;
  bool GetStringValue(const std::string& name, std::string& out) const;

  bool HasValue(const std::string& name) const;
  void RemoveValue(const std::string& name);

 private:
  template <class T>
  void Set(T value, const std::string& name);
  template <class T>
  bool Get(const std::string& name, T& out) const;

  // The store holds a reference on each value, so a holder goes when its
  // name is set again or removed, or when the store itself goes.
  std::map<std::string, CPointer<CRefCounter>> m_values;
};
