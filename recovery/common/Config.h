#pragma once
// The recorder's configuration file "config4.ini": the in-memory table of the
// keys the tool reads, its lookups, and the folder maker used by the index code.
#include <map>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/PathSeparator.h"

using config_section = std::map<std::string, std::string>;
using config_map = std::map<std::string, config_section>;

// Path of config4.ini used by load_config and every profile call of the tool.
extern std::string g_strConfigPath;
// Section name -> key -> value; only CameraName, CamSaveFolder and SaveFolder.
extern config_map config_table;

// Fills config_table from g_strConfigPath: 0 when read to its end or missing,
// -1 when it cannot be opened otherwise or a read error occurs.
int load_config();
std::string get_config_value(const std::string& section, const std::string& key,
                             const std::string& defaultValue);
void get_camera_sections(std::vector<std::string>& list);
bool is_camera_section(const std::string& name);
std::string camera_section_name(int number);
std::string trim_blanks(const std::string& text);
// Creates the folders along a file path (not the file itself): 0 or -1.
int make_path_folders(const std::string& path);

// The folders make_path_folders creates for `path`, in order, for a path of
// the given style (a Windows drive such as "C:" is skipped).
std::vector<std::string> path_folders_to_make(const std::string& path, platform::PathStyle style);

// How long load_config waits for the file lock (ten tries a second apart);
// tests shorten it.
void set_config_lock_retry(const platform::LockRetry& retry);
