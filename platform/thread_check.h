#pragma once
// Debug checks of the thread map (job/threads.h): a ThreadRole names a
// thread that owns some work; the thread claims the role when it starts
// that work, and each function that must run there asserts it. With
// TAOTU_THREAD_ASSERTS (on in the sanitizer and thread builds) a call from
// another thread aborts, naming the role; without it the macros are empty.
#include <atomic>
#include <thread>

namespace taotu::platform {

class ThreadRole {
 public:
  explicit ThreadRole(const char* name) : name_(name) {}
  ThreadRole(const ThreadRole&) = delete;
  ThreadRole& operator=(const ThreadRole&) = delete;

  // The calling thread owns the role from now on.
  void Claim() { owner_.store(std::this_thread::get_id(), std::memory_order_release); }
  // True on the owner's thread; a role nobody claimed yet has no owner to
  // be wrong about.
  bool OnOwner() const {
    const std::thread::id owner = owner_.load(std::memory_order_acquire);
    return owner == std::thread::id() || owner == std::this_thread::get_id();
  }
  const char* Name() const { return name_; }

 private:
  const char* name_;
  std::atomic<std::thread::id> owner_{};
};

// Prints where and which role, then aborts.
[[noreturn]] void ThreadCheckFailed(const char* role, const char* file, int line);

}  // namespace taotu::platform

#ifdef TAOTU_THREAD_ASSERTS
#define TAOTU_CLAIM_THREAD(role) (role).Claim()
#define TAOTU_ASSERT_THREAD(role) \
  ((role).OnOwner() ? void() : ::taotu::platform::ThreadCheckFailed((role).Name(), __FILE__, __LINE__))
#else
#define TAOTU_CLAIM_THREAD(role) ((void)0)
#define TAOTU_ASSERT_THREAD(role) ((void)0)
#endif
