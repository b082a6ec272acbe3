/*
 * Loads shared libraries that carry translated strings, images and dialog texts, and looks entries
 * up in them. Both loaders end in OpenModule, which opens the library, asks its entry point for
 * the table and checks the table's header before an object is made. Each lookup scans the table in
 * order, stops at the first match and copies the data out, so results outlive the library. The
 * table is usable only while Module keeps the library open.
 */
#include "platform/LanguageLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include "platform/LanguageLibraryAbi.h"
#include "platform/LanguageResourceSource.h"
#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"

namespace platform {

// Limits that keep a damaged table from driving us through wild memory.
namespace {
constexpr uint32_t kMaxEntries = 65536;
constexpr size_t kMaxTextUnits = 65536;
constexpr uint32_t kMaxImageSide = 1024;
}  // namespace

// Owns the dlopen handle, and is not copyable because two owners would close it twice. OpenModule
// fills it step by step, so each of its early returns unloads the library through this destructor.
struct LanguageLibrary::Module {
  void* handle = nullptr;
  const TavLangResources* table = nullptr;
  std::string path;
  Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module() {
    if (handle != nullptr) dlclose(handle);
  }
};

namespace {

// Copies a text that ends in zero. The longest accepted has 65535 units; if no zero turns up among
// the first 65536, the text is refused and out stays empty.
bool CopyText(const char16_t* text, std::u16string& out) {
  out.clear();
  if (text == nullptr) return false;
  size_t length = 0;
  while (length < kMaxTextUnits && text[length] != 0) ++length;
  if (length == kMaxTextUnits) return false;
  out.assign(text, length);
  return true;
}

bool TableLooksSound(const TavLangResources* table) {
  if (table == nullptr) return false;
  // Magic and version come first, because the other fields have the expected layout only when both
  // match.
  if (table->magic != TAV_LANG_MAGIC || table->interfaceVersion != TAV_LANG_INTERFACE_VERSION) return false;
  if (table->stringCount > kMaxEntries || table->imageCount > kMaxEntries ||
      table->dialogTextCount > kMaxEntries)
    return false;
  // A null array is fine as long as its count is 0, since the lookups then never touch it.
  if ((table->stringCount != 0 && table->strings == nullptr) ||
      (table->imageCount != 0 && table->images == nullptr) ||
      (table->dialogTextCount != 0 && table->dialogTexts == nullptr))
    return false;
  return true;
}

bool FindImage(const TavLangResources* table, uint32_t kind, uint32_t id, LangImage& image) {
  image = LangImage{};
  for (uint32_t i = 0; i < table->imageCount; ++i) {
    const TavLangImage& entry = table->images[i];
    // The kind is part of the key, so a bitmap and an icon may share an id.
    if (entry.id != id || entry.kind != kind) continue;
    // A matching entry with bad data ends the search; later entries with the same key are not
    // tried.
    if (entry.rgba == nullptr || entry.width == 0 || entry.height == 0 || entry.width > kMaxImageSide ||
        entry.height > kMaxImageSide)
      return false;
    // Four bytes per pixel: a 16 by 16 image takes 1024 bytes. With both sides held to 1024, the
    // most copied is 4 MiB.
    size_t bytes = size_t{entry.width} * entry.height * 4;
    image.width = static_cast<int>(entry.width);
    image.height = static_cast<int>(entry.height);
    image.rgba.assign(entry.rgba, entry.rgba + bytes);
    return true;
  }
  return false;
}

// Opens `spec` (a path, or a bare name for the normal search) and checks
// that it is one of our language libraries.
LanguageLibraryHandle OpenModule(const std::string& spec) {
  if (spec.empty()) return nullptr;
  auto module = std::make_unique<LanguageLibrary::Module>();
  // RTLD_NOW makes unresolved symbols fail here and not at a later call. RTLD_LOCAL keeps the
  // libraries' symbols, such as the entry point they all export, out of the global scope.
  module->handle = dlopen(spec.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module->handle == nullptr) return nullptr;
  auto entry = reinterpret_cast<TavLangResourcesFn>(dlsym(module->handle, TAV_LANG_ENTRY_POINT));
  if (entry == nullptr) return nullptr;
  module->table = entry();
  if (!TableLooksSound(module->table)) return nullptr;
  // The file actually loaded, also when the normal search found it.
  link_map* loaded = nullptr;
  bool known = dlinfo(module->handle, RTLD_DI_LINKMAP, &loaded) == 0 && loaded != nullptr &&
               loaded->l_name != nullptr && loaded->l_name[0] != '\0';
  module->path = known ? loaded->l_name : spec;
  return std::make_unique<LanguageLibrary>(std::move(module));
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

LanguageLibrary::LanguageLibrary(std::unique_ptr<Module> module) : m_module(std::move(module)) {}

// The body runs before m_module is destroyed, so the library is still loaded during this call.
LanguageLibrary::~LanguageLibrary() { ForgetResourceLibrary(this); }

// The text is emptied first, so a miss leaves nothing from an earlier lookup. A matching id with a
// null or endless text also gives false.
bool LanguageLibrary::FindString(uint32_t id, std::u16string& text) const {
  text.clear();
  const TavLangResources* table = m_module->table;
  for (uint32_t i = 0; i < table->stringCount; ++i) {
    if (table->strings[i].id == id) return CopyText(table->strings[i].text, text);
  }
  return false;
}

bool LanguageLibrary::FindBitmap(uint32_t id, LangImage& image) const {
  return FindImage(m_module->table, TAV_LANG_BITMAP, id, image);
}

bool LanguageLibrary::FindIcon(uint32_t id, LangImage& image) const {
  return FindImage(m_module->table, TAV_LANG_ICON, id, image);
}

bool LanguageLibrary::FindDialogText(uint32_t dialogId, uint32_t controlId, std::u16string& text) const {
  text.clear();
  const TavLangResources* table = m_module->table;
  for (uint32_t i = 0; i < table->dialogTextCount; ++i) {
    const TavLangDialogText& entry = table->dialogTexts[i];
    if (entry.dialog == dialogId && entry.control == controlId) return CopyText(entry.text, text);
  }
  return false;
}

const std::string& LanguageLibrary::FilePath() const { return m_module->path; }

void* LanguageLibrary::NativeHandle() const { return m_module->handle; }

// Tries the program's own folder first. If the file is missing there, or is there but fails
// OpenModule's checks, a bare name still goes through dlopen's normal search.
LanguageLibraryHandle LoadLibraryByName(const std::string& fileName) {
  if (fileName.empty()) return nullptr;
  std::string folder = GetModuleFolder();
  if (!folder.empty()) {
    std::string own = JoinPath(folder, fileName);
    if (IsRegularFile(own)) {
      if (auto library = OpenModule(own)) return library;
    }
  }
  // A name with a separator would be taken as a path by dlopen, not searched.
  if (fileName.find('/') != std::string::npos) return nullptr;
  return OpenModule(fileName);
}

LanguageLibraryHandle LoadLibraryFromPath(const std::string& path) { return OpenModule(path); }

}  // namespace platform
