#pragma once
// Small helpers of the database tests: running a statement, reading all rows, catching errors.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/tolbiner_dll_class6.h"
#include "db_test_support.h"
#include "platform/error.h"

namespace dbtest {

inline constexpr std::int32_t kBase = static_cast<std::int32_t>(0x80040000u);

using Rows = std::vector<std::vector<std::string>>;

// The name of a case of a test on both sample databases.
inline std::string dialectName(const ::testing::TestParamInfo<sampledb::Dialect>& info) {
  return info.param == sampledb::Dialect::SQLite ? "SQLite" : "PostgreSQL";
}

// Runs the statement in the set (0: a new one) and returns the number of the set used.
inline std::int16_t run(TolbinerDllClass6& layer, const std::string& sql, std::int16_t set = 0) {
  layer.setSQLString(sql);
  layer.ExecuteSQL(set);
  return layer.ResultSet();
}

// Fetches the set's remaining rows, columns 1 to its column count, until column 1 is empty.
inline Rows rowsOf(TolbinerDllClass6& layer, std::int16_t set) {
  Rows rows;
  for (int guard = 0; guard < 1000; ++guard) {
    layer.GetNextRow(set);
    if (layer.CurrentRow(set, 1).empty()) break;
    std::vector<std::string> row;
    for (std::int16_t c = 1; c <= layer.ColumnCount(set); ++c) row.push_back(layer.CurrentRow(set, c));
    rows.push_back(row);
  }
  return rows;
}

inline Rows query(TolbinerDllClass6& layer, const std::string& sql) { return rowsOf(layer, run(layer, sql)); }

// Runs fn and returns the error it raises; fails the test when it raises none.
inline platform::Error raised(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return platform::Error(0, "", "");
}

}  // namespace dbtest
