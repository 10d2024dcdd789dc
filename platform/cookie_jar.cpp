#include "platform/cookie_jar.h"

#include <curl/curl.h>

#include <array>
#include <mutex>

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

}  // namespace taotu::platform
