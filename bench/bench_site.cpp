// The local site the transfer benchmark runs against: the test site with a
// fixed wait before every reply, and one workload whose lists and expected
// files are written into FOLDER. Prints the proxy port on one line, then
// serves until standard input closes or a signal comes.
//
//   taotu_bench_site FOLDER flat COUNT BYTES LATENCY_MS
//   taotu_bench_site FOLDER items COUNT LATENCY_MS [PICTURE_BYTES=20000]
//
// flat:  flat.txt (picture addresses), curl.cfg (for curl -K, file names
//        relative to --output-dir), flat.md5 (md5sum -c listing).
// items: items.txt (item page addresses), items.md5 (every picture of every
//        item folder, relative to the job folder).
// On the way out the number of requests served, and of the distinct
// addresses among them, goes to standard error.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench_args.h"
#include "platform/codepage.h"
#include "platform/md5.h"
#include "support/test_site.h"

namespace {

using namespace taotu;
namespace fs = std::filesystem;

class BenchSite {
 public:
  explicit BenchSite(std::chrono::milliseconds latency) : latency_(latency) {}

  void Text(const std::string& url, const std::string& body) { Serve(url, body, "text/html; charset=gbk"); }
  // Serves the picture and gives the MD5 of its bytes.
  std::string Picture(const std::string& url, std::size_t size) {
    const std::string bytes = testing::PictureBytes(url, size);
    Serve(url, bytes, "image/jpeg");
    return platform::Md5Hex(bytes);
  }
  int Port() const { return site_.Port(); }
  std::size_t Served() const { return site_.Requests().size(); }
  std::size_t DistinctServed() const {
    std::set<std::string> urls;
    for (const auto& request : site_.Requests()) urls.insert(request.url);
    return urls.size();
  }

 private:
  void Serve(const std::string& url, const std::string& body, const char* type) {
    testing::Reply reply = testing::Answer(200, body);
    reply.headers = {{"Content-Type", type}};
    reply.delay = latency_;
    site_.Serve(url, std::move(reply));
  }

