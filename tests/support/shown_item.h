#pragma once
// An item page as the browser shows it and as it saves it, and a job
// folder's contents to compare two jobs by, for the tests of the browser
// bridge and the extension.
#include <map>
#include <string>

namespace taotu::testing {

struct ShownItem {
  std::string id;      // "5710002"
  std::string url;     // "https://item.taobao.com/item.htm?id=5710002"
  std::string title;   // UTF-8, without the site's suffix
  std::string thumb;   // the main picture's address
  std::string detail;  // the description's picture
  std::string desc;    // the description's address

  // The page as the site serves it (UTF-8 here; the site sends it in GBK),
  // declaring its GBK charset.
  std::string Document() const;
  // The page saved by the browser: GBK as it came, with the browser's mark
  // of the web naming its address.
  std::string SavedGbk() const;
};

// An item of the test site, its pictures under img.alicdn.com/bridge/<id>/.
ShownItem ItemPage(const std::string& id, const std::string& title, const std::string& scheme = "https");

// Relative path -> bytes of every file a job made (ListFiles), the job
// folder's own path written "<JOB>" and the CSV packages' times left out.
using JobSnapshot = std::map<std::string, std::string>;
JobSnapshot TakeJob(const std::string& jobFolder);
// The same with the report's first page as "淘图报告.html", the job
// folder's name written "<JOB>" and its row of times left out.
JobSnapshot TakeJobAndReport(const std::string& jobFolder);

// Adds a failure for each file the two do not have alike.
void ExpectSameJob(const JobSnapshot& got, const JobSnapshot& expected);

}  // namespace taotu::testing
