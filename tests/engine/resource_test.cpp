// Resource files: plain files below the application folder,
// ZIP packs, Resource_MakePath and the enumerations. Packs are written at
// test time with minizip's zip writer in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/kite.h"
#include "engine_fixture.h"
#include "engine/kite_impl.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

using enginetest::WindowsForm;

struct ZipEntry {
  // Written into the archive as given, backslashes and case included.
  std::string name;
  std::string data;
  // Null writes a plain entry through minizip; otherwise the entry is encrypted here and written
  // raw.
  const char* password = nullptr;  // traditional PKWARE encryption
  bool stored = false;             // method 0 (no compression)
};

// Traditional PKWARE encryption for the fixtures. The system's minizip
// cannot be trusted to encrypt (its crypt code reads zlib's CRC table with
// the wrong element size on 64-bit), so encrypted entries are written raw.
class ZipEncrypter {
 public:
  // The three keys start from their fixed values, and each password byte is fed through Update.
  explicit ZipEncrypter(const char* password) : table_(get_crc_table()) {
    for (const char* p = password; *p; ++p) Update(static_cast<unsigned char>(*p));
  }
  unsigned char Encrypt(unsigned char plain) {
    // The keystream byte is bits 8 to 15 of t * (t ^ 1), with t the low 16 bits of key 2 and bit 1
    // set.
    const std::uint32_t t = (keys_[2] & 0xFFFFu) | 2u;
    const unsigned char c = static_cast<unsigned char>(plain ^ (((t * (t ^ 1u)) >> 8) & 0xFFu));
    // The keys advance with the plain byte, not the cipher byte, so decryption must also update
    // with each byte it recovers.
    Update(plain);
    return c;
  }

 private:
  // One byte of CRC-32, using zlib's table.
  std::uint32_t Crc(std::uint32_t crc, unsigned char b) const {
    return static_cast<std::uint32_t>(table_[(crc ^ b) & 0xFFu]) ^ (crc >> 8);
  }
  void Update(unsigned char c) {
    keys_[0] = Crc(keys_[0], c);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFFu)) * 134775813u + 1u;
    // Key 2 takes the top byte of key 1, so every byte changes all three keys in turn.
    keys_[2] = Crc(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
  }
  // get_crc_table returns zlib's own table, not a copy.
  const z_crc_t* table_;
  std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

std::string RawDeflate(const std::string& data) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  // Negative window bits make raw deflate with no zlib header or trailer, the form ZIP entries
  // hold.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  // deflateBound sizes the buffer so that a single Z_FINISH call can complete.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&zs, Z_FINISH);
  // Trimmed to the bytes actually written.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // Anything but Z_STREAM_END returns an empty string.
  return r == Z_STREAM_END ? out : std::string();
}

// Writes a ZIP archive; false when minizip reports a failure.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  // APPEND_STATUS_CREATE starts a new archive at the path.
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  bool ok = true;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    // The CRC of the uncompressed data, used by both paths: minizip checks it for plain entries,
    // and the encrypted header and the raw close take it directly.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()),
                            static_cast<uInt>(e.data.size()));
    // Method 0 stores the bytes unchanged.
    const int method = e.stored ? 0 : Z_DEFLATED;
    if (!e.password) {
      const int level = e.stored ? 0 : Z_DEFAULT_COMPRESSION;
      // Not raw: minizip compresses the data itself with the method and level given.
      ok = ok && zipOpenNewFileInZip3(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      method, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0) == ZIP_OK;
      ok = ok && zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) ==
                     ZIP_OK;
      ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
      continue;
    }
    // Encrypted: 12-byte header (the last two bytes hold the CRC's high
    // word, the last one checks the password), then the stored or deflated
    // data, all encrypted; written raw with flag bit 0.
    std::string plain = "QuillburyHdr";
    // Bytes 0 to 9 stay the literal's filler; only bytes 10 and 11 are overwritten, so the literal
    // must stay 12 characters long.
    plain[10] = static_cast<char>((crc >> 16) & 0xFF);
    plain[11] = static_cast<char>((crc >> 24) & 0xFF);
    // Raw mode writes bytes as given, so deflated entries are compressed here, before encryption.
    plain += e.stored ? e.data : RawDeflate(e.data);
    // A fresh encrypter per entry, because the keys restart from the password for each entry.
    ZipEncrypter encrypter(e.password);
    std::string raw(plain.size(), '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
      raw[i] = static_cast<char>(encrypter.Encrypt(static_cast<unsigned char>(plain[i])));
    // Raw is 1; the last four arguments are no password, no CRC for minizip's encryption, version
    // 0 and flag bit 0 set, marking the entry as encrypted.
    ok = ok && zipOpenNewFileInZip4(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    method, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zf, raw.data(), static_cast<unsigned>(raw.size())) == ZIP_OK;
    // In raw mode minizip cannot compute the uncompressed size or CRC, so both are passed in.
    ok = ok && zipCloseFileInZipRaw(zf, static_cast<uLong>(e.data.size()), crc) == ZIP_OK;
  }
  // zipClose runs even after a failure, so the archive is always closed.
  return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// A pack made by Info-ZIP ("zip -X -D -P 'Quill pass'"): "DATA/HELLO.TXT"