  std::chrono::milliseconds latency_;
  testing::TestSite site_;
};

void WriteFlat(BenchSite& site, const fs::path& folder, long count, long bytes) {
  std::ofstream list(folder / "flat.txt", std::ios::binary);
  std::ofstream curl(folder / "curl.cfg", std::ios::binary);
  std::ofstream md5(folder / "flat.md5", std::ios::binary);
  for (long i = 1; i <= count; ++i) {
    const std::string name = std::to_string(i) + ".jpg";
    const std::string url = "http://img.alicdn.com/bench/" + name;
    md5 << site.Picture(url, std::size_t(bytes)) << "  " << name << "\n";
    list << url << "\n";
    curl << "url = \"" << url << "\"\noutput = \"" << name << "\"\n";
  }
}

// Every item has 12 main pictures (half of them named as thumbnails), a
// description with 12 and a style sheet with 6, all at addresses of their own;
// its thumbnail list at the end names the first 5 main pictures again, as a
// shop's page does, for the CSV package's picture column (the main-picture
// step stores those as 13..17 too, from the bytes already fetched).
constexpr int kMainPictures = 12, kDescriptionPictures = 12, kStyleSheetPictures = 6, kThumbnails = 5;

std::string Numbered(const std::string& stem, int k, const char* extension) {
  return stem + std::to_string(k) + extension;
}

void WriteItems(BenchSite& site, const fs::path& folder, long count, long pictureBytes) {
  std::ofstream list(folder / "items.txt", std::ios::binary);
  std::ofstream md5(folder / "items.md5", std::ios::binary);
  const auto size = std::size_t(pictureBytes);
  for (long i = 1; i <= count; ++i) {
    const std::string id = std::to_string(520000 + i);
    const std::string page = "http://item.taobao.com/item.htm?id=" + id;
    const std::string desc = "http://desc.alicdn.com/i1/" + id + "/desc.js";
    const std::string sheet = "http://g.alicdn.com/bench/" + id + "/item.css";
    const std::string itemFolder = id + "_岚川淘图/";

    std::string html = "<html><head><meta charset=\"gbk\"><title>2024夏季新款纯棉短袖T恤 款" + id +
                       "-淘宝网</title>\n<link rel=\"stylesheet\" href=\"" + sheet + "\"></head><body>\n";
    std::vector<std::string> mainSums;
    for (int k = 1; k <= kMainPictures; ++k) {
      const std::string url = Numbered("http://img.alicdn.com/bao/uploaded/i1/" + id + "/TB1m", k, ".jpg");
      mainSums.push_back(site.Picture(url, size));
      md5 << mainSums.back() << "  " << itemFolder << "主图及属性图/" << k << ".jpg\n";
      html += k % 2 ? "<img src=\"" + url + "_400x400.jpg\">\n" : "<img data-src=\"" + url + "\">\n";
    }
    html += "<script>g_config.dynamicScript(\"" + desc + "\");</script>\n<ul id=\"J_UlThumb\">";
    for (int k = 1; k <= kThumbnails; ++k) {
      const std::string url = Numbered("http://img.alicdn.com/bao/uploaded/i1/" + id + "/TB1m", k, ".jpg");
      html += std::string(k == 1 ? "<li class=\"tb-selected\">" : "<li>") + "<img src=\"" + url +
              "_60x60q90.jpg\"></li>";
      md5 << mainSums[std::size_t(k - 1)] << "  " << itemFolder << "主图及属性图/" << kMainPictures + k
          << ".jpg\n";
    }
    html += "</ul>\n</body></html>\n";
    site.Text(page, platform::Utf8ToGbk(html));

    std::string body = "var desc='<p>";
    for (int k = 1; k <= kDescriptionPictures; ++k) {
      const std::string url = Numbered("http://img.alicdn.com/imgextra/i2/" + id + "/TB3d", k, ".jpg");
      const int group = (k + 9) / 10;  // the worker's names: A0..A9, B0, B1
      md5 << site.Picture(url, size) << "  " << itemFolder << "宝贝描述/" << char('A' + group - 1)
          << (k - 1) % 10 << ".jpg\n";
      body += "<img src=\"" + url + "\" align=\"absmiddle\">";
    }
    site.Text(desc, platform::Utf8ToGbk(body + "</p><p>精梳棉面料，柔软亲肤。</p>';"));

    std::string css;
    for (int k = 1; k <= kStyleSheetPictures; ++k) {
      const std::string url = Numbered("http://img.alicdn.com/tps/i3/" + id + "/TB4s", k, ".png");
      md5 << site.Picture(url, size) << "  " << itemFolder << "其他图片/" << k << ".png\n";
      css += ".s" + std::to_string(k) + "{background:url(" + url + ") no-repeat;}\n";
    }
    site.Text(sheet, css);
    list << page << "\n";
  }
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s FOLDER flat COUNT BYTES LATENCY_MS\n"
               "       %s FOLDER items COUNT LATENCY_MS [PICTURE_BYTES=20000]\n",
               program, program);
  return 2;
}

// Until standard input reaches its end (or fails) or one of `stop` arrives.
void ServeUntilStopped(const sigset_t& stop) {
  const int signals = signalfd(-1, &stop, SFD_CLOEXEC);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    char sink[256];
    if (fds[0].revents != 0 && read(STDIN_FILENO, sink, sizeof sink) <= 0) break;
  }
  close(signals);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage(argv[0]);
  const fs::path folder = argv[1];
  const std::string kind = argv[2];
  std::vector<long> numbers;
  for (int i = 3; i < argc; ++i) {
    const auto n = taotu::bench::NumberArgument(argv[i], 0);
    if (!n) return Usage(argv[0]);
    numbers.push_back(*n);
  }
  const bool flat = kind == "flat" && numbers.size() == 3;
  const bool items = kind == "items" && (numbers.size() == 2 || numbers.size() == 3);
  if (!flat && !items) return Usage(argv[0]);

  // Blocked before the site's threads start, so that they inherit the mask
  // and the signals wait for the signalfd.
  sigset_t stop;
  sigemptyset(&stop);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, s);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  fs::create_directories(folder);
  const long latency = flat ? numbers[2] : numbers[1];
  BenchSite site{std::chrono::milliseconds(latency)};
  if (flat) {
    WriteFlat(site, folder, numbers[0], numbers[1]);
  } else {
    WriteItems(site, folder, numbers[0], numbers.size() == 3 ? numbers[2] : 20000);
  }
  std::printf("%d\n", site.Port());
  std::fflush(stdout);
  ServeUntilStopped(stop);
  std::fprintf(stderr, "requests served: %zu, distinct addresses: %zu\n", site.Served(),
               site.DistinctServed());
  return 0;
}
