#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of velnor_windows.exe under Wine: its exit code and the lines that the test builds of
// its libraries wrote to the shared log.
struct HostRun
{
    bool finished = false;
    int exitCode = -1;
    QStringList log;
    QByteArray errorOutput;

    // The log lines that start with prefix, in their order.
    QStringList lines(const QString &prefix) const;
    // The first such line; empty when there is none.
    QString line(const QString &prefix) const;
    // The position of the first line starting with prefix, or -1.
    qsizetype indexOf(const QString &prefix, qsizetype from = 0) const;
    // The value of key=value in a log line.
    static QString field(const QString &line, const QString &key);
    // A logged hex field back as bytes.
    static QByteArray bytes(const QString &line, const QString &key);
    // What a failure message needs: how the run ended, Wine's and the program's error output and
    // the log's last lines.
    QByteArray describe() const;
};

// Checks a run's exit code and says on failure how the run ended.
#define VELNOR_COMPARE_EXIT(run, expected)                                                                   \
    QVERIFY2((run).finished && (run).exitCode == (expected), (run).describe().constData())
