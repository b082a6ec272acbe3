#pragma once
// The recorder's configuration file "config4.ini": the in-memory table of the
// keys the tool reads, its lookups, and the folder maker used by the index code.
#include <map>
#include <string>
#include <vector>

using config_section = std::map<std::string, std::string>;
using config_map = std::map<std::string, config_section>;

// Path of config4.ini used by load_config and every profile call of the tool.
extern std::string g_strConfigPath;
// Section name -> key -> value; only CameraName, CamSaveFolder and SaveFolder.
extern config_map config_table;

int load_config();
std::string get_config_value(const std::string& section, const std::string& key,
                             const std::string& defaultValue);
void get_camera_sections(std::vector<std::string>& list);
bool is_camera_section(const std::string& name);
std::string camera_section_name(int number);
std::string trim_blanks(const std::string& text);
int make_path_folders(const std::string& path);
