/*
 * Maps each platform read problem to the GBK message shown when a file is refused.
 */
#include "record/read_bounds.h"

#include "text/gbk_literal.h"

namespace taotu::record {

using namespace text;

const std::string& ReadProblemText(platform::ReadProblem problem) {
  static const std::string none;
  switch (problem) {
    case platform::ReadProblem::None: return none;
    case platform::ReadProblem::Missing: return "文件不存在"_gbk;
    case platform::ReadProblem::NotRegular: return "不是普通文件"_gbk;
    case platform::ReadProblem::TooLarge: return "文件过大"_gbk;
    // Unreadable, and any value outside the listed cases, falls through to the generic message.
    case platform::ReadProblem::Unreadable: break;
  }
  return "无法读取文件"_gbk;
}

}  // namespace taotu::record
