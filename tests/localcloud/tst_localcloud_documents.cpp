/*
 * Tests a local document service end to end through CloudCaller, which sends REST-shaped requests
 * carrying a caller token to one shared Service and parses its status and JSON replies. The tests
 * cover access rules, listing order and paging, equality queries, whole-document replacement,
 * generated identifiers, value encoding, error replies, concurrent callers, and a store that
 * cannot open. initTestCase builds the service in a temporary folder, mints tokens, and writes a
 * profile and a grievance that later rows depend on. Catalogue fixtures are written by putDocument
 * directly into the service's SQLite file, because the rules refuse such writes over the API. Qt
 * Test runs the slots in declaration order, so the documents written by earlier tests persist into
 * later ones.
 */
#include "cloud_caller.h"

#include "access_rules.h"
#include "database.h"
#include "document_store.h"
#include "value_codec.h"

#include <velnor/values/rfc3339.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;
using velnor::localcloud::Service;

namespace {

// Wraps text in the single-key typed form the service expects for a string value, e.g. "Quant"
// becomes {"stringValue":"Quant"}.
QJsonObject str(const QString &s)
{
    return {{u"stringValue"_s, s}};
}

// Builds a runQuery body naming one collection and a single EQUAL filter on one field path, so
// each query test only states what it is looking for.
QByteArray queryBody(const QString &collection, const QString &field, const QJsonObject &value)
{
    const QJsonObject filter{
        {u"field"_s, QJsonObject{{u"fieldPath"_s, field}}}, {u"op"_s, u"EQUAL"_s}, {u"value"_s, value}};
    const QJsonObject query{{u"from"_s, QJsonArray{QJsonObject{{u"collectionId"_s, collection}}}},
                            {u"where"_s, QJsonObject{{u"fieldFilter"_s, filter}}}};
    // Compact output keeps the body a single line of JSON, the same shape that a hand-written
    // request body has.
    return QJsonDocument(QJsonObject{{u"structuredQuery"_s, query}}).toJson(QJsonDocument::Compact);
}

// Replies give 0, 3, 6 or 9 fractional digits, so their texts do not sort as the times they name.
bool notBefore(const QJsonValue &later, const QJsonValue &earlier)
{
    // The two parsed results are optional-like, so the comparison below also guards against a text
    // that fails to parse.
    const auto a = velnor::values::timestampFromRfc3339(later.toString());
    const auto b = velnor::values::timestampFromRfc3339(earlier.toString());
    // An unparsable stamp makes the result false rather than passing by accident. The pairs
    // compare by seconds first, then by nanos. As a text, "…:00Z" would sort after "…:00.000001Z"
    // because 'Z' is above '.', even though it is the earlier time.
    return a && b && std::pair(a->seconds, a->nanos) >= std::pair(b->seconds, b->nanos);
}

QStringList idsOf(const QJsonArray &documents)
{
    QStringList ids;
    for (const QJsonValue &d : documents) {
        // runQuery entries carry the document under "document", while list replies give documents
        // bare, so both shapes are unwrapped here.
        const QJsonObject doc =
            d.toObject().contains(u"document") ? d.toObject().value(u"document").toObject() : d.toObject();
        // Entries without a name, such as the readTime-only answer of an empty query, add nothing,
        // so they don't show up as empty ids.
        if (doc.contains(u"name"))
            ids.append(doc.value(u"name").toString().section(u'/', -1));
    }
    return ids;
}

} // namespace

// One service, one caller and two tokens are shared by every test. The fixtures written by each
// test stay in the store for the tests that run after it.
class tst_LocalcloudDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void accessRules_data();
    void accessRules();
    void listIsInIdentifierByteOrderAcrossPages();
    void equalityQueryPicksExactlyTheMatches_data();
    void equalityQueryPicksExactlyTheMatches();
    void queryWithNoMatchAnswersReadTimeOnly();
    void setReplacesTheWholeDocument();
    void addMakesDistinctGeneratedIdentifiers();
    void createWithATakenIdentifier_data();
    void createWithATakenIdentifier();
    void rulesComeBeforeTheBody_data();
    void rulesComeBeforeTheBody();
    void hugePageSizeIsClampedToOnePage();
    void profileAddressesCompareBySimpleLowerCase_data();
    void profileAddressesCompareBySimpleLowerCase();
    void valuesNestUpToTwentyLevels();
    void everyValueKindRoundTrips_data();
    void everyValueKindRoundTrips();
    void malformedRequestsGetErrorReplies_data();
    void malformedRequestsGetErrorReplies();
    void missingDocumentIsNotFound();
    void concurrentCallersAllSucceed();
    void unopenableStoreAnswersErrors();

private:
    // Catalogue documents go straight into the store: students may not write them.
    void putDocument(const QString &path, const QJsonObject &fields);

    // Holds the service's data folder for the whole run. putDocument opens cloud.sqlite3 inside
    // it, and QTemporaryDir deletes the folder when the test object is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<Service> m_service;
    std::unique_ptr<CloudCaller> m_cloud;
    QString m_alice;
    QString m_bob;
};

