#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// Stands in for the desktop's xdg-open while it lives: a script of that name first on PATH that only
// records each address it is asked to open, one line per argument. Made without a script it leaves
// PATH holding no opener at all, as on a system with no desktop.
class StubOpener final
{
public:
    enum class Mode { Recording, NoOpener };

    explicit StubOpener(Mode mode = Mode::Recording) : m_previousPath(qgetenv("PATH"))
    {
        if (mode == Mode::Recording) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            if (script.open(QIODevice::WriteOnly)) {
                script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                             QFile::encodeName(logPath()) + "'\n");
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_previousPath);
        } else {
            qputenv("PATH", QFile::encodeName(m_dir.path()));
        }
    }
    ~StubOpener() { qputenv("PATH", m_previousPath); }
    StubOpener(const StubOpener &) = delete;
    StubOpener &operator=(const StubOpener &) = delete;

    // The arguments the opener was started with so far, in order.
    QStringList opened() const
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("opened.log")); }

    QTemporaryDir m_dir;
    QByteArray m_previousPath;
};
