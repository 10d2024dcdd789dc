// A role belongs to the thread that claimed it last; a role nobody claimed
// is no one's to be wrong about. With the asserts compiled in, a call off
// the role's thread ends the program, naming the role.
#include "platform/thread_check.h"

#include <gtest/gtest.h>

#include <thread>

namespace taotu {
namespace {

bool OnOwnerFromAnotherThread(const platform::ThreadRole& role) {
  bool on = false;
  std::thread([&] { on = role.OnOwner(); }).join();
  return on;
}

TEST(ThreadRole, BelongsToTheThreadThatClaimedItLast) {
  platform::ThreadRole role("the test's role");
  EXPECT_TRUE(role.OnOwner());
  EXPECT_TRUE(OnOwnerFromAnotherThread(role));

  role.Claim();
  EXPECT_TRUE(role.OnOwner());
  EXPECT_FALSE(OnOwnerFromAnotherThread(role));

  std::thread([&] { role.Claim(); }).join();  // handed on, as the job state is to a worker
  EXPECT_FALSE(role.OnOwner());
}

#ifdef TAOTU_THREAD_ASSERTS
TEST(ThreadRoleDeathTest, AnAssertOffTheThreadAbortsNamingTheRole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::ThreadRole role("the front end's thread");
  role.Claim();
  TAOTU_ASSERT_THREAD(role);  // on its own thread: nothing happens
  EXPECT_DEATH(std::thread([&] { TAOTU_ASSERT_THREAD(role); }).join(), "called off the front end's thread");
}
#endif

}  // namespace
}  // namespace taotu
