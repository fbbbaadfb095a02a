#pragma once

#include <QByteArray>
#include <QString>

namespace velnor::localcloud::detail {

// Pieces for replies built by concatenation, which keeps stored field text as it is.
class JsonText final
{
public:
    // A JSON string literal, quotes included.
    static QByteArray quoted(const QString &text);
    static QByteArray quoted(const QByteArray &utf8);
    // The same without the quotes, appended to out.
    static void appendEscaped(QByteArray &out, const QByteArray &utf8);
};

} // namespace velnor::localcloud::detail
