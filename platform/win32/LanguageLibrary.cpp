// A language library on Windows: a resource-only DLL loaded as an image
// resource data file (no code of it runs, and a library of either bitness
// serves). Strings come from its RT_STRING blocks, images from its bitmaps and
// icon groups, dialog texts from its dialog templates. The resources are read
// as hostile data: every length is checked against the resource's size.
#include "platform/LanguageLibrary.h"

#include <windows.h>

#include <cstring>

#include "platform/LanguageResourceSource.h"
#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {
constexpr uint32_t kMaxImageSide = 1024;
constexpr uint32_t kMaxResourceId = 0xFFFF;
}  // namespace

struct LanguageLibrary::Module {
  HMODULE handle = nullptr;
  std::string path;
  Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module() {
    if (handle != nullptr) FreeLibrary(handle);
  }
};

namespace {

// The bytes of one resource; empty when the module lacks it.
struct ResourceBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

ResourceBytes FindResourceBytes(HMODULE module, uint32_t id, LPCWSTR type) {
  if (id == 0 || id > kMaxResourceId) return {};
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const uint8_t*>(data), SizeofResource(module, found)};
}

// Reads little-endian values from a resource and remembers when one lay
// outside it; every read after that yields zero.
class ResourceReader {
 public:
  explicit ResourceReader(ResourceBytes bytes) : m_bytes(bytes) {}
  bool ok() const { return m_ok; }
  size_t offset() const { return m_offset; }
  uint16_t Word() { return static_cast<uint16_t>(Read(2)); }
  uint32_t Dword() { return static_cast<uint32_t>(Read(4)); }
  void Skip(size_t count) { Take(count); }
  void AlignTo(size_t boundary) { Take((boundary - m_offset % boundary) % boundary); }
  // A zero-terminated UTF-16 text.
  std::u16string Text() {
    std::u16string text;
    for (uint16_t unit = Word(); m_ok && unit != 0; unit = Word()) text += static_cast<char16_t>(unit);
    return text;
  }
  // A name or number field of a dialog template: nothing (0), a number
  // (0xFFFF and the number) or a text; the text is returned, numbers give none.
  std::u16string NameOrNumber() {
    const uint16_t first = Word();
    if (first == 0) return {};
    if (first == 0xFFFF) {
      Word();
      return {};
    }
    std::u16string text(1, static_cast<char16_t>(first));
    return text + Text();
  }

 private:
  bool Take(size_t count) {
    if (!m_ok || count > m_bytes.size - m_offset) {
      m_ok = false;
      return false;
    }
    m_offset += count;
    return true;
  }
  uint64_t Read(size_t count) {
    const size_t at = m_offset;
    if (!Take(count)) return 0;
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = (value << 8) | m_bytes.data[at + i];
    return value;
  }

  ResourceBytes m_bytes;
  size_t m_offset = 0;
  bool m_ok = true;
};

// A device-independent bitmap (BITMAPINFOHEADER and pixels, 24 or 32 bits,
// uncompressed) as RGBA rows from the top. `rows` is the colour image's
// height: an icon's header counts its mask rows too.
bool DecodeDib(ResourceBytes bytes, bool isIcon, LangImage& image) {
  ResourceReader reader(bytes);
  const uint32_t headerSize = reader.Dword();
  const auto width = static_cast<int32_t>(reader.Dword());
  const auto storedHeight = static_cast<int32_t>(reader.Dword());
  reader.Word();  // planes
  const uint16_t bits = reader.Word();
  const uint32_t compression = reader.Dword();
  if (!reader.ok() || headerSize < 40 || headerSize > bytes.size || compression != BI_RGB) return false;
  if (bits != 24 && bits != 32) return false;
  const bool topDown = storedHeight < 0;
  const int64_t height = (topDown ? -int64_t{storedHeight} : storedHeight) / (isIcon ? 2 : 1);
  if (width <= 0 || height <= 0 || width > int32_t{kMaxImageSide} || height > kMaxImageSide) return false;
  const size_t rowBytes = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
  const size_t maskRowBytes = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t needed = headerSize + rowBytes * height + (isIcon ? maskRowBytes * height : 0);
  if (needed > bytes.size) return false;
  const uint8_t* pixels = bytes.data + headerSize;
  const uint8_t* mask = pixels + rowBytes * height;
  image.width = width;
  image.height = static_cast<int>(height);
  image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  bool anyAlpha = false;
  for (int64_t y = 0; y < height; ++y) {
    const int64_t stored = topDown ? y : height - 1 - y;
    const uint8_t* row = pixels + rowBytes * stored;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* source = row + static_cast<size_t>(x) * bits / 8;
      uint8_t* target = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      target[3] = bits == 32 && isIcon ? source[3] : 255;
      anyAlpha = anyAlpha || target[3] != 0;
    }
  }
  // An icon without alpha values takes its transparency from the mask.
  if (isIcon && (!anyAlpha || bits == 24)) {
    for (int64_t y = 0; y < height; ++y) {
      const uint8_t* row = mask + maskRowBytes * (topDown ? y : height - 1 - y);
      for (int32_t x = 0; x < width; ++x) {
        const bool clear = (row[x / 8] & (0x80 >> (x % 8))) != 0;
        image.rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = clear ? 0 : 255;
      }
    }
  }
  return true;
}

