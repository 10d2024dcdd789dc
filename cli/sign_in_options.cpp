#include "cli/sign_in_options.h"

#include <cstdio>

namespace taotu::cli {

void AddSignInOptions(CLI::App& command, signin::SignInSource& source) {
  CLI::Option* file =
      command
          .add_option(
              "--cookies", source.cookieFile,
              "send the cookies of a Netscape cookie file (as curl, wget and browser add-ons write it)")
          ->type_name("FILE");
  CLI::Option* browser =
      command
          .add_option("--cookies-from-browser", source.browser,
                      "send the cookies of a browser profile: chromium, chrome, edge, brave "
                      "or firefox; PROFILE is its folder or its name (default: the "
                      "browser's default profile)")
          ->type_name("BROWSER[:PROFILE]");
  file->excludes(browser);
  command
      .add_option("--user-agent", source.userAgent,
                  "the User-Agent of every request (with cookies the browser's own by default)")
      ->type_name("TEXT");
}

bool IsSignInOption(const std::string& name) {
  return name == "--cookies" || name == "--cookies-from-browser" || name == "--user-agent";
}

std::optional<signin::LoadedSignIn> LoadSignInOrRefuse(const signin::SignInSource& source) {
  signin::LoadedSignIn loaded = signin::LoadSignIn(source);
  if (!loaded.error.empty()) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    // The terminal is the log: the technical words follow the user's.
    if (!loaded.detail.empty()) std::fprintf(stderr, "详情：%s\n", loaded.detail.c_str());
    return std::nullopt;
  }
  if (loaded.signIn.cookies) {
    const std::string& from =
        loaded.source.cookieFile.empty() ? loaded.source.browser : loaded.source.cookieFile;
    std::fprintf(stderr, "登录信息：%zu 个 Cookie，来自 %s\n", loaded.cookies, from.c_str());
    if (!loaded.warning.empty()) std::fprintf(stderr, "登录信息：%s\n", loaded.warning.c_str());
  }
  return loaded;
}

}  // namespace taotu::cli
