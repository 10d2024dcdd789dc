// A job folder belongs to one running job, and is what it seems: jobs
// started together each take a folder of their own, a second --resume of a
// folder in use is refused, and so is a job folder that cannot be written,
// that is reached through a link, or whose record is no regular file. Files
// named as entries or lists are read only when they are regular files.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "cli_test_fixture.h"
#include "support/csv_reader.h"

namespace taotu {
namespace {

namespace fs = std::filesystem;
using testing::Answer;

std::string Item(int k) { return "http://item.taobao.com/item.htm?id=7700" + std::to_string(k); }

class JobFolderTest : public testing::CliTest {
 protected:
  // Item k: one main picture and one description picture, each `delay` slow.
  void ServeItem(int k, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    const std::string id = std::to_string(k);
    const std::string desc = "http://desc.alicdn.com/folder/" + id;
    const std::string main = "http://img.alicdn.com/folder/" + id + "/m.jpg";
    const std::string detail = "http://img.alicdn.com/folder/" + id + "/d.jpg";
    ServeGbkPage(Item(k), "<html><head><title>货品" + id +
                              "-淘宝网</title></head><body><script>var g_config={\"descUrl\":\"" + desc +
                              "\"};</script><ul><li class=\"tb-selected\"><img src=\"" + main +
                              "_60x60q90.jpg\"></li></ul></body></html>");
    ServeGbkPage(desc, "var desc='<p><img src=\"" + detail + "\"></p>';");
    for (const std::string& picture : {main, detail}) {
      testing::Reply reply = Answer(200, testing::PictureBytes(picture, 2000));
      reply.delay = delay;
      site.Serve(picture, reply);
    }
  }

  // The job folder a run's start lines name ("文件夹：《…》已创建成功！").
  static std::string FolderNamedBy(const testing::CliRun& run) {
    const std::string open = "文件夹：《", close = "》已创建成功！";
    for (const std::string& line : run.OutLines()) {
      const std::size_t at = line.find(open);
      if (at != std::string::npos && line.ends_with(close))
        return line.substr(at + open.size(), line.size() - at - open.size() - close.size());
    }
    return "";
  }

  // The item ids in a job folder's composite package.
  static std::vector<std::string> PackageIds(const std::string& jobPath) {
    const testing::CsvPackage package =
        testing::ReadCsvPackage(testing::ReadFileBytes(jobPath + "/岚川淘图CSV复合数据包.csv"));
    std::vector<std::string> ids;
    for (std::size_t c = 0; c < package.english.size(); ++c) {
      if (package.english[c] != "num_id") continue;
      for (const auto& row : package.rows) ids.push_back(row[c]);
    }
    return ids;
  }

  // A finished job of items 1 to 3, its folder's path.
  std::string FinishedJob() {
    for (int k = 1; k <= 3; ++k) ServeItem(k);
    const testing::CliRun run = Download({Item(1), Item(2), Item(3)});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return JobPath();
  }
};

// Four lists of ten run at once, as a shop split in four: four job folders
// (all four would share one name), each with its own ten rows.
TEST_F(JobFolderTest, JobsStartedTogetherTakeAFolderEach) {
  constexpr int kJobs = 4, kItems = 10;
  std::vector<std::string> lists;
  for (int j = 0; j < kJobs; ++j) {
    std::string list;
    for (int i = 1; i <= kItems; ++i) {
      const int k = j * kItems + i;
      ServeItem(k, std::chrono::milliseconds(150));  // long enough that the jobs overlap
      list += Item(k) + "\n";
    }
    lists.push_back(dir.Path() + "/chunk" + std::to_string(j) + ".txt");
    std::ofstream(lists.back()) << list;
  }
  std::vector<std::future<testing::CliRun>> runs;
  for (const std::string& list : lists) {
    runs.push_back(std::async(std::launch::async, [this, list] { return Download({"--list", list}); }));
  }
  std::set<std::string> named, ids;
  for (auto& future : runs) {
    const testing::CliRun run = future.get();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.OutLines().back(), "（10/10）全部下载完毕！");
    const std::string folder = FolderNamedBy(run);
    std::printf("a job ran in %s\n", folder.c_str());
    named.insert(folder);
    // Its own entries, rows and nothing else.
    const std::vector<std::string> own = PackageIds(save + "/" + folder);
    EXPECT_EQ(own.size(), static_cast<std::size_t>(kItems)) << folder;
    ids.insert(own.begin(), own.end());
  }
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(save)) folders.insert(entry.path().filename().string());
  EXPECT_EQ(folders, named);
  EXPECT_EQ(named.size(), static_cast<std::size_t>(kJobs));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kJobs * kItems));
}