// stored ("Hello from Info-ZIP") and "DATA/BIG.TXT" deflated ("quill" 40
// times with spaces), both encrypted with data descriptors (flag bit 3, so
// the password check byte comes from the time).
const unsigned char kInfoZipPack[] = {
    0x50, 0x4b, 0x03, 0x04, 0x0a, 0x00, 0x09, 0x00, 0x00, 0x00, 0x80, 0x18, 0x22, 0x58, 0x2e, 0xe0,
    0x48, 0x6c, 0x1f, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x44, 0x41,
    0x54, 0x41, 0x2f, 0x48, 0x45, 0x4c, 0x4c, 0x4f, 0x2e, 0x54, 0x58, 0x54, 0xa0, 0x19, 0x1e, 0x35,
    0x92, 0x16, 0xfa, 0x8b, 0x6f, 0x68, 0x6a, 0x7a, 0xa2, 0x05, 0xe4, 0xd6, 0x37, 0xf1, 0xb3, 0xb9,
    0x5c, 0x33, 0xf4, 0x17, 0x30, 0x13, 0xbe, 0x67, 0x97, 0xd8, 0x67, 0x50, 0x4b, 0x07, 0x08, 0x2e,
    0xe0, 0x48, 0x6c, 0x1f, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x50, 0x4b, 0x03, 0x04, 0x14,
    0x00, 0x09, 0x00, 0x08, 0x00, 0x80, 0x18, 0x22, 0x58, 0x25, 0x21, 0x6b, 0x8c, 0x17, 0x00, 0x00,
    0x00, 0xef, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x44, 0x41, 0x54, 0x41, 0x2f, 0x42, 0x49,
    0x47, 0x2e, 0x54, 0x58, 0x54, 0x08, 0x64, 0x3c, 0x3b, 0x9f, 0xcd, 0x8a, 0x85, 0x08, 0x6f, 0x86,
    0x7e, 0xeb, 0x99, 0xbd, 0xfd, 0xf5, 0x72, 0xef, 0x4c, 0xef, 0xee, 0x1f, 0x50, 0x4b, 0x07, 0x08,
    0x25, 0x21, 0x6b, 0x8c, 0x17, 0x00, 0x00, 0x00, 0xef, 0x00, 0x00, 0x00, 0x50, 0x4b, 0x01, 0x02,
    0x1e, 0x03, 0x0a, 0x00, 0x09, 0x00, 0x00, 0x00, 0x80, 0x18, 0x22, 0x58, 0x2e, 0xe0, 0x48, 0x6c,
    0x1f, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0xa4, 0x81, 0x00, 0x00, 0x00, 0x00, 0x44, 0x41, 0x54, 0x41, 0x2f, 0x48,
    0x45, 0x4c, 0x4c, 0x4f, 0x2e, 0x54, 0x58, 0x54, 0x50, 0x4b, 0x01, 0x02, 0x1e, 0x03, 0x14, 0x00,
    0x09, 0x00, 0x08, 0x00, 0x80, 0x18, 0x22, 0x58, 0x25, 0x21, 0x6b, 0x8c, 0x17, 0x00, 0x00, 0x00,
    0xef, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0xa4, 0x81, 0x5b, 0x00, 0x00, 0x00, 0x44, 0x41, 0x54, 0x41, 0x2f, 0x42, 0x49, 0x47, 0x2e, 0x54,
    0x58, 0x54, 0x50, 0x4b, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x76, 0x00,
    0x00, 0x00, 0xac, 0x00, 0x00, 0x00, 0x00, 0x00,
};

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An empty vector when the file cannot be opened.
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The file is truncated first, so a shorter vector leaves no old bytes behind.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  // Parent folders are made first, so nested fixture paths such as Data/Sub work.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Writes the low `width` bytes of value at bytes[at], least significant
// first, as ZIP headers hold numbers.
void PutLittleEndian(std::vector<char>& bytes, std::size_t at, std::uint32_t value, int width) {
  // E.g. 0x7FFFFF00 with width 4 writes 00 FF FF 7F.
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Calls patch with the offset of the central directory record of the entry
// called name; false when there is none.
template <typename Patch>
bool PatchDirectoryEntry(std::vector<char>& bytes, const std::string& name, Patch patch) {
  const std::string signature = "PK\x01\x02";
  // Each search resumes 4 bytes past the last signature found.
  for (auto at = std::search(bytes.begin(), bytes.end(), signature.begin(), signature.end()); at != bytes.end();
       at = std::search(at + 4, bytes.end(), signature.begin(), signature.end())) {
    const std::size_t record = static_cast<std::size_t>(at - bytes.begin());
    // Name length sits at offset 28 of a directory record and the name at 46; only the low byte of
    // the two-byte length is read, so names must be shorter than 256 characters.
    const std::size_t nameLength = static_cast<unsigned char>(bytes[record + 28]);
    // Names are compared exactly, case included.
    if (std::string(bytes.data() + record + 46, nameLength) != name) continue;
    patch(record);
    return true;
  }
  return false;
}

class ResourceTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = tempDir;
    // Both pointers name the same engine: kite_ for the public interface, impl_ for its internal
    // state.
    kite_ = impl_ = engine;
  }

  // Forward slashes, for writing fixtures through the file system.
  std::string Native(const std::string& relative) const { return dir_ + "/" + relative; }

  // Loads a resource as text; "<null>" when the load fails.
  std::string Load(const char* name) {
    std::uint32_t size = 0xFFFFFFFFu;
    void* data = kite_->Resource_Load(name, &size);
    if (!data) return "<null>";
    // Built from the returned size, so zero bytes inside the data are kept.
    std::string text(static_cast<const char*>(data), size);
    // Allocated by the engine, so freed through Resource_Free.
    kite_->Resource_Free(data);
    return text;
  }

  std::string ErrorText() {
    const char* text = kite_->System_GetErrorMessage();
    // A null message becomes an empty string.
    return text ? text : "";
  }

  std::string dir_;
  Kite* kite_ = nullptr;
  Kite_Impl* impl_ = nullptr;
};

