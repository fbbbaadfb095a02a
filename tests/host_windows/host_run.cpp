/*
 * Searches the log captured from one run by line prefix and pulls space-separated key=value fields
 * out of single lines, decoding hex-valued fields back to bytes. line and lines build on the same
 * front-to-back prefix scan that indexOf does, and describe combines how the run ended, its error
 * output and the log's tail into one failure message.
 */
#include "host_run.h"

QStringList HostRun::lines(const QString &prefix) const
{
    QStringList matching;
    for (const QString &entry : log)
        if (entry.startsWith(prefix))
            matching << entry;
    return matching;
}

QString HostRun::line(const QString &prefix) const
{
    const qsizetype at = indexOf(prefix);
    return at < 0 ? QString() : log.at(at);
}

qsizetype HostRun::indexOf(const QString &prefix, qsizetype from) const
{
    for (qsizetype i = from; i < log.size(); ++i)
        if (log.at(i).startsWith(prefix))
            return i;
    return -1;
}

QString HostRun::field(const QString &line, const QString &key)
{
    // The leading space stops a key from matching the end of a longer key, but it also means a key
    // at the very start of a line is never found. For example, in "UiEngineCreate argc=0
    // argv-null=1" the marker " argc=" yields "0", which ends at the next space.
    const QString marker = u' ' + key + u'=';
    const qsizetype start = line.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype valueStart = start + marker.size();
    const qsizetype end = line.indexOf(u' ', valueStart);
    return line.mid(valueStart, end < 0 ? -1 : end - valueStart);
}

QByteArray HostRun::bytes(const QString &line, const QString &key)
{
    return QByteArray::fromHex(field(line, key).toLatin1());
}

QByteArray HostRun::describe() const
{
    QByteArray text = finished ? "exit code " + QByteArray::number(exitCode) : QByteArray("did not end");
    text += "\n--- error output ---\n" + errorOutput;
    // Only the last 12 lines are shown, or fewer when the log is shorter.
    text += "\n--- last log lines ---\n" + log.mid(qMax(0, int(log.size()) - 12)).join(u'\n').toUtf8();
    return text;
}
