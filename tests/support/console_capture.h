#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Sends standard output (or standard error) to a temporary file while it lives, so a test can read
// the console lines the application prints. What was captured goes on to the real output at the
// end, so the test log's own lines written meanwhile are not lost.
class ConsoleCapture final
{
public:
    explicit ConsoleCapture(FILE *stream = stdout) : m_stream(stream)
    {
        std::fflush(m_stream);
        m_file.open();
        m_saved = ::dup(::fileno(m_stream));
        ::dup2(m_file.handle(), ::fileno(m_stream));
    }
    ~ConsoleCapture()
    {
        const QStringList captured = allLines();
        restore();
        for (const QString &line : captured)
            std::fprintf(m_stream, "%s\n", qPrintable(line));
        std::fflush(m_stream);
    }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // The lines the application printed so far, without the test log's own.
    QStringList lines()
    {
        QStringList printed;
        for (const QString &line : allLines()) {
            if (!isTestLogLine(line))
                printed << line;
        }
        return printed;
    }

private:
    QStringList allLines()
    {
        std::fflush(m_stream);
        QFile reader(m_file.fileName());
        if (!reader.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(reader.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static bool isTestLogLine(const QString &line)
    {
        static const char *const prefixes[] = {"QWARN ",    "QDEBUG ", "QINFO ",    "QSYSTEM ",
                                               "QCRITICAL", "QFATAL",  "FAIL!",     "XFAIL",
                                               "XPASS",     "   Loc:", "   Actual", "   Expected"};
        for (const char *prefix : prefixes) {
            if (line.startsWith(QLatin1String(prefix)))
                return true;
        }
        return false;
    }

    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(m_stream);
        ::dup2(m_saved, ::fileno(m_stream));
        ::close(m_saved);
        m_saved = -1;
    }

    FILE *m_stream;
    QTemporaryFile m_file;
    int m_saved = -1;
};