// ---------------------------------------------------------------- MakePath

TEST_F(ResourceTest, MakePathTable) {
  // Set directly, in the engine's form: backslashes with a trailing backslash.
  impl_->appPath = "\\tmp\\xyz\\";
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {nullptr, "\\tmp\\xyz\\"},
      {"", "\\tmp\\xyz\\"},
      {"file.txt", "\\tmp\\xyz\\file.txt"},
      {"data\\Sub\\file.txt", "\\tmp\\xyz\\data\\Sub\\file.txt"},
      {"data/sub/file.txt", "\\tmp\\xyz\\data\\sub\\file.txt"},
      {"\\abs\\file.txt", "\\abs\\file.txt"},
      {"/abs/file.txt", "\\abs\\file.txt"},
      {"C:\\dir\\file.txt", "C:\\dir\\file.txt"},
      {"d:/dir/file.txt", "d:\\dir\\file.txt"},
      {"x:", "x:"},
      {"a", "\\tmp\\xyz\\a"},
  };
  // Null and "" give appPath alone; relative names are appended with slashes turned into
  // backslashes and case kept; names starting with a slash or a drive letter are taken as
  // absolute; "a" is too short to be a drive.
  for (const Case& c : cases) {
    const char* result = kite_->Resource_MakePath(c.name);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, c.expected) << (c.name ? c.name : "(null)");
  }
}

TEST_F(ResourceTest, MakePathReturnsTheEngineBuffer) {
  char* first = kite_->Resource_MakePath("one");
  // The returned pointer is the engine's own buffer.
  EXPECT_EQ(first, impl_->pathBuffer.c_str());
  // The engine's own operations leave a path the caller holds alone.
  kite_->Resource_Load("missing.txt");
  kite_->Resource_AttachPack("missing.zip");
  kite_->Resource_EnumFiles("*");
  // Loading, attaching and enumerating build their paths elsewhere, so the buffer still holds the
  // path made for "one".
  EXPECT_EQ(impl_->pathBuffer, WindowsForm(dir_) + "\\one");
}

// Runs without the fixture, on a fresh engine, so appPath is the engine's own.
TEST(ResourceAppFolderTest, MakePathNullIsTheExecutableFolder) {
  Kite* kite = kiteCreate(KITE_VERSION);
  ASSERT_NE(kite, nullptr);
  const std::string expected = WindowsForm(platform::ExecutableFolder());
  const std::string path = kite->Resource_MakePath();
  EXPECT_EQ(path, expected);
  ASSERT_FALSE(path.empty());
  // The folder ends with a backslash, so names can be appended directly.
  EXPECT_EQ(path.back(), '\\');
  kite->Release();
}

// ------------------------------------------------------------- plain files

TEST_F(ResourceTest, PlainFileMixedCaseRelativeName) {
  // The file on disk is mixed case; requests in any case and either slash direction are expected
  // to find it.
  WriteText(Native("Data/Sub/File.TXT"), "hello plain");
  EXPECT_EQ(Load("data\\SUB\\file.txt"), "hello plain");
  EXPECT_EQ(Load("DATA/sub/FILE.txt"), "hello plain");
}

TEST_F(ResourceTest, SizeOutParameter) {
  WriteText(Native("five.bin"), "12345");
  std::uint32_t size = 0;
  void* data = kite_->Resource_Load("five.bin", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::memcmp(data, "12345", 5), 0);
  kite_->Resource_Free(data);

  // A null size pointer is allowed.
  data = kite_->Resource_Load("five.bin");  // size may be null
  ASSERT_NE(data, nullptr);
  kite_->Resource_Free(data);
  // Freeing null does nothing.
  kite_->Resource_Free(nullptr);  // ignored

  WriteText(Native("empty.bin"), "");
  size = 77;
  data = kite_->Resource_Load("empty.bin", &size);
  ASSERT_NE(data, nullptr);
  // An empty file gives a non-null buffer with size 0, so callers can tell an empty file from a
  // missing one by the pointer.
  EXPECT_EQ(size, 0u);
  kite_->Resource_Free(data);
}

TEST_F(ResourceTest, AbsoluteNameLoadsThePlainFile) {
  WriteText(Native("abs.txt"), "absolute");
  const std::string name = WindowsForm(dir_) + "\\ABS.txt";
  // Absolute names also match in any case.
  EXPECT_EQ(Load(name.c_str()), "absolute");
  const std::string forward = dir_ + "/abs.txt";
  EXPECT_EQ(Load(forward.c_str()), "absolute");
}

