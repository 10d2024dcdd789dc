// The text work the item worker does on one big item page, without waiting
// for anything: the page arrives at once, every other address fails at once
// and files go nowhere, so what is left is the splitting, searching and
// replacing of the page and the bookkeeping of each link. Reports figures:
// the time of one big page of the shape real pages have, and the growth from
// a page of 20,000 plain links to one of 200,000, which is in step with the
// page when it is about 10.
//
//   taotu_bench_page_work [runs=20] [page KB=1024] [link pages=1]
// (link pages 0 leaves out the pages of 20,000 and 200,000 links, for a
// profile of the big page alone)
//
// Then the same for an item page of today's form (a Taobao page of 2026 as
// the browser shows it, a fixture of the tests, in UTF-8 as served): the
// reading of the item's data against the text work the older forms' rules
// do on the same page, and the item worker on it.
//
// The job's threads hand the work on one to the next, so one CPU is enough
// for it, and the figures are taken with all of them on one CPU: on a
// virtual machine a thread that moves to another CPU, or wakes one that
// idles, can cost more than the work (on two virtual CPUs a page of 10 ms
// of work took 11 to 20 ms so). The big page is timed free to move as well,
// for that price.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_args.h"
#include "item/default_workers.h"
#include "item/item_run.h"
#include "item/page_addresses.h"
#include "item/saved_page.h"
#include "item_page_markup.h"
#include "itemdata/read_item.h"
#include "job/dispatcher.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "support/fake_window.h"
#include "support/link_page.h"
#include "text/gbk_text.h"

namespace {

using namespace taotu;
using namespace taotu::bench;
using Clock = std::chrono::steady_clock;

constexpr long kItemId = 520000000001L;

// One stretch of what makes a real item page big: recommended items with
// thumbnails, a property list with swatches, buyers' reviews in a script.
std::string Stretch(long k) {
  const std::string n = std::to_string(530000000000L + k);
  const std::string img =
      std::string(kPicturePrefix) + "bao/uploaded/i" + std::to_string(k % 4 + 1) + "/" + n;
  std::string s = "<div class=\"tb-recommend\"><h4>看了又看</h4><ul>\r\n";
  for (int j = 0; j < 2; ++j) {
    const std::string other = n + std::to_string(j);
    s += "<li><a href=\"" + std::string(kItemPrefix) + other + "\" target=\"_blank\"><img src=\"" + img +
         "/TB1r" + other + ".jpg_160x160.jpg\" alt=\"同店推荐 纯棉短袖 款" + other +
         "\"></a><p class=\"price\">&yen;49.00</p></li>\r\n";
  }
  s += "</ul></div>\r\n<dl class=\"J_Prop tb-prop\"><dt>颜色分类</dt><dd><ul data-property=\"颜色分类\">\r\n";
  for (int j = 0; j < 2; ++j) {
    const std::string value = "1627207:" + n + std::to_string(j);
    s += "<li data-value=\"" + value + "\" title=\"色号" + std::to_string(j) +
         "\"><a href=\"#\" style=\"background:url(" + img + "/TB2s" + n + std::to_string(j) +
         ".jpg_30x30.jpg) center no-repeat;\"><span>色号" + std::to_string(j) + "</span></a></li>\r\n";
  }
  s += "</ul></dd></dl>\r\n<script>";
  for (int j = 0; j < 6; ++j) {
    s += "g_rates.push({\"rateId\":\"" + n + std::to_string(j) +
         "\",\"content\":\"面料很舒服，尺码标准，洗了两次没有变形，物流也快，好评！\",\"date\":\"2024-05-2" +
         std::to_string(j) + "\",\"sku\":\"颜色分类:黑色;尺码:L\",\"user\":\"t***" + std::to_string(j) +
         "\"});\r\n";
  }
  return s +
         "</script>\r\n<p "
         "class=\"tb-note\">温馨提示：图片均为实物拍摄，因显示器不同略有色差，请以实物为准。</p>\r\n";
}

// The plain item page grown with stretches to at least `bytes`.
std::string BigItemPage(std::size_t bytes) {
  std::string more;
  for (std::size_t size = ItemPage(kItemId).size(), k = 0; size < bytes; ++k) {
    const std::string stretch = Stretch(long(k));
    size += platform::Utf8ToGbk(stretch).size();
    more += stretch;
  }
  return ItemPage(kItemId, more);
}

// The page at its address, a failure for everything else.
class PageOnlyHttp final : public platform::HttpClient {
 public:
  explicit PageOnlyHttp(const std::string& page) : page_(page) {}
  platform::HttpResult Get(const std::string& address) override {
    ++requests;
    platform::HttpResult result;
    if (address == pageAddress_) {
      result.status = 200;
      result.body = page_;
    } else {
      result.status = 404;
      result.error = "HTTP 404";
    }
    return result;
  }
  // The page goes to the body handler as it stands, as a real client hands
  // over what it received: the copy a Get makes is not the worker's.
  void Start(const std::string& address, platform::TransferHandlers handlers) override {
    if (address != pageAddress_) return HttpClient::Start(address, std::move(handlers));
    ++requests;
    platform::HttpResult result;
    result.status = 200;
    if (!handlers.body(page_)) result.error = "body not stored";
    handlers.done(std::move(result));
  }
  std::atomic<long> requests{0};

