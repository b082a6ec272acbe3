#pragma once
// The columns of idx_tb and cnt_tb in the order in which the tool writes and
// reads them, each named once with the record field it holds. The column
// lists of the statements and the binders and readers (RowBinding.h) are
// derived from these tables.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "recovery/common/IdxRecords.h"

namespace idxdb {

// One column: its name in the table and the record field that holds it.
template <typename Record, typename Field>
struct Column {
  const char* name;
  Field Record::*field;
};

inline constexpr auto kIdxColumnTable =
    std::make_tuple(Column<_struct_idx_info, std::string>{"rec_id", &_struct_idx_info::rec_id},
                    Column<_struct_idx_info, int32_t>{"active_flg", &_struct_idx_info::active_flg},
                    Column<_struct_idx_info, int32_t>{"cam_id", &_struct_idx_info::cam_id},
                    Column<_struct_idx_info, int32_t>{"format", &_struct_idx_info::format},
                    Column<_struct_idx_info, int32_t>{"date", &_struct_idx_info::date},
                    Column<_struct_idx_info, int32_t>{"start_time", &_struct_idx_info::start_time},
                    Column<_struct_idx_info, int32_t>{"end_time", &_struct_idx_info::end_time},
                    Column<_struct_idx_info, int32_t>{"rec_trigger", &_struct_idx_info::rec_trigger},
                    Column<_struct_idx_info, int32_t>{"rec_mode", &_struct_idx_info::rec_mode},
                    Column<_struct_idx_info, std::string>{"keyword1", &_struct_idx_info::keyword1},
                    Column<_struct_idx_info, std::string>{"keyword2", &_struct_idx_info::keyword2},
                    Column<_struct_idx_info, int64_t>{"rec_size", &_struct_idx_info::rec_size},
                    Column<_struct_idx_info, int32_t>{"sound", &_struct_idx_info::sound},
                    Column<_struct_idx_info, int32_t>{"resolution", &_struct_idx_info::resolution},
                    Column<_struct_idx_info, int32_t>{"quality", &_struct_idx_info::quality},
                    Column<_struct_idx_info, int32_t>{"img_total", &_struct_idx_info::img_total},
                    Column<_struct_idx_info, int32_t>{"interval", &_struct_idx_info::interval});

inline constexpr auto kCntColumnTable =
    std::make_tuple(Column<_struct_cnt_info, std::string>{"rec_id", &_struct_cnt_info::rec_id},
                    Column<_struct_cnt_info, int32_t>{"cam_id", &_struct_cnt_info::cam_id},
                    Column<_struct_cnt_info, int32_t>{"hour", &_struct_cnt_info::hour},
                    Column<_struct_cnt_info, int32_t>{"minute", &_struct_cnt_info::minute},
                    Column<_struct_cnt_info, int32_t>{"start_time", &_struct_cnt_info::start_time},
                    Column<_struct_cnt_info, int32_t>{"end_time", &_struct_cnt_info::end_time},
                    Column<_struct_cnt_info, int64_t>{"size", &_struct_cnt_info::size},
                    Column<_struct_cnt_info, int32_t>{"img", &_struct_cnt_info::img},
                    Column<_struct_cnt_info, std::string>{"reserve01", &_struct_cnt_info::reserve01});

// Calls `visit(index, column)` for each column of `table` in order.
template <typename Table, typename Visit>
constexpr void ForEachColumn(const Table& table, Visit&& visit) {
  std::apply(
      [&](const auto&... column) {
        int index = 0;
        (visit(index++, column), ...);
      },
      table);
}

// "name,name,…" of a table's columns, as a terminated character array.
template <const auto& Table>
constexpr auto JoinColumnNames() {
  constexpr size_t kLength = [] {
    size_t length = 0;
    ForEachColumn(Table,
                  [&](int, const auto& column) { length += std::string_view(column.name).size() + 1; });
    return length;  // the last comma's place holds the terminator
  }();
  std::array<char, kLength> text{};
  size_t pos = 0;
  ForEachColumn(Table, [&](int index, const auto& column) {
    if (index > 0) text[pos++] = ',';
    for (char c : std::string_view(column.name)) text[pos++] = c;
  });
  return text;
}

inline constexpr auto kIdxColumnNames = JoinColumnNames<kIdxColumnTable>();
inline constexpr auto kCntColumnNames = JoinColumnNames<kCntColumnTable>();

// The column lists in which values are always written and read.
inline constexpr const char* kIdxColumns = kIdxColumnNames.data();
inline constexpr int kIdxColumnCount = static_cast<int>(std::tuple_size_v<decltype(kIdxColumnTable)>);
inline constexpr const char* kCntColumns = kCntColumnNames.data();
inline constexpr int kCntColumnCount = static_cast<int>(std::tuple_size_v<decltype(kCntColumnTable)>);

}  // namespace idxdb
