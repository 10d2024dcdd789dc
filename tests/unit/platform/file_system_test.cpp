// GBK paths with backslashes become native paths; writes are atomic.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/codepage.h"
#include "support/temp_dir.h"
#include "text/gbk_literal.h"

namespace taotu {
namespace {

using namespace text;

TEST(PathCodec, BackslashesBecomeSeparatorsAfterDecoding) {
  platform::PathCodec codec;
  EXPECT_EQ(codec.ToNative("/tmp/out\\J\\a.jpg"), "/tmp/out/J/a.jpg");
  EXPECT_EQ(codec.ToNative("/tmp/out/\\J"), "/tmp/out/J");
  EXPECT_EQ(codec.ToNative("/tmp/"_gbk + "数据"_gbk + "\\x"), "/tmp/数据/x");
}

TEST(PathCodec, FolderGbkCannotSpellSurvivesTheRoundTrip) {
  platform::PathCodec codec;
  const std::string picked = "/tmp/\xF0\x9F\x98\x80 shop\xFF";  // an emoji and a stray byte
  const std::string gbk = codec.FromNative(picked);
  EXPECT_EQ(codec.ToNative(gbk), picked);
  EXPECT_EQ(codec.ToNative(gbk + "\\J\\1.jpg"), picked + "/J/1.jpg");
  EXPECT_EQ(codec.FromNative("/tmp/plain"), "/tmp/plain");
}

class NativeFileSystemTest : public ::testing::Test {
 protected:
  NativeFileSystemTest() : files(codec), root(codec.FromNative(dir.Path())) {}
  testing::TempDir dir;
  platform::PathCodec codec;
  platform::NativeFileSystem files;
  std::string root;
};

TEST_F(NativeFileSystemTest, OneLevelAtATime) {
  EXPECT_FALSE(files.MakeDirectory(root + "\\a\\b"));
  EXPECT_TRUE(files.MakeDirectory(root + "\\a"));
  EXPECT_TRUE(files.MakeDirectory(root + "\\a"));  // already there
  EXPECT_TRUE(files.MakeDirectory(root + "\\a\\b"));
  EXPECT_FALSE(files.IsFile(root + "\\a"));  // a folder is not a file
  ASSERT_TRUE(files.WriteFile(root + "\\f", "x"));
  EXPECT_FALSE(files.MakeDirectory(root + "\\f"));  // a file holds the name
}

TEST_F(NativeFileSystemTest, WriteReplacesWholeAndLeavesNoTemporaryFile) {
  const std::string path = root + "\\" + "图.jpg"_gbk;
  ASSERT_TRUE(files.WriteFile(path, "first, longer"));
  ASSERT_TRUE(files.WriteFile(path, std::string("x\0y", 3)));
  EXPECT_EQ(files.ReadFile(path), std::string("x\0y", 3));
  EXPECT_TRUE(files.IsFile(path));
  EXPECT_EQ(testing::ListFiles(dir.Path()), std::vector<std::string>{"图.jpg"});
}

TEST_F(NativeFileSystemTest, FailedWriteLeavesNothing) {
  EXPECT_FALSE(files.WriteFile(root + "\\missing\\a.jpg", "bytes"));
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
  if (::geteuid() != 0) {
    EXPECT_FALSE(files.WriteFile(root + "\\a.jpg", "bytes"));
  }
  ::chmod(dir.Path().c_str(), 0700);
  EXPECT_TRUE(testing::ListFiles(dir.Path()).empty());
  EXPECT_EQ(files.ReadFile(root + "\\nothing"), std::nullopt);
}

// A second name for a file: made, or replacing what held the name, whole,
// with no temporary file left; a missing source makes nothing.
TEST_F(NativeFileSystemTest, SecondNameHoldsTheSameBytes) {
  ASSERT_TRUE(files.WriteFile(root + "\\a.jpg", "picture"));
  ASSERT_TRUE(files.WriteFile(root + "\\b.tbi", "older, longer bytes"));
  EXPECT_TRUE(files.CopyFile(root + "\\a.jpg", root + "\\b.tbi"));
  EXPECT_TRUE(files.CopyFile(root + "\\a.jpg", root + "\\c.tbi"));
  EXPECT_EQ(files.ReadFile(root + "\\b.tbi"), "picture");
  EXPECT_EQ(files.ReadFile(root + "\\c.tbi"), "picture");
  EXPECT_FALSE(files.CopyFile(root + "\\missing.jpg", root + "\\d.tbi"));
  EXPECT_EQ(testing::ListFiles(dir.Path()), (std::vector<std::string>{"a.jpg", "b.tbi", "c.tbi"}));
}

// A link planted below the save location leads no write outside it; a save
// location reached through a link is the user's own choice and works.
TEST_F(NativeFileSystemTest, NoWriteGoesThroughALinkBelowTheSaveLocation) {
  const std::string outside = dir.Path() + "/outside", save = dir.Path() + "/save";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(save + "/job");
  std::filesystem::create_directory_symlink(outside, save + "/job/item");
  std::filesystem::create_symlink(outside + "/x.jpg", save + "/job/x.jpg");
  std::filesystem::create_directory_symlink(save, dir.Path() + "/via-link");
  files.KeepWritesBelow(root + "\\save");

  EXPECT_FALSE(files.WriteFile(root + "\\save\\job\\item\\1.jpg", "picture"));
  EXPECT_FALSE(files.MakeDirectory(root + "\\save\\job\\item\\sub"));
  EXPECT_FALSE(files.WriteFile(root + "\\save\\job\\x.jpg", "picture"));
  ASSERT_TRUE(files.WriteFile(root + "\\save\\job\\1.jpg", "picture"));
  EXPECT_FALSE(files.CopyFile(root + "\\save\\job\\1.jpg", root + "\\save\\job\\item\\1.tbi"));
  EXPECT_TRUE(std::filesystem::is_empty(outside));

  EXPECT_TRUE(files.WriteFile(root + "\\save\\job\\2.jpg", "picture"));
  files.KeepWritesBelow(root + "\\via-link");
  EXPECT_TRUE(files.MakeDirectory(root + "\\via-link\\job\\new"));
  EXPECT_TRUE(files.WriteFile(root + "\\via-link\\job\\new\\3.jpg", "picture"));
  EXPECT_EQ(testing::ReadFileBytes(save + "/job/new/3.jpg"), "picture");
}

}  // namespace
}  // namespace taotu
