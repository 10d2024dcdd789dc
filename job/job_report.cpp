#include "job/job_report.h"

#include "text/gbk_literal.h"

namespace taotu::job {

using namespace text;

const std::string& JobReportFileName() {
  static const std::string name = "淘图报告.html"_gbk;
  return name;
}

}  // namespace taotu::job