void tst_LocalcloudDocuments::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_service = std::make_unique<Service>(m_dir.path());
    // Stops the whole run early with the service's own error text if the store could not open,
    // instead of letting every later test fail with 503.
    QVERIFY2(m_service->isOpen(), qPrintable(m_service->errorString()));
    m_cloud = std::make_unique<CloudCaller>(*m_service);
    m_alice = m_cloud->tokenFor(u"alice@example.com"_s);
    m_bob = m_cloud->tokenFor(u"bob@example.com"_s);
    // An empty token would look like an anonymous caller and turn the allowed rows into refusals,
    // so both tokens must exist.
    QVERIFY(!m_alice.isEmpty() && !m_bob.isEmpty());
    // Alice's profile under the address as she typed it, capitals included.
    QCOMPARE(m_cloud->patch("users/Alice@Example.com", {{u"FullName"_s, str(u"Alice"_s)}}, m_alice).status,
             200);
    // The documentId query parameter fixes the new grievance's id as g1. accessRules and
    // createWithATakenIdentifier then refer to it by that name.
    QCOMPARE(m_cloud
                 ->call("POST", CloudCaller::documents() + "/Grievances",
                        R"({"fields":{"message":{"stringValue":"hello"}}})", m_alice, "documentId=g1")
                 .status,
             200);
}

// Each row is a method, a path under the documents root, a caller, and whether the rules should
// let the call through. The percent-encoded rows check that the rules see the same id however the
// path spells it.
void tst_LocalcloudDocuments::accessRules_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("who"); // "alice", "bob" or "" for no token
    QTest::addColumn<bool>("allowed");
    QTest::newRow("own profile") << QByteArray("GET") << QByteArray("users/Alice@Example.com") << u"alice"_s
                                 << true;
    QTest::newRow("another student's profile")
        << QByteArray("GET") << QByteArray("users/Alice@Example.com") << u"bob"_s << false;
    QTest::newRow("write another's profile")
        << QByteArray("PATCH") << QByteArray("users/alice@example.com") << u"bob"_s << false;
    QTest::newRow("list users") << QByteArray("GET") << QByteArray("users") << u"alice"_s << false;
    QTest::newRow("profile without token")
        << QByteArray("GET") << QByteArray("users/Alice@Example.com") << QString() << false;
    QTest::newRow("read grievances") << QByteArray("GET") << QByteArray("Grievances") << u"alice"_s << false;
    QTest::newRow("read own grievance")
        << QByteArray("GET") << QByteArray("Grievances/g1") << u"alice"_s << false;
    QTest::newRow("overwrite a grievance")
        << QByteArray("PATCH") << QByteArray("Grievances/g1") << u"alice"_s << false;
    QTest::newRow("add a grievance") << QByteArray("POST") << QByteArray("Grievances") << u"bob"_s << true;
    QTest::newRow("add a grievance without token")
        << QByteArray("POST") << QByteArray("Grievances") << QString() << false;
    QTest::newRow("read departments") << QByteArray("GET") << QByteArray("notes") << u"bob"_s << true;
    QTest::newRow("read subjects") << QByteArray("GET") << QByteArray("notes/cse/subjects") << u"bob"_s
                                   << true;
    QTest::newRow("read topics") << QByteArray("GET") << QByteArray("Aptitude/q/topics") << u"bob"_s << true;
    QTest::newRow("read slides") << QByteArray("GET") << QByteArray("Carousel%20Ads") << u"bob"_s << true;
    QTest::newRow("slides without token")
        << QByteArray("GET") << QByteArray("Carousel%20Ads") << QString() << false;
    QTest::newRow("write a department")
        << QByteArray("PATCH") << QByteArray("notes/cse") << u"bob"_s << false;
    QTest::newRow("add a slide") << QByteArray("POST") << QByteArray("Carousel%20Ads") << u"bob"_s << false;
    QTest::newRow("unknown collection") << QByteArray("GET") << QByteArray("secrets") << u"bob"_s << false;
    QTest::newRow("own profile, percent-encoded")
        << QByteArray("GET") << QByteArray("users/Alice%40Example%2Ecom") << u"alice"_s << true;
    QTest::newRow("another's profile, percent-encoded")
        << QByteArray("GET") << QByteArray("users/%61lice%40example.com") << u"bob"_s << false;
    // Uses a third caller, "sam", minted on demand in accessRules, so the look-alike id is tested
    // against an owner who is neither alice nor bob.
    QTest::newRow("look-alike of another's profile")
        << QByteArray("GET") << QByteArray("users/%C5%BFam%40example.com") << u"sam"_s << false;
    QTest::newRow("delete own profile")
        << QByteArray("DELETE") << QByteArray("users/Alice@Example.com") << u"alice"_s << false;
}

void tst_LocalcloudDocuments::accessRules()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, who);
    QFETCH(bool, allowed);
    // "sam" gets a fresh token on each use. Any other value, including the empty string, means the
    // call is sent without a token.
    const QString token = who == u"alice" ? m_alice
                          : who == u"bob" ? m_bob
                          : who == u"sam" ? m_cloud->tokenFor(u"sam@example.com"_s)
                                          : QString();
    // Only the writing methods send a small valid body, so a refusal can only come from the rules
    // and never from a malformed body.
    const QByteArray body =
        method == "GET" || method == "DELETE" ? QByteArray() : R"({"fields":{"a":{"stringValue":"x"}}})";
    const CloudReply reply = m_cloud->call(method, CloudCaller::documents() + '/' + path, body, token);
    if (allowed) {
        QCOMPARE(reply.status, 200);
        return;
    }
    QCOMPARE(reply.status, 403);
    // Every refusal must be byte-for-byte the same error object, so a denied caller learns nothing
    // about why it was denied or what exists at the path.
    QCOMPARE(reply.object(), QJsonDocument::fromJson(
                                 R"({"error":{"code":403,"message":"Missing or insufficient permissions.",)"
                                 R"("status":"PERMISSION_DENIED"}})")
                                 .object());
}

