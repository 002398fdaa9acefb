// Resource files: whole-file loads from attached ZIP packs and
// from the application folder, absolute paths below that folder, and the
// enumeration of files and folders.
//
// Paths are Windows-form inside the engine ('\' separators, the application
// folder ends with '\'); every file the system opens goes through
// platform::ResolvePath, which also makes the case of each component free.
//
// Packs are read with minizip; an entry is returned only when all of its
// bytes were read and its CRC matches, otherwise the load fails like a
// missing resource (the plain file is not tried then). Encrypted entries
// (traditional PKWARE encryption) are decrypted here: see ZipDecrypter.
//
// Size limits: an entry is read only when the sizes it declares can be true
// of its pack: its packed bytes fit in the pack file, a stored entry unpacks
// to exactly its packed size, a deflated one to at most kMaxDeflateRatio
// times it, and nothing unpacks to more than kMaxEntryBytes. A damaged pack
// can declare up to 4 GiB for any entry; it is refused like a damaged entry
// ("Can't load resource") instead of having that much allocated.
//
// Length limit: a full path (application folder plus name, or an absolute
// name) of more than kMaxPathChars characters fails like a missing file: a
// load posts "Can't load resource", an attach returns false, an enumeration
// finds nothing. Resource_MakePath itself returns the whole path (the buffer
// is a std::string, so nothing is ever written past it).
#include <unzip.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/kite_impl.h"
#include "platform/system.h"

namespace {

// A full path fits a 260-character buffer with its terminator, the file name
// limit the game's content is made for; a pack password is read up to its
// 63rd character.
constexpr std::size_t kMaxPathChars = 259;
constexpr std::size_t kMaxPasswordChars = 63;

bool IsAbsoluteName(const char* name) {
  return name[0] == '\\' || name[0] == '/' || (name[0] != '\0' && name[1] == ':');
}

// ASCII upper case, independent of the process locale.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper case with '/' turned into '\': the form pack paths and entry names
// are compared in.
std::string PackKey(const char* text, std::size_t length) {
  std::string out(text, length);
  for (char& c : out) c = (c == '/') ? '\\' : Upper(c);
  return out;
}

std::string PackKey(const std::string& text) { return PackKey(text.data(), text.size()); }

// Resource_MakePath's rule without touching the engine's path buffer, so the
// engine's own operations never invalidate a path a caller still holds.
std::string BuildPath(const std::string& appPath, const char* name) {
  std::string out;
  if (!name) {
    out = appPath;
  } else if (IsAbsoluteName(name)) {
    out = name;
  } else {
    out = appPath;
    out += name;
  }
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// A buffer for a resource: size bytes plus one zero byte after them (not
// counted in the size), so text resources are always terminated. Freed with
// std::free (Resource_Free).
std::uint8_t* AllocateResource(std::uint64_t size) {
  if (size >= SIZE_MAX) return nullptr;
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size) + 1));
  if (buffer) buffer[size] = 0;
  return buffer;
}

// Traditional PKWARE encryption ("ZipCrypto"). The system's minizip is built
// without decryption (unzOpenCurrentFilePassword refuses every password), and
// the key schedule in its crypt.h keeps the keys in 64-bit longs, which gives
// wrong keys on this platform. So an encrypted entry is read raw through
// minizip, decrypted here with 32-bit keys and inflated with zlib.
class ZipDecrypter {
 public:
  explicit ZipDecrypter(const std::string& password) : table_(get_crc_table()) {
    for (unsigned char c : password) Update(c);
  }
  std::uint8_t Decrypt(std::uint8_t c) {
    const std::uint32_t t = (keys_[2] & 0xFFFFu) | 2u;
    const std::uint8_t plain = static_cast<std::uint8_t>(c ^ (((t * (t ^ 1u)) >> 8) & 0xFFu));
    Update(plain);
    return plain;
  }

 private:
  std::uint32_t Crc(std::uint32_t crc, std::uint8_t b) const {
    return static_cast<std::uint32_t>(table_[(crc ^ b) & 0xFFu]) ^ (crc >> 8);
  }
  void Update(std::uint8_t c) {
    keys_[0] = Crc(keys_[0], c);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFFu)) * 134775813u + 1u;
    keys_[2] = Crc(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
  }

  const z_crc_t* table_;
  std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

constexpr std::size_t kCryptHeaderSize = 12;

// The largest resource a pack entry may unpack to; game files are far
// smaller.
constexpr std::uint64_t kMaxEntryBytes = 256u << 20;
// Deflate never expands its input by more than this factor.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Whether the sizes the current entry declares can be true of a pack file of
// packSize bytes (see the size limits above).
bool PlausibleEntrySizes(const unz_file_info& info, std::uint64_t packSize) {
  const std::uint64_t packed = info.compressed_size, size = info.uncompressed_size;
  const std::uint64_t header = (info.flag & 1u) ? kCryptHeaderSize : 0;
  if (packed > packSize || packed < header || size > kMaxEntryBytes) return false;
  if (info.compression_method == 0) return size == packed - header;
  return size <= (packed - header) * kMaxDeflateRatio;
}

