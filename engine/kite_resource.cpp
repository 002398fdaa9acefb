// Resource files: whole-file loads from attached ZIP packs and
// from the application folder, absolute paths below that folder, and the
// enumeration of files and folders.
//
// Paths are Windows-form inside the engine ('\' separators, the application
// folder ends with '\'); every file the system opens goes through
// platform::ResolvePath, which also makes the case of each component free.
//
// Packs are read with libzip. Attaching a pack reads its directory once:
// the archive stays open while the pack is attached, and each entry's place,
// sizes and methods are kept in a hash map under its name in upper case with
// '\' separators, so a load finds its entry without reading the pack. A pack
// whose directory libzip refuses (lengths or entries that run past it, an end
// record that does not fit) is not attached, with one log line. An entry is
// returned only when all of its bytes were read and its CRC matches,
// otherwise the load fails like a missing resource (the plain file is not
// tried then). Encrypted entries (traditional PKWARE encryption, the only
// kind packs use) are decrypted by libzip with the pack's password. A pack
// whose file is gone since it was attached is passed over; one whose file
// changed size fails the loads of its entries.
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
#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/kite_impl.h"
#include "engine/kite_resource_warning.h"
#include "platform/file_search.h"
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

// The encryption header in front of an encrypted entry's data.
constexpr std::size_t kCryptHeaderSize = 12;

// The largest resource a pack entry may unpack to; game files are far
// smaller.
constexpr std::uint64_t kMaxEntryBytes = 256u << 20;
// Deflate never expands its input by more than this factor.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Whether the sizes an entry declares can be true of a pack file of packSize
// bytes (see the size limits above).
bool PlausibleEntrySizes(const Kite_Impl::PackEntry& entry, std::uint64_t packSize) {
  const std::uint64_t header = entry.encryption != ZIP_EM_NONE ? kCryptHeaderSize : 0;
  if (entry.packed > packSize || entry.packed < header || entry.size > kMaxEntryBytes) return false;
  if (entry.method == ZIP_CM_STORE) return entry.size == entry.packed - header;
  return entry.size <= (entry.packed - header) * kMaxDeflateRatio;
}

// Reads an entry whole: stored or deflated, plain or under traditional
// encryption. Null unless exactly the declared size came out and libzip,
// which checks the CRC once the end is reached, saw no fault.
std::uint8_t* ReadPackEntry(zip_t* archive, const Kite_Impl::PackEntry& entry,
                            const std::string& password) {
  if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE) return nullptr;
  zip_file_t* file = nullptr;
  if (entry.encryption == ZIP_EM_NONE) {
    file = zip_fopen_index(archive, entry.index, 0);
  } else if (entry.encryption == ZIP_EM_TRAD_PKWARE && !password.empty()) {
    file = zip_fopen_index_encrypted(archive, entry.index, 0, password.c_str());
  }
  if (!file) return nullptr;
  std::uint8_t* buffer = AllocateResource(entry.size);
  bool whole = buffer != nullptr;
  std::uint64_t total = 0;
  while (whole && total < entry.size) {
    const zip_int64_t got = zip_fread(file, buffer + total, entry.size - total);
    whole = got > 0;
    if (whole) total += static_cast<std::uint64_t>(got);
  }
  // Reading on to the end makes libzip check the CRC; a byte more than
  // declared is a fault too.
  std::uint8_t beyond = 0;
  whole = whole && zip_fread(file, &beyond, 1) == 0;
  whole = zip_fclose(file) == 0 && whole;
  if (!whole) {
    std::free(buffer);
    return nullptr;
  }
  return buffer;
}

// What libzip's error code says, for a log line.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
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
      kiteResourceWarning(fileName, "refused by a limit (its path is too long)");
      return nullptr;
    }
    const std::string key = PackKey(fileName, length);
    for (const Pack& pack : packs) {
      const auto found = pack.entries.find(key);
      if (found == pack.entries.end()) continue;
      std::uint64_t packSize = 0;
      if (!platform::ResolvedFileSize(pack.file, packSize)) continue;  // the pack file is gone
      // A pack file that changed size since its directory was read no
      // longer matches it: its entries fail.
      const PackEntry& entry = found->second;
      std::uint8_t* data = packSize == pack.fileSize && PlausibleEntrySizes(entry, packSize)
                               ? ReadPackEntry(pack.archive.get(), entry, pack.password)
                               : nullptr;
      if (!data) {
        PostError("Can't load resource: %s", fileName);
        kiteResourceWarning(fileName, "damaged or refused by a limit in its pack");
        return nullptr;
      }
      if (size) *size = static_cast<std::uint32_t>(entry.size);
      return data;
    }
  }

  const std::string path = BuildPath(appPath, fileName);
  void* data = LoadPlainFile(path, size);
  if (!data) {
    PostError("Can't load resource: %s", fileName);
    kiteResourceWarning(fileName, platform::FileExists(path) ? "unreadable or refused by a limit (too large)"
                                                             : "missing");
  }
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
  // Opened by the file layer, as every file the program reads, so a FIFO or
  // a device at the pack's name never holds the open up: it is told there
  // and fails like a missing pack, which is a plain failure. A pack that is
  // there but cannot be read as a ZIP archive says why.
  std::FILE* stream = platform::OpenFile(path, "rb");
  if (!stream) {
    if (errno != ENOENT && errno != EINVAL) {
      System_Log("Can't attach resource pack: %s (%s)", fileName, ZipErrorText(ZIP_ER_OPEN).c_str());
    }
    return false;
  }
  zip_error_t error;
  zip_error_init(&error);
  // The source closes the stream when it goes, with the archive or alone.
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    if (source) {
      zip_source_free(source);
    } else {
      std::fclose(stream);
    }
    System_Log("Can't attach resource pack: %s (%s)", fileName, ZipErrorText(zip_error_code_zip(&error)).c_str());
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);

  Pack pack;
  if (!platform::ResolvedFileSize(file, pack.fileSize)) {
    zip_discard(archive);
    return false;
  }
  pack.path = path;
  pack.file = std::move(file);
  pack.archive.reset(archive);
  if (password) pack.password.assign(password, strnlen(password, kMaxPasswordChars));
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Names are compared as the bytes the pack holds, never re-encoded.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0) continue;
    if (!(stat.valid & ZIP_STAT_NAME)) continue;
    PackEntry entry;
    entry.index = static_cast<std::uint64_t>(i);
    entry.size = stat.size;
    entry.packed = stat.comp_size;
    entry.method = stat.comp_method;
    entry.encryption = stat.encryption_method;
    // The first of equal names wins, as a walk from the first entry found it.
    pack.entries.emplace(PackKey(stat.name, std::strlen(stat.name)), entry);
  }
  packs.insert(packs.begin(), std::move(pack));
  return true;
}

void Kite_Impl::PackArchiveCloser::operator()(zip* archive) const { zip_discard(archive); }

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
