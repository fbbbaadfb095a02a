#pragma once

#include <velnor/localcloud/service.h>

#include <QJsonObject>

namespace velnor::localcloud::detail {

class Accounts;
class Database;
class DocumentStore;

// Fills an empty catalogue with the demo departments, courses and slides, and adds the demo student
// when missing.
class DemoSeeder final
{
public:
    static constexpr char demoEmail[] = "demo@velnor.local";

    DemoSeeder(Database &db, DocumentStore &store, Accounts &accounts, const QString &dataDir);
    DemoSeed seedIfEmpty();

    static QString generatePassword();

private:
    bool catalogueIsEmpty();
    bool put(const QString &parent, const QString &id, const QJsonObject &fields);

    Database &m_db;
    DocumentStore &m_store;
    Accounts &m_accounts;
    QString m_dataDir;
    bool m_failed = false;
};

} // namespace velnor::localcloud::detail