TEST_F(ResourceTest, MissingFilePostsError) {
  std::uint32_t size = 1234;
  EXPECT_EQ(kite_->Resource_Load("nope\\Missing.txt", &size), nullptr);
  // On failure the size is left as it was.
  EXPECT_EQ(size, 1234u);
  EXPECT_EQ(ErrorText(), "Can't load resource: nope\\Missing.txt");
}

TEST_F(ResourceTest, NameIsNeverAFormat) {
  // The format signs come back literally in the error text.
  EXPECT_EQ(kite_->Resource_Load("%s%s%n%d.txt"), nullptr);
  EXPECT_EQ(ErrorText(), "Can't load resource: %s%s%n%d.txt");
}

TEST_F(ResourceTest, FolderIsNotAResource) {
  fs::create_directories(Native("folder"));
  // A folder fails like a missing file, with the same message.
  EXPECT_EQ(kite_->Resource_Load("folder"), nullptr);
  EXPECT_EQ(ErrorText(), "Can't load resource: folder");
}

TEST_F(ResourceTest, OverlongPathFailsLikeAMissingFile) {
  const std::string name(300, 'a');
  EXPECT_EQ(kite_->Resource_Load(name.c_str()), nullptr);
  // rfind(prefix, 0) == 0 checks that the text begins with the prefix.
  EXPECT_EQ(ErrorText().rfind("Can't load resource: aaaa", 0), 0u);
  EXPECT_FALSE(kite_->Resource_AttachPack(name.c_str()));
  const std::string wildcard = name + "\\*";
  EXPECT_EQ(kite_->Resource_EnumFiles(wildcard.c_str()), nullptr);
  // The path is still built whole.
  EXPECT_EQ(std::strlen(kite_->Resource_MakePath(name.c_str())), impl_->appPath.size() + 300);
}

// -------------------------------------------------------------------- packs

TEST_F(ResourceTest, NewerPackBeatsOlderPackBeatsPlainFile) {
  fs::create_directories(Native("packs"));
  ASSERT_TRUE(WriteZip(Native("packs/old.zip"),
                       {{"DATA\\X.TXT", "old"}, {"DATA\\ONLYOLD.TXT", "only old"}}));
  ASSERT_TRUE(WriteZip(Native("packs/new.zip"), {{"DATA\\X.TXT", "new"}}));
  WriteText(Native("data/x.txt"), "plain");
  WriteText(Native("data/plainonly.txt"), "plain only");

  // With no pack attached, the plain file is read.
  EXPECT_EQ(Load("data\\x.txt"), "plain");
  ASSERT_TRUE(kite_->Resource_AttachPack("packs\\old.zip"));
  EXPECT_EQ(Load("data\\x.txt"), "old");
  // A null password is the same as none.
  ASSERT_TRUE(kite_->Resource_AttachPack("packs/new.zip", nullptr));
  EXPECT_EQ(Load("data\\x.txt"), "new");
  // A name missing from the newer pack is looked up in the older one, then on disk.
  EXPECT_EQ(Load("data\\onlyold.txt"), "only old");
  EXPECT_EQ(Load("data\\plainonly.txt"), "plain only");

  ASSERT_EQ(impl_->packs.size(), 2u);
  std::string newPath = WindowsForm(dir_) + "\\PACKS\\NEW.ZIP";
  for (char& c : newPath) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // packs[0] is the newest, its path stored absolute, in backslash form and in upper case.
  EXPECT_EQ(impl_->packs[0].path, newPath);  // newest first, absolute and upper case

  // Removal normalises the name the same way, so any spelling matches.
  kite_->Resource_RemovePack("PACKS\\New.Zip");  // case and slashes do not matter
  EXPECT_EQ(impl_->packs.size(), 1u);
  EXPECT_EQ(Load("data\\x.txt"), "old");
  kite_->Resource_RemovePack("packs\\none.zip");  // no effect
  EXPECT_EQ(impl_->packs.size(), 1u);
  kite_->Resource_RemoveAllPacks();
  EXPECT_TRUE(impl_->packs.empty());
  // With no packs left, the plain file is read again.
  EXPECT_EQ(Load("data\\x.txt"), "plain");
  // Removed packs can be attached again.
  EXPECT_TRUE(kite_->Resource_AttachPack("packs\\new.zip"));
  EXPECT_EQ(Load("data\\x.txt"), "new");
}

TEST_F(ResourceTest, PackNamesIgnoreCaseAndSlashDirection) {
  // One entry is named with backslashes, the other with forward slashes.
  ASSERT_TRUE(WriteZip(Native("p.zip"), {{"GFX\\SPRITES\\HERO.PNG", "hero"},
                                         {"sounds/click.wav", "click"}}));
  ASSERT_TRUE(kite_->Resource_AttachPack("p.zip"));
  std::uint32_t size = 0;
  void* data = kite_->Resource_Load("gfx/sprites/hero.png", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(data, "hero", 4), 0);
  kite_->Resource_Free(data);
  EXPECT_EQ(Load("Gfx\\Sprites/Hero.PNG"), "hero");
  EXPECT_EQ(Load("SOUNDS\\CLICK.WAV"), "click");
  // A prefix or a longer name is no match.
  EXPECT_EQ(Load("gfx/sprites/hero.pn"), "<null>");
  EXPECT_EQ(Load("gfx/sprites/hero.png2"), "<null>");
}