// Opens its own Database on the same cloud.sqlite3 file the service uses and writes through
// DocumentStore. This sidesteps the access rules, which forbid catalogue writes, and fails the
// calling test if the fields don't normalize or the write reports Failed.
void tst_LocalcloudDocuments::putDocument(const QString &path, const QJsonObject &fields)
{
    using namespace velnor::localcloud::detail;
    Database db(m_dir.filePath(u"cloud.sqlite3"_s));
    DocumentStore store(db);
    QString error;
    // Fields go through the same normalization the service applies to request bodies, so fixtures
    // are stored in the same form the queries later compare against.
    const auto normalized = ValueCodec::normalizeFields(fields, &error);
    QVERIFY2(normalized, qPrintable(error));
    // Splits the path at the last slash into parent collection and id. For example,
    // "notes/order/subjects/b" becomes "notes/order/subjects" and "b".
    const qsizetype slash = path.lastIndexOf(u'/');
    QVERIFY(store.write(path.left(slash), path.mid(slash + 1), *normalized, false, nullptr) !=
            DocumentStore::Write::Failed);
}

void tst_LocalcloudDocuments::listIsInIdentifierByteOrderAcrossPages()
{
    // The ids mix digits, both cases, underscore and a non-ASCII letter, so byte order differs
    // from numeric, case-folded or locale order.
    const QStringList ids = {u"b"_s, u"B"_s, u"a"_s, u"a0"_s, u"Z"_s, u"é"_s, u"_"_s, u"10"_s, u"9"_s};
    for (const QString &id : ids)
        putDocument(u"notes/order/subjects/"_s + id, {{u"subject"_s, str(id)}});
    QStringList seen;
    QByteArray query = "pageSize=2";
    // Nine ids at two per page take five pages. The cap of ten keeps a service that keeps
    // returning a page token from looping forever.
    for (int page = 0; page < 10; ++page) {
        const CloudReply reply =
            m_cloud->call("GET", CloudCaller::documents() + "/notes/order/subjects", {}, m_bob, query);
        QCOMPARE(reply.status, 200);
        seen += idsOf(reply.object().value(u"documents").toArray());
        const QString next = reply.object().value(u"nextPageToken").toString();
        if (next.isEmpty())
            break;
        // The token is percent-encoded because it goes into the query string, where characters
        // such as '&' or '=' would otherwise split it.
        query = "pageSize=2&pageToken=" + QUrl::toPercentEncoding(next);
    }
    // The expected order is UTF-8 byte order. "10" comes before "9" because '1' (0x31) is below
    // '9' (0x39); digits come before capitals, capitals before '_' (0x5F), '_' before lowercase,
    // and é's lead byte 0xC3 comes after every ASCII byte.
    const QStringList byteOrder = {u"10"_s, u"9"_s, u"B"_s, u"Z"_s, u"_"_s, u"a"_s, u"a0"_s, u"b"_s, u"é"_s};
    QCOMPARE(seen, byteOrder);
    // The same list without pageSize must return everything in one page, in the same order, with
    // no token to continue.
    const CloudReply all =
        m_cloud->call("GET", CloudCaller::documents() + "/notes/order/subjects", {}, m_bob);
    QCOMPARE(idsOf(all.object().value(u"documents").toArray()), byteOrder);
    QVERIFY(!all.object().contains(u"nextPageToken"));
}

// Fixtures are written here, before any row runs, so every row queries the same Aptitude and notes
// documents. Each row names a parent, a collection, a field path, a typed value, and the exact ids
// the query must return, in id order.
void tst_LocalcloudDocuments::equalityQueryPicksExactlyTheMatches_data()
{
    QTest::addColumn<QByteArray>("parent");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonObject>("value");
    QTest::addColumn<QStringList>("expected");

    const QByteArray root = CloudCaller::documents();
    // q1 is written before q0, so the expected order q0, q1 shows that results follow id order and
    // not insertion order.
    putDocument(u"Aptitude/q1"_s, {{u"course_name"_s, str(u"Quant"_s)}});
    putDocument(u"Aptitude/q0"_s, {{u"course_name"_s, str(u"Quant"_s)}});
    // q2 differs by case, q3 by a trailing space, and q4 holds the value under another field; none
    // of them may match "Quant".
    putDocument(u"Aptitude/q2"_s, {{u"course_name"_s, str(u"quant"_s)}});
    putDocument(u"Aptitude/q3"_s, {{u"course_name"_s, str(u"Quant "_s)}});
    putDocument(u"Aptitude/q4"_s, {{u"other"_s, str(u"Quant"_s)}});
    // n1 and n2 hold the same number as an integer and as a double and must match each other. n3
    // (5.5) and n4 (the text "5") must match neither.
    putDocument(u"Aptitude/n1"_s, {{u"level"_s, QJsonObject{{u"integerValue"_s, u"5"_s}}}});
    putDocument(u"Aptitude/n2"_s, {{u"level"_s, QJsonObject{{u"doubleValue"_s, 5.0}}}});
    putDocument(u"Aptitude/n3"_s, {{u"level"_s, QJsonObject{{u"doubleValue"_s, 5.5}}}});
    putDocument(u"Aptitude/n4"_s, {{u"level"_s, str(u"5"_s)}});
    putDocument(
        u"Aptitude/m1"_s,
        {{u"info"_s, QJsonObject{{u"mapValue"_s,
                                  QJsonObject{{u"fields"_s, QJsonObject{{u"code"_s, str(u"Q-1"_s)}}}}}}}});
    putDocument(
        u"Aptitude/m2"_s,
        {{u"info"_s, QJsonObject{{u"mapValue"_s,
                                  QJsonObject{{u"fields"_s, QJsonObject{{u"code"_s, str(u"Q-2"_s)}}}}}}}});
    // a1 and a2 hold the same elements in opposite order, so array equality here is
    // order-sensitive and only a1 matches x, y.
    putDocument(
        u"Aptitude/a1"_s,
        {{u"tags"_s,
          QJsonObject{{u"arrayValue"_s, QJsonObject{{u"values"_s, QJsonArray{str(u"x"_s), str(u"y"_s)}}}}}}});
    putDocument(
        u"Aptitude/a2"_s,
        {{u"tags"_s,
          QJsonObject{{u"arrayValue"_s, QJsonObject{{u"values"_s, QJsonArray{str(u"y"_s), str(u"x"_s)}}}}}}});
    // Same subject value under two departments: a query under one parent sees only its own.
    putDocument(u"notes/mech/subjects/s1"_s, {{u"subject"_s, str(u"Maths"_s)}});
    // The two s1 ids sit under different departments; querying under notes/civil must not return
    // mech's s1.
    putDocument(u"notes/civil/subjects/s1"_s, {{u"subject"_s, str(u"Maths"_s)}});
    putDocument(u"notes/civil/subjects/s2"_s, {{u"subject"_s, str(u"Maths"_s)}});

    QTest::newRow("exact string, id order")
        << root << u"Aptitude"_s << u"course_name"_s << str(u"Quant"_s) << QStringList{u"q0"_s, u"q1"_s};
    QTest::newRow("integer equals the same double")
        << root << u"Aptitude"_s << u"level"_s << QJsonObject{{u"integerValue"_s, u"5"_s}}
        << QStringList{u"n1"_s, u"n2"_s};
    QTest::newRow("double equals the same integer")
        << root << u"Aptitude"_s << u"level"_s << QJsonObject{{u"doubleValue"_s, 5.0}}
        << QStringList{u"n1"_s, u"n2"_s};
    QTest::newRow("string is not a number")
        << root << u"Aptitude"_s << u"level"_s << str(u"5"_s) << QStringList{u"n4"_s};
    QTest::newRow("nested field") << root << u"Aptitude"_s << u"info.code"_s << str(u"Q-2"_s)
                                  << QStringList{u"m2"_s};
    QTest::newRow("array in order")
        << root << u"Aptitude"_s << u"tags"_s
        << QJsonObject{{u"arrayValue"_s, QJsonObject{{u"values"_s, QJsonArray{str(u"x"_s), str(u"y"_s)}}}}}
        << QStringList{u"a1"_s};
    // The parent is the civil department's path, so runQuery searches only that department's
    // subjects collection.
    QTest::newRow("under one parent only") << root + "/notes/civil" << u"subjects"_s << u"subject"_s
                                           << str(u"Maths"_s) << QStringList{u"s1"_s, u"s2"_s};
}

