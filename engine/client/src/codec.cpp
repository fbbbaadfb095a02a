/*
 * Converts channel messages between values and CBOR bytes. Each function is a standalone
 * conversion with no shared state besides the key strings below.
 */
#include "velnor/engine/codec.h"

#include <QCborMap>

namespace velnor::engine {

namespace {
// Map keys shared by the encoders and decoders, so both sides spell them the same.
const QString kMethod = QStringLiteral("method");
const QString kArgs = QStringLiteral("args");
const QString kOk = QStringLiteral("ok");
const QString kError = QStringLiteral("error");
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kDetails = QStringLiteral("details");
} // namespace

QByteArray encodeMethodCall(const MethodCall &call)
{
    QCborMap map;
    map.insert(kMethod, call.method);
    map.insert(kArgs, call.arguments);
    return map.toCborValue().toCbor();
}

// Returns nothing when the bytes are not CBOR, are not a map, or lack a text "method". A missing
// "args" gives an undefined argument value rather than a failure.
std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    const QCborValue method = map.value(kMethod);
    if (!method.isString())
        return std::nullopt;
    return MethodCall{method.toString(), map.value(kArgs)};
}

QByteArray encodeSuccess(const QCborValue &value)
{
    QCborMap map;
    map.insert(kOk, value);
    return map.toCborValue().toCbor();
}

QByteArray encodeError(const MethodError &error)
{
    QCborMap inner;
    inner.insert(kCode, error.code);
    inner.insert(kMessage, error.message);
    // An undefined details value is left out of the map, and decoding restores it as undefined,
    // because map.value returns undefined for a missing key.
    if (!error.details.isUndefined())
        inner.insert(kDetails, error.details);
    QCborMap map;
    map.insert(kError, inner);
    return map.toCborValue().toCbor();
}

Reply decodeReply(const QByteArray &bytes)
{
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(bytes, &parseError);
    if (parseError.error == QCborError::NoError && value.isMap()) {
        const QCborMap map = value.toMap();
        // "ok" is checked first, so a map holding both keys decodes as a success, including when
        // its value is null.
        if (map.contains(kOk))
            return map.value(kOk);
        const QCborValue error = map.value(kError);
        // The code must be text; a missing or non-text message becomes an empty string instead of
        // rejecting the reply.
        if (error.isMap() && error.toMap().value(kCode).isString()) {
            const QCborMap e = error.toMap();
            return MethodError{e.value(kCode).toString(), e.value(kMessage).toString(), e.value(kDetails)};
        }
    }
    // Bad CBOR, a non-map value and a map with neither a readable "ok" nor an error all end here,
    // so decodeReply always returns a Reply.
    return MethodError{
        QString::fromLatin1(kMalformedReply), QStringLiteral("The reply could not be decoded."), {}};
}

} // namespace velnor::engine