TEST_F(ResourceTest, AbsoluteNamesAreNeverLookedUpInPacks) {
  // The pack holds entries whose names look absolute.
  ASSERT_TRUE(WriteZip(Native("p.zip"), {{"\\ONLYINPACK.TXT", "a"},
                                         {"C:\\ONLYINPACK.TXT", "b"},
                                         {"ONLYINPACK.TXT", "c"}}));
  ASSERT_TRUE(kite_->Resource_AttachPack("p.zip"));
  // The relative name matches only the entry with no leading part.
  EXPECT_EQ(Load("onlyinpack.txt"), "c");
  // An absolute request skips the packs; with no such file on disk it fails.
  EXPECT_EQ(Load("\\onlyinpack.txt"), "<null>");
  EXPECT_EQ(ErrorText(), "Can't load resource: \\onlyinpack.txt");
  EXPECT_EQ(Load("/onlyinpack.txt"), "<null>");
  EXPECT_EQ(Load("c:\\onlyinpack.txt"), "<null>");
  EXPECT_EQ(Load("C:/ONLYINPACK.TXT"), "<null>");
}

TEST_F(ResourceTest, EncryptedPack) {
  ASSERT_TRUE(WriteZip(Native("secret.zip"),
                       {{"DEFLATED.TXT", std::string(500, 'z') + "secret deflated", "pass word"},
                        {"STORED.TXT", "secret stored", "pass word", true}}));
  // A plain file of the same name shows which source answers.
  WriteText(Native("stored.txt"), "plain stored");

  ASSERT_TRUE(kite_->Resource_AttachPack("secret.zip", "pass word"));
  EXPECT_EQ(Load("deflated.txt"), std::string(500, 'z') + "secret deflated");
  EXPECT_EQ(Load("stored.txt"), "secret stored");
  kite_->Resource_RemoveAllPacks();

  // A wrong password fails like a missing resource; the plain file is not tried.
  ASSERT_TRUE(kite_->Resource_AttachPack("secret.zip", "wrong"));
  EXPECT_EQ(Load("stored.txt"), "<null>");
  EXPECT_EQ(ErrorText(), "Can't load resource: stored.txt");
  EXPECT_EQ(Load("deflated.txt"), "<null>");
  EXPECT_EQ(ErrorText(), "Can't load resource: deflated.txt");
  kite_->Resource_RemoveAllPacks();

  // No password at all.
  ASSERT_TRUE(kite_->Resource_AttachPack("secret.zip"));
  EXPECT_EQ(Load("stored.txt"), "<null>");
  EXPECT_EQ(Load("deflated.txt"), "<null>");
  kite_->Resource_RemoveAllPacks();

  // The password is cut to 63 characters.
  const std::string longPassword = std::string(63, 'p');
  ASSERT_TRUE(WriteZip(Native("long.zip"), {{"L.TXT", "long", longPassword.c_str()}}));
  const std::string given = longPassword + "IGNORED";
  // 70 characters given; only the first 63 are kept, which match the real password.
  ASSERT_TRUE(kite_->Resource_AttachPack("long.zip", given.c_str()));
  EXPECT_EQ(impl_->packs[0].password, longPassword);
  EXPECT_EQ(Load("l.txt"), "long");
}

TEST_F(ResourceTest, EncryptedPackMadeByInfoZip) {
  WriteBytes(Native("infozip.zip"),
             std::vector<char>(reinterpret_cast<const char*>(kInfoZipPack),
                               reinterpret_cast<const char*>(kInfoZipPack) + sizeof kInfoZipPack));
  // The password is case-sensitive: the lower-case spelling below fails.
  ASSERT_TRUE(kite_->Resource_AttachPack("infozip.zip", "Quill pass"));
  EXPECT_EQ(Load("data\\hello.txt"), "Hello from Info-ZIP");
  std::string big;
  for (int i = 0; i < 40; ++i) big += i ? " quill" : "quill";
  EXPECT_EQ(Load("Data/Big.txt"), big);
  kite_->Resource_RemoveAllPacks();
  ASSERT_TRUE(kite_->Resource_AttachPack("infozip.zip", "quill pass"));
  EXPECT_EQ(Load("data\\hello.txt"), "<null>");
  EXPECT_EQ(Load("data\\big.txt"), "<null>");
}

TEST_F(ResourceTest, PasswordDoesNotHinderUnencryptedEntries) {
  ASSERT_TRUE(WriteZip(Native("mixed.zip"), {{"OPEN.TXT", "open"}, {"SHUT.TXT", "shut", "pw"}}));
  // A pack's password does not get in the way of its unencrypted entries.
  ASSERT_TRUE(kite_->Resource_AttachPack("mixed.zip", "pw"));
  EXPECT_EQ(Load("open.txt"), "open");
  EXPECT_EQ(Load("shut.txt"), "shut");
}

