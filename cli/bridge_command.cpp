#include "cli/bridge_command.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "cli/bridge_job.h"
#include "cli/native_messages.h"
#include "cli/stop_signals.h"
#include "item/saved_page.h"
#include "platform/desktop_folders.h"
#include "platform/user_settings.h"
#include "platform/version.h"
#include "record/options.h"
#include "text/login_wall.h"

namespace taotu::cli {
namespace {

using nlohmann::json;

constexpr int kSignalledStatus = 130;  // as a shell reports a program ended by SIGINT
// How long a signalled host waits for its job to stop: transfers are cut
// within 2 s.
constexpr int kSignalGraceMs = 5000;

// One click of the window per flag, as taotu-cli download takes them; a
// flag that is none is passed over and the first such one given back.
std::optional<std::string> ApplyFlags(const std::vector<std::string>& flags, record::OptionStates& options) {
  std::optional<std::string> unknownFlag;
  for (const std::string& flag : flags) {
    bool known = false;
    for (const record::OptionFacts& facts : record::kOptionTable) {
      for (const record::OptionFlag& option : facts.flags) {
        if (option.name == nullptr || flag != option.name) continue;
        record::Click(options, facts.option, option.turnsOn);
        known = true;
      }
    }
    if (!known && !unknownFlag) unknownFlag = flag;
  }
  return unknownFlag;
}

std::optional<std::string> StringField(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Why a message is not taken, and the code the extension acts on.
struct Refusal {
  std::string code = "bad-message";
  std::string why;
};

// A page the browser showed in the item's place, and what to do about it.
std::string BlockedPageText(text::Wall wall, const std::string& url) {
  if (wall == text::Wall::Login) {
    return "这是登录页面，不是商品页：" + url + "。请在浏览器中登录后刷新这个网页，再发送到淘图。";
  }
  return "这是网站的安全验证（滑块）页面，不是商品页：" + url +
         "。请在浏览器中完成验证或重新登录，刷新这个网页后再发送到淘图。";
}

// The job a download message asks for, or why it cannot be run. A page
// that is a login page or a robot check is left out of the job, among its
// blocked pages; the other pages still make their job.
std::optional<BridgeJobRequest> ReadDownload(const json& message, Refusal& refusal) {
  BridgeJobRequest request;
  std::string& why = refusal.why;
  const auto pages = message.find("pages");
  if (pages == message.end() || !pages->is_array() || pages->empty()) {
    why = "下载消息里没有网页";
    return std::nullopt;
  }
  for (const json& page : *pages) {
    const std::optional<std::string> url = page.is_object() ? StringField(page, "url") : std::nullopt;
    const std::optional<std::string> html = page.is_object() ? StringField(page, "html") : std::nullopt;
    if (!url || !html) {
      why = "网页缺少地址或内容";
      return std::nullopt;
    }
    if (const text::Wall wall = text::WallOf(*url, *html); wall != text::Wall::None) {
      request.blocked.push_back({*url, BlockedPageText(wall, *url)});
      continue;
    }
    if (!item::IsItemPageAddress(*url)) {
      refusal.code = "not-an-item-page";
      why = "不是淘宝、天猫或1688的商品页：" + *url;
      return std::nullopt;
    }
    request.pages.push_back({*url, *html});
  }

  const platform::UserSettings settings = platform::ReadUserSettings(platform::UserSettingsPath());
  std::vector<std::string> flags = settings.jobOptions;
  if (const auto options = message.find("options"); options != message.end()) {
    flags.clear();
    if (!options->is_array()) {
      why = "选项须是一组参数";
      return std::nullopt;
    }
    for (const json& flag : *options) {
      if (!flag.is_string()) {
        why = "选项须是一组参数";
        return std::nullopt;
      }
      flags.push_back(flag.get<std::string>());
    }
  }
  if (const auto unknown = ApplyFlags(flags, request.options); unknown && message.contains("options")) {
    why = "未知的选项：" + *unknown;
    return std::nullopt;
  }

  std::string save = settings.saveFolder;
  if (message.contains("save")) {
    const std::optional<std::string> given = StringField(message, "save");
    if (!given || given->empty()) {
      why = "保存位置须是一个文件夹";
      return std::nullopt;
    }
    save = *given;
  }
  if (save.empty()) {
    const std::string pictures = platform::PicturesFolder();
    if (!pictures.empty()) save = pictures + "/淘图";
  }
  std::error_code error;
  const std::filesystem::path absolute =
      save.empty() ? std::filesystem::path() : std::filesystem::absolute(save, error);
  if (save.empty() || error) {
    why = "无法确定保存位置";
    return std::nullopt;
  }
  request.saveFolder = absolute.lexically_normal().string();
  return request;
}

void Answer(const std::string& body, MessageWriter& out, BridgeJobs& jobs) {
  const json message = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) {
    out.Send(ErrorMessage("bad-message", "消息不是 JSON 对象"));
    return;
  }
  const std::optional<std::string> type = StringField(message, "type");
  if (type == "ping") {
    out.Send({{"type", "pong"}, {"version", kVersionText}});
  } else if (type == "stop") {
    jobs.Stop();
  } else if (type == "download") {
    if (jobs.Running()) {
      out.Send(ErrorMessage("busy", "已有任务在进行中，请等它结束或先停止它"));
      return;
    }
    Refusal refusal;
    std::optional<BridgeJobRequest> request = ReadDownload(message, refusal);
    if (!request) {
      out.Send(ErrorMessage(refusal.code, refusal.why));
      return;
    }
    for (const BlockedPage& page : request->blocked) {
      json error = ErrorMessage("blocked-page", page.why);
      error["url"] = page.url;
      out.Send(error);
    }
    if (!request->pages.empty()) jobs.Start(std::move(*request));
  } else {
    out.Send(ErrorMessage("unknown-type",
                          "未知的消息类型：" + (type ? *type : message.value("type", json()).dump())));
  }
}

}  // namespace

int RunBridge() {
  // Before any thread starts, so that every one of them leaves the signals
  // to the watcher.
  StopSignals signals;
  // A browser that went away closes the pipe: writes then fail and the end
  // of the input follows.
  ::signal(SIGPIPE, SIG_IGN);
  MessageWriter out(STDOUT_FILENO);
  BridgeJobs jobs(out);
  // A browser ends a host that does not go by SIGTERM: the job stops as it
  // stops at the end of the input, its end is sent, and the host ends.
  signals.WatchWhile([&jobs] {
    jobs.Stop();
    for (int waited = 0; jobs.Busy() && waited < kSignalGraceMs; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::_exit(kSignalledStatus);
  });
  for (;;) {
    const Incoming in = ReadMessage(STDIN_FILENO);
    if (in.kind == Incoming::Kind::End) break;
    if (in.kind == Incoming::Kind::TooLong) {
      out.Send(ErrorMessage("too-large", "消息过长（" + std::to_string(in.length) + " 字节），淘图助手结束"));
      jobs.StopAndWait();
      return 1;
    }
    Answer(in.body, out, jobs);
  }
  jobs.StopAndWait();
  return 0;
}

}  // namespace taotu::cli
