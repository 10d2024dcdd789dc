#include "cli/bridge_answer.h"

#include <cstdio>
#include <string>

#include "frontend/user_settings.h"
#include "platform/bounded_json.h"
#include "platform/version.h"

namespace taotu::cli {
namespace {

using nlohmann::json;
namespace field = protocol::field;
namespace type = protocol::type;

// A message is no longer than the host reads, and nests no deeper than
// what the extension sends ever does (a page in a list in the message).
constexpr platform::JsonBounds kMessageBounds{protocol::kMaxMessageBytes};

// An unknown type is named back, but not at any length.
constexpr std::size_t kShownTypeBytes = 200;

// The window's settings; a settings file that could not be taken is named
// on standard error, which the browser keeps in its log.
frontend::UserSettings WindowSettings() {
  std::string note;
  frontend::UserSettings settings = frontend::ReadUserSettings(frontend::UserSettingsPath(), &note);
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  return settings;
}

// The type as the message gave it, JSON of any kind, cut short.
std::string ShownType(const json& message) {
  const auto type = message.find(field::kType);
  if (type == message.end()) return "null";
  std::string shown = type->is_string() ? type->get<std::string>()
                                        : type->dump(-1, ' ', false, json::error_handler_t::replace);
  if (shown.size() > kShownTypeBytes) shown = shown.substr(0, kShownTypeBytes) + "…";
  return shown;
}

// The request a reader made of the message, or its refusal sent back.
template <typename T>
void Take(std::optional<T> read, const Refusal& refusal, std::optional<T>& into, BridgeAnswer& answer) {
  if (read) {
    into = std::move(read);
  } else {
    answer.messages.push_back(ErrorMessage(refusal.code, refusal.why));
  }
}

void AnswerDownload(const json& message, BridgeAnswer& answer) {
  Refusal refusal;
  Take(ReadDownload(message, WindowSettings(), refusal), refusal, answer.job, answer);
  if (!answer.job) return;
  for (const BlockedPage& page : answer.job->blocked) {
    json error = ErrorMessage(protocol::code::kBlockedPage, page.why);
    error[field::kUrl] = page.url;
    answer.messages.push_back(std::move(error));
  }
  if (answer.job->pages.empty() && answer.job->addresses.empty()) answer.job.reset();
}

}  // namespace

BridgeAnswer AnswerMessage(std::string_view body, bool busy) {
  BridgeAnswer answer;
  const platform::BoundedJson parsed = platform::ParseBoundedJson(body, kMessageBounds);
  if (parsed.refusal == platform::JsonRefusal::TooDeep) {
    answer.messages.push_back(
        ErrorMessage(protocol::code::kBadMessage,
                     "消息" + platform::JsonRefusalWords(parsed.refusal, kMessageBounds) + "，未读取"));
    return answer;
  }
  if (!parsed.value || !parsed.value->is_object()) {
    answer.messages.push_back(ErrorMessage(protocol::code::kBadMessage, "消息不是 JSON 对象"));
    return answer;
  }
  const json& message = *parsed.value;
  const auto typeField = message.find(field::kType);
  const std::string name =
      typeField != message.end() && typeField->is_string() ? typeField->get<std::string>() : std::string();
  const bool startsWork = name == type::kDownload || name == type::kResume || name == type::kShop;
  Refusal refusal;
  if (name == type::kPing) {
    answer.messages.push_back({{field::kType, type::kPong}, {field::kVersion, kVersionText}});
  } else if (name == type::kStop) {
    answer.stop = true;
  } else if (startsWork && busy) {
    answer.messages.push_back(ErrorMessage(protocol::code::kBusy, "已有任务在进行中，请等它结束或先停止它"));
  } else if (name == type::kDownload) {
    AnswerDownload(message, answer);
  } else if (name == type::kResume) {
    Take(ReadResume(message, refusal), refusal, answer.job, answer);
  } else if (name == type::kShop) {
    Take(ReadShop(message, WindowSettings(), refusal), refusal, answer.shop, answer);
  } else if (name == type::kOpen) {
    Take(ReadOpen(message, refusal), refusal, answer.open, answer);
  } else {
    answer.messages.push_back(
        ErrorMessage(protocol::code::kUnknownType, "未知的消息类型：" + ShownType(message)));
  }
  return answer;
}

}  // namespace taotu::cli
