#pragma once
// Why a transfer failed, in the words a shop keeper reads in the download
// log, the report and the failure lines: 连接超时, 连接被拒绝, 服务器返回
// 404 ... The client's own text (curl's) goes beside them in the log.
#include <string>

#include "platform/http.h"

namespace taotu::transfer {

// The cause in Chinese, GBK: "连接超时", "服务器返回 404".
std::string FailureReason(const platform::HttpResult& result);
// The client's own text where it tells more than the cause ("Couldn't
// connect to server"); "" where it does not (an answer's status, a stop).
std::string FailureDetail(const platform::HttpResult& result);

}  // namespace taotu::transfer
