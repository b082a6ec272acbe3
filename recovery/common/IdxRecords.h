#pragma once
// The plain value records through which index data travels between the
// recording-file code, the recovery run and the database code.
#include <cstdint>
#include <string>

// active_flg bits of an idx_tb row.
inline constexpr int IDX_FLAG_ACTIVE = 0x01;
inline constexpr int IDX_FLAG_UNCONFIRMED = 0x20;

// One idx_tb row (fields in declared order, not column order).
struct _struct_idx_info {
  int32_t active_flg = 0;
  std::string rec_id;
  int32_t cam_id = 0;
  int32_t format = 0;
  int32_t date = 0;
  int32_t start_time = 0;
  int32_t end_time = 0;
  int32_t interval = 0;
  int32_t rec_trigger = 1;
  int32_t rec_mode = 1;
  int32_t resolution = 1;
  int32_t quality = 1;
  int32_t sound = 0;
  std::string keyword1;
  std::string keyword2;
  int64_t rec_size = 0;
  int32_t img_total = 0;
};

// One cnt_tb row: one minute of one recording.
struct _struct_cnt_info {
  std::string rec_id;
  int32_t cam_id = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t start_time = 0;
  int32_t end_time = 0;
  int64_t size = 0;
  int32_t img = 0;
  std::string reserve01;
};

// One recording known to carry sound.
struct _struct_recid_info {
  std::string rec_id;
  int32_t cam_id = 0;
};

// The probed resolution code of one recording.
struct _struct_resolution_info {
  std::string rec_id;
  int32_t cam_id = 0;
  int32_t resolution = 0;
};

// Sets a record to the defaults every new idx_tb row starts from.
void ResetIdxInfo(_struct_idx_info& record);
// The first eight characters of a recording id read as a decimal number.
int32_t DateFromRecId(const std::string& rec_id);
