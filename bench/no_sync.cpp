// Preloaded into taotu-cli by bench/long_job.sh: every call that puts
// files on the disk returns at once, having done nothing. The job then runs
// as it would with no care for power cuts, and its time beside the job's
// own is what that care costs.
#include <sys/types.h>

extern "C" {
int fsync(int) { return 0; }
int fdatasync(int) { return 0; }
int syncfs(int) { return 0; }
void sync() {}
int sync_file_range(int, off64_t, off64_t, unsigned) { return 0; }
}
