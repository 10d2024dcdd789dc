#pragma once
// Runs a call on a window's thread: at once when already there, else queued
// while the calling thread waits for it. A worker's single read or write of
// a control is thus complete in itself and never races the window.
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <type_traits>
#include <utility>

namespace taotu::app {

template <class Call>
auto OnThreadOf(QObject* owner, Call call) {
  using Result = std::invoke_result_t<Call>;
  if (QThread::currentThread() == owner->thread()) return call();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(owner, call, Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        owner, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Runs a call on a window's thread without waiting for it: at once when
// already there, else queued behind whatever that thread was asked before,
// so a later OnThreadOf from the same thread sees it done. For the frequent
// writes of a job (status, counter, logs, step position): a worker that
// waited for each of them would wait for the window to paint each, a few
// milliseconds a picture. `call` holds copies of what it shows.
template <class Call>
void PostTo(QObject* owner, Call call) {
  if (QThread::currentThread() == owner->thread()) return call();
  QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
}

}  // namespace taotu::app
