// A failed transfer's cause in the words the user reads, from what the
// client tells of it: curl's code or the answer's status.
#include "transfer/failure_words.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/curl_transfer.h"

namespace taotu {
namespace {

platform::HttpResult Ended(CURLcode code) {
  platform::HttpResult result;
  result.error = curl_easy_strerror(code);
  result.failure = platform::FailureOfCurlCode(code);
  result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
  return result;
}

platform::HttpResult Answered(long status) {
  platform::HttpResult result;
  result.status = status;
  result.error = "HTTP " + std::to_string(status);
  result.failure = platform::HttpFailure::Status;
  return result;
}

TEST(FailureWordsTest, EachCauseHasItsWordsAndTheClientsTextStaysForTheLog) {
  struct Case {
    platform::HttpResult result;
    std::string words;  // UTF-8
    bool detailed;      // the client's text goes beside the words in the log
  };
  const Case cases[] = {
      {Ended(CURLE_OPERATION_TIMEDOUT), "连接超时", true},
      {Ended(CURLE_COULDNT_RESOLVE_HOST), "无法解析主机名", true},
      {Ended(CURLE_COULDNT_RESOLVE_PROXY), "无法解析代理服务器的主机名", true},
      {Ended(CURLE_COULDNT_CONNECT), "连接被拒绝", true},
      {Ended(CURLE_RECV_ERROR), "连接被重置", true},
      {Ended(CURLE_SEND_ERROR), "连接被重置", true},
      {Ended(CURLE_PARTIAL_FILE), "连接中断，文件不完整", true},
      {Ended(CURLE_PEER_FAILED_VERIFICATION), "证书错误", true},
      {Ended(CURLE_SSL_CONNECT_ERROR), "安全连接失败", true},
      {Ended(CURLE_GOT_NOTHING), "服务器没有返回内容", true},
      {Ended(CURLE_WEIRD_SERVER_REPLY), "服务器的回应无法识别", true},
      {Ended(CURLE_TOO_MANY_REDIRECTS), "重定向次数过多", true},
      {Ended(CURLE_URL_MALFORMAT), "地址格式错误", true},
      {Ended(CURLE_FILESIZE_EXCEEDED), "文件过大", true},
      {Ended(CURLE_OUT_OF_MEMORY), "下载出错", true},
      {Answered(404), "服务器返回 404", false},
      {Answered(503), "服务器返回 503", false},
      {Answered(302), "服务器返回 302", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result.error);
    EXPECT_EQ(platform::GbkToUtf8(transfer::FailureReason(c.result)), c.words);
    EXPECT_EQ(transfer::FailureDetail(c.result), c.detailed ? c.result.error : "");
  }
}

// A client that tells only the status (a test's fake) is read the same.
TEST(FailureWordsTest, AStatusWithoutAKindIsTheServersAnswer) {
  platform::HttpResult result;
  result.status = 404;
  result.error = "HTTP 404";
  EXPECT_EQ(platform::GbkToUtf8(transfer::FailureReason(result)), "服务器返回 404");
  EXPECT_EQ(transfer::FailureDetail(result), "");
}

}  // namespace
}  // namespace taotu
