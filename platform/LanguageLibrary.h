#pragma once
// A loaded language library: the source of the texts, images and dialog
// texts of one language. On POSIX it is a shared object that exports the
// entry point of LanguageLibraryAbi.h; a file that is not such a library
// fails to load. On Windows it is a resource-only DLL loaded as a data file;
// a file without a string table fails to load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An image resource as RGBA pixels, rows top to bottom.
struct LangImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

class LanguageLibrary {
 public:
  struct Module;  // the loaded module, owned
  explicit LanguageLibrary(std::unique_ptr<Module> module);
  ~LanguageLibrary();  // frees the library
  LanguageLibrary(const LanguageLibrary&) = delete;
  LanguageLibrary& operator=(const LanguageLibrary&) = delete;

  // String `id` as UTF-16; false (and empty text) when the library lacks it.
  bool FindString(uint32_t id, std::u16string& text) const;
  // Bitmap or icon `id`; false when the library lacks it.
  bool FindBitmap(uint32_t id, LangImage& image) const;
  bool FindIcon(uint32_t id, LangImage& image) const;
  // Text of control `controlId` of dialog template `dialogId` (0 = caption).
  bool FindDialogText(uint32_t dialogId, uint32_t controlId, std::u16string& text) const;
  // The file the library was loaded from (its version record lives there).
  const std::string& FilePath() const;
  // The system's handle of the loaded module (an HMODULE on Windows), for
  // window code that builds dialogs and icons from the library's resources.
  void* NativeHandle() const;

 private:
  std::unique_ptr<Module> m_module;
};

using LanguageLibraryHandle = std::unique_ptr<LanguageLibrary>;

// Loads a library by file name alone: the program's own folder first, then
// the platform's normal library search. None when not found or not a
// language library.
LanguageLibraryHandle LoadLibraryByName(const std::string& fileName);
// Loads the library at exactly `path`.
LanguageLibraryHandle LoadLibraryFromPath(const std::string& path);

// The library that every resource lookup of the program reads (not owned;
// nullptr for none). Set once at start-up before any other thread exists.
void SetResourceLibrary(const LanguageLibrary* library);
const LanguageLibrary* GetResourceLibrary();
// String `id` of the resource library; empty when there is none or it lacks the id.
std::u16string LoadResourceString(uint32_t id);

// UTF-16 to UTF-8 (the program's 8-bit text); unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace platform
