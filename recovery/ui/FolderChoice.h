#pragma once
// Checks of a folder chosen in the folder browser, and the clean-up of index
// databases whose recording folders are gone.
#include <string>
#include <vector>

class CRecoverLog;

// Message ids shown for a rejected folder.
inline constexpr int kMsgBadFolder = 57;
inline constexpr int kMsgNetworkFolder = 56;
inline constexpr int kMsgFolderTooLong = 75;
inline constexpr size_t kMaxFolderBytes = 128;

// Removes one trailing separator, unless (with a double-byte code page) the
// byte before it leads a two-byte character whose second byte it is.
void StripTrailingSeparator(std::string& path, char separator, bool doubleByteCodePage);

// True when the folder's status can be read; the path is then stored without
// a trailing separator (a POSIX root stays "/").
bool ValidateFolder(std::string& path);

// The message id for a chosen folder (0 when accepted), checks in order:
// empty or missing (57), network path (56), longer than 128 bytes (75).
// On acceptance `path` is normalised by ValidateFolder.
int CheckChosenFolder(std::string& path);

// Replaces %1..%99 by the inserts ("%%" gives "%", "%n" a line break, a
// "!fmt!" after the number is skipped). The template comes from a library
// and is never used as a printf format.
std::string FormatMessageInserts(const std::string& format, const std::vector<std::string>& inserts);

// Appends every "*.db" (lower case) below `folder`, depth first in listing order.
void CollectDatabaseFiles(const std::string& folder, std::vector<std::string>& list);

// The recording folder (ending in "/") that an index database below
// `indexFolder` belongs to; empty when the path is not below it.
std::string RecordingFolderOfDatabase(const std::string& indexFolder, const std::string& dbPath);

// Deletes the databases below `indexFolder` whose recording folder is gone
// but could be made again (so its drive or parent is present). Each is
// logged before its delete ({0000}), and a delete that fails after it
// ({3041}): the database stays and the next run tries again.
void DeleteOrphanDatabases(const std::string& indexFolder, CRecoverLog& log);
