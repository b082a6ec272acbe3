#pragma once
// Inside the platform layer: what every implementation of LanguageLibrary
// shares about the program's resource library.
namespace platform {

class LanguageLibrary;

// Clears the resource library when it is `library`: a library freed while it
// is still the source would leave a dangling source behind.
void ForgetResourceLibrary(const LanguageLibrary* library);

}  // namespace platform
