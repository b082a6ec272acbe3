#pragma once
// The two tables of a day database exactly as the tool creates them; the
// column lists in which values are written and read are in IdxColumns.h.
#include "recovery/indexdb/IdxColumns.h"

namespace idxdb {

inline constexpr const char kIdxTableName[] = "idx_tb";
inline constexpr const char kCntTableName[] = "cnt_tb";

inline constexpr const char kCreateIdxTableSql[] =
    "CREATE TABLE idx_tb (idx_id INTEGER PRIMARY KEY AUTOINCREMENT,rec_id TEXT,active_flg "
    "INTEGER,cam_id INTEGER,format INTEGER,date INTEGER,start_time INTEGER,end_time "
    "INTEGER,rec_trigger INTEGER,rec_mode INTEGER,keyword1 TEXT,keyword2 TEXT,rec_size "
    "INTEGER,sound INTEGER,resolution INTEGER,quality INTEGER,img_total INTEGER,interval "
    "INTEGER,reserve01 NONE,reserve02 NONE,reserve03 NONE,reserve04 NONE,reserve05 "
    "NONE,reserve06 NONE,reserve07 NONE,reserve08 NONE,reserve09 NONE,reserve10 NONE);";

inline constexpr const char kCreateCntTableSql[] =
    "CREATE TABLE cnt_tb (cnt_id INTEGER PRIMARY KEY AUTOINCREMENT,rec_id TEXT,cam_id "
    "INTEGER,hour INTEGER,minute INTEGER,start_time INTEGER,end_time INTEGER,size "
    "INTEGER,img INTEGER,reserve01 TEXT,reserve02 NONE,reserve03 NONE,reserve04 "
    "NONE,reserve05 NONE,reserve06 NONE,reserve07 NONE,reserve08 NONE,reserve09 "
    "NONE,reserve10 NONE);";

}  // namespace idxdb
