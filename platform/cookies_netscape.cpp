#include <charconv>

#include "platform/cookies.h"

namespace taotu::platform {
namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// "TRUE" or "FALSE" as the format writes them; curl takes any case.
bool Flag(std::string_view field, bool& flag) {
  std::string upper(field);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (upper != "TRUE" && upper != "FALSE") return false;
  flag = upper == "TRUE";
  return true;
}

bool CookieOfLine(std::string_view line, Cookie& cookie) {
  if (line.starts_with(kHttpOnlyPrefix)) {
    cookie.httpOnly = true;
    line.remove_prefix(kHttpOnlyPrefix.size());
  } else if (line.starts_with("#")) {
    return false;
  }
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() != 7) return false;
  if (fields[0].empty() || fields[2].empty() || fields[5].empty()) return false;
  const std::string_view expiry = fields[4];
  const auto [end, error] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), cookie.expires);
  if (error != std::errc() || end != expiry.data() + expiry.size() || cookie.expires < 0) return false;
  if (!Flag(fields[1], cookie.includeSubdomains) || !Flag(fields[3], cookie.secure)) return false;
  cookie.domain = fields[0];
  cookie.path = fields[2];
  cookie.name = fields[5];
  cookie.value = fields[6];
  return true;
}

}  // namespace

std::vector<Cookie> ParseNetscapeCookies(std::string_view text) {
  std::vector<Cookie> cookies;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    Cookie cookie;
    if (CookieOfLine(line, cookie)) cookies.push_back(std::move(cookie));
  }
  return cookies;
}

std::string NetscapeLine(const Cookie& cookie) {
  std::string line = cookie.httpOnly ? std::string(kHttpOnlyPrefix) : std::string();
  line += cookie.domain + '\t' + (cookie.includeSubdomains ? "TRUE" : "FALSE") + '\t' + cookie.path + '\t' +
          (cookie.secure ? "TRUE" : "FALSE") + '\t' + std::to_string(cookie.expires) + '\t' + cookie.name +
          '\t' + cookie.value;
  return line;
}

}  // namespace taotu::platform