 private:
  const std::string& page_;
  const std::string pageAddress_ = std::string(kItemPrefix) + std::to_string(kItemId);
};

struct WorkerRun {
  double ms = 0;
  long requests = 0;
  int failures = 0;
  bool finished = false;
};

// One job of one entry, the page's address, with the window's default options.
WorkerRun RunWorker(const std::string& page) {
  PageOnlyHttp http(page);
  testing::ForgetfulFiles files;  // the disk is not what is measured
  testing::FixedClock clock({2024, 5, 20, 10, 30, 0});
  testing::FakeWindow window;
  window.keepsLines = false;  // nor is the window
  window.saveFolder = "/bench";
  window.addressList = std::string(kItemPrefix) + std::to_string(kItemId);
  WorkerRun run;
  const Clock::time_point start = Clock::now();
  {
    job::JobControl control(window.FrontEnd(), {http, files, clock}, item::DefaultWorkers());
    if (control.Start(window.Input()) == job::StartResult::Started)
      run.finished = window.RunJob(control, std::chrono::seconds(60));
    run.failures = control.FailedTransfers();
  }
  run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.requests = http.requests;
  return run;
}

template <class F>
std::vector<double> TimeRuns(long runs, F f) {
  std::vector<double> ms;
  for (long i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

double Median(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// Keeps this thread and the ones it starts to the last CPU it may use (the
// first often takes a machine's interrupts); Free gives back the CPUs it
// could use before.
class OneCpu {
 public:
  OneCpu() {
    if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed_)) cpu_ = cpu;
    }
    if (cpu_ >= 0 && !Keep()) cpu_ = -1;
  }
  int Cpu() const { return cpu_; }
  bool Keep() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu_, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
  }
  void Free() { sched_setaffinity(0, sizeof allowed_, &allowed_); }

 private:
  cpu_set_t allowed_{};
  int cpu_ = -1;
};