TEST_F(ResourceTest, CorruptedEntryFailsTheCrcCheck) {
  const std::string payload = "CORRUPT-ME-PAYLOAD-0123456789";
  // Stored entries keep their bytes verbatim, so the payload can be found by searching the file.
  ASSERT_TRUE(WriteZip(Native("bad.zip"), {{"GOOD.TXT", "good", nullptr, true},
                                           {"BAD.TXT", payload, nullptr, true}}));
  WriteText(Native("bad.txt"), "plain bad");
  std::vector<char> bytes = ReadBytes(Native("bad.zip"));
  auto at = std::search(bytes.begin(), bytes.end(), payload.begin(), payload.end());
  ASSERT_NE(at, bytes.end());
  // Index 5 is 'P'; XOR 0x20 makes it 'p': same size, different CRC.
  at[5] ^= 0x20;  // same size, wrong CRC
  WriteBytes(Native("bad.zip"), bytes);

  ASSERT_TRUE(kite_->Resource_AttachPack("bad.zip"));
  EXPECT_EQ(Load("good.txt"), "good");
  // The pack entry is found but fails its check, and the search stops there instead of going on to
  // the plain file.
  EXPECT_EQ(Load("bad.txt"), "<null>");  // the plain file is not tried
  EXPECT_EQ(ErrorText(), "Can't load resource: bad.txt");
}

TEST_F(ResourceTest, CorruptedDeflatedEntryFails) {
  std::string payload;
  // 7919 * i % 1000 gives varied numbers, so the deflated data is long enough to damage in the
  // middle.
  for (int i = 0; i < 400; ++i) payload += "line " + std::to_string(i * 7919 % 1000) + "\n";
  ASSERT_TRUE(WriteZip(Native("bad.zip"), {{"BAD.TXT", payload}}));
  std::vector<char> bytes = ReadBytes(Native("bad.zip"));
  ASSERT_GT(bytes.size(), 30u);
  // The first local header: its data start after 30 bytes, the name and
  // the extra field.
  const auto u16 = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  // In a local header the name length is at offset 26 and the extra length at 28, both two bytes.
  const std::size_t start = 30 + u16(26) + u16(28);
  // The compressed size is at offset 18; only its low two bytes are read, since this entry is well
  // under 65536 bytes.
  const std::size_t compressed = static_cast<std::size_t>(static_cast<unsigned char>(bytes[18])) |
                                 static_cast<std::size_t>(static_cast<unsigned char>(bytes[19]))
                                     << 8;
  // More than 8 bytes, so the four flipped bytes in the middle stay inside the data.
  ASSERT_GT(compressed, 8u);
  // XOR 0x5A on four bytes of deflated data makes the stream or its CRC fail.
  for (std::size_t i = start + compressed / 2; i < start + compressed / 2 + 4; ++i) bytes[i] ^= 0x5A;
  WriteBytes(Native("bad.zip"), bytes);

  ASSERT_TRUE(kite_->Resource_AttachPack("bad.zip"));
  EXPECT_EQ(Load("bad.txt"), "<null>");
  EXPECT_EQ(ErrorText(), "Can't load resource: bad.txt");
}

// Entries whose central directory declares sizes the pack cannot hold, as
// a damaged pack may: refused like a damaged entry, with one log line,
// before anything of the declared size is allocated. The entries beside
// them still load.
TEST_F(ResourceTest, EntriesDeclaringImpossibleSizesAreRefused) {
  const std::string deflatable(3000, 'd');
  ASSERT_TRUE(WriteZip(Native("sizes.zip"), {{"GOOD.TXT", "good", nullptr, true},
                                             {"STORED.TXT", "stored", nullptr, true},
                                             {"LOCKED.TXT", "locked", "pw", true},
                                             {"LOCKEDZ.TXT", deflatable, "pw"},
                                             {"DEFLATED.TXT", deflatable}}));
  std::vector<char> bytes = ReadBytes(Native("sizes.zip"));
  const struct {
    const char* name;
    // Compressed and uncompressed sizes, written into the record at offsets 20 and 24.
    std::uint32_t packed, size;  // 0: as written
    bool descriptor;             // sizes said to follow the data (flag bit 3)
  } cases[] = {
      {"STORED.TXT", 0xFFFFFFF0u, 0xFFFFFFF0u, true},  // more than the pack holds
      {"LOCKED.TXT", 0x40000000u, 0x40000000u, false},
      {"LOCKEDZ.TXT", 0, 0xC0000000u, false},          // more than deflate can give
      {"DEFLATED.TXT", 0, 0x40000000u, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PatchDirectoryEntry(bytes, c.name, [&](std::size_t record) {
      if (c.packed) PutLittleEndian(bytes, record + 20, c.packed, 4);
      if (c.size) PutLittleEndian(bytes, record + 24, c.size, 4);
      // Offset 8 holds the general-purpose flags; bit 3 says the sizes follow the data.
      if (c.descriptor) bytes[record + 8] = static_cast<char>(bytes[record + 8] | 8);
    }));
  }
  WriteBytes(Native("sizes.zip"), bytes);

  // One password covers both encrypted entries.
  ASSERT_TRUE(kite_->Resource_AttachPack("sizes.zip", "pw"));
  EXPECT_EQ(Load("good.txt"), "good");
  for (const auto& c : cases) {
    // SCOPED_TRACE adds the entry's name to any failure inside the loop.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.name), "<null>");
    EXPECT_EQ(ErrorText(), std::string("Can't load resource: ") + c.name);
  }
}

