#pragma once
// A network for a job without one: every address answers with one body. The disk to go with it is
// testing::ForgetfulFiles, or PackageKeepingFiles where the target reads back the packages.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/http.h"

namespace taotu::fuzzing {

class SameAnswerHttp final : public platform::HttpClient {
 public:
  explicit SameAnswerHttp(std::string_view body) : body_(body) {}
  platform::HttpResult Get(const std::string&) override {
    platform::HttpResult result;
    result.status = 200;
    result.body = body_;
    return result;
  }

 private:
  std::string body_;
};

// A disk that keeps only the CSV package files, by path, and forgets every other write.
class PackageKeepingFiles final : public platform::FileSystem {
 public:
  bool MakeDirectory(const std::string&) override { return true; }
  bool IsFile(const std::string& path) override { return ReadFile(path).has_value(); }
  std::optional<std::string> ReadFile(const std::string& path) override {
    std::lock_guard lock(mutex_);
    const auto it = packages_.find(path);
    return it == packages_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool WriteFile(const std::string& path, std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    if (path.ends_with(".csv")) packages_[path] = bytes;
    return true;
  }
  std::string NativePath(const std::string& path) override { return path; }

  std::map<std::string, std::string> Packages() {
    std::lock_guard lock(mutex_);
    return packages_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> packages_;
};

}  // namespace taotu::fuzzing