// While one --resume runs in a job folder, a second is refused and touches
// nothing; the first ends the job as if alone.
TEST_F(JobFolderTest, ASecondResumeOfAFolderInUseIsRefused) {
  std::vector<std::string> entries;
  for (int k = 1; k <= 6; ++k) {
    ServeItem(k, std::chrono::milliseconds(150));
    entries.push_back(Item(k));
  }
  testing::CliOptions stopEarly;
  stopEarly.signalOn = [](const std::string& out) {
    return out.find("（2/6）正在") != std::string::npos ? SIGINT : 0;
  };
  ASSERT_EQ(Download(entries, stopEarly).exitCode, 130);
  const std::string job = JobPath();

  testing::CliRun second;
  bool secondRan = false;
  testing::CliOptions alongside;
  alongside.signalOn = [&](const std::string& out) {
    if (!secondRan && out.find("继续下载") != std::string::npos) {
      secondRan = true;
      second = Download({"--resume", job});
    }
    return 0;
  };
  const testing::CliRun first = Download({"--resume", job}, alongside);
  ASSERT_TRUE(secondRan);
  EXPECT_EQ(second.exitCode, 2) << second.out << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_NE(second.err.find("正由另一个淘图任务使用"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find(job), std::string::npos) << second.err;
  EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_EQ(first.OutLines().back(), "（6/6）全部下载完毕！");
  EXPECT_EQ(PackageIds(job).size(), 6u);
  // A folder whose job ended is free again.
  EXPECT_EQ(Download({"--resume", job}).exitCode, 0);
}

// What stands in a record file's place that is no regular file, how it is
// made, and what the refusal says.
struct SpecialFile {
  const char* what;
  const char* tag;  // in file names
  void (*make)(const std::string& path);
  const char* says;
};

void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }
void LinkToZero(const std::string& path) { fs::create_symlink("/dev/zero", path); }
void LinkToRandom(const std::string& path) { fs::create_symlink("/dev/urandom", path); }
// Sparse: larger than any bound, with nothing on the disk.
void Huge(const std::string& path) { fs::resize_file(path, std::uintmax_t{2} << 30); }

const SpecialFile kSpecialFiles[] = {
    {"a FIFO", "fifo", MakeFifo, "不是普通文件"},
    {"a link to /dev/zero", "zero", LinkToZero, "不是普通文件"},
    {"a link to /dev/urandom", "urandom", LinkToRandom, "不是普通文件"},
    {"a file of 2 GiB", "huge", Huge, "文件过大"},
};

// Each record file replaced by each kind of special file: --resume says
// which file and what it is at once, exit 2, and fetches nothing.
TEST_F(JobFolderTest, ARecordThatIsNoRegularFileIsRefusedAtOnce) {
  const std::string job = FinishedJob();
  for (const char* name : {"淘图任务.txt", ".taotu-job", ".taotu-progress"}) {
    const std::string path = job + "/" + name;
    const std::string kept = testing::ReadFileBytes(path);
    for (const SpecialFile& special : kSpecialFiles) {
      SCOPED_TRACE(std::string(name) + " as " + special.what);
      fs::remove(path);
      if (special.make == Huge) std::ofstream(path) << kept;
      special.make(path);
      const std::size_t requests = site.Requests().size();
      const auto begin = std::chrono::steady_clock::now();
      testing::CliOptions options;
      options.deadline = std::chrono::milliseconds(10000);
      const testing::CliRun run = Download({"--resume", job}, options);
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
      std::printf("%s as %s: refused after %lld ms\n", name, special.what,
                  static_cast<long long>(took.count()));
      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
      EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(special.says), std::string::npos) << run.err;
      EXPECT_EQ(site.Requests().size(), requests);
      fs::remove(path);
      std::ofstream(path, std::ios::binary) << kept;
    }
  }
  // An option state the program never writes is not taken as a default.
  std::ofstream(job + "/.taotu-job", std::ios::app) << platform::Utf8ToGbk("选择框1 2\r\n");
  const testing::CliRun unknown = Download({"--resume", job});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("无法识别的选项：选择框1 2"), std::string::npos) << unknown.err;
}

