/*
 * Builds JSON string literals straight from UTF-8 bytes. Only the quote, the backslash and control
 * bytes are escaped, so every other byte, including multi-byte UTF-8 sequences, is copied as it
 * is.
 */
#include "json_text.h"

namespace velnor::localcloud::detail {

QByteArray JsonText::quoted(const QString &text)
{
    return quoted(text.toUtf8());
}

QByteArray JsonText::quoted(const QByteArray &utf8)
{
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    appendEscaped(out, utf8);
    out += '"';
    return out;
}

void JsonText::appendEscaped(QByteArray &out, const QByteArray &utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
}

} // namespace velnor::localcloud::detail
