// Ini values: private-profile access to the ini file named by
// the IniFile state. Without an ini file every setter does nothing and every
// getter returns its default. Numbers are written and read in the C locale,
// whatever locale the process has set.
//
// A null section or key (or a null value for Ini_SetString) is treated like
// a missing ini file: setters do nothing, getters return the default.
#include <locale.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/kite_impl.h"
#include "platform/ini_file.h"

namespace {

constexpr std::size_t kIniChars = 255;

// Switches the calling thread to the C locale for its lifetime.
class CLocaleScope {
 public:
  CLocaleScope() {
    cLocale_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale_) previous_ = uselocale(cLocale_);
  }
  ~CLocaleScope() {
    if (cLocale_) {
      uselocale(previous_);
      freelocale(cLocale_);
    }
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t cLocale_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

// The key's text (at most kIniChars characters), or fallback without an ini
// file or with a null section or key. IniGetString resolves the path itself.
std::string IniText(const std::string& iniFile, const char* section, const char* name,
                    const char* fallback) {
  if (iniFile.empty() || !section || !name) return fallback;
  std::string text;
  platform::IniGetString(iniFile, section, name, fallback, text, kIniChars);
  return text;
}

// Reads a key as text with an empty default; false when the system copied no
// characters (missing key or empty value).
bool ReadText(const std::string& iniFile, const char* section, const char* name,
              std::string& text) {
  text = IniText(iniFile, section, name, "");
  return !text.empty();
}

void WriteText(const std::string& iniFile, const char* section, const char* name,
               const char* value) {
  if (iniFile.empty() || !section || !name || !value) return;
  platform::IniSetString(iniFile, section, name, value);
}

}  // namespace

void Kite_Impl::Ini_SetInt(const char* section, const char* name, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  WriteText(iniFile, section, name, text);
}

int Kite_Impl::Ini_GetInt(const char* section, const char* name, int defValue) {
  std::string text;
  if (!ReadText(iniFile, section, name, text)) return defValue;
  // Like atoi: leading white space, a sign and the leading digits; text
  // without digits gives 0. Out-of-range values are clamped.
  CLocaleScope cLocale;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void Kite_Impl::Ini_SetFloat(const char* section, const char* name, float value) {
  char text[64];
  {
    CLocaleScope cLocale;
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  }
  WriteText(iniFile, section, name, text);
}

float Kite_Impl::Ini_GetFloat(const char* section, const char* name, float defValue) {
  std::string text;
  if (!ReadText(iniFile, section, name, text)) return defValue;
  // Like atof: the leading real number; text without one gives 0.
  CLocaleScope cLocale;
  return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

void Kite_Impl::Ini_SetString(const char* section, const char* name, const char* value) {
  WriteText(iniFile, section, name, value);
}

char* Kite_Impl::Ini_GetString(const char* section, const char* name, const char* defValue) {
  const std::string text = IniText(iniFile, section, name, defValue ? defValue : "");
  const std::size_t length = text.size() < kIniChars ? text.size() : kIniChars;
  std::memcpy(iniString, text.data(), length);
  iniString[length] = '\0';
  return iniString;
}
