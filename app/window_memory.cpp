#include "app/window_memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <utility>

#include "app/main_window.h"
#include "platform/codepage.h"
#include "record/journal.h"
#include "record/option_interlocks.h"
#include "text/paths.h"

namespace taotu::app {

namespace {

// A start-up looks at this many of the newest job folders at most: a save
// location of years of jobs is not read whole.
constexpr int kJobFoldersLookedAt = 50;

// The frame around the client area that the desktop adds: the title bar
// above, thin borders elsewhere.
QRect FrameFor(const QWidget& window, const QRect& client) {
  const QRect frame = window.frameGeometry(), inside = window.geometry();
  const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                         frame.right() - inside.right(), frame.bottom() - inside.bottom());
  return client.marginsAdded(margins);
}

}  // namespace

void PlaceOnScreen(QWidget& window, const std::optional<frontend::WindowPlace>& place) {
  if (place) {
    const QRect wanted(place->x, place->y, place->width, place->height);
    const QSize least = window.minimumSize();
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->availableGeometry().contains(FrameFor(window, wanted)) && wanted.width() >= least.width() &&
          wanted.height() >= least.height()) {
        window.setGeometry(wanted);
        if (place->maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
      }
    }
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  // The title bar and borders come out of the room too; without a frame yet,
  // a title bar's height is allowed for.
  const QRect frame = FrameFor(window, window.geometry());
  const int extraWidth = std::max(frame.width() - window.width(), 0);
  const int extraHeight = std::max(frame.height() - window.height(), 32);
  QSize size = window.size().boundedTo(QSize(room.width() - extraWidth, room.height() - extraHeight));
  size = size.expandedTo(window.minimumSize());
  QRect client(QPoint(0, 0), size);
  client.moveCenter(room.center());
  client.moveTop(std::max(room.top() + extraHeight - (extraWidth / 2), client.top()));
  window.setGeometry(client);
}

WindowMemory::WindowMemory(MainWindow& window, std::string path)
    : QObject(&window), window_(window), path_(std::move(path)) {
  std::string note;
  if (!path_.empty()) settings_ = frontend::ReadUserSettings(path_, &note);
  // A settings file that could not be taken is replaced at the next save:
  // the download log says why its settings are gone.
  if (!note.empty()) window_.AppendDownloadLog(platform::Utf8ToGbk(note) + "\r\n");
  connect(&window_, &MainWindow::SaveFolderPicked, this, [this](const QString& folder) {
    settings_.saveFolder = QFile::encodeName(folder).toStdString();
    Save();
  });
  connect(&window_, &MainWindow::JobEnded, this, [this] {
    settings_.lastJobFolder = QFile::encodeName(window_.LastJobFolder()).toStdString();
    Save();
  });
  connect(&window_, &MainWindow::JobStarted, this, [this] {
    settings_.jobOptions = record::FlagsFor(window_.Options());
    // As taotu-cli's arguments, which the browser bridge's jobs take too.
    const signin::SignInSource source = window_.SignInSource();
    settings_.signIn.clear();
    for (const auto& [flag, value] : {std::pair{"--cookies", source.cookieFile},
                                      {"--cookies-from-browser", source.browser},
                                      {"--user-agent", source.userAgent}}) {
      if (!value.empty()) settings_.signIn.insert(settings_.signIn.end(), {flag, value});
    }
    Save();
  });
}

std::optional<std::string> WindowMemory::SaveFolder() const {
  if (settings_.saveFolder.empty()) return std::nullopt;
  if (!QFileInfo(QFile::decodeName(QByteArray::fromStdString(settings_.saveFolder))).isDir())
    return std::nullopt;
  return settings_.saveFolder;
}

signin::SignInSource WindowMemory::SignIn() const { return frontend::SignInOf(settings_); }

std::optional<std::string> WindowMemory::LastJobFolder() const {
  if (settings_.lastJobFolder.empty()) return std::nullopt;
  if (!QFileInfo(QFile::decodeName(QByteArray::fromStdString(settings_.lastJobFolder))).isDir())
    return std::nullopt;
  return settings_.lastJobFolder;
}

void WindowMemory::PlaceWindow() { PlaceOnScreen(window_, settings_.window); }

void WindowMemory::RememberPlace() {
  const bool maximized = window_.isMaximized();
  // A maximized window remembers the place it goes back to.
  const QRect normal = maximized ? window_.normalGeometry() : window_.geometry();
  settings_.window =
      frontend::WindowPlace{normal.x(), normal.y(), normal.width(), normal.height(), maximized};
  Save();
}

void WindowMemory::Save() {
  if (!path_.empty()) frontend::WriteUserSettings(path_, settings_);
}

std::optional<UnfinishedJob> NewestUnfinishedJob(const std::string& saveFolder, platform::PathCodec& paths,
                                                 platform::FileSystem& files) {
  const QDir save(QFile::decodeName(QByteArray::fromStdString(saveFolder)));
  const QFileInfoList folders = save.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
  const std::string saveGbk = paths.FromNative(saveFolder);
  for (int i = 0; i < folders.size() && i < kJobFoldersLookedAt; ++i) {
    const std::string name = paths.FromNative(QFile::encodeName(folders[i].fileName()).toStdString());
    const std::optional<record::RecordedJob> job =
        record::ReadJobRecord(files, text::JobFolderPath(saveGbk, name));
    if (!job) continue;
    const int total = static_cast<int>(job->entries.size());
    const int done = job->FirstUnfinished() - 1;
    if (done >= total) continue;
    return UnfinishedJob{
        folders[i].absoluteFilePath(),
        QStringLiteral("继续未完成的任务：%1（%2/%3）").arg(folders[i].fileName()).arg(done).arg(total)};
  }
  return std::nullopt;
}

}  // namespace taotu::app
