#pragma once
// The listings of the walk through one day of the recording store. They
// never lead out of the store (a symbolic link to a folder is not followed)
// and tell a folder that cannot be listed from an empty one, so that a
// listing that fails never passes for a folder without recordings.
#include <functional>
#include <string>
#include <vector>

#include "platform/FolderSearch.h"

class CRecoverLog;

// The entries of `folder` that match `pattern`, names beginning with "."
// left out, as ListStoreEntries gives them but without a log line: false
// when the folder cannot be listed.
bool SearchStoreEntries(const std::string& folder, const std::string& pattern,
                        std::vector<platform::FolderEntry>& entries);

// The same entries. A symbolic link in the place of `folder` is not followed. False,
// logged ({3030}) with camera tag `cam` (-1 for none), when the folder
// cannot be listed.
bool ListStoreEntries(const std::string& folder, const std::string& pattern,
                      std::vector<platform::FolderEntry>& entries, CRecoverLog& log, int cam);

// Every entry of `folder`, names beginning with "." included, for a caller
// that takes several kinds of names from one listing (PickStoreEntries): a
// symbolic link in the place of `folder` is not followed; false, logged
// ({3030}), as ListStoreEntries.
bool ListAllStoreEntries(const std::string& folder, std::vector<platform::FolderEntry>& all, CRecoverLog& log,
                         int cam);
// The entries of `all` (ListAllStoreEntries) that ListStoreEntries gives for
// `pattern`, in the same order, moved out of `all`.
void PickStoreEntries(std::vector<platform::FolderEntry>& all, const std::string& pattern,
                      std::vector<platform::FolderEntry>& entries);

// The numbered folders of `folder` (the cameras of a day, the hours of a
// camera) in ascending order as GetNumericFolderList gives them, but only
// real folders: a link or any other entry with such a name is logged
// ({1031}) and skipped, and counted in `skipped`. False when `folder`
// cannot be listed.
bool ListNumberedFolders(const std::string& folder, const std::string& pattern, std::vector<int>& numbers,
                         int& skipped, CRecoverLog& log, int cam);
// The numbers of the real folders among `entries` in that order; `skip` is
// called for each other entry with such a name.
void NumberedFolders(const std::vector<platform::FolderEntry>& entries, std::vector<int>& numbers,
                     const std::function<void(const platform::FolderEntry&)>& skip);

// True when the listed entry named like a recording file is a regular file;
// otherwise (a folder, a link, a FIFO or device) it is no recording: logged
// ({1030}) and false.
bool IsRecordingFileEntry(const std::string& folder, const platform::FolderEntry& entry, CRecoverLog& log,
                          int cam);
