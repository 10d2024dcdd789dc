#pragma once
// A small ext4 disk for the tests that cut the power: a file system in an
// image file, mounted through a loop device, that can be stopped at once as
// a power cut stops a disk. Whatever the file system had not written to the
// device by then is lost; what it had is found again when it is mounted
// once more (its log replayed, as after a reboot).
#include <string>

namespace taotu::testing {

class LoopDisk {
 public:
  // "" where a disk can be made here, else what is missing (root, the loop
  // devices, mkfs.ext4, the right to mount), for the test's skip message.
  // Moves the calling thread into a mount namespace of its own, so that no
  // mount outlives the test process however it ends.
  static std::string Unavailable();

  // Makes the file system in `image` (megabytes large); throws
  // std::runtime_error when it cannot.
  LoopDisk(std::string image, std::string mountPoint, int megabytes);
  // Unmounts; the loop device lets go of the image by itself.
  ~LoopDisk();
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  // Attaches a free loop device to the image and mounts it; throws when it
  // cannot.
  void Mount();
  // The power cut: the file system stops at once without writing its log
  // (EXT4_IOC_SHUTDOWN with EXT4_GOING_FLAGS_NOLOGFLUSH); every later write
  // fails. Throws when it cannot.
  void Cut();
  // Unmounts (after a cut too); the loop device goes with the mount.
  void Unmount();

  const std::string& Path() const { return mountPoint_; }

 private:
  std::string image_, mountPoint_;
  bool mounted_ = false;
};

}  // namespace taotu::testing