// Reads the current (unencrypted) entry through minizip. The bytes read must
// be the entry's whole size and unzCloseCurrentFile must report a good CRC.
std::uint8_t* ReadPlainEntry(unzFile zip, const unz_file_info& info) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return nullptr;
  const std::uint64_t size = info.uncompressed_size;
  std::uint8_t* buffer = AllocateResource(size);
  if (!buffer) {
    unzCloseCurrentFile(zip);
    return nullptr;
  }
  std::uint64_t total = 0;
  while (total < size) {
    const std::uint64_t left = size - total;
    const unsigned chunk = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
    const int got = unzReadCurrentFile(zip, buffer + total, chunk);
    if (got <= 0) break;
    total += static_cast<unsigned>(got);
  }
  // unzCloseCurrentFile checks the CRC once the whole entry has been read.
  const int closed = unzCloseCurrentFile(zip);
  if (total != size || closed != UNZ_OK) {
    std::free(buffer);
    return nullptr;
  }
  return buffer;
}

// Reads the current encrypted entry raw, decrypts it with the password and
// stores or inflates it; the result must have the entry's size and CRC.
std::uint8_t* ReadEncryptedEntry(unzFile zip, const unz_file_info& info,
                                 const std::string& password) {
  if (password.empty()) return nullptr;
  const std::uint64_t packed = info.compressed_size;
  const std::uint64_t size = info.uncompressed_size;
  if (packed < kCryptHeaderSize || packed >= UINT32_MAX) return nullptr;
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return nullptr;

  int method = 0, level = 0;
  if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return nullptr;
  std::string raw(static_cast<std::size_t>(packed), '\0');
  std::uint64_t total = 0;
  while (total < packed) {
    const int got = unzReadCurrentFile(zip, &raw[total], static_cast<unsigned>(packed - total));
    if (got <= 0) break;
    total += static_cast<unsigned>(got);
  }
  unzCloseCurrentFile(zip);  // raw reading: no CRC check here
  if (total != packed) return nullptr;

  ZipDecrypter decrypter(password);
  for (char& c : raw) c = static_cast<char>(decrypter.Decrypt(static_cast<std::uint8_t>(c)));
  // The last header byte checks the password: the CRC's high byte, or the
  // high byte of the DOS time when the sizes follow the data (flag bit 3).
  const std::uint8_t check = (info.flag & 8u) ? static_cast<std::uint8_t>(info.dosDate >> 8)
                                              : static_cast<std::uint8_t>(info.crc >> 24);
  if (static_cast<std::uint8_t>(raw[kCryptHeaderSize - 1]) != check) return nullptr;

  std::uint8_t* buffer = AllocateResource(size);
  if (!buffer) return nullptr;
  const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(raw.data()) + kCryptHeaderSize;
  const std::uint64_t dataSize = packed - kCryptHeaderSize;
  bool ok = false;
  if (info.compression_method == 0) {
    ok = dataSize == size;
    if (ok && size) std::memcpy(buffer, data, static_cast<std::size_t>(size));
  } else {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) == Z_OK) {
      stream.next_in = const_cast<Bytef*>(data);
      stream.avail_in = static_cast<uInt>(dataSize);
      stream.next_out = buffer;
      stream.avail_out = static_cast<uInt>(size + 1);  // room for one byte too many
      ok = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == size;
      inflateEnd(&stream);
    }
    buffer[size] = 0;
  }
  if (ok) {
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), buffer, static_cast<uInt>(size));
    ok = crc == info.crc;
  }
  if (!ok) {
    std::free(buffer);
    return nullptr;
  }
  return buffer;
}

enum class PackResult { NotFound, Loaded, Failed };

// Looks the entry `key` up in one pack. NotFound when the pack cannot be
// opened or has no such entry; Failed when the entry exists but cannot be
// read whole with a good CRC.
PackResult LoadFromPack(const Kite_Impl::Pack& pack, const std::string& key, void** out,
                        std::uint32_t* outSize) {
  std::uint64_t packSize = 0;
  if (!platform::ResolvedFileSize(pack.file, packSize)) return PackResult::NotFound;
  unzFile zip = unzOpen(pack.file.c_str());
  if (!zip) return PackResult::NotFound;

  PackResult result = PackResult::NotFound;
  std::string entryName;
  for (int done = unzGoToFirstFile(zip); done == UNZ_OK; done = unzGoToNextFile(zip)) {
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
    if (info.size_filename != key.size()) continue;
    entryName.assign(key.size() + 1, '\0');
    if (unzGetCurrentFileInfo(zip, &info, &entryName[0], static_cast<uLong>(entryName.size()),
                              nullptr, 0, nullptr, 0) != UNZ_OK)
      continue;
    if (PackKey(entryName.data(), key.size()) != key) continue;

    // The matched entry: from here on every failure fails the load.
    result = PackResult::Failed;
    if (!PlausibleEntrySizes(info, packSize)) break;
    std::uint8_t* buffer = (info.flag & 1u) ? ReadEncryptedEntry(zip, info, pack.password)
                                            : ReadPlainEntry(zip, info);
    if (!buffer) break;
    *out = buffer;
    if (outSize) *outSize = static_cast<std::uint32_t>(info.uncompressed_size);
    result = PackResult::Loaded;
    break;
  }
  unzClose(zip);
  return result;
}

