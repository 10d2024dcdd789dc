/*
 * Builds a job's HTML report from the dispatcher's thread, while a writer thread of the report's
 * own does the disk writes. Begin resets all counts and starts the writer, and Restore replays
 * entries finished earlier. Write schedules a full write, Finished records each entry as it ends,
 * and End sets the final state and joins the writer. Callers mark parts and the first page dirty
 * under mutex_ and notify changed_. The writer builds the pages under the lock and writes them
 * after releasing it.
 */
#include "record/report.h"

#include <cstdio>

#include "platform/codepage.h"
#include "record/options.h"
#include "record/report_page.h"
#include "text/entry_kind.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::record {

using namespace text;

const std::string& JobReportFileName() {
  static const std::string name = "淘图报告.html"_gbk;
  return name;
}

namespace {

// The summary links to this many failed entries, the first ones.
constexpr std::size_t kFailedEntriesLinked = 100;

// The first part is the first page itself.
std::string PartFileName(int part) {
  // Part 1 has no suffix; part 3, for example, gets the suffix _3.
  return part == 1 ? JobReportFileName() : "淘图报告_"_gbk + Decimal(part) + ".html";
}
std::string Utf8(std::string_view gbk) { return platform::GbkToUtf8(gbk); }

// The kind label is chosen by ChooseWorker on the GBK address; any worker kind other than the two
// listed shows as an item page.
const char* KindOf(std::string_view entry) {
  switch (ChooseWorker(entry)) {
    case WorkerKind::DirectImage: return "图片地址";
    case WorkerKind::CsvPackage: return "CSV数据包";
    default: return "商品页";
  }
}

std::string TimeText(const platform::LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// Hours are not wrapped, so 90061 seconds shows as 25:01:01.
std::string DurationText(std::chrono::steady_clock::duration elapsed) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

JobReport::~JobReport() { Flush(); }

void JobReport::Begin(const std::string& jobFolderPath, const JobHeading& heading,
                      const std::vector<std::string>& entries) {
  // Claims the current thread as the caller; the other public methods assert it.
  TAOTU_CLAIM_THREAD(caller_);
  // Any writer from an earlier job is stopped before the fields it reads are replaced. Flush takes
  // the lock itself, so it must run before the lock_guard below.
  Flush();
  std::lock_guard lock(mutex_);
  folder_ = jobFolderPath;
  heading_ = heading;
  entries_ = entries;
  state_ = "进行中";
  done_ = filesMade_ = failures_ = failedEntries_ = walledEntries_ = 0;
  firstFailed_.clear();
  blocks_.clear();
  // Index 0 is unused so that a part number indexes these directly; 120 entries, for example, give
  // Parts() of 3 and four slots.
  partDone_.assign(static_cast<std::size_t>(Parts()) + 1, 0);
  partFailed_.assign(partDone_.size(), 0);
  dirtyParts_.clear();
  firstPageDirty_ = false;
  // The writer starts idle, because nothing is dirty; it waits until Write, Finished or End marks
  // a page.
  writer_ = std::thread([this] { WriteAsTheyChange(); });
}

void JobReport::Flush() {
  {
    std::lock_guard lock(mutex_);
    // With no running writer there is nothing to stop or wait for.
    if (!writer_.joinable()) return;
    stopping_ = true;
  }
  // The writer's predicate sees stopping_, but it still writes anything dirty before returning.
  changed_.notify_one();
  writer_.join();
  // Reset after join, when no other thread reads it, so the next Begin's writer waits instead of
  // leaving at once.
  stopping_ = false;
}

void JobReport::WriteAsTheyChange() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || firstPageDirty_ || !dirtyParts_.empty(); });
    // Returns only when nothing is dirty, so pages marked before Flush are written first.
    if (!firstPageDirty_ && dirtyParts_.empty()) return;
    // Built under the lock, written outside it: the dispatcher never waits
    // for the disk, and entries that finish meanwhile share the next write.
    std::vector<std::pair<std::string, std::string>> pages;
    for (const int part : dirtyParts_) {
      pages.emplace_back(folder_ + PartFileName(part), PartPage(part));
      // Settle runs after PartPage, so the page is built from the blocks before a complete part
      // drops them.
      Settle(part);
    }
    dirtyParts_.clear();
    if (firstPageDirty_) pages.emplace_back(folder_ + JobReportFileName(), FirstPage());
    firstPageDirty_ = false;
    lock.unlock();
    // Writes run unlocked, so Finished can mark more pages meanwhile; the next loop picks those
    // up.
    for (const auto& [path, page] : pages) files_.WriteFile(path, page);
    lock.lock();
  }
}

int JobReport::Parts() const {
  // Ceiling division: 120 entries give 3 parts, and no entries give 0.
  return (static_cast<int>(entries_.size()) + kReportPartSize - 1) / kReportPartSize;
}

