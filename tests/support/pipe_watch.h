#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velnor::testing {

// A named pipe that no reader should ever open. While the watch lives, a reader that opens the pipe
// and waits there for a writer is let go at once (with nothing to read) and remembered, so a test
// that would hang fails instead.
class PipeWatch final
{
public:
    static bool make(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

    explicit PipeWatch(const QString &path)
        : m_path(QFile::encodeName(path)), m_thread([this] {
              while (!m_stop) {
                  const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      m_readerSeen = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {}
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    PipeWatch(const PipeWatch &) = delete;
    PipeWatch &operator=(const PipeWatch &) = delete;

    bool readerSeen() const { return m_readerSeen; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_readerSeen = false;
    std::thread m_thread;
};

} // namespace velnor::testing