// A package, a saved page or a list that is no regular file is refused as
// what it is; the package and the page fail as entries, and the job goes on.
TEST_F(JobFolderTest, EntriesAndListsThatAreNoRegularFilesAreRefused) {
  ServeItem(1);
  std::vector<std::string> entries;
  for (const char* ending : {".csv", ".html"}) {
    for (const SpecialFile& special : kSpecialFiles) {
      const std::string path = dir.Path() + "/" + special.tag + ending;
      if (special.make == Huge) std::ofstream(path) << "<html>";
      special.make(path);
      entries.push_back(path);
    }
  }
  entries.push_back(Item(1));
  const auto begin = std::chrono::steady_clock::now();
  const testing::CliRun run = Download(entries);
  std::printf("a job of 8 special entries: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - begin)
                                         .count()));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_EQ(run.OutLines().back(), "（9/9）全部下载完毕！");
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    const SpecialFile& special = kSpecialFiles[i % std::size(kSpecialFiles)];
    EXPECT_NE(run.out.find("下载失败：" + entries[i] + " " + special.says), std::string::npos)
        << entries[i] << "\n"
        << run.out;
  }
  EXPECT_EQ(PackageIds(JobPath()).size(), 1u);

  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.what);
    const std::string list = dir.Path() + "/" + special.tag + ".txt";
    if (special.make == Huge) std::ofstream(list) << Item(1) << "\n";
    special.make(list);
    const testing::CliRun refused = Download({"--list", list});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find(special.says), std::string::npos) << refused.err;
  }
}

// Makes a folder read-only for this process: a read-only bind mount where
// the test may mount (root writes through any mode), else its mode.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    mounted_ = ::geteuid() == 0 && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted_) {
      ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    } else {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
  }
  ~ReadOnlyFolder() {
    if (mounted_) {
      ::umount2(folder_.c_str(), MNT_DETACH);
    } else {
      fs::permissions(folder_, fs::perms::owner_all);
    }
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// A job folder that cannot be written, or that a link leads to, is refused
// before anything is fetched.
TEST_F(JobFolderTest, AnUnusableJobFolderIsRefusedBeforeAnyFetch) {
  const std::string job = FinishedJob();
  const std::string name = fs::path(job).filename().string();
  const std::size_t requests = site.Requests().size();
  {
    ReadOnlyFolder readOnly(job);
    const testing::CliRun run = Download({"--resume", job});
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("无法写入任务文件夹"), std::string::npos) << run.err;
  }
  // "hop/.." is the save location's parent as spelt, another folder for
  // the kernel, which holds a job folder of the same name.
  fs::create_directories(dir.Path() + "/other/deep");
  fs::create_directories(dir.Path() + "/other/save/" + name);
  fs::create_directory_symlink(dir.Path() + "/other/deep", dir.Path() + "/hop");
  fs::create_directory_symlink(job, dir.Path() + "/link");
  for (const std::string& through : {dir.Path() + "/link", dir.Path() + "/link/.", dir.Path() + "/link/",
                                     dir.Path() + "/hop/../save/" + name}) {
    SCOPED_TRACE(through);
    const testing::CliRun run = Download({"--resume", through});
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("符号链接"), std::string::npos) << run.err;
  }
  EXPECT_EQ(site.Requests().size(), requests);
  // The folder itself, named plainly, goes on (its job has finished).
  const testing::CliRun plain = Download({"--resume", job});
  EXPECT_EQ(plain.exitCode, 0) << plain.out << plain.err;
}

}  // namespace
}  // namespace taotu