// A directory record whose lengths run past the directory refuses the whole
// pack with one log line, before any look-up; a record pointing past the
// file refuses only its entry. Either way the directory is read once, so
// look-ups never wade through a damaged record again.
TEST_F(ResourceTest, DamagedDirectoryRecordsAreRefused) {
  // Logging goes to app.log, so the test can count the lines each case writes.
  engine->System_SetStateString(LogFile, "app.log");
  struct DamageCase {
    const char* what;
    std::size_t field;  // offset in the record of "B.TXT"
    std::uint32_t value;
    int width;
    bool attaches;
  };
  // Offsets 30, 32 and 28 hold the extra, comment and name lengths of a directory record; 42 holds
  // the offset of the local header.
  const DamageCase cases[] = {
      {"extra field of 65,282 bytes", 30, 65282, 2, false},
      {"comment of 65,000 bytes", 32, 65000, 2, false},
      {"name of 60,000 bytes", 28, 60000, 2, false},
      {"local header past the file", 42, 0x7FFFFF00u, 4, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten for each case, since the previous case patched the file.
    ASSERT_TRUE(WriteZip(Native("damaged.zip"), {{"A.TXT", "alpha"}, {"B.TXT", "bravo"}, {"C.TXT", "charlie"}}));
    WriteText(Native("b.txt"), "plain bravo");
    std::vector<char> bytes = ReadBytes(Native("damaged.zip"));
    ASSERT_TRUE(PatchDirectoryEntry(bytes, "B.TXT", [&](std::size_t record) {
      PutLittleEndian(bytes, record + c.field, c.value, c.width);
    }));
    WriteBytes(Native("damaged.zip"), bytes);
    // Removed, so each case counts only its own log lines.
    fs::remove(Native("app.log"));

    EXPECT_EQ(kite_->Resource_AttachPack("damaged.zip"), c.attaches);
    if (c.attaches) {
      EXPECT_EQ(Load("a.txt"), "alpha");
      EXPECT_EQ(Load("c.txt"), "charlie");
      // 20 failed loads and exactly 20 log lines: the damaged record is not read again on each
      // look-up.
      for (int i = 0; i < 20; ++i) EXPECT_EQ(Load("b.txt"), "<null>");
      EXPECT_EQ(ErrorText(), "Can't load resource: b.txt");
    } else {
      // A refused pack is not searched, so the plain file answers.
      EXPECT_EQ(Load("b.txt"), "plain bravo");
    }
    std::ifstream log(Native("app.log"));
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // One line for each failed load, or the one line of the refused attach.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.attaches ? 20 : 1) << text;
    if (!c.attaches) {
      EXPECT_EQ(text.rfind("Can't attach resource pack: damaged.zip (", 0), 0u) << text;
    }
    // Cleared so that the next case can attach the same pack name.
    kite_->Resource_RemoveAllPacks();
  }
}

TEST_F(ResourceTest, TruncatedPack) {
  ASSERT_TRUE(WriteZip(Native("t.zip"), {{"T.TXT", std::string(2000, 't')}}));
  // Attached while still whole; it is truncated only afterwards.
  ASSERT_TRUE(kite_->Resource_AttachPack("t.zip"));
  std::vector<char> bytes = ReadBytes(Native("t.zip"));
  bytes.resize(bytes.size() / 2);
  WriteBytes(Native("t.zip"), bytes);
  // Each load opens the archive again, so the truncation shows up at once.
  EXPECT_EQ(Load("t.txt"), "<null>");
  EXPECT_EQ(ErrorText(), "Can't load resource: t.txt");
  kite_->Resource_RemoveAllPacks();
  // The directory sits at the end of a ZIP archive, so half of the file is not an archive any
  // more.
  EXPECT_FALSE(kite_->Resource_AttachPack("t.zip"));  // no longer a ZIP archive
}

TEST_F(ResourceTest, AttachFailures) {
  ASSERT_TRUE(WriteZip(Native("p.zip"), {{"A.TXT", "a"}}));
  WriteText(Native("notzip.zip"), "this is not a zip archive at all, just some text");
  EXPECT_TRUE(kite_->Resource_AttachPack("p.zip"));
  // A pack already attached is refused, whatever the case or path form used.
  EXPECT_FALSE(kite_->Resource_AttachPack("p.zip"));
  EXPECT_FALSE(kite_->Resource_AttachPack("P.ZIP"));
  const std::string absolute = WindowsForm(dir_) + "\\p.zip";
  EXPECT_FALSE(kite_->Resource_AttachPack(absolute.c_str()));
  EXPECT_FALSE(kite_->Resource_AttachPack("notzip.zip"));
  EXPECT_FALSE(kite_->Resource_AttachPack("missing.zip"));
  EXPECT_FALSE(kite_->Resource_AttachPack(nullptr));
  // Only the first attach succeeded.
  EXPECT_EQ(impl_->packs.size(), 1u);
}

TEST_F(ResourceTest, PackDeletedAfterAttachFallsBackToThePlainFile) {
  ASSERT_TRUE(WriteZip(Native("p.zip"), {{"A.TXT", "packed"}}));
  WriteText(Native("a.txt"), "plain");
  ASSERT_TRUE(kite_->Resource_AttachPack("p.zip"));
  EXPECT_EQ(Load("a.txt"), "packed");
  fs::remove(Native("p.zip"));
  EXPECT_EQ(Load("a.txt"), "plain");  // each load opens the archive again
}

TEST_F(ResourceTest, ReleaseRemovesAllPacks) {
  ASSERT_TRUE(WriteZip(Native("p.zip"), {{"A.TXT", "a"}}));
  ASSERT_TRUE(kite_->Resource_AttachPack("p.zip"));
  // Release is called with packs still attached.
  kite_->Release();
  // The fixture's engine pointer is replaced, so the rest of the test and the fixture use the new
  // engine.
  engine = static_cast<Kite_Impl*>(kiteCreate(KITE_VERSION));
  ASSERT_NE(engine, nullptr);
  kite_ = impl_ = engine;
  // A new engine starts with no packs.
  EXPECT_TRUE(impl_->packs.empty());
}

// -------------------------------------------------------------- enumeration

class EnumTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // Three files and two subfolders under Enum; OnlyFolders holds only subfolders.
    WriteText(Native("Enum/a.txt"), "a");
    WriteText(Native("Enum/b.txt"), "b");
    WriteText(Native("Enum/c.dat"), "c");
    fs::create_directories(Native("Enum/sub1"));
    fs::create_directories(Native("Enum/sub2"));
    fs::create_directories(Native("OnlyFolders/x"));
    fs::create_directories(Native("OnlyFolders/y"));
  }

  std::vector<std::string> Files(const char* wildcard) {
    std::vector<std::string> names;
    // The first call with a wildcard starts a search; calls without one continue it until null.
    for (char* n = kite_->Resource_EnumFiles(wildcard); n; n = kite_->Resource_EnumFiles())
      names.push_back(n);
    return names;
  }
  std::vector<std::string> Folders(const char* wildcard) {
    std::vector<std::string> names;
    for (char* n = kite_->Resource_EnumFolders(wildcard); n; n = kite_->Resource_EnumFolders())
      names.push_back(n);
    return names;
  }
};

