#include "platform/sqlite_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/descriptor_io.h"

namespace taotu::platform {
namespace {

namespace fs = std::filesystem;

// Copies `from` to `to`, readable by the user alone (the store holds
// cookies); true when `from` is not there.
bool CopyPrivately(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool copied = out >= 0;
  char buffer[1 << 16];
  while (copied) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    copied = n > 0 && WriteAll(out, {buffer, static_cast<std::size_t>(n)});
  }
  ::close(in);
  if (out >= 0 && ::close(out) != 0) copied = false;
  return copied;
}

fs::path PrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/taotu-cookies-XXXXXX";
  return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

}  // namespace

struct SqliteCopy::Handle {
  fs::path folder;  // the private folder of the copy
  sqlite3* db = nullptr;

  ~Handle() {
    if (db) sqlite3_close(db);
    std::error_code error;
    if (!folder.empty()) fs::remove_all(folder, error);
  }
};

SqliteCopy::SqliteCopy(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
SqliteCopy::~SqliteCopy() = default;

std::unique_ptr<SqliteCopy> SqliteCopy::Open(const std::string& path, std::string& why) {
  auto handle = std::make_unique<Handle>();
  handle->folder = PrivateFolder();
  if (handle->folder.empty()) {
    why = "无法建立临时文件夹";
    return nullptr;
  }
  const fs::path copy = handle->folder / "store.sqlite";
  const int existing = ::access(path.c_str(), R_OK);
  if (existing != 0 || !CopyPrivately(path, copy)) {
    why = "无法读取 " + path;
    return nullptr;
  }
  for (const char* suffix : {"-wal", "-journal"}) {
    if (!CopyPrivately(path + suffix, copy.string() + suffix)) {
      why = "无法读取 " + path + suffix;
      return nullptr;
    }
  }
  // Read-write, so that SQLite takes a journal or a log copied with the
  // database into account as it would in the browser.
  if (sqlite3_open_v2(copy.c_str(), &handle->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    why = std::string("无法打开 ") + path + "：" + sqlite3_errmsg(handle->db);
    return nullptr;
  }
  return std::unique_ptr<SqliteCopy>(new SqliteCopy(std::move(handle)));
}

bool SqliteCopy::Query(const std::string& sql, const std::function<void(sqlite3_stmt*)>& row,
                       std::string& why) {
  sqlite3_stmt* statement = nullptr;
  int step = sqlite3_prepare_v2(handle_->db, sql.c_str(), -1, &statement, nullptr);
  while (step == SQLITE_OK || step == SQLITE_ROW) {
    step = sqlite3_step(statement);
    if (step == SQLITE_ROW) row(statement);
  }
  sqlite3_finalize(statement);
  if (step == SQLITE_DONE) return true;
  why = sqlite3_errmsg(handle_->db);
  return false;
}

}  // namespace taotu::platform
