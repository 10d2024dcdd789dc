// The start-up decisions, bare: which announcements stop this copy, and where
// the save location starts.
#include "app/startup_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/version.h"

namespace {

// One case: the text the announcement carries, and whether this copy must stop on it.
struct Announcement {
  std::string text;
  bool stops;
};

// Announcements around this copy's own "major.minor" version.
std::vector<Announcement> AroundOwnVersion() {
  const std::string own = taotu::kVersionText;
  const std::string::size_type dot = own.find('.');
  // The parts around the first dot are read as numbers; with a kVersionText of "3.2", say, major
  // is 3 and minor is 2, so newerMinor is "3.3" and nextMajor is "4".
  const int major = std::stoi(own.substr(0, dot));
  const int minor = std::stoi(own.substr(dot + 1));
  const std::string newerMinor = std::to_string(major) + "." + std::to_string(minor + 1);
  const std::string nextMajor = std::to_string(major + 1);
  // Own text with a trailing 0 or with 000000001 appended must not stop, while a trailing 1 must;
  // spaces, CR LF or letters around a newer number still stop, and empty or wordy text never does.
  return {{own, false},
          {own + "0", false},
          {std::to_string(major), false},
          {"", false},
          {"new", false},
          {own + "000000001", false},
          {std::to_string(major - 1) + ".9", false},
          {newerMinor, true},
          {nextMajor, true},
          {own + "1", true},
          {" " + newerMinor + "\r\n", true},
          {nextMajor + "abc", true}};
}

class AnnouncementTest : public ::testing::TestWithParam<Announcement> {};

TEST_P(AnnouncementTest, StopsOnlyForANewerNumber) {
  // The streamed text names the failing case in the message.
  EXPECT_EQ(taotu::app::AnnouncesNewerVersion(GetParam().text), GetParam().stops)
      << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Versions, AnnouncementTest, ::testing::ValuesIn(AroundOwnVersion()));

TEST(StartSaveFolder, ArchiverFolderGivesTheStandIn) {
  using taotu::app::StartSaveFolder;
  EXPECT_EQ(StartSaveFolder("/home/u/apps", "/home/u"), "/home/u/apps");
  // A path inside the archiver's Rar$EX extraction folder yields the second argument, the home
  // folder.
  EXPECT_EQ(StartSaveFolder("/tmp/Rar$EXa1.234/taotu", "/home/u"), "/home/u");
  // Exact case: only the archiver's own spelling counts.
  EXPECT_EQ(StartSaveFolder("/tmp/rar$EXa1", "/home/u"), "/tmp/rar$EXa1");
}

TEST(NightSupportHour, FromSixInTheEveningToEightInTheMorning) {
  using taotu::app::NightSupportHour;
  // Hours 18 to 23 and 0 to 7 count; 8 and 17 are the bounds just outside.
  EXPECT_TRUE(NightSupportHour(18));
  EXPECT_TRUE(NightSupportHour(23));
  EXPECT_TRUE(NightSupportHour(0));
  EXPECT_TRUE(NightSupportHour(7));
  EXPECT_FALSE(NightSupportHour(8));
  EXPECT_FALSE(NightSupportHour(17));
}

}  // namespace