// The image of an icon group: the largest 32-bit one, else the largest.
uint32_t ChooseIconImage(ResourceBytes group) {
  ResourceReader reader(group);
  reader.Word();  // reserved
  const uint16_t type = reader.Word();
  const uint16_t count = reader.Word();
  if (!reader.ok() || type != 1) return 0;
  uint32_t chosen = 0;
  int chosenScore = -1;
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t width = reader.Word() & 0xFF;  // width and height bytes
    reader.Word();                                // colour count, reserved
    reader.Word();                                // planes
    const uint16_t bits = reader.Word();
    reader.Dword();  // size
    const uint16_t id = reader.Word();
    if (!reader.ok()) break;
    const int score = (bits == 32 ? 1000 : 0) + static_cast<int>(width == 0 ? 256 : width);
    if (score > chosenScore) {
      chosen = id;
      chosenScore = score;
    }
  }
  return chosen;
}

// The text of control `controlId` (0: the caption) of a dialog template, in
// either the extended (DIALOGEX) or the plain form.
bool FindTemplateText(ResourceBytes bytes, uint32_t controlId, std::u16string& text) {
  ResourceReader reader(bytes);
  const uint16_t version = reader.Word();
  const uint16_t signature = reader.Word();
  const bool extended = version == 1 && signature == 0xFFFF;
  uint32_t style = 0;
  if (extended) {
    reader.Dword();  // help id
    reader.Dword();  // extended style
    style = reader.Dword();
  } else {
    style = uint32_t{version} | (uint32_t{signature} << 16);
    reader.Dword();  // extended style
  }
  const uint16_t count = reader.Word();
  reader.Skip(8);         // position and size
  reader.NameOrNumber();  // menu
  reader.NameOrNumber();  // window class
  const std::u16string caption = reader.Text();
  if (!reader.ok()) return false;
  if (controlId == 0) {
    text = caption;
    return !text.empty();
  }
  if ((style & DS_SETFONT) != 0) {
    reader.Word();                 // point size
    if (extended) reader.Skip(4);  // weight, italic, character set
    reader.Text();
  }
  for (uint16_t i = 0; i < count && reader.ok(); ++i) {
    reader.AlignTo(4);
    uint32_t id = 0;
    if (extended) {
      reader.Skip(12);  // help id, extended style, style
      reader.Skip(8);
      id = reader.Dword();
    } else {
      reader.Skip(8);  // style, extended style
      reader.Skip(8);
      id = reader.Word();
    }
    reader.NameOrNumber();  // window class
    std::u16string title = reader.NameOrNumber();
    reader.Skip(reader.Word());  // creation data
    if (reader.ok() && id == controlId) {
      text = std::move(title);
      return !text.empty();
    }
  }
  return false;
}

