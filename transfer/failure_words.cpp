#include "transfer/failure_words.h"

#include <utility>

#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::transfer {

using platform::HttpFailure;
using namespace text;

namespace {

// An answer that came with an error status, also from a client that does
// not tell the kind of its failures.
bool AnsweredWithError(const platform::HttpResult& result) {
  return result.failure == HttpFailure::Status ||
         (result.failure == HttpFailure::None && result.status != 0 &&
          (result.status < 200 || result.status > 299));
}

}  // namespace

std::string FailureReason(const platform::HttpResult& result) {
  if (result.timedOut) return "连接超时"_gbk;
  if (AnsweredWithError(result)) return "服务器返回 "_gbk + Decimal(result.status);
  // Named first: a table of _gbk literals is read once, in order.
  static const std::pair<HttpFailure, std::string> kWords[] = {
      {HttpFailure::TimedOut, "连接超时"_gbk},
      {HttpFailure::HostNotFound, "无法解析主机名"_gbk},
      {HttpFailure::ProxyNotFound, "无法解析代理服务器的主机名"_gbk},
      {HttpFailure::Refused, "连接被拒绝"_gbk},
      {HttpFailure::Reset, "连接被重置"_gbk},
      {HttpFailure::Broken, "连接中断，文件不完整"_gbk},
      {HttpFailure::Certificate, "证书错误"_gbk},
      {HttpFailure::SecureConnection, "安全连接失败"_gbk},
      {HttpFailure::EmptyAnswer, "服务器没有返回内容"_gbk},
      {HttpFailure::BadAnswer, "服务器的回应无法识别"_gbk},
      {HttpFailure::TooManyRedirects, "重定向次数过多"_gbk},
      {HttpFailure::BadAddress, "地址格式错误"_gbk},
      {HttpFailure::TooLarge, "文件过大"_gbk},
      {HttpFailure::NotStored, "写入文件失败"_gbk},
      {HttpFailure::Cancelled, "下载已取消"_gbk},
  };
  for (const auto& [failure, words] : kWords) {
    if (failure == result.failure) return words;
  }
  return "下载出错"_gbk;
}

std::string FailureDetail(const platform::HttpResult& result) {
  if (AnsweredWithError(result) || result.cancelled || result.failure == HttpFailure::Cancelled) return "";
  return result.error;
}

}  // namespace taotu::transfer
