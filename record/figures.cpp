#include "record/figures.h"

#include <cstdio>

#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::record {

using namespace text;

namespace {

// The rate is taken over this much of the recent past: long enough to be
// steady, short enough to follow a slower line.
constexpr auto kRateWindow = std::chrono::seconds(5);

std::string Rate(double bytesPerSecond) {
  char text[32];
  if (bytesPerSecond >= 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.0f KB/s", bytesPerSecond / 1024);
  }
  return text;
}

// "3:25", "1:02:07".
std::string Duration(long long seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

}  // namespace

void LiveFigures::Update(int entries, int done, bool starting) {
  std::lock_guard lock(mutex_);
  figures_.entries = entries;
  figures_.entriesDone = done;
  if (!starting) return;
  figures_.entriesAtStart = done;
  started_ = std::chrono::steady_clock::now();
}

JobFigures LiveFigures::Now() const {
  std::lock_guard lock(mutex_);
  JobFigures figures = figures_;
  figures.elapsed = std::chrono::steady_clock::now() - started_;
  return figures;
}

std::string JobProgress::Line(const JobFigures& now) {
  samples_.emplace_back(now.elapsed, now.bytes);
  while (samples_.size() > 2 && now.elapsed - samples_[1].first >= kRateWindow) samples_.pop_front();

  std::string line = Decimal(now.entriesDone) + "/" + Decimal(now.entries) + " 个地址 · "_gbk +
                     Decimal(now.files) + " 个文件"_gbk;
  if (now.failures > 0) line += " · 失败 "_gbk + Decimal(now.failures);
  const auto span = std::chrono::duration<double>(now.elapsed - samples_.front().first).count();
  if (span > 0) line += " · "_gbk + Rate(static_cast<double>(now.bytes - samples_.front().second) / span);
  const int doneHere = now.entriesDone - now.entriesAtStart;
  if (doneHere > 0 && now.entriesDone < now.entries) {
    const double perEntry = std::chrono::duration<double>(now.elapsed).count() / doneHere;
    line +=
        " · 剩余约 "_gbk + Duration(static_cast<long long>(perEntry * (now.entries - now.entriesDone) + 0.5));
  }
  return line;
}

}  // namespace taotu::record
