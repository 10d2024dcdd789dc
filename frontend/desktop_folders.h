#pragma once
// The desktop's own folders, as the freedesktop.org conventions name them.
#include <optional>
#include <string>

namespace taotu::frontend {

// The user's pictures folder: XDG_PICTURES_DIR of user-dirs.dirs in the
// configuration folder (as xdg-user-dir PICTURES gives it), else
// ~/Pictures; "" without a home.
std::string PicturesFolder();

// $XDG_CACHE_HOME/taotu, else ~/.cache/taotu; "" without a home.
std::string CacheFolder();

// Where the pages a browser sends for a job are kept while the job may
// need them: CacheFolder()/pages; "" without a home.
std::string KeptPagesFolder();

// Where a shop walk that was stopped or cut short keeps its place:
// CacheFolder()/shops; "" without a home.
std::string ShopWalksFolder();

// A new folder `prefix` + six random characters under `parent` (made with
// its parents), readable by this user alone; nullopt when none can be made.
std::optional<std::string> MakePrivateFolder(const std::string& parent, const std::string& prefix);

}  // namespace taotu::frontend
