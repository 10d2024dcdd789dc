#pragma once
// The threads of a job, what each may wait on, and the order of the locks.
// Read this before changing anything that two threads share.
//
// Threads
//   window     The window's thread (in taotu-cli, its main thread): JobControl
//              Start, Resume and Tick (the dispatcher, 时钟3). Waits on no
//              transfer: it only asks whether an entry settled, and joins a
//              worker that has handed back already.
//   worker     One at a time, started by Tick for one entry with its
//              transfer::Entry: the worker's steps, in order. May wait for a
//              download's end, a page, a name claimed by a running download,
//              a free download slot and room in the later queue. When the
//              last entry has handed back, the same thread waits for the
//              job's last transfers (TransferService::AwaitAll).
//   HTTP loop  The HTTP client's one loop thread (platform::CurlHttpClient):
//              every transfer's handlers (TransferHandlers body, restart,
//              done). Never waits on anything but the transfers' lock (and,
//              a moment, the record's and the journal file's), and never
//              touches the window or flushes its order. A download whose
//              record is not on the disk yet ends on the journal thread.
//   later      LaterQueue's thread: the work entries asked for Later, one
//              piece after the other, each with its own transfer::Entry and
//              a window placed where the work was asked. Waits as a worker
//              does.
//   look-ahead PageFetches' thread: works out which further pages a page
//              fetched ahead leads to (FollowUps) and starts them. Waits on
//              nothing but the transfers' lock.
//   sync       One std::async per round of settled entries: a sync of the
//              job folder's file system. Touches nothing else.
//   journal    record::JournalFile's thread: syncs the journal whenever a
//              file waits for its record to be on the disk (WhenRecorded),
//              one sync for all that wait, then runs what waited: the
//              downloads' and saves' files take their names and their
//              transfers end there (Downloads::Name, Stored, a copy), as
//              on the loop thread. Waits on the disk, holding no lock.
//              A worker or later work noting a new file (NoteNewFile)
//              waits for it too.
//   report     JobReport's writer: writes the report page as it changes.
//   (taotu-cli adds its signal watcher and its figures line's sampler.)
//
// Who may flush the window's order (OrderedSteps::Flush): the threads that
// may wait (worker, later, the worker's wait for the last transfers), each
// time they wait or show something. In the window the flush blocks until
// the window's thread has shown the step, so the window's thread never
// waits for a worker, a transfer or the later work while it holds anything.
//
// Locks, taken in this order only (a lock on the left may be held while
// one on its right is taken, never the other way):
//   OrderedSteps::flushing_  ->  the window's own (Qt: its thread's queue)
//   JobRecord's              ->  JobReport's, JournalFile's
//   TransferCore's lock      ->  OrderedSteps::mutex_
// OrderedMainWindow's Held::mutex, JobControl::figuresMutex_ and the HTTP
// client's locks are taken alone. No lock is held while a worker's window
// call, later work or a handler runs, except the HTTP client calling its
// handlers, nor while the journal thread syncs or runs what waited.
