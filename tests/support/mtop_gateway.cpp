#include "support/mtop_gateway.h"

#include <cctype>

#include "platform/md5.h"

namespace taotu::testing {

namespace {

std::string PercentDecoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// The value of one cookie of the request's Cookie header; "" when absent.
std::string CookieValue(const RecordedRequest& request, std::string_view name) {
  const std::string header = request.Header("Cookie");
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    std::string_view piece = std::string_view(header).substr(at, end - at);
    while (piece.starts_with(' ')) piece.remove_prefix(1);
    if (piece.starts_with(name) && piece.substr(name.size()).starts_with("=")) {
      return std::string(piece.substr(name.size() + 1));
    }
    at = end + 1;
  }
  return {};
}

Reply Jsonp(const MtopCall& call, const nlohmann::json& answer) {
  Reply reply = testing::Answer(200, call.callback + "(" + answer.dump() + ")");
  reply.headers.emplace_back("Content-Type", "application/javascript;charset=UTF-8");
  return reply;
}

}  // namespace

std::string QueryParameter(const std::string& url, const std::string& name) {
  const std::size_t query = url.find('?');
  if (query == std::string::npos) return {};
  std::string_view rest = std::string_view(url).substr(query + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('&');
    const std::string_view pair = rest.substr(0, end);
    if (pair.starts_with(name + "=")) return PercentDecoded(pair.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

void MtopGateway::TakeToken(const std::string& token) {
  std::lock_guard lock(mutex_);
  token_ = token;
}

std::vector<MtopCall> MtopGateway::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

Reply MtopGateway::Refused(MtopCall& call, const std::string& ret, bool freshToken) {
  call.ret = ret;
  nlohmann::json answer{{"api", call.api}, {"data", nlohmann::json::object()}, {"ret", {ret}}, {"v", "1.0"}};
  Reply reply = Jsonp(call, answer);
  if (freshToken && renewsTokens) {
    // As the gateway sets it: the token, "_" and when it ends (ms).
    reply.headers.emplace_back("Set-Cookie",
                               "_m_h5_tk=" + token_ + "_1900000000000; Domain=" + domain_ + "; Path=/");
    reply.headers.emplace_back(
        "Set-Cookie", "_m_h5_tk_enc=9f8e7d6c5b4a39281706f5e4d3c2b1a0; Domain=" + domain_ + "; Path=/");
  }
  return reply;
}

Reply MtopGateway::operator()(const RecordedRequest& request) {
  MtopCall call;
  call.api = QueryParameter(request.url, "api");
  call.appKey = QueryParameter(request.url, "appKey");
  call.t = QueryParameter(request.url, "t");
  call.sign = QueryParameter(request.url, "sign");
  call.callback = QueryParameter(request.url, "callback");
  call.data = QueryParameter(request.url, "data");
  const std::string cookie = CookieValue(request, "_m_h5_tk");
  call.token = cookie.substr(0, cookie.find('_'));

  std::unique_lock lock(mutex_);
  const auto record = [this](MtopCall& made, Reply reply) {
    calls_.push_back(made);
    return reply;
  };
  if (call.token.empty()) return record(call, Refused(call, "FAIL_SYS_TOKEN_EMPTY::令牌为空", true));
  if (call.token != token_) return record(call, Refused(call, "FAIL_SYS_TOKEN_EXOIRED::令牌过期", true));
  if (call.sign != platform::Md5Hex(call.token + "&" + call.t + "&" + call.appKey + "&" + call.data)) {
    return record(call, Refused(call, "FAIL_SYS_ILLEGAL_ACCESS::非法请求", false));
  }
  const std::function<Answer(const nlohmann::json&)> answerer = answer;
  lock.unlock();
  const nlohmann::json data = nlohmann::json::parse(call.data, nullptr, false);
  const Answer given = answerer ? answerer(data) : Answer{};
  lock.lock();
  if (!given.refusal.empty()) {
    call.ret = given.refusal[0];
    nlohmann::json refusal{
        {"api", call.api}, {"data", nlohmann::json::object()}, {"ret", given.refusal}, {"v", "1.0"}};
    return record(call, Jsonp(call, refusal));
  }
  call.ret = "SUCCESS::调用成功";
  return record(call,
                Jsonp(call, {{"api", call.api}, {"data", given.data}, {"ret", {call.ret}}, {"v", "1.0"}}));
}

}  // namespace taotu::testing
