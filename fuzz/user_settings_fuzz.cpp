// The remembered settings read from a file of any content: a file that is no settings file gives the
// defaults and says why, and what is read is written back whole, the other fields of the file kept.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontend/user_settings.h"
#include "fuzz_check.h"
#include "platform/bounded_json.h"
#include "platform/regular_file.h"
#include "support/temp_dir.h"

namespace {

using namespace taotu;
using nlohmann::json;

// The fuzzer's inputs are far below the settings' size bound; only their depth may refuse them.
constexpr platform::JsonBounds kInputBounds{std::size_t{1} << 20};
constexpr const char* kOurFields[] = {"saveFolder", "window", "signIn", "jobOptions", "lastJobFolder"};

std::string FileBytes(const std::string& path) {
  return platform::ReadRegularFile(path, kInputBounds.bytes).bytes.value_or("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing::TempDir dir;  // on the temporary folder: a tmpfs makes the writes cheap
  const std::string path = dir.Path() + "/settings.json";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testing::WriteFileBytes(path, bytes);

  std::string note;
  const frontend::UserSettings settings = frontend::ReadUserSettings(path, &note);
  const platform::BoundedJson original = platform::ParseBoundedJson(bytes, kInputBounds);
  const bool taken = original.value && original.value->is_object();
  FUZZ_CHECK(note.empty() == taken);
  if (!taken) FUZZ_CHECK(settings == frontend::UserSettings{});

  // Written back, the settings read again as they were, and the file's other fields stay as they were.
  FUZZ_CHECK(frontend::WriteUserSettings(path, settings));
  std::string again;
  FUZZ_CHECK(frontend::ReadUserSettings(path, &again) == settings && again.empty());
  const std::string written = FileBytes(path);
  const platform::BoundedJson rewritten = platform::ParseBoundedJson(written, kInputBounds);
  FUZZ_CHECK(rewritten.value && rewritten.value->is_object());
  if (taken) {
    json others = *original.value, kept = *rewritten.value;
    for (const char* field : kOurFields) {
      others.erase(field);
      kept.erase(field);
    }
    // As JSON writes them: a number beyond a double's range is read as infinity, which JSON writes as null.
    FUZZ_CHECK(json::parse(others.dump()) == kept);
  }
  // A second write changes nothing.
  FUZZ_CHECK(frontend::WriteUserSettings(path, settings) && FileBytes(path) == written);
  return 0;
}