void tst_LocalcloudDocuments::equalityQueryPicksExactlyTheMatches()
{
    QFETCH(QByteArray, parent);
    QFETCH(QString, collection);
    QFETCH(QString, field);
    QFETCH(QJsonObject, value);
    QFETCH(QStringList, expected);
    const CloudReply reply =
        m_cloud->call("POST", parent + ":runQuery", queryBody(collection, field, value), m_bob);
    QCOMPARE(reply.status, 200);
    // A runQuery reply is a JSON array of entries, not an object, which is why reply.json is read
    // directly here.
    QVERIFY(reply.json.isArray());
    QCOMPARE(idsOf(reply.json.array()), expected);
    // Every entry, including the ones that carry a document, must also carry a non-empty readTime.
    for (const QJsonValue &entry : reply.json.array())
        QVERIFY(!entry.toObject().value(u"readTime").toString().isEmpty());
}

void tst_LocalcloudDocuments::queryWithNoMatchAnswersReadTimeOnly()
{
    const CloudReply reply = m_cloud->call("POST", CloudCaller::documents() + ":runQuery",
                                           queryBody(u"notes"_s, u"department"_s, str(u"Nowhere"_s)), m_bob);
    QCOMPARE(reply.status, 200);
    // With nothing matched, the reply is still not empty: it holds exactly one entry, and that
    // entry has only a readTime.
    QCOMPARE(reply.json.array().size(), 1);
    const QJsonObject only = reply.json.array().first().toObject();
    QCOMPARE(only.keys(), QStringList{u"readTime"_s});
}

void tst_LocalcloudDocuments::setReplacesTheWholeDocument()
{
    const QByteArray path = "users/alice@example.com";
    const CloudReply first =
        m_cloud->patch(path, {{u"FullName"_s, str(u"A"_s)}, {u"MobileNumber"_s, str(u"1"_s)}}, m_alice);
    QCOMPARE(first.status, 200);
    // The field name contains a slash, so this also checks that slashes in field keys stay plain
    // text and don't become paths.
    const CloudReply second = m_cloud->patch(path, {{u"college/University"_s, str(u"X"_s)}}, m_alice);
    QCOMPARE(second.status, 200);
    const CloudReply read = m_cloud->call("GET", CloudCaller::documents() + '/' + path, {}, m_alice);
    QCOMPARE(read.status, 200);
    QCOMPARE(read.object().value(u"fields").toObject(),
             QJsonObject({{u"college/University"_s, str(u"X"_s)}}));
    // Replacing the document keeps its original createTime while the updateTime moves forward.
    QCOMPARE(read.object().value(u"createTime"), first.object().value(u"createTime"));
    const QJsonValue firstUpdate = first.object().value(u"updateTime");
    const QJsonValue readUpdate = read.object().value(u"updateTime");
    // Checked by time value through notBefore, because the two stamps can carry different numbers
    // of fractional digits and so can't be compared as text.
    QVERIFY2(notBefore(readUpdate, firstUpdate),
             qPrintable(u"updated at %1, then at %2"_s.arg(firstUpdate.toString(), readUpdate.toString())));

    // A replaced value is no longer found by a query on it.
    putDocument(u"notes/replaced"_s, {{u"department"_s, str(u"Old"_s)}});
    // Rewrites the same document with a new department. The old value must disappear from query
    // results, not just from the stored fields.
    putDocument(u"notes/replaced"_s, {{u"department"_s, str(u"New"_s)}});
    const auto query = [&](const QString &v) {
        return idsOf(m_cloud
                         ->call("POST", CloudCaller::documents() + ":runQuery",
                                queryBody(u"notes"_s, u"department"_s, str(v)), m_bob)
                         .json.array());
    };
    QCOMPARE(query(u"Old"_s), QStringList());
    QCOMPARE(query(u"New"_s), QStringList{u"replaced"_s});
}

