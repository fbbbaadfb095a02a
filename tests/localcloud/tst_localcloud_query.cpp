/*
 * Runs structured queries through CloudCaller against an in-process Service on a store imported
 * once by initTestCase. The store holds one "values" document per kind of value in field "v", plus
 * one document without "v", and five "topics" documents with course and level fields.
 * ordersAndPages compares the returned ids with orders derived from sortedValues. refusedQueries
 * expects 400 INVALID_ARGUMENT with a given message fragment. The order of sortedValues is the
 * expected ascending sort, so changing it changes every by-value expectation.
 */
#include "cloud_caller.h"

#include <velnor/localcloud/importer.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velnor::localcloud::Service;

namespace {

// Import keys for the two collections. Queries reach them as collectionId "values" or "topics"
// under the parent "Aptitude/kinds".
const QString values = u"Aptitude/kinds/values"_s;
const QString topics = u"Aptitude/kinds/topics"_s;

// Wraps a value plain JSON cannot express in the "$value" form. For example, rest("doubleValue",
// "NaN") gives {"$value":{"doubleValue":"NaN"}}; the same form carries infinities, -0, large
// integers, bytes, references and geo points.
QJsonObject rest(const char *kind, const QJsonValue &v)
{
    return {{u"$value"_s, QJsonObject{{QString::fromLatin1(kind), v}}}};
}

// One orderBy entry. Leaving out the direction gives "ASCENDING".
QJsonObject order(const QString &field, const QString &direction = u"ASCENDING"_s)
{
    return {{u"field"_s, QJsonObject{{u"fieldPath"_s, field}}}, {u"direction"_s, direction}};
}

// A field filter that matches documents whose field equals the given string.
QJsonObject equal(const QString &field, const QString &text)
{
    return {{u"fieldFilter"_s, QJsonObject{{u"field"_s, QJsonObject{{u"fieldPath"_s, field}}},
                                           {u"op"_s, u"EQUAL"_s},
                                           {u"value"_s, QJsonObject{{u"stringValue"_s, text}}}}}};
}

// Every kind of value under "v", listed in the order the service must sort them (ties by name).
const QList<std::pair<QString, QJsonValue>> &sortedValues()
{
    // Built once and shared by initTestCase and the expectations. Numbers of both kinds sort
    // together by value: -5, then -4.5, then 0. two53+1 is 2^53+1, which no double holds, so it
    // must land above the double 2^53.
    static const QList<std::pair<QString, QJsonValue>> list = {
        {u"null"_s, QJsonValue::Null},
        {u"false"_s, false},
        {u"true"_s, true},
        {u"nan"_s, rest("doubleValue", u"NaN"_s)},
        {u"minus-inf"_s, rest("doubleValue", u"-Infinity"_s)},
        {u"int-5"_s, -5},
        {u"double-4.5"_s, -4.5},
        {u"int0"_s, 0},
        {u"minus-zero"_s, rest("doubleValue", -0.0)},                 // equals 0: after "int0" by name
        {u"two53-double"_s, rest("doubleValue", 9007199254740992.0)}, // below the integer, named after it
        {u"two53+1"_s, rest("integerValue", u"9007199254740993"_s)},
        {u"inf"_s, rest("doubleValue", u"Infinity"_s)},
        {u"time"_s, QJsonObject{{u"$timestamp"_s, u"2024-01-01T00:00:00Z"_s}}},
        {u"time+1us"_s, QJsonObject{{u"$timestamp"_s, u"2024-01-01T00:00:00.000001Z"_s}}},
        {u"text-Z"_s, u"Z"_s},
        {u"text-a"_s, u"a"_s},
        {u"text-e-acute"_s, u"é"_s},
        {u"text-private-use"_s, QString(QChar(0xE000))},
        {u"text-emoji"_s, u"😀"_s}, // by UTF-8 bytes above U+E000, though not by UTF-16 units
        {u"bytes"_s, rest("bytesValue", u"AAE="_s)},
        // References by path segment: "a" before "a-b", though '-' sorts before '/'.
        {u"ref-deeper"_s,
         rest("referenceValue", u"projects/demo-velnor/databases/(default)/documents/notes/a/s/d"_s)},
        {u"ref-dash"_s,
         rest("referenceValue", u"projects/demo-velnor/databases/(default)/documents/notes/a-b"_s)},
        {u"geo"_s, rest("geoPointValue", QJsonObject{{u"latitude"_s, 1}, {u"longitude"_s, 2}})},
        {u"array-1"_s, QJsonArray{1}},
        {u"array-1-2"_s, QJsonArray{1, 2}},
        {u"array-2"_s, QJsonArray{2}},
        {u"map-a1"_s, QJsonObject{{u"a"_s, 1}}},
        {u"map-a1-b0"_s, QJsonObject{{u"a"_s, 1}, {u"b"_s, 0}}},
        {u"map-a2"_s, QJsonObject{{u"a"_s, 2}}},
        {u"map-b0"_s, QJsonObject{{u"b"_s, 0}}},
    };
    return list;
}

// Ids in expected ascending order. "no-v" is not in the list and so never appears here.
QStringList sortedIds()
{
    QStringList ids;
    for (const auto &[id, value] : sortedValues())
        ids.append(id);
    return ids;
}

// Takes its argument by value and returns a reversed copy, leaving the caller's list untouched.
QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

class tst_LocalcloudQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ordersAndPages_data();
    void ordersAndPages();
    void refusedQueries_data();
    void refusedQueries();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Service> m_service;
    std::unique_ptr<CloudCaller> m_cloud;
    QString m_token;
};

