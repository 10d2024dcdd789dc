#include "record/sign_in_note.h"

#include "platform/codepage.h"

namespace taotu::record {

SignInNote NoteOf(const signin::SignInSource& source, platform::PathCodec& paths) {
  return {source.cookieFile.empty() ? "" : paths.FromNative(source.cookieFile),
          source.browser.empty() ? "" : paths.FromNative(source.browser),
          platform::Utf8ToGbk(source.userAgent)};
}

signin::SignInSource SourceOf(const SignInNote& note, const platform::PathCodec& paths) {
  signin::SignInSource source;
  source.cookieFile = note.cookies.empty() ? "" : paths.ToNative(note.cookies);
  source.browser = note.cookiesFromBrowser.empty() ? "" : paths.ToNative(note.cookiesFromBrowser);
  source.userAgent = platform::GbkToUtf8(note.userAgent);
  return source;
}

}  // namespace taotu::record