// A module holding a string table is taken for a language library; any
// other file (a program, an unrelated DLL) is not.
BOOL CALLBACK StopAtFirstName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool HoldsStringTable(HMODULE module) {
  bool found = false;
  EnumResourceNamesW(module, RT_STRING, StopAtFirstName, reinterpret_cast<LONG_PTR>(&found));
  return found;
}

LanguageLibraryHandle OpenModule(const std::string& path) {
  if (path.empty()) return nullptr;
  auto module = std::make_unique<LanguageLibrary::Module>();
  const std::wstring widePath = win32::Widen(path);
  module->handle =
      LoadLibraryExW(widePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module->handle == nullptr || !HoldsStringTable(module->handle)) return nullptr;
  module->path = path;
  return std::make_unique<LanguageLibrary>(std::move(module));
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file the system's library search finds for a bare name; empty for none.
std::string SearchLibrary(const std::string& fileName) {
  const std::wstring name = win32::Widen(fileName);
  std::wstring found(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        SearchPathW(nullptr, name.c_str(), nullptr, static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0) return {};
    if (length < found.size()) {
      found.resize(length);
      return win32::Narrow(found);
    }
    found.assign(length, L'\0');
  }
  return {};
}

}  // namespace

LanguageLibrary::LanguageLibrary(std::unique_ptr<Module> module) : m_module(std::move(module)) {}

LanguageLibrary::~LanguageLibrary() { ForgetResourceLibrary(this); }

bool LanguageLibrary::FindString(uint32_t id, std::u16string& text) const {
  text.clear();
  if (id > kMaxResourceId) return false;
  // Strings lie in blocks of 16; block n + 1 holds ids 16n to 16n + 15, each
  // as a length and that many UTF-16 units (length 0: no string).
  ResourceReader reader(FindResourceBytes(m_module->handle, id / 16 + 1, RT_STRING));
  for (uint32_t index = 0; index < 16; ++index) {
    const uint16_t length = reader.Word();
    if (!reader.ok()) return false;
    if (index == id % 16) {
      for (uint16_t i = 0; i < length; ++i) text += static_cast<char16_t>(reader.Word());
      if (!reader.ok()) text.clear();
      return !text.empty();
    }
    reader.Skip(size_t{length} * 2);
  }
  return false;
}

bool LanguageLibrary::FindBitmap(uint32_t id, LangImage& image) const {
  image = LangImage{};
  const ResourceBytes bytes = FindResourceBytes(m_module->handle, id, RT_BITMAP);
  if (bytes.data != nullptr && DecodeDib(bytes, false, image)) return true;
  image = LangImage{};
  return false;
}

bool LanguageLibrary::FindIcon(uint32_t id, LangImage& image) const {
  image = LangImage{};
  const uint32_t member = ChooseIconImage(FindResourceBytes(m_module->handle, id, RT_GROUP_ICON));
  const ResourceBytes bytes = FindResourceBytes(m_module->handle, member, RT_ICON);
  if (bytes.data != nullptr && DecodeDib(bytes, true, image)) return true;
  image = LangImage{};
  return false;
}

bool LanguageLibrary::FindDialogText(uint32_t dialogId, uint32_t controlId, std::u16string& text) const {
  text.clear();
  const ResourceBytes bytes = FindResourceBytes(m_module->handle, dialogId, RT_DIALOG);
  if (bytes.data != nullptr && FindTemplateText(bytes, controlId, text)) return true;
  text.clear();
  return false;
}

const std::string& LanguageLibrary::FilePath() const { return m_module->path; }

void* LanguageLibrary::NativeHandle() const { return m_module->handle; }

LanguageLibraryHandle LoadLibraryByName(const std::string& fileName) {
  if (fileName.empty()) return nullptr;
  // A name with a separator would be taken as a path, not searched.
  if (fileName.find_first_of("\\/:") != std::string::npos) return nullptr;
  const std::string folder = GetModuleFolder();
  if (!folder.empty()) {
    const std::string own = JoinPath(folder, fileName);
    if (IsFile(own)) {
      if (auto library = OpenModule(own)) return library;
    }
  }
  return OpenModule(SearchLibrary(fileName));
}

LanguageLibraryHandle LoadLibraryFromPath(const std::string& path) { return OpenModule(path); }

}  // namespace platform
