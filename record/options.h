#pragma once
// The window's options, one row each: everything the program knows of an
// option, read by the window, the command line, the rules between the
// options, the job record and the help.
#include <array>
#include <cstddef>

namespace taotu::record {

enum class Option {
  DownloadMain,
  DownloadDetail,
  DownloadOther,
  FolderPerItem,
  TitleInFolder,
  ExportCsv,
  IndependentCsv,
  CompositeCsv,
  RemoveHyperlinks,
};

// A command-line flag: one click on the option, to `turnsOn`.
struct OptionFlag {
  const char* name = nullptr;  // nullptr: no flag
  bool turnsOn = false;
  const char* help = nullptr;
};

struct OptionFacts {
  Option option;
  const char* controlName;  // the widget's object name (UTF-8), also its key in a job's record
  const char* caption;      // UTF-8
  bool radio;               // a radio button, else a check box
  bool startsOn;
  const char* help;  // what it does, for the help page (UTF-8)
  std::array<OptionFlag, 2> flags;
};

// In the order the window shows them, left to right.
inline constexpr OptionFacts kOptionTable[] = {
    {Option::DownloadMain,
     "选择框1",
     "下载主图",
     false,
     true,
     "下载宝贝的主图（橱窗图）。",
     {{{"--no-main", false, "do not download main pictures (选择框1 off)"}}}},
    {Option::DownloadDetail,
     "选择框5",
     "下载细节图",
     false,
     true,
     "下载宝贝描述中的图片。",
     {{{"--no-detail", false, "do not download description pictures (选择框5 off)"}}}},
    {Option::DownloadOther,
     "选择框6",
     "下载其他图",
     false,
     true,
     "下载描述样式（CSS）中用到的背景等图片。",
     {{{"--no-other", false, "do not download style-sheet pictures (选择框6 off)"}}}},
    {Option::FolderPerItem,
     "选择框2",
     "智能分类保存",
     false,
     true,
     "每个宝贝的图片存入各自的文件夹。",
     {{{"--flat", false, "no folder per item (选择框2 off)"}}}},
    {Option::TitleInFolder,
     "选择框7",
     "显示宝贝标题",
     false,
     false,
     "文件夹名中加上宝贝标题，便于辨认。",
     {{{"--title", true, "add the item title to its folder name (选择框7 on)"}}}},
    {Option::ExportCsv,
     "选择框3",
     "导出CSV数据包",
     false,
     true,
     "为每个宝贝生成淘宝助理可导入的CSV数据包。",
     {{{"--no-csv", false, "do not export a CSV data package (选择框3 off)"},
       {"--csv", true, "export a CSV data package (选择框3 on)"}}}},
    {Option::IndependentCsv,
     "单选框1",
     "独立包",
     true,
     false,
     "每个宝贝一个数据包。",
     {{{"--independent", true, "one CSV package per item (单选框1)"}}}},
    {Option::CompositeCsv,
     "单选框2",
     "复合包",
     true,
     true,
     "所有宝贝合为一个数据包。",
     {{{"--composite", true, "one CSV package per job (单选框2)"}}}},
    {Option::RemoveHyperlinks,
     "选择框4",
     "自动删除超链接",
     false,
     true,
     "从宝贝描述中去掉指向原店铺的链接。",
     {{{"--keep-links", false, "keep hyperlinks in exported descriptions (选择框4 off)"}}}},
};

inline constexpr std::size_t kOptionCount = std::size(kOptionTable);

// The table lists the options in the order of their enum: an option's
// number is its row, and the index of its state.
constexpr std::size_t IndexOf(Option option) { return static_cast<std::size_t>(option); }
static_assert([] {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (IndexOf(kOptionTable[i].option) != i) return false;
  }
  return true;
}());

constexpr const OptionFacts& FactsOf(Option option) { return kOptionTable[IndexOf(option)]; }

// Every option, in the table's order.
inline constexpr std::array<Option, kOptionCount> kAllOptions = [] {
  std::array<Option, kOptionCount> all{};
  for (std::size_t i = 0; i < kOptionCount; ++i) all[i] = kOptionTable[i].option;
  return all;
}();

}  // namespace taotu::record