bool JobReport::PartComplete(int part) const {
  // The last part may be short: with 120 entries, part 3 has size 20.
  const int size =
      std::min(kReportPartSize, static_cast<int>(entries_.size()) - (part - 1) * kReportPartSize);
  return partDone_[static_cast<std::size_t>(part)] == size;
}

void JobReport::Take(int entry, const EntryFacts& facts, int failures) {
  // Out-of-range numbers, and entries that already hold a block, are ignored so their counts are
  // not added twice.
  if (entry < 1 || entry > static_cast<int>(entries_.size()) || blocks_.contains(entry)) return;
  const std::string& address = entries_[static_cast<std::size_t>(entry - 1)];
  blocks_[entry] = EntryBlock(entry, KindOf(address), Utf8(address), &facts, failures);
  ++done_;
  filesMade_ += facts.files;
  failures_ += failures;
  if (facts.wall) ++walledEntries_;
  const auto part = static_cast<std::size_t>(PartOf(entry));
  ++partDone_[part];
  if (failures == 0) return;
  ++failedEntries_;
  ++partFailed_[part];
  firstFailed_.insert(entry);
  // Keeps the lowest kFailedEntriesLinked numbers. When a 101st arrives, the highest is dropped,
  // so out-of-order failures still leave the first 100.
  if (firstFailed_.size() > kFailedEntriesLinked) firstFailed_.erase(std::prev(firstFailed_.end()));
}

void JobReport::Restore(int entry, const EntryFacts& facts, int failures) {
  TAOTU_ASSERT_THREAD(caller_);
  std::string path, page;
  {
    std::lock_guard lock(mutex_);
    Take(entry, facts, failures);
    const int part = PartOf(entry);
    // Part 1 goes out with the first page, and an incomplete part waits for Write. A part that
    // completes during restore is written here and its blocks dropped, so a resumed job does not
    // hold every restored block.
    if (part == 1 || !PartComplete(part)) return;
    path = folder_ + PartFileName(part);
    page = PartPage(part);
    Settle(part);
  }
  files_.WriteFile(path, page);
}

void JobReport::Write() {
  TAOTU_ASSERT_THREAD(caller_);
  std::vector<std::string> stale;
  {
    std::lock_guard lock(mutex_);
    // Before Begin or after End there is no folder, so nothing is written.
    if (folder_.empty()) return;
    for (int part = 2; part <= Parts(); ++part) {
      if (PartComplete(part)) continue;  // written when it completed
      // A part with some finished entries is rewritten. A part with none has no page to keep, so a
      // file an earlier run left for it is removed.
      if (partDone_[static_cast<std::size_t>(part)] > 0) {
        dirtyParts_.insert(part);
      } else {
        stale.push_back(folder_ + PartFileName(part));
      }
    }
    firstPageDirty_ = true;
  }
  for (const std::string& path : stale) files_.RemoveFile(path);
  changed_.notify_one();
}

void JobReport::Finished(int entry, const EntryFacts& facts, int failures) {
  TAOTU_ASSERT_THREAD(caller_);
  {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return;
    Take(entry, facts, failures);
    // Part 1 has no page of its own; the first page carries it.
    if (const int part = PartOf(entry); part > 1) dirtyParts_.insert(part);
    firstPageDirty_ = true;
  }
  changed_.notify_one();
}

void JobReport::End(const std::string& finalMessage) {
  TAOTU_ASSERT_THREAD(caller_);
  {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return;
    // The final message replaces the in-progress state the summary shows.
    state_ = Utf8(finalMessage);
    firstPageDirty_ = true;
  }
  // Flush lets the writer write the dirty first page and then ends it.
  Flush();
  std::lock_guard lock(mutex_);
  // Clearing folder_ makes later Write, Finished and End calls return at once until the next
  // Begin.
  folder_.clear();
  blocks_.clear();
}

// The first part stays: the first page shows it with every write.
void JobReport::Settle(int part) {
  // Erases the part's entry range; part 2, for example, covers entries 51 to 100.
  if (part == 1 || !PartComplete(part)) return;
  blocks_.erase(blocks_.lower_bound((part - 1) * kReportPartSize + 1),
                blocks_.upper_bound(part * kReportPartSize));
}

void JobReport::AppendPartBlocks(std::string& body, int part) const {
  const int last = std::min(part * kReportPartSize, static_cast<int>(entries_.size()));
  for (int entry = (part - 1) * kReportPartSize + 1; entry <= last; ++entry) {
    // An entry without a block is shown as waiting.
    if (const auto block = blocks_.find(entry); block != blocks_.end()) {
      body += block->second;
    } else {
      const std::string& address = entries_[static_cast<std::size_t>(entry - 1)];
      body += EntryBlock(entry, KindOf(address), Utf8(address), nullptr, 0);
    }
  }
}

