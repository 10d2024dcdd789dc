#pragma once
// The outside world of a job without a network or a disk: every address answers with one body, every write
// is taken and forgotten, and reading any file gives one set of bytes.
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

class ForgetfulFiles final : public platform::FileSystem {
 public:
  explicit ForgetfulFiles(std::optional<std::string> contents = std::nullopt)
      : contents_(std::move(contents)) {}
  bool MakeDirectory(const std::string&) override { return true; }
  bool IsFile(const std::string&) override { return false; }
  std::optional<std::string> ReadFile(const std::string&) override { return contents_; }
  bool WriteFile(const std::string&, std::string_view) override { return true; }
  std::string NativePath(const std::string& path) override { return path; }

 private:
  std::optional<std::string> contents_;
};

}  // namespace taotu::fuzzing
