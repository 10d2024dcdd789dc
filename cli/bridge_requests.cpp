/*
 * Turns each JSON message from the extension into a request, or fills a Refusal with an error code
 * and UTF-8 words for the user. ReadDownload checks the pages or item addresses, sets aside login
 * and robot-check pages as blocked, applies the option flags and settles on an absolute,
 * normalised save folder. ReadResume and ReadOpen both go through RecordedJob, which looks the
 * named job folder up on disk. ReadShop checks the shop address in GBK. Every refusal goes through
 * Refuse, so a reader that returns nullopt has already filled the Refusal.
 */
#include "cli/bridge_requests.h"

#include <filesystem>

#include "frontend/desktop_folders.h"
#include "item/saved_page.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "record/job_place.h"
#include "record/options.h"
#include "record/report.h"
#include "shoplinks/shop_link_collector.h"
#include "text/login_wall.h"
#include "text/paths.h"

namespace taotu::cli {
namespace {

using nlohmann::json;
namespace field = protocol::field;

// One click of the window per flag, as taotu-cli download takes them; a
// flag that is none is passed over and the first such one given back.
std::optional<std::string> ApplyFlags(const std::vector<std::string>& flags, record::OptionStates& options) {
  // Only the first flag that no option names is kept; a later unknown flag does not replace it.
  std::optional<std::string> unknownFlag;
  for (const std::string& flag : flags) {
    bool known = false;
    // The search does not stop at the first match, so a name listed under several options clicks
    // each of them. Entries with a null name are skipped.
    for (const record::OptionFacts& facts : record::kOptionTable) {
      for (const record::OptionFlag& option : facts.flags) {
        if (option.name == nullptr || flag != option.name) continue;
        record::Click(options, facts.option, option.turnsOn);
        known = true;
      }
    }
    // A flag counts as unknown only if it matched nothing across the whole table.
    if (!known && !unknownFlag) unknownFlag = flag;
  }
  return unknownFlag;
}

// Nullopt when the key is missing or its value is not a string, so a number or null is treated the
// same as an absent field.
std::optional<std::string> StringField(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A page the browser showed in the item's place, and what to do about it.
std::string BlockedPageText(text::Wall wall, const std::string& url) {
  if (wall == text::Wall::Login) {
    return "这是登录页面，不是商品页：" + url + "。请在浏览器中登录后刷新这个网页，再发送到淘图。";
  }
  return "这是网站的安全验证（滑块）页面，不是商品页：" + url +
         "。请在浏览器中完成验证或重新登录，刷新这个网页后再发送到淘图。";
}

template <typename T>
std::optional<T> Refuse(Refusal& refusal, std::string_view code, std::string why) {
  refusal.code = code;
  refusal.why = std::move(why);
  return std::nullopt;
}

// The option flags a download gives, or the window's when it gives none.
std::optional<std::vector<std::string>> Flags(const json& message, const frontend::UserSettings& window) {
  // An absent options field falls back to the window's flags. An empty array means no flags, not
  // the window's flags.
  const auto options = message.find(field::kOptions);
  if (options == message.end()) return window.jobOptions;
  // A value that is not an array, or any element that is not a string, makes the whole list bad.
  if (!options->is_array()) return std::nullopt;
  std::vector<std::string> flags;
  for (const json& flag : *options) {
    if (!flag.is_string()) return std::nullopt;
    flags.push_back(flag.get<std::string>());
  }
  return flags;
}

// The recorded job in the folder a message names, or why there is none.
std::optional<record::RecordedJobPlace> RecordedJob(const json& message, Refusal& refusal) {
  const std::optional<std::string> folder = StringField(message, field::kJob);
  // An empty folder string is refused the same way as a missing one.
  if (!folder || folder->empty()) {
    return Refuse<record::RecordedJobPlace>(refusal, protocol::code::kBadMessage, "消息里没有任务文件夹");
  }
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  record::RecordedJobPlace place = record::FindRecordedJob(files, paths, *folder);
  if (!place.job) {
    return Refuse<record::RecordedJobPlace>(refusal, protocol::code::kNoSuchJob,
                                            platform::GbkToUtf8(place.refusal));
  }
  return place;
}

}  // namespace

std::optional<BridgeJobRequest> ReadDownload(const json& message, const frontend::UserSettings& window,
                                             Refusal& refusal) {
  using Request = BridgeJobRequest;
  using protocol::code::kBadMessage;
  BridgeJobRequest request;
  const auto pages = message.find(field::kPages);
  const auto addresses = message.find(field::kAddresses);
  // A message that carries both pages and addresses is read as a job of pages, and its addresses
  // are ignored.
  const bool ofAddresses = pages == message.end() && addresses != message.end();
  if (ofAddresses) {
    if (!addresses->is_array() || addresses->empty()) {
      return Refuse<Request>(refusal, kBadMessage, "下载消息里没有宝贝地址");
    }
    for (const json& address : *addresses) {
      if (!address.is_string()) return Refuse<Request>(refusal, kBadMessage, "宝贝地址须是文字");
      // The first address that is not an item page refuses the whole message, so no job starts
      // from part of the list.
      if (!item::IsItemPageAddress(address.get<std::string>())) {
        return Refuse<Request>(refusal, protocol::code::kNotAnItemPage,
                               "不是淘宝、天猫或1688的商品页：" + address.get<std::string>());
      }
      request.addresses.push_back(address.get<std::string>());
    }
    // Only a job of addresses takes the window's sign-in; a job of pages leaves it empty.
    request.signIn = frontend::SignInOf(window);
  } else if (pages == message.end() || !pages->is_array() || pages->empty()) {
    return Refuse<Request>(refusal, kBadMessage, "下载消息里没有网页");
  }
  static const json kNoPages = json::array();
  // The static empty array lets one loop serve both kinds of download; for a job of addresses it
  // runs zero times.
  for (const json& page : ofAddresses ? kNoPages : *pages) {
    const std::optional<std::string> url = page.is_object() ? StringField(page, field::kUrl) : std::nullopt;
    const std::optional<std::string> html = page.is_object() ? StringField(page, field::kHtml) : std::nullopt;
    if (!url || !html) return Refuse<Request>(refusal, kBadMessage, "网页缺少地址或内容");
    // The wall check runs before the item-address check, so a login or robot-check page is left
    // out as blocked even when its URL is not an item page.
    if (const text::Wall wall = text::WallOf(*url, *html); wall != text::Wall::None) {
      request.blocked.push_back({*url, BlockedPageText(wall, *url)});
      continue;
    }
    if (!item::IsItemPageAddress(*url)) {
      return Refuse<Request>(refusal, protocol::code::kNotAnItemPage,
                             "不是淘宝、天猫或1688的商品页：" + *url);
    }
    request.pages.push_back({*url, *html});
  }

  const std::optional<std::vector<std::string>> flags = Flags(message, window);
  if (!flags) return Refuse<Request>(refusal, kBadMessage, "选项须是一组参数");
  // Unknown flags are refused only when the message gave its own options; unknown names among the
  // window's stored flags are passed over silently.
  if (const auto unknown = ApplyFlags(*flags, request.options);
      unknown && message.contains(field::kOptions)) {
    return Refuse<Request>(refusal, kBadMessage, "未知的选项：" + *unknown);
  }

  // Save location order: the message's save field, which must be a non-empty string if present,
  // then the window's folder, then the Pictures folder plus "/淘图".
  std::string save = window.saveFolder;
  if (message.contains(field::kSave)) {
    const std::optional<std::string> given = StringField(message, field::kSave);
    if (!given || given->empty()) return Refuse<Request>(refusal, kBadMessage, "保存位置须是一个文件夹");
    save = *given;
  }
  if (save.empty()) {
    const std::string pictures = frontend::PicturesFolder();
    if (!pictures.empty()) save = pictures + "/淘图";
  }
  std::error_code error;
  const std::filesystem::path absolute =
      save.empty() ? std::filesystem::path() : std::filesystem::absolute(save, error);
  if (save.empty() || error) return Refuse<Request>(refusal, kBadMessage, "无法确定保存位置");
  // lexically_normal removes "." and ".." parts, for example "/a/./b/../c" becomes "/a/c".
  request.saveFolder = absolute.lexically_normal().string();
  return request;
}

std::optional<BridgeJobRequest> ReadResume(const json& message, Refusal& refusal) {
  std::optional<record::RecordedJobPlace> place = RecordedJob(message, refusal);
  if (!place) return std::nullopt;
  BridgeJobRequest request;
  // A resumed job keeps its recorded options and takes nothing from the window. Its save folder
  // stays empty because the recorded place carries its own.
  request.options = place->job->options;
  request.recorded = std::move(place);
  return request;
}

std::optional<ShopWalkRequest> ReadShop(const json& message, const frontend::UserSettings& window,
                                        Refusal& refusal) {
  const std::optional<std::string> address = StringField(message, field::kAddress);
  if (!address || address->empty()) {
    return Refuse<ShopWalkRequest>(refusal, protocol::code::kBadMessage, "消息里没有店铺地址");
  }
  // The address is checked in GBK; the normalised GBK address from the check, not the raw text,
  // goes into the request.
  const shoplinks::AddressCheck check = shoplinks::CheckShopAddress(platform::Utf8ToGbk(*address));
  if (!check.accepted) {
    return Refuse<ShopWalkRequest>(refusal, protocol::code::kBadMessage, platform::GbkToUtf8(check.message));
  }
  return ShopWalkRequest{check.address, frontend::SignInOf(window)};
}

std::optional<std::string> ReadOpen(const json& message, Refusal& refusal) {
  const std::optional<std::string> what = StringField(message, field::kWhat);
  // A missing field is an empty optional, which compares unequal to both words and is refused.
  if (what != protocol::kOpenFolder && what != protocol::kOpenReport) {
    return Refuse<std::string>(refusal, protocol::code::kBadMessage, "不知道要打开什么");
  }
  const std::optional<record::RecordedJobPlace> place = RecordedJob(message, refusal);
  if (!place) return std::nullopt;
  platform::PathCodec paths;
  platform::NativeFileSystem files(paths);
  const std::string folder = text::JobFolderPath(place->saveFolder, place->jobFolder);
  if (what == protocol::kOpenFolder) {
    std::string native = files.NativePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
  }
  const std::string report = folder + record::JobReportFileName();
  // A report is opened only if it exists as a file. Otherwise the refusal names the job folder's
  // native path.
  if (!files.IsFile(report)) {
    return Refuse<std::string>(refusal, protocol::code::kNoSuchJob,
                               "任务还没有报告：" + files.NativePath(folder));
  }
  return files.NativePath(report);
}

}  // namespace taotu::cli
