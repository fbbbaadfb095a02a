// The channel codec between the app's clients and the document plugin: decoding any CBOR, and a
// decoded value encoding to one that decodes to the same value, with and without a documents root.
#include "fuzz_check.h"

#include <velnor/values/channel_codec.h>

#include <QCborValue>

#include <cstdint>

using namespace Qt::StringLiterals;
using velnor::values::ChannelCodec;

namespace {

void checkRoundTrip(const ChannelCodec &codec, const QCborValue &cbor)
{
    if (const auto value = codec.decode(cbor)) {
        (void)value->text();
        const auto again = codec.decode(codec.encode(*value));
        fuzzCheck(again && *again == *value, "a decoded value survives encode and decode");
    }
    if (const auto fields = codec.decodeFields(cbor)) {
        const auto again = codec.decodeFields(codec.encodeFields(*fields));
        fuzzCheck(again && *again == *fields, "decoded fields survive encode and decode");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QCborParserError error;
    const QCborValue cbor = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError)
        return 0;
    static const ChannelCodec paths;
    static const ChannelCodec names(u"projects/demo-velnor/databases/(default)/documents"_s);
    checkRoundTrip(paths, cbor);
    checkRoundTrip(names, cbor);
    return 0;
}