void tst_LocalcloudDocuments::addMakesDistinctGeneratedIdentifiers()
{
    // Each generated id must be exactly 20 ASCII letters or digits.
    static const QRegularExpression form(u"^[A-Za-z0-9]{20}$"_s);
    QSet<QString> ids;
    // Twenty-five adds with identical bodies must still yield 25 different ids, which the set's
    // size confirms below.
    for (int i = 0; i < 25; ++i) {
        const CloudReply reply = m_cloud->call("POST", CloudCaller::documents() + "/Grievances",
                                               R"({"fields":{"name":{"stringValue":"same"}}})", m_bob);
        QCOMPARE(reply.status, 200);
        const QString name = reply.object().value(u"name").toString();
        // The returned name must be the full resource path under the demo-velnor project's default
        // database, not just the id.
        QVERIFY(name.startsWith(u"projects/demo-velnor/databases/(default)/documents/Grievances/"));
        const QString id = name.section(u'/', -1);
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        ids.insert(id);
    }
    QCOMPARE(ids.size(), 25);
}

void tst_LocalcloudDocuments::createWithATakenIdentifier_data()
{
    QTest::addColumn<QByteArray>("collection");
    QTest::addColumn<QByteArray>("documentId");
    QTest::addColumn<int>("status");
    // Grievances may be added but not read: a taken identifier must look like any refusal.
    QTest::newRow("another's grievance") << QByteArray("Grievances") << QByteArray("g1") << 403;
    QTest::newRow("free grievance identifier") << QByteArray("Grievances") << QByteArray("g-free") << 200;
    // Alice can read her own profile, so here the service may report the clash honestly with 409.
    // setReplacesTheWholeDocument has already created this document.
    QTest::newRow("own profile, readable") << QByteArray("users") << QByteArray("alice%40example.com") << 409;
}

void tst_LocalcloudDocuments::createWithATakenIdentifier()
{
    QFETCH(QByteArray, collection);
    QFETCH(QByteArray, documentId);
    QFETCH(int, status);
    const CloudReply reply = m_cloud->call("POST", CloudCaller::documents() + '/' + collection,
                                           R"({"fields":{}})", m_alice, "documentId=" + documentId);
    QCOMPARE(reply.status, status);
    // The refusal text must not echo the taken id either.
    if (status == 403)
        QVERIFY(!reply.errorMessage().contains(u"g1"));
}

void tst_LocalcloudDocuments::rulesComeBeforeTheBody_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("who");
    const QByteArray docs = CloudCaller::documents();
    // Every row is a call the rules refuse whatever the body contains.
    QTest::newRow("no token, a profile")
        << QByteArray("PATCH") << docs + "/users/alice@example.com" << QString();
    QTest::newRow("another's profile")
        << QByteArray("PATCH") << docs + "/users/alice@example.com" << u"bob"_s;
    QTest::newRow("a department") << QByteArray("PATCH") << docs + "/notes/cse" << u"bob"_s;
    QTest::newRow("a slide") << QByteArray("POST") << docs + "/Carousel%20Ads" << u"bob"_s;
    QTest::newRow("no token, a grievance") << QByteArray("POST") << docs + "/Grievances" << QString();
}

void tst_LocalcloudDocuments::rulesComeBeforeTheBody()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, who);
    // Only "bob" maps to a token; every other row, including the empty-string ones, calls without
    // a token.
    const QString token = who == u"bob" ? m_bob : QString();
    // A body the service would refuse (and could spend long parsing) is never looked at.
    const QByteArray body = R"({"fields":{"a":{"stringValue":")" + QByteArray(2 * 1024 * 1024, 'x') + '"';
    QCOMPARE(m_cloud->call(method, path, body, token).status, 403);
}

void tst_LocalcloudDocuments::hugePageSizeIsClampedToOnePage()
{
    for (int i = 0; i < 3; ++i)
        putDocument(u"notes/paging/subjects/s%1"_s.arg(i), {{u"subject"_s, str(u"s"_s)}});
    const CloudReply reply = m_cloud->call("GET", CloudCaller::documents() + "/notes/paging/subjects", {},
                                           m_bob, "pageSize=9223372036854775807");
    QCOMPARE(reply.status, 200);
    QCOMPARE(idsOf(reply.object().value(u"documents").toArray()), (QStringList{u"s0"_s, u"s1"_s, u"s2"_s}));
    QVERIFY(!reply.object().contains(u"nextPageToken"));
}

void tst_LocalcloudDocuments::profileAddressesCompareBySimpleLowerCase_data()
{
    // Each row pairs a caller's address with a profile id and says whether the rules should treat
    // that profile as the caller's own.
    QTest::addColumn<QString>("caller"); // the address in the caller's token, as stored
    QTest::addColumn<QString>("documentId");
    QTest::addColumn<bool>("own");
    QTest::newRow("as stored") << u"sam@school.edu"_s << u"sam@school.edu"_s << true;
    QTest::newRow("typed with capitals") << u"sam@school.edu"_s << u"Sam@SCHOOL.edu"_s << true;
    // Unicode case folding would take these for one another's addresses.
    QTest::newRow("long s reads s") << u"\u017Fam@school.edu"_s << u"sam@school.edu"_s << false;
    QTest::newRow("s reads long s") << u"sam@school.edu"_s << u"\u017Fam@school.edu"_s << false;
    QTest::newRow("sharp s reads ss") << u"stra\u00DFe@school.edu"_s << u"strasse@school.edu"_s << false;
    // A strict prefix of the caller's address must not count as a match.
    QTest::newRow("another address") << u"sam@school.edu"_s << u"sam@school.ed"_s << false;
}

