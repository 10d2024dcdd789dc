#include "job/main_window_port.h"

namespace taotu::job {

const char* ControlName(Option option) {
  switch (option) {
    case Option::DownloadMain: return "选择框1";
    case Option::DownloadDetail: return "选择框5";
    case Option::DownloadOther: return "选择框6";
    case Option::FolderPerItem: return "选择框2";
    case Option::TitleInFolder: return "选择框7";
    case Option::ExportCsv: return "选择框3";
    case Option::IndependentCsv: return "单选框1";
    case Option::CompositeCsv: return "单选框2";
    case Option::RemoveHyperlinks: return "选择框4";
  }
  return "";
}

const char* OptionCaption(Option option) {
  switch (option) {
    case Option::DownloadMain: return "下载主图";
    case Option::DownloadDetail: return "下载细节图";
    case Option::DownloadOther: return "下载其他图";
    case Option::FolderPerItem: return "智能分类保存";
    case Option::TitleInFolder: return "显示宝贝标题";
    case Option::ExportCsv: return "导出CSV数据包";
    case Option::IndependentCsv: return "独立包";
    case Option::CompositeCsv: return "复合包";
    case Option::RemoveHyperlinks: return "自动删除超链接";
  }
  return "";
}

}  // namespace taotu::job
