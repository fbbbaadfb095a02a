/*
 * Checks a request body more strictly than QJsonDocument alone before handing it to QJsonDocument.
 * It rejects bodies that are not UTF-8, strings holding raw control characters or lone UTF-16
 * surrogate escapes, and nesting deeper than maxDepth. Only then is the body parsed for real, so
 * the parser's own errors cover every other kind of malformed JSON. Every message starts with
 * "Invalid JSON payload received.".
 */
#include "strict_json.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

// Value of one hex digit in either case, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at body[i] (the backslash), or -1.
int escapedUnit(const QByteArray &body, qsizetype i)
{
    if (i + 5 >= body.size() || body[i] != '\\' || body[i + 1] != 'u')
        return -1;
    int unit = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(body[k]);
        if (h < 0)
            return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

// Checks the string contents from body[i] (just after the opening quote); returns the index of the
// closing quote, or -1 with *error set.
qsizetype scanString(const QByteArray &body, qsizetype i, QString *error)
{
    for (; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c == '"')
            return i;
        if (c < 0x20) {
            *error = u"Invalid JSON payload received. Control character in a string."_s;
            return -1;
        }
        if (c != '\\')
            continue;
        const int unit = escapedUnit(body, i);
        if (unit < 0) {
            // Skips the escaped character, so a \" does not end the string.
            ++i; // a plain escape; the parser checks it
            continue;
        }
        // A low surrogate with no high surrogate before it is refused.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            *error = u"Invalid JSON payload received. Unpaired surrogate in a string."_s;
            return -1;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = escapedUnit(body, i + 6);
            if (low < 0xDC00 || low > 0xDFFF) {
                *error = u"Invalid JSON payload received. Unpaired surrogate in a string."_s;
                return -1;
            }
            i += 6;
        }
        // Adding 5 plus the loop's ++i moves past the six-byte escape.
        i += 5;
    }
    *error = u"Invalid JSON payload received. Unterminated string."_s;
    return -1;
}

} // namespace

std::optional<QJsonDocument> StrictJson::parse(const QByteArray &body, QString *error)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(body);
    if (decoder.hasError()) {
        *error = u"Invalid JSON payload received. The body is not UTF-8."_s;
        return std::nullopt;
    }
    // Strings are skipped by scanString, so brackets inside strings do not count toward depth.
    // Depth is checked only as it rises.
    int depth = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"') {
            i = scanString(body, i + 1, error);
            if (i < 0)
                return std::nullopt;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                *error = u"Invalid JSON payload received. Nested too deeply."_s;
                return std::nullopt;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    QJsonParseError parseError;
    // The full parse still runs and reports structural errors such as bad escapes or unbalanced
    // brackets.
    QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = u"Invalid JSON payload received. %1."_s.arg(parseError.errorString());
        return std::nullopt;
    }
    return doc;
}

} // namespace velnor::localcloud::detail
