#pragma once
// Firefox keeps a cookie without an expiry (a login's session cookie) out of
// cookies.sqlite, in its session store: a JSON document compressed with LZ4
// in Mozilla's own frame ("mozLz40\0", the size as 4 bytes, one LZ4 block).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cookies.h"

namespace taotu::platform {

// The JSON of a "mozLz40" file's bytes; nullopt when they are not one.
std::optional<std::string> MozLz4Text(std::string_view bytes);

// The session cookies of ordinary tabs in a session store's JSON (its
// top-level "cookies"); empty when there are none or the text is no JSON.
std::vector<Cookie> SessionStoreCookies(std::string_view json);

// The session cookies a Firefox profile folder holds: those of the running
// browser ("sessionstore-backups/recovery.jsonlz4"), else those it kept at
// its last close ("sessionstore.jsonlz4").
std::vector<Cookie> FirefoxSessionCookies(const std::string& profileFolder);

}  // namespace taotu::platform