void tst_LocalcloudDocuments::profileAddressesCompareBySimpleLowerCase()
{
    using velnor::localcloud::detail::AccessRules;
    QFETCH(QString, caller);
    QFETCH(QString, documentId);
    QFETCH(bool, own);
    // Calls AccessRules::allows directly, bypassing HTTP, and checks that reads and updates agree.
    // The collection path is a one-element list naming "users".
    for (const auto op : {AccessRules::Operation::Get, AccessRules::Operation::Update})
        QCOMPARE(AccessRules::allows(caller, op, {u"users"_s}, documentId), own);
}

void tst_LocalcloudDocuments::valuesNestUpToTwentyLevels()
{
    // nested(n) wraps the string in n map levels. For example, nested(1) gives
    // {"fields":{"top":{"mapValue":{"fields":{"m":{"stringValue":"deep"}}}}}}.
    const auto nested = [](int maps) {
        QByteArray value = R"({"stringValue":"deep"})";
        for (int i = 0; i < maps; ++i)
            value = R"({"mapValue":{"fields":{"m":)" + value + "}}}";
        return R"({"fields":{"top":)" + value + "}}";
    };
    const QByteArray own = CloudCaller::documents() + "/users/alice@example.com";
    // Twenty map levels under the field are accepted; one more must be refused as INVALID_ARGUMENT
    // with status 400.
    QCOMPARE(m_cloud->call("PATCH", own, nested(20), m_alice).status, 200);
    const CloudReply deeper = m_cloud->call("PATCH", own, nested(21), m_alice);
    QCOMPARE(deeper.status, 400);
    QCOMPARE(deeper.errorStatus(), u"INVALID_ARGUMENT"_s);
}

void tst_LocalcloudDocuments::everyValueKindRoundTrips_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("stored");
    // stored defaults to sent; a row gives it only when the service is expected to rewrite the
    // value into a canonical form.
    const auto row = [](const char *name, const char *sent, const char *stored = nullptr) {
        QTest::newRow(name) << QByteArray(sent) << QByteArray(stored ? stored : sent);
    };
    row("null", R"({"nullValue":null})");
    row("boolean", R"({"booleanValue":false})");
    row("smallest integer", R"({"integerValue":"-9223372036854775808"})");
    row("largest integer", R"({"integerValue":"9223372036854775807"})");
    // An integer sent as a JSON number comes back as a decimal string, the same form used for the
    // 64-bit limits above.
    row("integer as number", R"({"integerValue":42})", R"({"integerValue":"42"})");
    row("double", R"({"doubleValue":0.1})");
    row("tiny double", R"({"doubleValue":5e-324})");
    row("double beyond 2^53", R"({"doubleValue":9007199254740994})");
    row("NaN", R"({"doubleValue":"NaN"})");
    row("infinity", R"({"doubleValue":"Infinity"})");
    row("negative infinity", R"({"doubleValue":"-Infinity"})");
    row("double as text", R"({"doubleValue":"2.5"})", R"({"doubleValue":2.5})");
    row("timestamp with nanoseconds", R"({"timestampValue":"2024-05-01T10:00:00.123456789Z"})");
    // An offset stamp is converted to UTC. Here 12:00:00.5 at +02:00 becomes 10:00:00.500Z, with
    // the fraction written as three digits.
    row("timestamp with offset", R"({"timestampValue":"2024-05-01T12:00:00.5+02:00"})",
        R"({"timestampValue":"2024-05-01T10:00:00.500Z"})");
    row("earliest timestamp", R"({"timestampValue":"0001-01-01T00:00:00Z"})");
    row("string", R"({"stringValue":"quote \" slash \\ line\n tab\t é 😀"})");
    row("empty string", R"({"stringValue":""})");
    row("escaped surrogate pair", R"({"stringValue":"\ud83d\ude00"})", R"({"stringValue":"😀"})");
    row("bytes", R"({"bytesValue":"AAEC/+4="})");
    // Bytes given in the URL-safe base64 alphabet without padding must come back in the standard
    // alphabet with padding.
    row("url-safe bytes", R"({"bytesValue":"AAEC_-4"})", R"({"bytesValue":"AAEC/+4="})");
    row("reference", R"({"referenceValue":"projects/demo-velnor/databases/(default)/documents/notes/cse"})");
    row("geo point", R"({"geoPointValue":{"latitude":-33.5,"longitude":151.25}})");
    row("array", R"({"arrayValue":{"values":[{"integerValue":"1"},{"stringValue":"a"},{"mapValue":{}}]}})");
    row("empty array", R"({"arrayValue":{}})");
    row("map", R"({"mapValue":{"fields":{"a b":{"mapValue":{"fields":{"c":{"booleanValue":true}}}}}}})");
    row("empty map", R"({"mapValue":{}})");
}

