#pragma once
// taotu-cli bridge: the browser extension's native messaging host. It reads
// messages on standard input until that ends and answers on standard output
// (nothing else goes there):
//   ping      -> pong with the version
//   download  -> the pages as one job, each kept as the browser would save
//                it and given as a saved-page entry; a line message for
//                every line taotu-cli download prints, then an end message.
//                A page that is a login page or a robot check gets a
//                blocked-page error instead and is left out; the others
//                still run, and the end's exit status is then at least 1
//   resume    -> goes on with a stopped job as taotu-cli download --resume
//                does; answered as a download
//   shop      -> the shop walk of taotu-cli shop with the window's sign-in:
//                a line message for every listing page and note, then a
//                shop-end with the links
//   open      -> a job folder (or its report) opened by the desktop
//   stop      -> stops the running job as SIGINT stops taotu-cli download,
//                or the walk as SIGINT stops taotu-cli shop
// The words are cli/bridge_protocol.h's. Bad messages get an error message
// and the host reads on; a length above
// 64 MiB ends it. The end of the input stops a running job and ends the
// host once the job has ended; so do SIGINT and SIGTERM (a second one ends
// it at once).
//
// Threads: the main thread reads and answers messages and starts jobs; a
// job runs its dispatcher loop on a thread of its own, which sends the
// job's lines and its end; a shop walk runs on another. All write through
// one MessageWriter.
namespace taotu::cli {

// The exit status: 0 at the end of the input, 1 after a message too long,
// 130 after a signal.
int RunBridge();

}  // namespace taotu::cli
