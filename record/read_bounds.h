#pragma once
// The files the program reads by a name it was given or found: how large
// each kind may be, and what a refusal says. Every bound lies far above any
// real file of its kind and low enough that a wrong file cannot fill the
// memory; all of them are here, in one place.
#include <cstddef>
#include <string>

#include "platform/file_system.h"

namespace taotu::record {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A list of addresses (--list, a dropped .txt), and 淘图任务.txt.
constexpr std::size_t kListFileBound = 64 * kMiB;
constexpr std::size_t kJobOptionsBound = 64 * 1024;  // .taotu-job: a line per option
constexpr std::size_t kJournalBound = 1024 * kMiB;   // .taotu-progress: files, rows and facts of every entry
constexpr std::size_t kPackageBound = 256 * kMiB;    // a Taobao Assistant .csv given as an entry
constexpr std::size_t kSavedPageBound = 64 * kMiB;   // an item page saved from the browser

// "不是普通文件", "文件过大", "无法读取文件" (GBK); "" for None.
const std::string& ReadProblemText(platform::ReadProblem problem);

}  // namespace taotu::record
