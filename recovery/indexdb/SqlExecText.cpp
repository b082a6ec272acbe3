#include "recovery/indexdb/SqlExecText.h"

namespace idxdb {

std::string SqlExecText(const std::string& sql) {
  if (sql.find("CREATE TABLE ") != std::string::npos)
    return "PRAGMA page_size=4096; PRAGMA synchronous=OFF;" + sql;
  // SQLite refuses to change synchronous inside an open transaction.
  if (sql.find("COMMIT;") != std::string::npos) return sql;
  return "PRAGMA synchronous=OFF;" + sql;
}

}  // namespace idxdb
