#pragma once
// The words of the bridge's messages, both ways: their types, their fields
// and the error codes the extension acts on. browser/protocol.js holds the
// same for the extension; a test holds the two side by side.
#include <cstdint>
#include <string_view>

namespace taotu::cli::protocol {

// The most the host takes in one message (a page of a few MiB is large); a
// longer length is refused, and its body is never read.
inline constexpr std::uint32_t kMaxMessageBytes = 64u << 20;

// The "type" of a message.
namespace type {
// From the extension.
inline constexpr std::string_view kPing = "ping";
inline constexpr std::string_view kDownload = "download";
inline constexpr std::string_view kResume = "resume";
inline constexpr std::string_view kStop = "stop";
inline constexpr std::string_view kShop = "shop";
inline constexpr std::string_view kOpen = "open";
// From the host.
inline constexpr std::string_view kPong = "pong";
inline constexpr std::string_view kLine = "line";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kShopEnd = "shop-end";
inline constexpr std::string_view kOpened = "opened";
inline constexpr std::string_view kError = "error";
}  // namespace type

// The fields of the messages; each holds a string unless said.
namespace field {
inline constexpr const char* kType = "type";
inline constexpr const char* kVersion = "version";      // pong
inline constexpr const char* kPages = "pages";          // download: [{url, title, html}]
inline constexpr const char* kAddresses = "addresses";  // download, in place of pages: [item address]
inline constexpr const char* kUrl = "url";              // a page; a blocked-page error
inline constexpr const char* kTitle = "title";
inline constexpr const char* kHtml = "html";
inline constexpr const char* kSave = "save";        // download: the save location
inline constexpr const char* kOptions = "options";  // download: [flag]
inline constexpr const char* kJob = "job";          // resume, open, end: the job folder
inline constexpr const char* kWhat = "what";        // open: kOpenFolder or kOpenReport
inline constexpr const char* kAddress = "address";  // shop
inline constexpr const char* kText = "text";        // line
inline constexpr const char* kExit = "exit";        // end, shop-end: a number
inline constexpr const char* kStatus = "status";    // end
inline constexpr const char* kReport = "report";    // end
inline constexpr const char* kLinks = "links";      // shop-end: [address]
inline constexpr const char* kCode = "code";        // error
inline constexpr const char* kMessage = "message";  // error, shop-end: for the user
}  // namespace field

// What an open message asks to open.
inline constexpr std::string_view kOpenFolder = "folder";
inline constexpr std::string_view kOpenReport = "report";

// The "code" of an error message.
namespace code {
inline constexpr std::string_view kBadMessage = "bad-message";          // not JSON, or a field is wrong
inline constexpr std::string_view kUnknownType = "unknown-type";        //
inline constexpr std::string_view kNotAnItemPage = "not-an-item-page";  // the download is refused
inline constexpr std::string_view kBlockedPage = "blocked-page";        // one page left out, the rest run
inline constexpr std::string_view kBusy = "busy";                       // a job or walk is under way
inline constexpr std::string_view kTooLarge = "too-large";              // the host ends
inline constexpr std::string_view kNoSuchJob = "no-such-job";           // resume, open: no job folder of ours
inline constexpr std::string_view kJobRefused = "job-refused";  // the job did not start; its end follows
inline constexpr std::string_view kJobMessage = "job-message";  // a message the running job shows
inline constexpr std::string_view kOpenFailed = "open-failed";  // the desktop could not open it
}  // namespace code

}  // namespace taotu::cli::protocol
