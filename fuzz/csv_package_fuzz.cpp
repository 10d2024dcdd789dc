// A Taobao Assistant package file read by the package entry's worker: the input is the file, in whatever
// encoding it comes, and every picture address found in it answers with a few bytes.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "fake_services.h"
#include "fuzz_check.h"
#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "support/fake_window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace taotu;
  fuzzing::SameAnswerHttp http("\xFF\xD8\xFF\xE0picture\xFF\xD9");
  testing::ForgetfulFiles files(std::string(reinterpret_cast<const char*>(data), size));
  testing::FixedClock clock({2024, 5, 20, 10, 30, 0});
  testing::FakeWindow window;
  window.saveFolder = "/fuzz";
  window.addressList = "/fuzz/packages/shop.csv";

  job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
  FUZZ_CHECK(control.Start(window.Input()) == job::StartResult::Started);
  // A job that stops arming the timer has hung.
  FUZZ_CHECK(window.RunJob(control, std::chrono::seconds(20)));
  FUZZ_CHECK(control.FailedTransfers() == 0);
  return 0;
}
