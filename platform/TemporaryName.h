#pragma once
// The names of our own temporary files. A copy, repair, unite or profile
// write puts its result into a temporary file beside the file it replaces
// and renames it into place when it is whole. Such a file is named "." and
// the replaced file's name, then ".rb4tmp-" and mkstemp's six letters or
// digits (".05_1234.tav.rb4tmp-Ab12Cd"), so that one a kill leaves behind
// can be told by its exact form from a user's own file such as
// ".05_1234.tav.backup" or "config4.ini.tmp".
#include <string>

namespace platform {

// The mkstemp pattern of a temporary file beside `target`.
std::string TemporaryPatternBeside(const std::string& target);

// The name of the file that the temporary file `name` (without its folder)
// was to replace, or an empty text when `name` is not exactly of our form.
std::string ReplacedNameOfTemporary(const std::string& name);

// The folder search pattern that selects candidates for
// ReplacedNameOfTemporary.
std::string TemporarySearchPattern();

}  // namespace platform
