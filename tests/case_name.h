// Names for the cases of parameterised tests, made from each case's
// description: "two equal points, cyclic" becomes "TwoEqualPointsCyclic".
// Such a name is the same in every build, unlike the case's printed bytes,
// which hold addresses.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testcases {

inline std::string NameFromWords(const char* words) {
  std::string name;
  bool startWord = true;
  for (const char* p = words; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isalnum(c)) {
      startWord = true;
      continue;
    }
    name += startWord ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    startWord = false;
  }
  return name;
}

// The generator for cases that describe themselves in a "what" field.
struct ByWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return NameFromWords(info.param.what);
  }
};

}  // namespace testcases
