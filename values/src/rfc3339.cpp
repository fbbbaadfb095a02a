/*
 * Converts between RFC 3339 text and a Timestamp of seconds since 1970-01-01 UTC plus nanoseconds.
 * Dates become day counts and back through two Gregorian calendar conversions. A small Reader
 * cursor consumes the text strictly left to right. Parsing checks each field against the calendar,
 * applies the zone offset and limits the result to years 1 through 9999. Formatting always writes
 * UTC with a "Z" and shortens the fraction in groups of three digits.
 */
#include "velnor/values/rfc3339.h"

namespace velnor::values {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the shifted year. Trace for 1970-01-01: y is 1969, era 4, yoe 369, doy 306, doe 135080, and
    // 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    // Subtracting 399 first turns the division into a floor for negative years.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

void civilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    z += 719468;
    // Subtracting 146096 first gives floor division for days before the epoch.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(qint64 y, unsigned m)
{
    static constexpr unsigned kMonthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, since it indexes the table directly.
    return m == 2 && isLeap(y) ? 29 : kMonthLengths[m - 1];
}

class Reader
{
public:
    explicit Reader(QStringView text) : m_text(text) {}
    // Reads exactly count ASCII digits. The extra test above '9' rejects non-ASCII characters that
    // isDigit accepts. On failure the position and out are left partly advanced, and callers
    // abandon the parse.
    bool digits(int count, int &out)
    {
        out = 0;
        for (int i = 0; i < count; ++i) {
            if (m_pos >= m_text.size() || !m_text[m_pos].isDigit() || m_text[m_pos].unicode() > '9')
                return false;
            out = out * 10 + (m_text[m_pos++].unicode() - '0');
        }
        return true;
    }
    bool expect(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool atEnd() const { return m_pos == m_text.size(); }
    // At the end this returns a null character, which is not a digit, so digit loops stop there.
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

Timestamp timestampFromNanos(qint64 nanos)
{
    // Division truncates toward zero, so a negative remainder is folded back. For -1 ns, seconds 0
    // and rest -1 become seconds -1 and rest 999999999.
    qint64 seconds = nanos / 1'000'000'000;
    qint64 rest = nanos % 1'000'000'000;
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    return {seconds, static_cast<qint32>(rest)};
}

std::optional<Timestamp> timestampFromRfc3339(QStringView text)
{
    Reader r(text);
    int year, month, day, hour, minute, second;
    if (!r.digits(4, year) || !r.expect('-') || !r.digits(2, month) || !r.expect('-') || !r.digits(2, day))
        return std::nullopt;
    // Either case of the date/time separator is accepted, as with "Z" and "z" below.
    if (!r.expect('T') && !r.expect('t'))
        return std::nullopt;
    if (!r.digits(2, hour) || !r.expect(':') || !r.digits(2, minute) || !r.expect(':') ||
        !r.digits(2, second))
        return std::nullopt;
    // Checked after all fields are read. Day is compared with the real month length, so 2023-02-29
    // fails. Year 0000 and a leap second of 60 are both rejected.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > int(daysInMonth(year, month)) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    qint32 nanos = 0;
    if (r.expect('.')) {
        int count = 0;
        // Takes 1 to 9 digits and scales them to nanoseconds. ".5" gives 5, which is multiplied by
        // 10 eight times to 500000000.
        while (r.peek().isDigit() && r.peek().unicode() <= '9') {
            int digit;
            r.digits(1, digit);
            // A tenth fractional digit rejects the text rather than being rounded.
            if (++count > 9)
                return std::nullopt;
            nanos = nanos * 10 + digit;
        }
        if (count == 0)
            return std::nullopt;
        for (; count < 9; ++count)
            nanos *= 10;
    }
    qint64 offset = 0;
    if (!r.expect('Z') && !r.expect('z')) {
        const bool plus = r.expect('+');
        if (!plus && !r.expect('-'))
            return std::nullopt;
        int oh, om;
        if (!r.digits(2, oh) || !r.expect(':') || !r.digits(2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // The offset is subtracted below, so 12:00+02:00 gives 7200 and becomes 10:00 UTC.
        offset = (oh * 3600 + om * 60) * (plus ? 1 : -1);
    }
    if (!r.atEnd())
        return std::nullopt;
    const qint64 seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    const Timestamp result{seconds, nanos};
    // The service's range: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999999999Z.
    if (seconds < daysFromCivil(1, 1, 1) * 86400 || seconds >= daysFromCivil(10000, 1, 1) * 86400)
        return std::nullopt;
    return result;
}

QByteArray timestampToRfc3339(const Timestamp &t)
{
    const qint64 seconds = t.seconds;
    const qint32 nanos = t.nanos;
    // Formatted by hand: replies carry two of these per document.
    const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const qint64 secOfDay = seconds - days * 86400;
    qint64 y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[32];
    char *p = buf;
    // Writes value right-aligned and zero-padded in exactly width characters. Any digits beyond
    // that width are dropped.
    const auto put = [&p](qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            p[i] = char('0' + value % 10);
            value /= 10;
        }
        p += width;
    };
    put(y, 4);
    *p++ = '-';
    put(m, 2);
    *p++ = '-';
    put(d, 2);
    *p++ = 'T';
    put(secOfDay / 3600, 2);
    *p++ = ':';
    put(secOfDay / 60 % 60, 2);
    *p++ = ':';
    put(secOfDay % 60, 2);
    if (nanos != 0) {
        *p++ = '.';
        int width = 9;
        qint64 fraction = nanos;
        // Trailing zero groups are trimmed, so 500000000 prints as ".500". A value of 1500 keeps
        // all nine digits as ".000001500".
        while (width > 3 && fraction % 1000 == 0) {
            fraction /= 1000;
            width -= 3;
        }
        put(fraction, width);
    }
    *p++ = 'Z';
    // The longest output is 19 characters of date and time, 10 of fraction and the "Z", which is
    // 30 and fits in buf.
    return QByteArray(buf, p - buf);
}

} // namespace velnor::values