void tst_LocalcloudDocuments::everyValueKindRoundTrips()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, stored);
    const QByteArray path = "users/alice@example.com";
    // Every value is written into alice's own profile, so the rules never interfere and each row
    // replaces the previous value.
    const QByteArray body = R"({"fields":{"v":)" + sent + "}}";
    const CloudReply written = m_cloud->call("PATCH", CloudCaller::documents() + '/' + path, body, m_alice);
    QVERIFY2(written.status == 200, written.json.toJson().constData());
    const CloudReply read = m_cloud->call("GET", CloudCaller::documents() + '/' + path, {}, m_alice);
    QCOMPARE(read.status, 200);
    // Wrapping the expected text in an array lets first() hand back the value itself as a
    // QJsonValue for comparison.
    const QJsonValue expected = QJsonDocument::fromJson("[" + stored + "]").array().first();
    QCOMPARE(read.object().value(u"fields").toObject().value(u"v"), expected);
    // The write reply must already show the canonical form, not only the later read.
    QCOMPARE(written.object().value(u"fields").toObject().value(u"v"), expected);
}

void tst_LocalcloudDocuments::malformedRequestsGetErrorReplies_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QByteArray docs = CloudCaller::documents();
    const QByteArray own = docs + "/users/alice@example.com";
    // query is the last parameter with an empty default, so most rows leave it out; rows are
    // listed with query last.
    const auto row = [](const char *name, const QByteArray &method, const QByteArray &path,
                        const QByteArray &body, int status, const QByteArray &query = {}) {
        QTest::newRow(name) << method << path << query << body << status;
    };
    row("broken JSON", "PATCH", own, R"({"fields":)", 400);
    // The explicit length keeps the NUL and the two bytes after it, which a plain C-string
    // conversion would cut off.
    row("binary body", "PATCH", own, QByteArray("\x00\xff\xfe{", 4), 400);
    row("fields not an object", "PATCH", own, R"({"fields":[1]})", 400);
    row("unknown value kind", "PATCH", own, R"({"fields":{"a":{"textValue":"x"}}})", 400);
    row("two kinds", "PATCH", own, R"({"fields":{"a":{"stringValue":"x","booleanValue":true}}})", 400);
    row("integer out of range", "PATCH", own, R"({"fields":{"a":{"integerValue":"9223372036854775808"}}})",
        400);
    row("integer with letters", "PATCH", own, R"({"fields":{"a":{"integerValue":"12x"}}})", 400);
    row("bad timestamp", "PATCH", own, R"({"fields":{"a":{"timestampValue":"2024-02-30T00:00:00Z"}}})", 400);
    row("array in array", "PATCH", own, R"({"fields":{"a":{"arrayValue":{"values":[{"arrayValue":{}}]}}}})",
        400);
    row("reserved field name", "PATCH", own, R"({"fields":{"__name__":{"nullValue":null}}})", 400);
    row("bad geo point", "PATCH", own, R"({"fields":{"a":{"geoPointValue":{"latitude":91}}}})", 400);
    // The string alone is exactly 1 MiB of 'x', so with its field name and wrapping the document
    // exceeds the 1 MiB limit.
    row("document over 1 MiB", "PATCH", own,
        R"({"fields":{"a":{"stringValue":")" + QByteArray(1024 * 1024, 'x') + R"("}}})", 400);
    row("reserved identifier", "POST", docs + "/Grievances", "{}", 400, "documentId=__x__");
    row("dot identifier", "GET", docs + "/notes/..", {}, 400);
    row("slash in identifier", "GET", docs + "/notes/a%2Fb", {}, 400);
    row("identifier over 1500 bytes", "GET", docs + "/notes/" + QByteArray(1501, 'i'), {}, 400);
    row("empty segment", "GET", docs + "/notes//x", {}, 400);
    row("negative page size", "GET", docs + "/notes", {}, 400, "pageSize=-1");
    row("bad page token", "GET", docs + "/notes", {}, 400, "pageToken=%25%25");
    // Field masks are refused outright, so a PATCH always replaces the whole document.
    row("update mask", "PATCH", own, R"({"fields":{}})", 400, "updateMask.fieldPaths=a");
    row("query without structuredQuery", "POST", docs + ":runQuery", "{}", 400);
    row("query ordered by two fields", "POST", docs + ":runQuery",
        R"({"structuredQuery":{"from":[{"collectionId":"notes"}],"orderBy":[{"field":{"fieldPath":"a"}},)"
        R"({"field":{"fieldPath":"b"}}]}})",
        400);
    row("query with other operator", "POST", docs + ":runQuery",
        R"({"structuredQuery":{"from":[{"collectionId":"notes"}],"where":{"fieldFilter":)"
        R"({"field":{"fieldPath":"a"},"op":"LESS_THAN","value":{"integerValue":"1"}}}}})",
        400);
    row("query on two collections", "POST", docs + ":runQuery",
        R"({"structuredQuery":{"from":[{"collectionId":"notes"},{"collectionId":"Aptitude"}]}})", 400);
    // runQuery is only routed at the documents root, so the same call under a collection is an
    // unknown path (404), not a bad query.
    row("query under a collection", "POST", docs + "/notes:runQuery",
        R"({"structuredQuery":{"from":[{"collectionId":"x"}]}})", 404);
    row("unknown method", "POST", docs + ":commit", "{}", 404);
    row("unknown verb", "PUT", own, "{}", 405);
    row("wrong verb on a collection", "PATCH", docs + "/notes", "{}", 405);
    row("wrong verb for a query", "GET", docs + ":runQuery", {}, 405);
    row("wrong verb for sign-up", "GET", "/identitytoolkit.googleapis.com/v1/accounts:signUp", {}, 405);
    row("another project", "GET", "/v1/projects/other/databases/(default)/documents/notes", {}, 404);
    // Starting from a QByteArray means the '\0' is appended as a real byte. A single literal would
    // end at it.
    row("raw NUL in a string", "PATCH", own,
        QByteArray(R"({"fields":{"a":{"stringValue":"x)") + '\0' + R"("}}})", 400);
    row("raw control character", "PATCH", own, "{\"fields\":{\"a\":{\"stringValue\":\"x\x01\"}}}", 400);
    row("lone high surrogate", "PATCH", own, R"({"fields":{"a":{"stringValue":"\ud800"}}})", 400);
    row("lone low surrogate", "PATCH", own, R"({"fields":{"a":{"stringValue":"\udc00x"}}})", 400);
    row("high surrogate then text", "PATCH", own, R"({"fields":{"a":{"stringValue":"\ud83dxxxxxx"}}})", 400);
    row("invalid UTF-8", "PATCH", own, "{\"fields\":{\"a\":{\"stringValue\":\"\xC3\x28\"}}}", 400);
    // 5000 nested arrays must be refused with 400 rather than exhausting the parser's stack.
    row("deep JSON", "PATCH", own, QByteArray(5000, '[') + QByteArray(5000, ']'), 400);
    row("identifier not UTF-8", "POST", docs + "/Grievances", "{}", 400, "documentId=%FF");
    row("page token not UTF-8", "GET", docs + "/notes", {}, 400, "pageToken=%FF");
    row("other database", "GET", "/v1/projects/p/databases/other/documents/notes/x", {}, 404);
    row("unknown service", "GET", "/v2/something", {}, 404);
    row("auth with broken JSON", "POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp", "{", 400);
    row("unknown auth method", "POST", "/identitytoolkit.googleapis.com/v1/accounts:delete", "{}", 404);
}

