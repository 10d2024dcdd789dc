#pragma once
// The HTML of the report: one page of a job's report, self-contained (no
// script, no font, nothing from the network), UTF-8, with the pictures
// linked where they lie in the job folder.
#include <string>
#include <string_view>
#include <vector>

#include "record/entry_facts.h"

namespace taotu::record {

// Text for HTML, between tags or in a quoted attribute.
std::string HtmlEscaped(std::string_view text);
// HtmlEscaped(text), added to `out`.
void AppendHtmlEscaped(std::string& out, std::string_view text);
// A relative path as a link: each ASCII byte outside letters, digits,
// "-._~/" percent-encoded, so that names with blanks, "#" or "?" lead to
// their files. UTF-8 stays as it is: browsers encode it themselves, and a
// page of long jobs stays half the size.
std::string PathLink(std::string_view relativePath);

// One entry's block; `kind` names the kind of entry, `address` is the entry
// as the list had it (UTF-8). An unfinished entry shows its address alone.
std::string EntryBlock(int entry, std::string_view kind, std::string_view address, const EntryFacts* finished,
                       int failures);

// A whole page: the title, then `body`.
std::string ReportPage(std::string_view title, std::string_view body);

}  // namespace taotu::record
