// The rules that tie the window's options together, run per click.
#include "record/option_interlocks.h"

#include <gtest/gtest.h>

namespace taotu {
namespace {

using record::Click;
using record::Option;
using record::OptionStates;

TEST(OptionInterlocks, StartStates) {
  const OptionStates s;
  EXPECT_TRUE(s.IsOn(Option::DownloadMain) && s.IsOn(Option::DownloadDetail) &&
              s.IsOn(Option::DownloadOther));
  EXPECT_TRUE(s.IsOn(Option::FolderPerItem) && s.IsOn(Option::ExportCsv) && s.IsOn(Option::RemoveHyperlinks));
  EXPECT_FALSE(s.IsOn(Option::TitleInFolder));
  EXPECT_TRUE(s.IsOn(Option::CompositeCsv));
  EXPECT_FALSE(s.IsOn(Option::IndependentCsv));
  EXPECT_TRUE(s.packageKindEnabled);
}

TEST(OptionInterlocks, DetailOffTakesCsvAndLinkRemovalWithIt) {
  OptionStates s;
  Click(s, Option::IndependentCsv, true);
  Click(s, Option::DownloadDetail, false);
  EXPECT_FALSE(s.IsOn(Option::ExportCsv));
  EXPECT_FALSE(s.IsOn(Option::RemoveHyperlinks));
  EXPECT_FALSE(s.packageKindEnabled);
  EXPECT_TRUE(s.IsOn(Option::IndependentCsv));  // the selection itself is kept
  EXPECT_FALSE(s.IsOn(Option::CompositeCsv));
}

TEST(OptionInterlocks, CsvOnBringsDetailBackButNotTheFolderOption) {
  OptionStates s;
  Click(s, Option::FolderPerItem, false);
  EXPECT_FALSE(s.IsOn(Option::ExportCsv));
  EXPECT_FALSE(s.packageKindEnabled);
  Click(s, Option::DownloadDetail, false);
  Click(s, Option::ExportCsv, true);
  EXPECT_TRUE(s.IsOn(Option::DownloadDetail));
  EXPECT_TRUE(s.packageKindEnabled);
  EXPECT_FALSE(s.IsOn(Option::FolderPerItem));
  EXPECT_FALSE(s.IsOn(Option::RemoveHyperlinks));  // not brought back
}

TEST(OptionInterlocks, TitleNeedsAFolderPerItem) {
  OptionStates s;
  Click(s, Option::FolderPerItem, false);
  Click(s, Option::TitleInFolder, true);
  EXPECT_TRUE(s.IsOn(Option::FolderPerItem));
  EXPECT_FALSE(s.IsOn(Option::ExportCsv));  // not touched by the title rule
  EXPECT_FALSE(s.packageKindEnabled);
  Click(s, Option::FolderPerItem, false);
  EXPECT_FALSE(s.IsOn(Option::TitleInFolder));
}

TEST(OptionInterlocks, CsvOffDisablesPackageKindsOnly) {
  OptionStates s;
  Click(s, Option::ExportCsv, false);
  EXPECT_FALSE(s.packageKindEnabled);
  EXPECT_TRUE(s.IsOn(Option::DownloadDetail));
  EXPECT_TRUE(s.IsOn(Option::CompositeCsv));
}

TEST(OptionInterlocks, AClickOnAStateAlreadyThereRunsNoRule) {
  OptionStates s;
  Click(s, Option::DownloadDetail, false);  // CSV off, radios disabled
  Click(s, Option::ExportCsv, false);       // already off: nothing
  Click(s, Option::DownloadDetail, false);  // already off: nothing
  EXPECT_FALSE(s.packageKindEnabled);
  EXPECT_FALSE(s.IsOn(Option::DownloadDetail));
}

}  // namespace
}  // namespace taotu

namespace taotu {
namespace {

// Every set of options that up to three flags reach is written back as flags
// that give the same options again: the window's last options reach the
// browser bridge's jobs as taotu-cli's flags.
TEST(OptionInterlocks, FlagsGiveBackTheStatesTheyWereTakenFrom) {
  std::vector<std::string> all;
  for (const record::OptionFacts& facts : record::kOptionTable) {
    for (const record::OptionFlag& flag : facts.flags) {
      if (flag.name) all.emplace_back(flag.name);
    }
  }
  ASSERT_GE(all.size(), 9u);
  const auto check = [](const std::vector<std::string>& flags) {
    const record::OptionStates states = record::StatesFromFlags(flags);
    const record::OptionStates again = record::StatesFromFlags(record::FlagsFor(states));
    for (const record::OptionFacts& facts : record::kOptionTable) {
      EXPECT_EQ(again.IsOn(facts.option), states.IsOn(facts.option))
          << facts.controlName << " after " << ::testing::PrintToString(flags);
    }
  };
  check({});
  EXPECT_EQ(record::FlagsFor(record::OptionStates{}), std::vector<std::string>{});
  for (const std::string& a : all) {
    for (const std::string& b : all) {
      for (const std::string& c : all) check({a, b, c});
    }
  }
  EXPECT_EQ(record::FlagsFor(record::StatesFromFlags({"--title", "--no-csv"})),
            (std::vector<std::string>{"--title", "--no-csv"}));
}

}  // namespace
}  // namespace taotu
