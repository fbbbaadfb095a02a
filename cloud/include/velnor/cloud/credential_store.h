#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velnor::cloud {

// The OS credential store (Secret Service, Windows Credential Manager) through QtKeychain.
// Never falls back to a plain file: when no store is available, nothing is kept and one line on
// standard error says so.
class CredentialStore final
{
public:
    explicit CredentialStore(QString service);

    QCoro::Task<std::optional<QByteArray>> read(QString key);
    QCoro::Task<bool> write(QString key, QByteArray secret);
    QCoro::Task<> remove(QString key);

    QString service() const { return m_service; }

private:
    void reportUnavailable(const QString &why);

    QString m_service;
    bool m_reported = false;
};

} // namespace velnor::cloud
