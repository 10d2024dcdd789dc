// The folders of the program are layers, and every #include points down or
// stays in its own folder: a newcomer can read each layer knowing only the
// ones below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace taotu {
namespace {

// Each folder and the folders below it that it may include.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {}},
    {"text", {"platform"}},
    {"itemdata", {"text", "platform"}},
    {"transfer", {"text", "platform"}},
    {"csvpack", {"itemdata", "text", "platform"}},
    {"signin", {"text", "platform"}},
    {"record", {"signin", "transfer", "text", "platform"}},
    {"job", {"record", "signin", "transfer", "text", "platform"}},
    {"item", {"csvpack", "itemdata", "job", "record", "signin", "transfer", "text", "platform"}},
    {"shoplinks", {"job", "record", "signin", "transfer", "text", "platform"}},
    // Only the front ends keep the settings file and know the desktop's folders.
    {"frontend", {"signin", "text", "platform"}},
    {"cli",
     {"frontend", "shoplinks", "item", "csvpack", "itemdata", "job", "record", "signin", "transfer", "text",
      "platform"}},
    {"app",
     {"frontend", "shoplinks", "item", "csvpack", "itemdata", "job", "record", "signin", "transfer", "text",
      "platform"}},
};

TEST(Layers, EveryIncludePointsDown) {
  int files = 0;
  for (const auto& [folder, below] : kMayInclude) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TAOTU_SOURCE_DIR) + "/" + folder)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".h") && !name.ends_with(".cpp") && !name.ends_with(".h.in")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (!line.starts_with("#include \"")) continue;
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) continue;  // a generated or local header
        const std::string target = line.substr(10, slash - 10);
        if (target == folder || below.contains(target)) continue;
        ADD_FAILURE() << folder << "/" << name << ":" << number << " reaches up or sideways: " << line;
      }
    }
  }
  EXPECT_GT(files, 100);  // the folders were found
}

}  // namespace
}  // namespace taotu
