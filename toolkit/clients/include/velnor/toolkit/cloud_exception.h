#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace velnor::toolkit {

// A failure reported by a cloud plugin. service() names who failed ("auth", "firestore", "core", or
// "channel" when no plugin answered); code() is the string screens compare ("wrong-password",
// "permission-denied"); text() is the form screens show after "Error: ":
// "[firestore/permission-denied] Missing or insufficient permissions."
class CloudException final : public std::exception
{
public:
    CloudException(QString service, QString code, QString message);

    QString service() const { return m_service; }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    bool isAuthFailure() const { return m_service == QLatin1String("auth"); }
    QString text() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_service;
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

} // namespace velnor::toolkit
