#pragma once
// Removal of the temporary files that a kill leaves behind. A copy, unite or
// repair writes its result to a temporary file in the folder of the file it
// replaces and renames it over that file only when the result is whole, so
// such a file never holds the only copy of anything. Only the names our own
// code creates are removed: "." and the replaced file's name, followed by
// "." and six letters or digits.
#include <functional>
#include <string>

// Gives the name of the file that the temporary `name` was to replace, or
// an empty text when `name` is no such temporary name.
std::string ReplacedNameOfCopy(const std::string& name);

// Removes every file of `folder` that is a temporary copy of a file whose
// name `isTarget` accepts. Gives the number removed.
int RemoveLeftoverCopies(const std::string& folder, const std::function<bool(const std::string&)>& isTarget);

// Removes the temporary copies of the day's database and of its backup
// (".20240105.db.Ab12Cd", ".20240105_bak.db.Ab12Cd") in the day's database
// folder.
int RemoveLeftoverDatabaseCopies(const std::string& folder, int day);
