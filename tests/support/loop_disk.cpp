#include "support/loop_disk.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/cli_runner.h"

namespace taotu::testing {
namespace {

// From the kernel's fs/ext4/ext4.h, which no installed header carries.
constexpr unsigned long kExt4Shutdown = _IOR('X', 125, __u32);
constexpr __u32 kGoingFlagsNoLogFlush = 0x2;

// Closes a descriptor on the way out.
struct Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string MkfsProgram() {
  for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    const std::string path = std::string(folder) + "mkfs.ext4";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

}  // namespace

std::string LoopDisk::Unavailable() {
  if (::geteuid() != 0) return "needs root (loop devices and mount)";
  if (::access("/dev/loop-control", R_OK | W_OK) != 0) return Failed("no /dev/loop-control");
  if (MkfsProgram().empty()) return "no mkfs.ext4 (e2fsprogs)";
  // Once per process: every mount made from here on ends with it.
  static const std::string ownNamespace = [] {
    if (::unshare(CLONE_NEWNS) != 0) return Failed("cannot take a mount namespace");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("cannot mount");
    return std::string();
  }();
  return ownNamespace;
}

LoopDisk::LoopDisk(std::string image, std::string mountPoint, int megabytes)
    : image_(std::move(image)), mountPoint_(std::move(mountPoint)) {
  std::filesystem::create_directories(mountPoint_);
  {
    Descriptor file(::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (file.fd < 0 || ::ftruncate(file.fd, off_t{megabytes} << 20) != 0)
      throw std::runtime_error(Failed("image " + image_));
  }
  // Inode tables and log written now: no background writes muddle the cuts.
  const CliRun mkfs =
      RunCli(MkfsProgram(), {"-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0", image_});
  if (mkfs.exitCode != 0) throw std::runtime_error("mkfs.ext4 failed: " + mkfs.err);
}

LoopDisk::~LoopDisk() {
  if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

void LoopDisk::Mount() {
  Descriptor file(::open(image_.c_str(), O_RDWR | O_CLOEXEC));
  Descriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
  if (file.fd < 0 || control.fd < 0)
    throw std::runtime_error(Failed("cannot open the image or loop-control"));
  // Another process may take the free device first: then the next one.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int number = ::ioctl(control.fd, LOOP_CTL_GET_FREE);
    if (number < 0) throw std::runtime_error(Failed("no free loop device"));
    const std::string device = "/dev/loop" + std::to_string(number);
    Descriptor loop(::open(device.c_str(), O_RDWR | O_CLOEXEC));
    if (loop.fd < 0) throw std::runtime_error(Failed("cannot open " + device));
    loop_config config{};
    config.fd = static_cast<__u32>(file.fd);
    // Let go of the image when the mount goes, however the test ends.
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (::ioctl(loop.fd, LOOP_CONFIGURE, &config) != 0) {
      if (errno == EBUSY) continue;
      throw std::runtime_error(Failed("cannot attach " + device));
    }
    if (::mount(device.c_str(), mountPoint_.c_str(), "ext4", 0, "") != 0)
      throw std::runtime_error(Failed("cannot mount " + device));
    mounted_ = true;
    return;
  }
  throw std::runtime_error("every free loop device was taken first");
}

void LoopDisk::Cut() {
  Descriptor root(::open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  __u32 flags = kGoingFlagsNoLogFlush;
  if (root.fd < 0 || ::ioctl(root.fd, kExt4Shutdown, &flags) != 0)
    throw std::runtime_error(Failed("cannot shut the file system down"));
}

void LoopDisk::Unmount() {
  if (!mounted_) return;
  if (::umount2(mountPoint_.c_str(), 0) != 0 && ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0)
    throw std::runtime_error(Failed("cannot unmount " + mountPoint_));
  mounted_ = false;
}

}  // namespace taotu::testing
