#pragma once
// A network for a job without one: every address answers with one body. The disk to go with it is
// testing::ForgetfulFiles.
#include <string>
#include <string_view>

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

}  // namespace taotu::fuzzing
