#include "platform/cookie_jar.h"

#include <curl/curl.h>

#include <array>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/curl_transfer.h"

namespace taotu::platform {

// A curl share of the cookie data, with the locks curl asks for when
// handles on several threads use it.
struct CookieJar::Share {
  CURLSH* handle = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  ~Share() {
    if (handle) curl_share_cleanup(handle);
  }
};

namespace {

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<CookieJar::Share*>(user)->locks.at(data).lock();
}

void Unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<CookieJar::Share*>(user)->locks.at(data).unlock();
}

// A field with a tab or a line end would spill into the next field or line.
bool FitsOneLine(const Cookie& cookie) {
  for (const std::string* field : {&cookie.domain, &cookie.path, &cookie.name, &cookie.value}) {
    if (field->find_first_of("\t\r\n") != std::string::npos) return false;
  }
  return true;
}

// As a browser matches a cookie's domain: the host itself, or for a domain
// cookie every host below it.
bool BelongsTo(const Cookie& cookie, std::string_view host) {
  std::string_view domain = cookie.domain;
  if (domain.starts_with('.')) domain.remove_prefix(1);
  if (host == domain) return true;
  return cookie.includeSubdomains && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

CookieJar::CookieJar(std::unique_ptr<Share> share) : share_(std::move(share)) {}

CookieJar::~CookieJar() = default;

std::shared_ptr<CookieJar> CookieJar::Of(const std::vector<Cookie>& cookies) {
  InitCurlOnce();
  auto share = std::make_unique<Share>();
  share->handle = curl_share_init();
  if (!share->handle) return nullptr;
  curl_share_setopt(share->handle, CURLSHOPT_LOCKFUNC, Lock);
  curl_share_setopt(share->handle, CURLSHOPT_UNLOCKFUNC, Unlock);
  curl_share_setopt(share->handle, CURLSHOPT_USERDATA, share.get());
  if (curl_share_setopt(share->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) return nullptr;

  // The cookies go in through a handle of their own: curl adds each line to
  // the share's store, where it parses it as it parses a cookie file.
  CURL* loader = curl_easy_init();
  if (!loader) return nullptr;
  curl_easy_setopt(loader, CURLOPT_SHARE, share->handle);
  for (const Cookie& cookie : cookies) {
    if (FitsOneLine(cookie)) curl_easy_setopt(loader, CURLOPT_COOKIELIST, NetscapeLine(cookie).c_str());
  }
  curl_easy_cleanup(loader);
  return std::shared_ptr<CookieJar>(new CookieJar(std::move(share)));
}

void CookieJar::AttachTo(void* easy) const {
  curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_SHARE, share_->handle);
  // An empty name turns the cookie engine on without reading any file.
  curl_easy_setopt(static_cast<CURL*>(easy), CURLOPT_COOKIEFILE, "");
}

std::vector<Cookie> CookieJar::CookiesFor(std::string_view host) const {
  std::vector<Cookie> found;
  CURL* reader = curl_easy_init();
  if (!reader) return found;
  AttachTo(reader);
  curl_slist* lines = nullptr;
  if (curl_easy_getinfo(reader, CURLINFO_COOKIELIST, &lines) == CURLE_OK) {
    const std::int64_t now = std::time(nullptr);
    for (const curl_slist* line = lines; line; line = line->next) {
      for (Cookie& cookie : ParseNetscapeCookies(line->data)) {
        if (cookie.expires != 0 && cookie.expires < now) continue;
        if (BelongsTo(cookie, host)) found.push_back(std::move(cookie));
      }
    }
  }
  curl_slist_free_all(lines);
  curl_easy_cleanup(reader);
  return found;
}

}  // namespace taotu::platform
