// The texts the sheet throws when memory runs out, in its two forms: a row that cannot
// be made or grown (a std::string naming the operation, the row and the bytes asked
// for) and a row array that cannot (a C string). The document reader words its own.
#pragma once
#include <cstdint>
#include <string>

namespace failtext {

// The operations that name a row: the prefix of rowFailure().
inline constexpr char RESIZE_ROW[] = "CDataGrid::resize: row-";
inline constexpr char CREATE_ROW[] = "CDataGrid::createData: row-";
inline constexpr char INSERT_ROW[] = "CDataGrid::insertRow: row-";
inline constexpr char INSERT_ROW1[] = "CDataGrid::insertRow1: row-";
inline constexpr char INSERT_COL[] = "CDataGrid::insertCol: row-";

// A row of `bytes` bytes that could not be had, after one of the prefixes above.
inline std::string rowFailure(const char* prefix, int64_t row, uint64_t bytes) {
  return std::string(prefix) + std::to_string(row) + ",len-" + std::to_string(bytes) + " memery malloc error!";
}

// The row arrays, thrown as they are (const char*).
inline constexpr char RESIZE_ARRAY[] = "CDataGrid::resize:mDatas memery malloc error!";
inline constexpr char CREATE_ARRAY[] = "CDataGrid::createData:mDatas malloc error!";
inline constexpr char INSERT_ARRAY[] = "CDataGrid::insertRow:mDatas memery malloc error!";
inline constexpr char INSERT1_ARRAY[] = "CDataGrid::insertRow1:mDatas memery malloc error!";
inline constexpr char RESTORE_ARRAY[] = "CDataGrid::restoreRows:mDatas memery malloc error!";

// The document reader's: row `row` of `bytes` bytes, and its row array of `rows` rows.
inline std::string readRowFailure(uint64_t row, uint64_t bytes) {
  return "CDataGrid::read: row-" + std::to_string(row) + ",len-" + std::to_string(bytes) + " memory malloc error!";
}
inline std::string readArrayFailure(uint64_t rows) {
  return std::string("CDataGrid::read:mDatas malloc error, RowCount:") + std::to_string(rows);
}

}  // namespace failtext
