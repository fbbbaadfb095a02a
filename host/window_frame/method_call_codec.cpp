/*
 * Decodes the method name from a CBOR-encoded call map and encodes the two reply maps the host's
 * channel sends. A Reader walks a byte buffer by position: head reads an item's major type and
 * argument, text reads one definite-length text string, and skip steps over any item, recursing
 * into containers down to a fixed depth. decodeMethodName scans the top-level map's text keys and
 * skips each value until it reaches "method". appendHead and appendText build replies, always
 * using the shortest head for each argument.
 */
#include "method_call_codec.h"

namespace velnor::frame {

namespace {

// The major type sits in the top three bits of an item's first byte.
enum Major : uint8_t {
    Unsigned = 0,
    Negative = 1,
    Bytes = 2,
    Text = 3,
    Array = 4,
    Map = 5,
    Tag = 6,
    Simple = 7
};
// Additional info 31 marks an indefinite-length item, which runs until a break byte.
constexpr uint8_t kIndefinite = 31;
constexpr uint8_t kBreak = 0xff;

class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atBreak() const { return m_pos < m_size && m_data[m_pos] == kBreak; }
    // The incremented position is at least 1, so this returns true exactly when it consumed a
    // break byte.
    bool skipBreak() { return atBreak() && ++m_pos; }

    // Reads an item's head; false on malformed input.
    bool head(uint8_t &major, uint8_t &info, uint64_t &argument)
    {
        if (m_pos >= m_size)
            return false;
        // Example: byte 0x78 gives major 3 (Text) and info 24.
        major = m_data[m_pos] >> 5;
        info = m_data[m_pos] & 0x1f;
        ++m_pos;
        argument = info;
        // Below 24 the info is the argument itself; for an indefinite item the argument stays 31,
        // so callers must check info.
        if (info < 24 || info == kIndefinite)
            return true;
        // Info 28 to 30 is reserved and counts as malformed.
        if (info > 27)
            return false;
        // Info 24 to 27 means 1, 2, 4 or 8 argument bytes, big-endian; for example 0x19 0x01 0x00
        // gives 256.
        const size_t length = size_t(1) << (info - 24);
        // Written as a subtraction so a huge length cannot wrap around; m_pos never passes m_size.
        if (m_size - m_pos < length)
            return false;
        argument = 0;
        for (size_t i = 0; i < length; ++i)
            argument = (argument << 8) | m_data[m_pos++];
        return true;
    }

    bool text(std::string &out)
    {
        uint8_t major = 0, info = 0;
        uint64_t length = 0;
        // Only definite text whose bytes all lie inside the buffer is accepted.
        if (!head(major, info, length) || major != Text || info == kIndefinite || m_size - m_pos < length)
            return false;
        out.assign(reinterpret_cast<const char *>(m_data + m_pos), size_t(length));
        m_pos += size_t(length);
        return true;
    }

    bool skip(int depth = 0)
    {
        uint8_t major = 0, info = 0;
        uint64_t argument = 0;
        // The depth limit bounds recursion on deeply nested input.
        if (depth > 64 || !head(major, info, argument))
            return false;
        const bool indefinite = info == kIndefinite;
        switch (major) {
        case Unsigned:
        case Negative:
            // An integer's value is fully in its head; an indefinite integer is invalid.
            return !indefinite;
        case Bytes:
        case Text:
            if (indefinite) {
                // Chunks are skipped until the break; at the end of the buffer atBreak is false,
                // so the next skip fails instead of looping.
                while (!atBreak())
                    if (!skip(depth + 1))
                        return false;
                return skipBreak();
            }
            if (m_size - m_pos < argument)
                return false;
            m_pos += size_t(argument);
            return true;
        case Array:
        case Map: {
            // A map entry is a key and a value, so two items per entry.
            const uint64_t perEntry = major == Map ? 2 : 1;
            if (indefinite) {
                while (!atBreak())
                    for (uint64_t i = 0; i < perEntry; ++i)
                        if (!skip(depth + 1))
                            return false;
                return skipBreak();
            }
            // A count larger than the data fails as soon as head runs out of bytes.
            for (uint64_t i = 0; i < argument * perEntry; ++i)
                if (!skip(depth + 1))
                    return false;
            return true;
        }
        case Tag:
            // A tag is followed by exactly one tagged item.
            return !indefinite && skip(depth + 1);
        default:
            // Simple values and floats need nothing more, because head already consumed any 1, 2,
            // 4 or 8 following bytes.
            return !indefinite;
        }
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Example: Text with argument 300 needs two bytes, giving 0x79 0x01 0x2c.
void appendHead(std::vector<uint8_t> &out, uint8_t major, uint64_t argument)
{
    if (argument < 24) {
        out.push_back(uint8_t(major << 5 | argument));
        return;
    }
    int bytes = argument <= 0xff ? 1 : argument <= 0xffff ? 2 : argument <= 0xffffffff ? 4 : 8;
    out.push_back(uint8_t(major << 5 | (bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27)));
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(argument >> (8 * i)));
}

void appendText(std::vector<uint8_t> &out, const std::string &text)
{
    appendHead(out, Text, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

// Yields nullopt for a non-map top item, a non-text key, a value that cannot be skipped, a
// non-text method value, or no "method" key; the first "method" key wins.
std::optional<std::string> decodeMethodName(const uint8_t *data, size_t size)
{
    Reader reader(data, size);
    uint8_t major = 0, info = 0;
    uint64_t entries = 0;
    if (!reader.head(major, info, entries) || major != Map)
        return std::nullopt;
    const bool indefinite = info == kIndefinite;
    for (uint64_t i = 0; indefinite ? !reader.atBreak() : i < entries; ++i) {
        std::string key;
        if (!reader.text(key))
            return std::nullopt;
        if (key == "method") {
            std::string method;
            if (!reader.text(method))
                return std::nullopt;
            return method;
        }
        if (!reader.skip())
            return std::nullopt;
    }
    return std::nullopt;
}

// Builds {"ok": null}; 0xf6 is the CBOR simple value null.
std::vector<uint8_t> encodeNullSuccess()
{
    std::vector<uint8_t> out;
    appendHead(out, Map, 1);
    appendText(out, "ok");
    out.push_back(0xf6); // null
    return out;
}

// Builds {"error": {"code": code, "message": message}}.
std::vector<uint8_t> encodeError(const std::string &code, const std::string &message)
{
    std::vector<uint8_t> out;
    appendHead(out, Map, 1);
    appendText(out, "error");
    appendHead(out, Map, 2);
    appendText(out, "code");
    appendText(out, code);
    appendText(out, "message");
    appendText(out, message);
    return out;
}

} // namespace velnor::frame
