// A fresh folder under /tmp for one test, removed with everything in it
// afterwards, and small helpers to read and write whole files in it.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace frameworktest {

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/qb_framework_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path_ = made ? std::string(made) + "/" : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing '/'.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// UTF-8 text as an editor saves it in UTF-16 with its byte-order mark.
// The system's converter does it, apart from the code under test.
inline std::string InUtf16WithMark(const std::string& utf8, bool bigEndian) {
  const iconv_t convert = iconv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-8");
  EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8;
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  const std::size_t mark = out.size();
  out.resize(mark + 2 * in.size());
  char* from = &in[0];
  char* to = &out[mark];
  std::size_t fromLeft = in.size();
  std::size_t toLeft = out.size() - mark;
  EXPECT_NE(iconv(convert, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1));
  iconv_close(convert);
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace frameworktest