void PrintFigures(const char* what, const std::vector<double>& sorted) {
  const double median = Median(sorted);
  std::printf("%-44s median %8.2f ms   min %8.2f   max %8.2f\n", what, median, sorted.front(), sorted.back());
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 20, kilobytes = 1024;
  const std::optional<long> a = argc > 1 ? NumberArgument(argv[1]) : runs;
  const std::optional<long> b = argc > 2 ? NumberArgument(argv[2]) : kilobytes;
  const std::optional<long> c = argc > 3 ? NumberArgument(argv[3], 0) : 1L;
  if (argc > 4 || !a || !b || !c) {
    std::fprintf(stderr, "usage: %s [runs=20] [page KB=1024] [link pages=1]\n", argv[0]);
    return 2;
  }
  runs = *a;
  kilobytes = *b;

  OneCpu oneCpu;
  const std::string page = BigItemPage(std::size_t(kilobytes) * 1024);
  const std::string pageText = text::ReplaceAll(page, ")", "\"");
  const std::vector<std::string> links = item::HttpLinks(pageText);
  const long pictures = std::count_if(links.begin(), links.end(), item::NamesPicture);
  std::printf("one item page of %zu bytes: %zu http links, %ld of them pictures; %ld runs each\n",
              page.size(), links.size(), pictures, runs);
  if (oneCpu.Cpu() >= 0) {
    std::printf("all threads on CPU %d, except where said\n", oneCpu.Cpu());
  } else {
    std::printf("the threads could not be kept to one CPU: the figures include their moves\n");
  }

  const WorkerRun first = RunWorker(page);  // also warms the caches
  std::printf("item worker per run: %ld requests, %d failed transfers (all but the page fail by design)%s\n",
              first.requests, first.failures, first.finished ? "" : "; the job did NOT finish");
  const std::vector<double> worker = TimeRuns(runs, [&] { RunWorker(page); });
  PrintFigures("item worker, whole page", worker);
  std::printf("  (target: at most 10 ms per page; %s)\n", Median(worker) <= 10 ? "met" : "NOT met");
  if (oneCpu.Cpu() >= 0) {
    oneCpu.Free();
    PrintFigures("item worker, whole page, free to move", TimeRuns(runs, [&] { RunWorker(page); }));
    oneCpu.Keep();
  }
  std::size_t sink = 0;
  PrintFigures("item::HttpLinks(page) alone",
               TimeRuns(runs, [&] { sink += item::HttpLinks(pageText).size(); }));
  PrintFigures("ReplaceAll(page, \")\", \"\\\"\") alone",
               TimeRuns(runs, [&] { sink += text::ReplaceAll(page, ")", "\"").size(); }));

  // Today's page: the item's data read (the page read in GBK first, as the
  // worker reads a page in UTF-8), beside the older forms' text work on it;
  // then the worker on it, and on the same page with its data hidden, which
  // the older forms' rules then read.
  std::ifstream todayFile(std::string(TAOTU_TEST_DATA) + "/pages/today/taobao_rendered.html",
                          std::ios::binary);
  const std::string today((std::istreambuf_iterator<char>(todayFile)), std::istreambuf_iterator<char>());
  const std::string todayGbk = item::SavedPageInGbk(today);
  const itemdata::ItemReading reading = itemdata::ReadItemData(today, itemdata::PageCoding::Utf8);
  std::printf("today's item page (Taobao, 2026) of %zu bytes: item data %s, %zu gallery pictures\n",
              today.size(), reading.item ? "read" : "NOT read",
              reading.item ? reading.item->gallery.size() : 0);
  PrintFigures("today's page: read in GBK",
               TimeRuns(runs, [&] { sink += item::SavedPageInGbk(today).size(); }));
  PrintFigures("today's page: its item data read", TimeRuns(runs, [&] {
                 sink += itemdata::ReadItemData(today, itemdata::PageCoding::Utf8).item.has_value();
               }));
  PrintFigures("today's page: HttpLinks(page text) alone",
               TimeRuns(runs, [&] { sink += item::HttpLinks(item::PageTextOf(todayGbk)).size(); }));
  const std::vector<double> byData = TimeRuns(runs, [&] { RunWorker(today); });
  PrintFigures("item worker, today's page, by its data", byData);
  const std::string hidden = text::ReplaceAll(today, "__ICE_APP_CONTEXT__", "__ICE_APP_CONTEXT_X");
  const std::vector<double> byMarkup = TimeRuns(runs, [&] { RunWorker(hidden); });
  PrintFigures("item worker, today's page, by the older rules", byMarkup);
  std::printf("  (read by its data, the page costs %.2f times what the older rules cost: %s)\n",
              Median(byData) / Median(byMarkup), Median(byData) <= Median(byMarkup) ? "no more" : "MORE");

  const std::string onePicture =
      std::string(kPicturePrefix) + "imgextra/i1/" + std::to_string(kItemId) + "/TB1only.jpg";
  const long linkCounts[] = {20000, 200000};
  double linkMs[2] = {};
  for (int i = 0; i < 2 && *c != 0; ++i) {
    const std::string linkPage = testing::LinkPage(linkCounts[i], onePicture);
    const WorkerRun run = RunWorker(linkPage);
    std::vector<double> ms = TimeRuns(std::max(1L, runs / 5), [&] { RunWorker(linkPage); });
    ms.push_back(run.ms);
    std::sort(ms.begin(), ms.end());
    linkMs[i] = Median(ms);
    std::printf("item worker, %6ld plain links (%5.1f MB)        median %8.2f ms%s\n", linkCounts[i],
                double(linkPage.size()) / 1e6, linkMs[i], run.finished ? "" : "; the job did NOT finish");
  }
  if (*c != 0)
    std::printf("  growth from 20,000 to 200,000 links: %.1f times (in step with the page: about 10)\n",
                linkMs[1] / linkMs[0]);
  return sink == 0 || !first.finished ? 1 : 0;
}