void tst_LocalcloudQuery::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Import input keyed by document path, each value holding that document's fields.
    QJsonObject documents;
    for (const auto &[id, value] : sortedValues())
        documents.insert(values + u'/' + id, QJsonObject{{u"v"_s, value}});
    // Has "w" but no "v", so every ordering by "v" leaves it out, while orderings by name include
    // it.
    documents.insert(values + u"/no-v"_s, QJsonObject{{u"w"_s, 1}});
    // Passing std::nullopt leaves "level" out, so t4 drops out of any ordering by level.
    const auto topic = [&](const QString &id, const QString &course, std::optional<int> level) {
        QJsonObject fields{{u"course"_s, course}};
        if (level)
            fields.insert(u"level"_s, *level);
        documents.insert(topics + u'/' + id, fields);
    };
    topic(u"t1"_s, u"quant"_s, 3);
    topic(u"t2"_s, u"quant"_s, 1);
    topic(u"t3"_s, u"verbal"_s, 2);
    topic(u"t4"_s, u"quant"_s, std::nullopt);
    topic(u"t5"_s, u"quant"_s, 1);
    QFile file(m_dir.filePath(u"import.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(documents).toJson());
    file.close();
    QString error;
    // The import returns how many documents it wrote. It must be above zero, and on failure the
    // error text is reported.
    QVERIFY2(velnor::localcloud::Importer::importFile(m_dir.path(), file.fileName(), &error) > 0,
             qPrintable(error));

    // Opened only after the import, on the same directory.
    m_service = std::make_unique<Service>(m_dir.path());
    QVERIFY2(m_service->isOpen(), qPrintable(m_service->errorString()));
    m_cloud = std::make_unique<CloudCaller>(*m_service);
    m_token = m_cloud->tokenFor(u"student@example.com"_s);
    QVERIFY(!m_token.isEmpty());
}

void tst_LocalcloudQuery::ordersAndPages_data()
{
    QTest::addColumn<QString>("collection"); // kinds/<collection>
    QTest::addColumn<QJsonObject>("clauses");
    QTest::addColumn<QStringList>("expected");

    const QStringList byValue = sortedIds();
    // The name order covers every document, "no-v" included, compared by UTF-8 bytes.
    QStringList byName = byValue + QStringList{u"no-v"_s};
    std::sort(byName.begin(), byName.end(),
              [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    const auto row = [](const char *name, const QString &collection, const QJsonObject &clauses,
                        const QStringList &expected) {
        QTest::newRow(name) << collection << clauses << expected;
    };
    const QJsonArray byV{order(u"v"_s)};
    const QJsonArray byVDescending{order(u"v"_s, u"DESCENDING"_s)};

    row("plain read as clients send it", u"values"_s, {{u"orderBy"_s, QJsonArray{order(u"__name__"_s)}}},
        byName);
    row("by name descending", u"values"_s,
        {{u"orderBy"_s, QJsonArray{order(u"__name__"_s, u"DESCENDING"_s)}}}, reversed(byName));
    // Ordering by "v" must keep every document that has a value of any kind.
    row("by value: kinds, numbers, texts in order; no value left out", u"values"_s, {{u"orderBy"_s, byV}},
        byValue);
    row("direction left out is ascending", u"values"_s,
        {{u"orderBy"_s, QJsonArray{QJsonObject{{u"field"_s, QJsonObject{{u"fieldPath"_s, u"v"_s}}}}}}},
        byValue);
    row("by value then name, as clients send it", u"values"_s,
        {{u"orderBy"_s, QJsonArray{order(u"v"_s), order(u"__name__"_s)}}}, byValue);
    row("descending: ties by name descending too", u"values"_s, {{u"orderBy"_s, byVDescending}},
        reversed(byValue));
    // The only tie on "v" is int0 with minus-zero, since both equal 0. Fully reversed, minus-zero
    // comes before int0; ascending names put int0 first, so those two swap.
    QStringList descendingNameUp = reversed(byValue);
    descendingNameUp.swapItemsAt(descendingNameUp.indexOf(u"int0"_s),
                                 descendingNameUp.indexOf(u"minus-zero"_s));
    row("descending with name ascending", u"values"_s,
        {{u"orderBy"_s, QJsonArray{order(u"v"_s, u"DESCENDING"_s), order(u"__name__"_s)}}}, descendingNameUp);
    // Offset 5, limit 3 skips null, false, true, nan and minus-inf, leaving int-5, double-4.5 and
    // int0.
    row("offset then limit", u"values"_s, {{u"orderBy"_s, byV}, {u"offset"_s, 5}, {u"limit"_s, 3}},
        byValue.mid(5, 3));
    // A limit of "2" given as a string counts as 2: the two highest values, map-b0 then map-a2.
    row("limit as text", u"values"_s, {{u"orderBy"_s, byVDescending}, {u"limit"_s, u"2"_s}},
        reversed(byValue).mid(0, 2));
    // Null clauses act as if absent, so the default order by name applies, "no-v" included.
    row("clauses given as null are left out", u"values"_s,
        {{u"limit"_s, QJsonValue::Null}, {u"startAt"_s, QJsonValue::Null}, {u"orderBy"_s, QJsonValue::Null}},
        byName);
    row("limit zero", u"values"_s, {{u"limit"_s, 0}}, {});
    row("offset past the end", u"values"_s, {{u"offset"_s, 1000}}, {});
    // t3 is left out for its course "verbal".
    row("equality, ordered by name as clients send it", u"topics"_s,
        {{u"where"_s, equal(u"course"_s, u"quant"_s)}, {u"orderBy"_s, QJsonArray{order(u"__name__"_s)}}},
        {u"t1"_s, u"t2"_s, u"t4"_s, u"t5"_s});
    // t1 has level 3. t5 and t2 tie at 1 and follow by name descending, and t4 has no level, so it
    // is left out.
    row("equality, ordered by another field descending", u"topics"_s,
        {{u"where"_s, equal(u"course"_s, u"quant"_s)},
         {u"orderBy"_s, QJsonArray{order(u"level"_s, u"DESCENDING"_s)}}},
        {u"t1"_s, u"t5"_s, u"t2"_s});
    // t2 and t5 tie at level 1 and come by name ascending. The limit cuts t1, whose level is 3.
    row("equality, ordered by another field, limited", u"topics"_s,
        {{u"where"_s, equal(u"course"_s, u"quant"_s)},
         {u"orderBy"_s, QJsonArray{order(u"level"_s)}},
         {u"limit"_s, 2}},
        {u"t2"_s, u"t5"_s});
}

void tst_LocalcloudQuery::ordersAndPages()
{
    QFETCH(QString, collection);
    QFETCH(QJsonObject, clauses);
    QFETCH(QStringList, expected);
    QJsonObject query = clauses;
    // Each row's clauses get the same "from" added, so rows give only what differs.
    query.insert(u"from"_s, QJsonArray{QJsonObject{{u"collectionId"_s, collection}}});
    const CloudReply reply =
        m_cloud->call("POST", CloudCaller::documents() + "/Aptitude/kinds:runQuery",
                      QJsonDocument(QJsonObject{{u"structuredQuery"_s, query}}).toJson(), m_token);
    QCOMPARE(reply.status, 200);
    QStringList ids;
    for (const QJsonValue &entry : reply.json.array()) {
        const QString name = entry.toObject().value(u"document").toObject().value(u"name").toString();
        // Entries with no document name are skipped, so a reply without documents compares equal
        // to an empty list.
        if (!name.isEmpty())
            ids.append(name.section(u'/', -1));
    }
    QCOMPARE(ids, expected);
}

void tst_LocalcloudQuery::refusedQueries_data()
{
    QTest::addColumn<QJsonObject>("clauses");
    QTest::addColumn<QString>("message");

    const auto row = [](const char *name, const QJsonObject &clauses, const QString &message) {
        QTest::newRow(name) << clauses << message;
    };
    // Two ordered fields other than the name are refused as unsupported, unlike "v" followed by
    // "__name__", which is accepted.
    row("two ordered fields", {{u"orderBy"_s, QJsonArray{order(u"v"_s), order(u"w"_s)}}},
        u"Unsupported query clause \"orderBy\""_s);
    row("a field after the name", {{u"orderBy"_s, QJsonArray{order(u"__name__"_s), order(u"v"_s)}}},
        u"Order by clause cannot contain more fields after the key v"_s);
    row("the same field twice", {{u"orderBy"_s, QJsonArray{order(u"v"_s), order(u"v"_s, u"DESCENDING"_s)}}},
        u"Order by clause cannot contain duplicate fields"_s);
    row("unknown direction", {{u"orderBy"_s, QJsonArray{order(u"v"_s, u"UP"_s)}}},
        u"Invalid value at 'structured_query.order_by[0].direction'"_s);
    // A single order object instead of a list.
    row("order not a list", {{u"orderBy"_s, order(u"v"_s)}}, u"structured_query.order_by"_s);
    row("bad field path", {{u"orderBy"_s, QJsonArray{order(u"a..b"_s)}}}, u"a..b"_s);
    row("negative limit", {{u"limit"_s, -1}}, u"limit"_s);
    row("fractional limit", {{u"limit"_s, 1.5}}, u"Invalid value at 'structured_query.limit'"_s);
    // 4294967296 is 2^32, one past the 32-bit unsigned range.
    row("limit beyond 32 bits", {{u"limit"_s, 4294967296.0}}, u"Invalid value at 'structured_query.limit'"_s);
    row("negative offset", {{u"offset"_s, -3}}, u"offset"_s);
    row("start cursor", {{u"startAt"_s, QJsonObject{{u"values"_s, QJsonArray{}}}}},
        u"Unsupported query clause \"startAt\""_s);
    row("projection", {{u"select"_s, QJsonObject{}}}, u"Unsupported query clause \"select\""_s);
    // Clause names are matched by exact case, so "orderby" is an unknown name.
    row("misspelt clause", {{u"orderby"_s, QJsonArray{}}},
        u"Invalid JSON payload received. Unknown name \"orderby\" at 'structured_query': Cannot find field."_s);
    row("filter on the document name",
        {{u"where"_s, QJsonObject{{u"fieldFilter"_s,
                                   QJsonObject{{u"field"_s, QJsonObject{{u"fieldPath"_s, u"__name__"_s}}},
                                               {u"op"_s, u"EQUAL"_s},
                                               {u"value"_s, QJsonObject{{u"referenceValue"_s, u"x"_s}}}}}}}},
        u"document name"_s);
}

void tst_LocalcloudQuery::refusedQueries()
{
    QFETCH(QJsonObject, clauses);
    QFETCH(QString, message);
    QJsonObject query = clauses;
    query.insert(u"from"_s, QJsonArray{QJsonObject{{u"collectionId"_s, u"values"_s}}});
    const CloudReply reply =
        m_cloud->call("POST", CloudCaller::documents() + "/Aptitude/kinds:runQuery",
                      QJsonDocument(QJsonObject{{u"structuredQuery"_s, query}}).toJson(), m_token);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorStatus(), u"INVALID_ARGUMENT"_s);
    // Messages are compared by fragment. The full message is printed on failure.
    QVERIFY2(reply.errorMessage().contains(message), qPrintable(reply.errorMessage()));
}

QTEST_GUILESS_MAIN(tst_LocalcloudQuery)
#include "tst_localcloud_query.moc"
