// The name a package picture takes beside names that differ only in case.
#include "csvpack/tbi_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace taotu {
namespace {

TEST(TbiNameTest, TakesANameNoOtherDiffersFromOnlyInCase) {
  struct Case {
    const char* name;
    std::string digest;
    std::set<std::string> present;
    std::string expected;
  };
  const std::string lower = "5e5d0a1bc108";
  const std::string upper = "5E5D0A1BC108";
  const Case cases[] = {
      {"an empty folder", lower, {}, lower},
      {"its own name is there", upper, {upper, lower + "_2"}, upper},
      {"the other case is there", upper, {lower}, upper + "_2"},
      {"the other case was first, then this one moved on", lower, {upper, lower + "_2"}, lower + "_2"},
      {"the moved-on name is taken in the other case too", upper, {lower, lower + "_2"}, upper + "_3"},
      {"the other case of a later name only", lower, {upper + "_2"}, lower},
      {"digits alone have no other case", "0123", {}, "0123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        csvpack::DistinctTbiName(c.digest, [&](const std::string& name) { return c.present.contains(name); }),
        c.expected);
  }
}

}  // namespace
}  // namespace taotu
