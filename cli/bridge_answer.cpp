#include "cli/bridge_answer.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "frontend/desktop_folders.h"
#include "frontend/user_settings.h"
#include "item/saved_page.h"
#include "platform/bounded_json.h"
#include "platform/version.h"
#include "record/options.h"
#include "text/login_wall.h"

namespace taotu::cli {
namespace {

using nlohmann::json;

// A message is no longer than the host reads, and nests no deeper than
// what the extension sends ever does (a page in a list in the message).
constexpr platform::JsonBounds kMessageBounds{kMaxMessageBytes};

// An unknown type is named back, but not at any length.
constexpr std::size_t kShownTypeBytes = 200;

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

// The window's settings; a settings file that could not be taken is named
// on standard error, which the browser keeps in its log.
frontend::UserSettings WindowSettings() {
  std::string note;
  frontend::UserSettings settings = frontend::ReadUserSettings(frontend::UserSettingsPath(), &note);
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  return settings;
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

  const frontend::UserSettings settings = WindowSettings();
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
    const std::string pictures = frontend::PicturesFolder();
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

// The type as the message gave it, JSON of any kind, cut short.
std::string ShownType(const json& message) {
  const auto type = message.find("type");
  if (type == message.end()) return "null";
  std::string shown = type->is_string() ? type->get<std::string>()
                                        : type->dump(-1, ' ', false, json::error_handler_t::replace);
  if (shown.size() > kShownTypeBytes) shown = shown.substr(0, kShownTypeBytes) + "…";
  return shown;
}

}  // namespace

BridgeAnswer AnswerMessage(std::string_view body, bool jobRunning) {
  BridgeAnswer answer;
  const platform::BoundedJson parsed = platform::ParseBoundedJson(body, kMessageBounds);
  if (parsed.refusal == platform::JsonRefusal::TooDeep) {
    answer.messages.push_back(ErrorMessage(
        "bad-message", "消息" + platform::JsonRefusalWords(parsed.refusal, kMessageBounds) + "，未读取"));
    return answer;
  }
  if (!parsed.value || !parsed.value->is_object()) {
    answer.messages.push_back(ErrorMessage("bad-message", "消息不是 JSON 对象"));
    return answer;
  }
  const json& message = *parsed.value;
  const std::optional<std::string> type = StringField(message, "type");
  if (type == "ping") {
    answer.messages.push_back({{"type", "pong"}, {"version", kVersionText}});
  } else if (type == "stop") {
    answer.stop = true;
  } else if (type == "download") {
    if (jobRunning) {
      answer.messages.push_back(ErrorMessage("busy", "已有任务在进行中，请等它结束或先停止它"));
      return answer;
    }
    Refusal refusal;
    answer.job = ReadDownload(message, refusal);
    if (!answer.job) {
      answer.messages.push_back(ErrorMessage(refusal.code, refusal.why));
      return answer;
    }
    for (const BlockedPage& page : answer.job->blocked) {
      json error = ErrorMessage("blocked-page", page.why);
      error["url"] = page.url;
      answer.messages.push_back(std::move(error));
    }
    if (answer.job->pages.empty()) answer.job.reset();
  } else {
    answer.messages.push_back(ErrorMessage("unknown-type", "未知的消息类型：" + ShownType(message)));
  }
  return answer;
}

}  // namespace taotu::cli