// The plain file at a full (Windows-form) path, or null.
void* LoadPlainFile(const std::string& path, std::uint32_t* outSize) {
  if (path.size() > kMaxPathChars) return nullptr;
  std::vector<std::uint8_t> data;
  if (!platform::ReadWholeFile(path, data) || data.size() > UINT32_MAX) return nullptr;
  std::uint8_t* buffer = AllocateResource(data.size());
  if (!buffer) return nullptr;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  if (outSize) *outSize = static_cast<std::uint32_t>(data.size());
  return buffer;
}

}  // namespace

void* Kite_Impl::Resource_Load(const char* fileName, std::uint32_t* size) {
  if (!fileName) {
    PostError("Can't load resource: %s", "");
    return nullptr;
  }

  if (!IsAbsoluteName(fileName) && !packs.empty()) {
    const std::size_t length = std::strlen(fileName);
    if (appPath.size() + length > kMaxPathChars) {
      PostError("Can't load resource: %s", fileName);
      return nullptr;
    }
    const std::string key = PackKey(fileName, length);
    for (const Pack& pack : packs) {
      void* data = nullptr;
      switch (LoadFromPack(pack, key, &data, size)) {
        case PackResult::Loaded:
          return data;
        case PackResult::Failed:
          PostError("Can't load resource: %s", fileName);
          return nullptr;
        case PackResult::NotFound:
          break;
      }
    }
  }

  void* data = LoadPlainFile(BuildPath(appPath, fileName), size);
  if (!data) PostError("Can't load resource: %s", fileName);
  return data;
}

void Kite_Impl::Resource_Free(void* resource) { std::free(resource); }

bool Kite_Impl::Resource_AttachPack(const char* fileName, const char* password) {
  if (!fileName) return false;
  const std::string path = PackKey(BuildPath(appPath, fileName));
  if (path.size() > kMaxPathChars) return false;
  for (const Pack& pack : packs)
    if (pack.path == path) return false;

  std::string file = platform::ResolvePath(path);
  unzFile zip = unzOpen(file.c_str());
  if (!zip) return false;
  unzClose(zip);

  Pack pack;
  pack.path = path;
  pack.file = std::move(file);
  if (password) pack.password.assign(password, strnlen(password, kMaxPasswordChars));
  packs.insert(packs.begin(), std::move(pack));
  return true;
}

void Kite_Impl::Resource_RemovePack(const char* fileName) {
  if (!fileName) return;
  const std::string path = PackKey(BuildPath(appPath, fileName));
  for (auto it = packs.begin(); it != packs.end(); ++it) {
    if (it->path == path) {
      packs.erase(it);
      return;
    }
  }
}

void Kite_Impl::Resource_RemoveAllPacks() { packs.clear(); }

char* Kite_Impl::Resource_MakePath(const char* fileName) {
  pathBuffer = BuildPath(appPath, fileName);
  return &pathBuffer[0];
}

char* Kite_Impl::Resource_EnumFiles(const char* wildcard) { return Enumerate(wildcard, false); }

char* Kite_Impl::Resource_EnumFolders(const char* wildcard) { return Enumerate(wildcard, true); }

// Ends the running enumeration; true when one was running.
bool Kite_Impl::CloseSearch() {
  const bool wasOpen = searchOpen;
  search.clear();
  searchNext = 0;
  searchOpen = false;
  return wasOpen;
}

// One search at a time, shared by both enumerations: a wildcard starts a new
// search (closing a running one), null continues the running one. Returns
// the next bare name of the wanted kind; at the end the search is closed and
// null returned.
char* Kite_Impl::Enumerate(const char* wildcard, bool folders) {
  if (wildcard) {
    CloseSearch();
    const std::string pattern = BuildPath(appPath, wildcard);
    if (pattern.size() > kMaxPathChars) return nullptr;
    search = platform::FindFiles(pattern);
    searchNext = 0;
    searchOpen = true;
  } else if (!searchOpen) {
    return nullptr;
  }

  while (searchNext < search.size()) {
    const platform::FoundFile& found = search[searchNext++];
    if (found.isFolder != folders) continue;
    if (folders && (found.name == "." || found.name == "..")) continue;
    searchName = found.name;
    return &searchName[0];
  }
  CloseSearch();
  return nullptr;
}
