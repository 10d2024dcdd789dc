#pragma once
// What a job's record keeps of its sign-in: where the cookies come from and
// the User-Agent given by hand, never a cookie. A job that goes on reads the
// cookies again from there.
#include <string>

#include "platform/file_system.h"
#include "signin/sign_in.h"

namespace taotu::record {

// GBK, each one line; "" for none.
struct SignInNote {
  std::string cookies;             // a Netscape cookie file's absolute path
  std::string cookiesFromBrowser;  // "chromium:/home/lan/.config/chromium/Default"
  std::string userAgent;           // given by hand

  bool operator==(const SignInNote&) const = default;
};

// Between the note and the source as the command line and the window name it
// (native paths, UTF-8 text).
SignInNote NoteOf(const signin::SignInSource& source, platform::PathCodec& paths);
signin::SignInSource SourceOf(const SignInNote& note, const platform::PathCodec& paths);

}  // namespace taotu::record