TEST_F(EnumTest, FilesOnly) {
  // Names come back sorted.
  EXPECT_EQ(Files("enum\\*"), (std::vector<std::string>{"a.txt", "b.txt", "c.dat"}));
  EXPECT_EQ(Files("ENUM/*.txt"), (std::vector<std::string>{"a.txt", "b.txt"}));
  const std::string absolute = WindowsForm(dir_) + "\\Enum\\*.dat";
  EXPECT_EQ(Files(absolute.c_str()), (std::vector<std::string>{"c.dat"}));
  EXPECT_EQ(Files("enum\\*.none"), (std::vector<std::string>{}));
  EXPECT_EQ(Files("nofolder\\*"), (std::vector<std::string>{}));
}

TEST_F(EnumTest, FoldersOnly) {
  EXPECT_EQ(Folders("enum\\*"), (std::vector<std::string>{"sub1", "sub2"}));
  // At the top level only these two folders exist.
  EXPECT_EQ(Folders("*"), (std::vector<std::string>{"Enum", "OnlyFolders"}));
  for (const std::string& name : Folders("onlyfolders\\*")) {
    // "." and ".." are never returned.
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
  }
}

TEST_F(EnumTest, FolderWithOnlySubfoldersGivesNullAtOnce) {
  EXPECT_EQ(kite_->Resource_EnumFiles("OnlyFolders\\*"), nullptr);
  // A search that finds nothing is closed at once.
  EXPECT_FALSE(impl_->searchOpen);
  EXPECT_EQ(kite_->Resource_EnumFiles(), nullptr);
}

TEST_F(EnumTest, ContinuationAndEnd) {
  // Without a running search, continuing gives null.
  EXPECT_EQ(kite_->Resource_EnumFiles(), nullptr);  // no running search
  EXPECT_EQ(kite_->Resource_EnumFolders(), nullptr);

  char* name = kite_->Resource_EnumFiles("enum\\*.txt");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "a.txt");
  EXPECT_TRUE(impl_->searchOpen);
  name = kite_->Resource_EnumFiles();
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "b.txt");
  EXPECT_EQ(kite_->Resource_EnumFiles(), nullptr);  // the end closes the search
  EXPECT_FALSE(impl_->searchOpen);
  EXPECT_EQ(kite_->Resource_EnumFiles(), nullptr);
}

TEST_F(EnumTest, OneSearchSharedByBothEnumerations) {
  // Files and folders share one search state in the engine.
  char* name = kite_->Resource_EnumFiles("enum\\*");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "a.txt");
  // A new wildcard closes the running search and starts another.
  name = kite_->Resource_EnumFolders("enum\\*");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "sub1");
  // Continuing the folder search with the file enumeration skips the folders.
  name = kite_->Resource_EnumFiles();
  EXPECT_EQ(name, nullptr);  // no file after "sub1" in sorted order
  EXPECT_FALSE(impl_->searchOpen);
}

}  // namespace
