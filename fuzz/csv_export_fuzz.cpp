// One item page through the whole item worker with the CSV export on: the page is the input, and every
// other address the worker asks for (description, counter, pictures, style sheets) answers with it too.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fake_services.h"
#include "fuzz_check.h"
#include "item/default_workers.h"
#include "job/dispatcher.h"
#include "support/csv_reader.h"
#include "support/fake_window.h"

namespace {

using namespace taotu;

constexpr std::string_view kAddresses[] = {
    "http://item.taobao.com/item.htm?id=520001",
    "http://detail.tmall.com/item.htm?spm=a1z10&id=520002",
    "http://detail.1688.com/offer/520003.html",
};

}  // namespace

// Input: one byte of settings (the address's site, the package kind, hyperlinks kept, title in the folder),
// then the page as the site sends it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned settings = data[0];
  fuzzing::SameAnswerHttp http(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  fuzzing::PackageKeepingFiles files;
  testing::FixedClock clock({2024, 5, 20, 10, 30, 0});
  testing::FakeWindow window;
  window.saveFolder = "/fuzz";
  window.addressList = std::string(kAddresses[settings % 3]);
  if (settings & 0x04) {
    window.options.At(record::Option::IndependentCsv) = true;
    window.options.At(record::Option::CompositeCsv) = false;
  }
  window.options.At(record::Option::RemoveHyperlinks) = !(settings & 0x08);
  window.options.At(record::Option::TitleInFolder) = (settings & 0x10) != 0;

  job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
  FUZZ_CHECK(control.Start(window.Input()) == job::StartResult::Started);
  // A job that stops arming the timer has hung.
  FUZZ_CHECK(window.RunJob(control, std::chrono::seconds(20)));
  // Whatever the page holds, the package reads back as rows of 58 fields with numbers where numbers go.
  for (const auto& [path, bytes] : files.Packages()) {
    const std::string fault = testing::PackageFault(bytes);
    if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
    FUZZ_CHECK(fault.empty());
  }
  return 0;
}
