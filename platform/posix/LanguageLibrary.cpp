#include "platform/LanguageLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <atomic>

#include "platform/LanguageLibraryAbi.h"
#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"

namespace platform {

// Limits that keep a damaged table from driving us through wild memory.
namespace {
constexpr uint32_t kMaxEntries = 65536;
constexpr size_t kMaxTextUnits = 65536;
constexpr uint32_t kMaxImageSide = 1024;
}  // namespace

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
  if (table->magic != TAV_LANG_MAGIC || table->interfaceVersion != TAV_LANG_INTERFACE_VERSION) return false;
  if (table->stringCount > kMaxEntries || table->imageCount > kMaxEntries ||
      table->dialogTextCount > kMaxEntries)
    return false;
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
    if (entry.id != id || entry.kind != kind) continue;
    if (entry.rgba == nullptr || entry.width == 0 || entry.height == 0 || entry.width > kMaxImageSide ||
        entry.height > kMaxImageSide)
      return false;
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

std::atomic<const LanguageLibrary*> g_resourceLibrary{nullptr};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

LanguageLibrary::LanguageLibrary(std::unique_ptr<Module> module) : m_module(std::move(module)) {}

LanguageLibrary::~LanguageLibrary() {
  // A library freed while it is still the resource source would leave a
  // dangling source behind.
  const LanguageLibrary* self = this;
  g_resourceLibrary.compare_exchange_strong(self, nullptr);
}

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

void SetResourceLibrary(const LanguageLibrary* library) { g_resourceLibrary.store(library); }

const LanguageLibrary* GetResourceLibrary() { return g_resourceLibrary.load(); }

std::u16string LoadResourceString(uint32_t id) {
  std::u16string text;
  if (const LanguageLibrary* library = GetResourceLibrary()) library->FindString(id, text);
  return text;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      char32_t low = text[++i];
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (valid && (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace platform