std::string JobReport::PartLink(int part) const { return PathLink(Utf8(PartFileName(part))); }

// Links between the parts: every part, with what it holds so far.
std::string JobReport::PartsNav() const {
  // A single part needs no links between parts.
  if (Parts() < 2) return "";
  std::string nav = "<nav>";
  for (int part = 1; part <= Parts(); ++part) {
    const auto at = static_cast<std::size_t>(part);
    const int last = std::min(part * kReportPartSize, static_cast<int>(entries_.size()));
    std::string line =
        Decimal((part - 1) * kReportPartSize + 1) + "–" + Decimal(last) + "（完成 " + Decimal(partDone_[at]);
    if (partFailed_[at] > 0) line += "，<span class=\"bad\">失败 " + Decimal(partFailed_[at]) + "</span>";
    line += "）";
    // Part 1 always links. A later part links only once it has a finished entry, since only then
    // does Write keep its page.
    nav += part == 1 || partDone_[at] > 0 ? "<a href=\"" + PartLink(part) + "\">" + line + "</a> "
                                          : "<span>" + line + "</span> ";
  }
  return nav + "</nav>\n";
}

std::string JobReport::Summary() const {
  std::string out = "<h1>淘图报告</h1><table class=\"summary\">";
  out += "<tr><th>任务文件夹</th><td>" + HtmlEscaped(Utf8(heading_.jobFolder)) + "</td></tr>";
  out += "<tr><th>状态</th><td>" + HtmlEscaped(state_) + "</td></tr>";
  out += "<tr><th>完成</th><td>" + Decimal(done_) + " / " + Decimal(static_cast<long long>(entries_.size())) +
         " 个地址</td></tr>";
  out += "<tr><th>新文件</th><td>" + Decimal(filesMade_) + " 个</td></tr>";
  out += "<tr><th>失败</th><td" + std::string(failures_ > 0 ? " class=\"bad\"" : "") + ">" +
         Decimal(failures_) + " 次（" + Decimal(failedEntries_) + " 个地址）</td></tr>";
  if (walledEntries_ > 0) {
    out += "<tr><th>登录或验证</th><td class=\"bad\">" + Decimal(walledEntries_) +
           " 个商品页被网站的登录页或安全验证（滑块）挡住，没有下载：请重新登录后再下载这些地址</td></tr>";
  }
  out += "<tr><th>选项</th><td>";
  for (Option option : kAllOptions) {
    out += std::string("<span class=\"") + (heading_.options.IsOn(option) ? "on\">✔" : "off\">") +
           FactsOf(option).caption + "</span> ";
  }
  out += "</td></tr>";
  out += "<tr class=\"time\"><th>开始时间</th><td>" + TimeText(heading_.startedAt);
  for (const platform::LocalDateTime& resumed : heading_.resumedAt) out += " · 继续于 " + TimeText(resumed);
  // Elapsed time is read on the steady clock from heading_.since.
  out += "（用时 " + DurationText(std::chrono::steady_clock::now() - heading_.since) + "）</td></tr>";
  out += "</table>\n";
  if (!firstFailed_.empty()) {
    out += "<nav>有失败的地址：";
    for (const int entry : firstFailed_) {
      const int part = PartOf(entry);
      // An entry in part 1 links to its anchor on this same page; others link to their part's file
      // with the anchor EntryBlock sets.
      out += "<a href=\"" + (part == 1 ? std::string() : PartLink(part)) + "#e" + Decimal(entry) + "\">" +
             Decimal(entry) + "</a>";
    }
    // The ellipsis marks failed entries beyond the linked ones.
    if (failedEntries_ > static_cast<int>(firstFailed_.size())) out += "……";
    out += "</nav>\n";
  }
  return out;
}

std::string JobReport::PartPage(int part) const {
  const std::string title = "淘图报告 第" + Decimal(part) + "部分";
  std::string body = "<nav><a href=\"" + PartLink(1) + "\">◀ 总览</a>";
  // For part 2 the previous page is the first page, which the overview link already reaches.
  if (part > 2) body += "<a href=\"" + PartLink(part - 1) + "\">上一部分</a>";
  if (part < Parts()) body += "<a href=\"" + PartLink(part + 1) + "\">下一部分</a>";
  body += "</nav><h1>" + title + "</h1>\n";
  AppendPartBlocks(body, part);
  return ReportPage(title, body);
}

std::string JobReport::FirstPage() const {
  std::string body = Summary() + PartsNav();
  if (!entries_.empty()) AppendPartBlocks(body, 1);
  if (Parts() > 1) body += "<nav><a href=\"" + PartLink(2) + "\">下一部分</a></nav>\n";
  return ReportPage("淘图报告 " + Utf8(heading_.jobFolder), body);
}

}  // namespace taotu::record
