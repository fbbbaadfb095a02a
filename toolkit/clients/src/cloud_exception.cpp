/*
 * Builds the exception's text once, in the form "[service/code] message".
 */
#include "velnor/toolkit/cloud_exception.h"

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

// text() reads the other three members, so m_what must be declared after them in the class.
CloudException::CloudException(QString service, QString code, QString message)
    : m_service(std::move(service)), m_code(std::move(code)), m_message(std::move(message)),
      m_what(text().toUtf8())
{}

QString CloudException::text() const
{
    return u"[%1/%2] %3"_s.arg(m_service, m_code, m_message);
}

} // namespace velnor::toolkit
