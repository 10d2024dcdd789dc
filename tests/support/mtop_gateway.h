#pragma once
// The sites' h5api gateway as a shop page's script meets it, for the test
// site: a call is answered only when its sign is the MD5 of the caller's
// token (the part of its `_m_h5_tk` cookie before "_"), "&", t, "&", appKey,
// "&" and data. A call without that cookie, or with a token the gateway no
// longer takes, is refused with FAIL_SYS_TOKEN_EMPTY / FAIL_SYS_TOKEN_EXOIRED
// and a fresh `_m_h5_tk` in Set-Cookie; a wrong sign with
// FAIL_SYS_ILLEGAL_ACCESS. Answers are JSONP as the gateway sends them.
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/test_site.h"

namespace taotu::testing {

// One request the gateway read.
struct MtopCall {
  std::string api, appKey, t, sign, callback;
  std::string data;   // as sent, percent-decoded
  std::string token;  // of the caller's cookie; "" without one
  std::string ret;    // what the gateway answered ("SUCCESS::调用成功")
};

class MtopGateway {
 public:
  // `cookieDomain`: where the token cookie is set (".taobao.com").
  explicit MtopGateway(std::string cookieDomain) : domain_(std::move(cookieDomain)) {}

  // A signed call's answer: the "data" of a success, or the ret words of a
  // refusal (["FAIL_SYS_USER_VALIDATE", "RGV587_ERROR::SM::哎哟喂,被挤爆啦,请稍后重试"]).
  struct Answer {
    nlohmann::json data;
    std::vector<std::string> refusal;  // empty: a success
  };
  std::function<Answer(const nlohmann::json& data)> answer;

  // The token the gateway takes, and the one a refusal's Set-Cookie brings.
  void TakeToken(const std::string& token);
  // Off: a refused token brings no fresh one, as for a sign-in that is gone.
  bool renewsTokens = true;

  // The test site's answerer.
  Reply operator()(const RecordedRequest& request);
  std::vector<MtopCall> Calls() const;

 private:
  Reply Refused(MtopCall& call, const std::string& ret, bool freshToken);

  std::string domain_;
  mutable std::mutex mutex_;
  std::string token_ = "0a1b2c3d4e5f";
  std::vector<MtopCall> calls_;
};

// The query parameter `name` of an address, percent-decoded; "" when absent.
std::string QueryParameter(const std::string& url, const std::string& name);

}  // namespace taotu::testing
