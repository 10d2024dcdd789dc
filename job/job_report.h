#pragma once
// The report page of a job folder: what each entry brought down, readable in
// any browser during the job and after it.
#include <string>

namespace taotu::job {

// "淘图报告.html", GBK: the report's first page, in the job folder.
const std::string& JobReportFileName();

}  // namespace taotu::job