void tst_LocalcloudDocuments::malformedRequestsGetErrorReplies()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Every row uses alice's token, so the error comes from the request's form and not from a
    // missing caller.
    const CloudReply reply = m_cloud->call(method, path, body, m_alice, query);
    QCOMPARE(reply.status, status);
    // The error object's code must repeat the HTTP status, and a non-empty message must accompany
    // it.
    QCOMPARE(reply.object().value(u"error").toObject().value(u"code").toInt(), status);
    QVERIFY(!reply.errorMessage().isEmpty());
}

void tst_LocalcloudDocuments::missingDocumentIsNotFound()
{
    const CloudReply reply =
        m_cloud->call("GET", CloudCaller::documents() + "/Carousel%20Ads/none", {}, m_bob);
    QCOMPARE(reply.status, 404);
    const QJsonObject error = reply.object().value(u"error").toObject();
    QCOMPARE(error.value(u"code").toInt(), 404);
    QCOMPARE(error.value(u"status").toString(), u"NOT_FOUND"_s);
    // The message names the document by its decoded path, with a real space in "Carousel Ads"
    // rather than %20.
    QCOMPARE(
        error.value(u"message").toString(),
        u"Document \"projects/demo-velnor/databases/(default)/documents/Carousel Ads/none\" not found."_s);
}

void tst_LocalcloudDocuments::concurrentCallersAllSucceed()
{
    // Four threads making 40 rounds of three calls each send 480 requests to the one service.
    constexpr int threads = 4, rounds = 40;
    QStringList tokens;
    // Tokens are minted on this thread before the workers start; each worker only reads its own
    // entry.
    for (int t = 0; t < threads; ++t)
        tokens.append(m_cloud->tokenFor(u"thread%1@example.com"_s.arg(t)));
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Each worker uses its own CloudCaller on the shared Service, so only the service
            // itself is shared between threads.
            CloudCaller cloud(*m_service);
            const QByteArray profile = "users/thread" + QByteArray::number(t) + "@example.com";
            for (int i = 1; i <= rounds; ++i) {
                const QJsonObject fields{{u"n"_s, QJsonObject{{u"integerValue"_s, QString::number(i)}}}};
                // A bool adds as 0 or 1, so failures counts the failed calls; the atomic keeps
                // these increments from being lost.
                failures += cloud.patch(profile, fields, tokens[t]).status != 200;
                // A grievance add with an empty body must also succeed, and concurrently with the
                // other threads' writes.
                failures +=
                    cloud.call("POST", CloudCaller::documents() + "/Grievances", {}, tokens[t]).status != 200;
                failures += cloud
                                .call("POST", CloudCaller::documents() + ":runQuery",
                                      queryBody(u"Aptitude"_s, u"course_name"_s, str(u"Quant"_s)), tokens[t])
                                .status != 200;
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    QCOMPARE(failures.load(), 0);
    // Each thread writes only its own profile, in order 1 to 40, so the stored n must be the last
    // value written, 40.
    for (int t = 0; t < threads; ++t) {
        const CloudReply read = m_cloud->call(
            "GET", CloudCaller::documents() + "/users/thread" + QByteArray::number(t) + "@example.com", {},
            tokens[t]);
        QCOMPARE(read.object()
                     .value(u"fields")
                     .toObject()
                     .value(u"n")
                     .toObject()
                     .value(u"integerValue")
                     .toString(),
                 QString::number(rounds));
    }
}

void tst_LocalcloudDocuments::unopenableStoreAnswersErrors()
{
    // A folder that cannot be created: a file stands where it should be.
    QFile blocker(m_dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Service broken(blocker.fileName() + u"/store"_s);
    QVERIFY(!broken.isOpen());
    QVERIFY(!broken.errorString().isEmpty());
    // Called with no body or token, since a store that failed to open must answer 503 before
    // looking at either.
    const CloudReply reply = CloudCaller(broken).call("GET", CloudCaller::documents() + "/notes");
    QCOMPARE(reply.status, 503);
    QVERIFY(!reply.errorMessage().isEmpty());
    // Seeding demo content on a store that never opened must report failure.
    QVERIFY(!broken.seedDemoContentIfEmpty());
}

// The test needs no GUI, only an event loop for the Qt types it uses.
QTEST_GUILESS_MAIN(tst_LocalcloudDocuments)
#include "tst_localcloud_documents.moc"
