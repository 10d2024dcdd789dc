#pragma once
// The threads of a job and of its front ends, what each may wait on, and
// the order of the locks. Read this before changing anything that two
// threads share. The claims marked [asserted] abort a build made with
// TAOTU_THREAD_ASSERTS (platform/thread_check.h) when they do not hold.
//
// Threads of a job
//   front end  The thread that made the JobControl: the Qt window's thread,
//              taotu-cli download's main thread, or the bridge's job thread.
//              JobControl Start, Resume and Tick [asserted]; it holds the
//              job's state between a tick and the worker it starts
//              [asserted], and JobReport's calls come from it [asserted].
//              Waits on no transfer: it only asks whether an entry settled,
//              joins a worker that has handed back already, and waits for
//              a round's sync only when the job closes.
//   worker     One at a time, started by Tick for one entry with its
//              transfer::Entry: the worker's steps, in order. It holds the
//              job's state until its "entry done" (CompleteEntry,
//              NoteItemPage [asserted]). May wait for a download's end, a
//              page, a name claimed by a running download, a free download
//              slot, room in the later queue, and a new file's record on
//              the disk. When the last entry has handed back, the same
//              std::thread waits for the job's last transfers
//              (TransferService::AwaitAll), then signals "entry done".
//   HTTP loop  platform::CurlHttpClient's one loop thread: every transfer's
//              handlers (TransferHandlers body, restart, done), called with
//              none of the client's locks held. The handlers take the
//              transfers' lock, the record's and, through it, the journal
//              file's, and the steps' lock (a slot filled); they write the
//              bodies and copy the bytes of a download to the entries that
//              asked for the same address. Never touches the front end and
//              never flushes the steps. A download whose record is not on
//              the disk yet ends on the journal thread.
//   later      LaterQueue's thread: the work entries asked for Later, one
//              piece after the other, each with its own transfer::Entry and
//              a view placed where the work was asked (job::LaterContext:
//              no job state). Waits as a worker does.
//   look-ahead PageFetches' thread: works out which further pages a page
//              fetched ahead leads to (FollowUps) and starts them. Waits on
//              nothing but the transfers' lock.
//   sync       One std::async per round of settled entries
//              (record::FinishedEntries): a sync of the job folder's file
//              system. Touches nothing else.
//   journal    record::JournalFile's thread: syncs the journal whenever a
//              file waits for its record to be on the disk (WhenRecorded),
//              one sync for all that wait, then runs what waited: the
//              downloads' and saves' files take their names and their
//              transfers end there (Downloads::Name, Stored, a copy), as on
//              the loop thread. Waits on the disk, holding no lock.
//   report     JobReport's writer: builds the pages under the report's lock
//              and writes them outside it.
//
// Threads of the front ends
//   taotu-cli  The signal watcher (cli::StopSignals): waits for SIGINT or
//              SIGTERM and calls JobControl::Stop. The figures sampler
//              (cli::TerminalWindow): once a second, JobControl::Figures
//              and a line on standard error.
//   bridge     The main thread reads messages and answers them; one job
//              thread at a time (cli::BridgeJobs) is that job's front end
//              and runs its JobLoop.
//   window     The shop link window's walker thread (app::ShopLinkWindow)
//              and the version check's fetch (app/version_gate.cpp); both
//              post what they show to the window's thread.
//
// "Entry done" (FrontEnd::entryDone) comes from the front end's own thread
// (a start, an empty line), a worker, or the wait for the last transfers;
// it never waits: the window posts its single-shot timer, the terminal and
// the bridge wake their JobLoop.
//
// Who flushes the steps (OrderedSteps::Flush): the threads that may wait
// (worker, later, the wait for the last transfers), each time they wait or
// show something. A flush hands each step to the front end's view, which
// posts it (the window) or shows it under the terminal's lock; nothing in a
// flush waits for the front end's thread.
//
// Locks: a lock on the left may be held while one on its right is taken,
// never the other way. These are all the edges the code takes:
//   OrderedSteps::flushing_       -> OrderedSteps::mutex_, and what a step
//                                    shows takes: TerminalWindow::mutex_,
//                                    MainWindow's PendingLog::mutex
//   TerminalWindow::mutex_        -> the bridge's Said::mutex and
//                                    MessageWriter::mutex_ (its outlets);
//                                    the sampler: LiveFigures::mutex_,
//                                    TransferCore's lock, JobRecord's
//   the bridge's Said::mutex      -> MessageWriter::mutex_ (a refusal)
//   TransferCore's lock           -> OrderedSteps::mutex_ (Idle)
//   JobRecord's                   -> JournalFile's (Append)
//   BridgeJobs::mutex_,
//   StopSignals::mutex_           -> what JobControl::Stop takes, one after
//                                    the other: TransferCore's lock, then
//                                    CurlHttpClient::mutex_
// Taken alone: JobReport's, OrderedView's Held::mutex, LiveSettings',
// JobLoop's, CurlHttpClient::mutex_ (curl runs outside it, and takes the
// cookie jar's share locks in its own calls), a synchronous Get's wait,
// ShopLinkSession's pause lock, platform::PathCodec's, the code page
// table's, NativeFileSystem's. No lock is
// held while a worker's view call, later work or a handler runs, nor while
// the journal thread syncs or runs what waited.
