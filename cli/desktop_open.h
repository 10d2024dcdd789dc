#pragma once
// Opening a folder or a file the way the desktop opens it: xdg-open, which
// hands a folder to the file manager and a page to the desktop's browser.
#include <string>

namespace taotu::cli {

// Waits for xdg-open, which returns once it has handed the path on. False,
// with why (UTF-8), when it could not be started or said it failed.
bool OpenOnDesktop(const std::string& nativePath, std::string& why);

}  // namespace taotu::cli
