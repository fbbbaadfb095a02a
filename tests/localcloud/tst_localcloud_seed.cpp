/*
 * Checks how an in-process Service seeds its demo content. initTestCase seeds a fresh store once;
 * the first tests sign in as the returned demo student, walk the catalogue (departments, subjects
 * and content, then courses and topics, then carousel slides) and open the PDF and PNG files it
 * points to. The later tests use stores of their own to check when seeding happens. Qt Test runs
 * the slots in declaration order, and catalogueHasTheExpectedShape and list() depend on the token
 * stored by demoStudentSignsInAndReadsOwnProfile.
 */
#include "cloud_caller.h"

#include <velnor/localcloud/importer.h>

#include <QImage>
#include <QJsonArray>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using velnor::localcloud::Service;

class tst_LocalcloudSeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demoStudentSignsInAndReadsOwnProfile();
    void catalogueHasTheExpectedShape();
    void documentsAreReadablePdfs();
    void picturesArePngs();
    void slideTextStaysInsideTheSidebarPage();
    void secondSeedDoesNothing();
    void storeWithAccountsGetsTheCatalogueAndOneDemoStudent();
    void demoStudentMadeEarlierIsKept();
    void storeWithACatalogueIsLeftAlone_data();
    void storeWithACatalogueIsLeftAlone();
    void switchedOffStoreStaysEmpty_data();
    void switchedOffStoreStaysEmpty();

private:
    // Lists one collection under the documents root with the stored token. A reply without
    // "documents" yields an empty array.
    QJsonArray list(const QByteArray &relative)
    {
        const CloudReply reply = m_cloud->call("GET", CloudCaller::documents() + '/' + relative, {}, m_token);
        return reply.object().value(u"documents").toArray();
    }
    // Reads fields.name.kind as text. It returns an empty string when any step is missing, so
    // absence and emptiness look the same; timestamps need kind "timestampValue".
    static QString field(const QJsonValue &doc, const QString &name, const QString &kind = u"stringValue"_s)
    {
        return doc.toObject().value(u"fields").toObject().value(name).toObject().value(kind).toString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Service> m_service;
    std::unique_ptr<CloudCaller> m_cloud;
    std::optional<velnor::localcloud::DemoAccount> m_account;
    QString m_token;
};

void tst_LocalcloudSeed::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_service = std::make_unique<Service>(m_dir.path());
    QVERIFY(m_service->isOpen());
    m_cloud = std::make_unique<CloudCaller>(*m_service);
    // Seeds once for all the tests that share this store. An empty result means nothing was
    // seeded.
    m_account = m_service->seedDemoContentIfEmpty();
    QVERIFY(m_account);
}

void tst_LocalcloudSeed::demoStudentSignsInAndReadsOwnProfile()
{
    QCOMPARE(m_account->email, u"demo@velnor.local"_s);
    QVERIFY(m_account->password.size() >= 8);
    const CloudReply reply = m_cloud->auth(
        "signInWithPassword", {{u"email"_s, m_account->email}, {u"password"_s, m_account->password}});
    QCOMPARE(reply.status, 200);
    // Later tests read the catalogue with this token.
    m_token = reply.object().value(u"idToken").toString();

    const CloudReply profile =
        m_cloud->call("GET", CloudCaller::documents() + "/users/demo@velnor.local", {}, m_token);
    QCOMPARE(profile.status, 200);
    QVERIFY(!field(profile.object(), u"FullName"_s).isEmpty());
    QCOMPARE(field(profile.object(), u"Email"_s), m_account->email);
    // The mobile number must be exactly ten digits.
    QVERIFY(QRegularExpression(u"^\\d{10}$"_s).match(field(profile.object(), u"MobileNumber"_s)).hasMatch());
    QVERIFY(!field(profile.object(), u"college/University"_s).isEmpty());
}

void tst_LocalcloudSeed::catalogueHasTheExpectedShape()
{
    QVERIFY(!m_token.isEmpty());
    const QJsonArray departments = list("notes");
    QVERIFY(departments.size() >= 3);
    int plainTextDates = 0, pdf = 0, ppt = 0;
    for (const QJsonValue &dept : departments) {
        QVERIFY(!field(dept, u"department"_s).isEmpty());
        QVERIFY(field(dept, u"bannerUrl"_s).startsWith(u"file://"));
        const QString id = dept.toObject().value(u"name").toString().section(u'/', -1);
        const QJsonArray subjects = list("notes/" + id.toUtf8() + "/subjects");
        QVERIFY(!subjects.isEmpty());
        for (const QJsonValue &subject : subjects) {
            QVERIFY(!field(subject, u"subject"_s).isEmpty());
            const QString sid = subject.toObject().value(u"name").toString().section(u'/', -1);
            const QJsonArray notes = list("notes/" + id.toUtf8() + "/subjects/" + sid.toUtf8() + "/content");
            QVERIFY(!notes.isEmpty());
            for (const QJsonValue &note : notes) {
                QVERIFY(!field(note, u"content"_s).isEmpty());
                QVERIFY(field(note, u"fileURL"_s).startsWith(u"file://"));
                // Comparisons add 0 or 1, counting notes of each type.
                pdf += field(note, u"type"_s) == u"pdf";
                ppt += field(note, u"type"_s) == u"ppt";
                // A note without a timestamp date must carry the date as text instead. Exactly one
                // such note is expected.
                if (field(note, u"uploadedDate"_s, u"timestampValue"_s).isEmpty()) {
                    QVERIFY(!field(note, u"uploadedDate"_s).isEmpty());
                    ++plainTextDates;
                }
            }
        }
    }
    QCOMPARE(plainTextDates, 1);
    QVERIFY(pdf > 0 && ppt > 0);

    const QJsonArray courses = list("Aptitude");
    QVERIFY(courses.size() >= 2);
    int withoutFile = 0;
    for (const QJsonValue &course : courses) {
        QVERIFY(!field(course, u"course_name"_s).isEmpty());
        const QString id = course.toObject().value(u"name").toString().section(u'/', -1);
        for (const QJsonValue &topic : list("Aptitude/" + id.toUtf8() + "/topics")) {
            QVERIFY(!field(topic, u"topic_name"_s).isEmpty());
            QVERIFY(!field(topic, u"uploadedDate"_s, u"timestampValue"_s).isEmpty());
            // Counts topics with no "fileUrl" field. Exactly one is expected.
            withoutFile += !topic.toObject().value(u"fields").toObject().contains(u"fileUrl");
        }
    }
    QCOMPARE(withoutFile, 1);
    // "%20" is the encoded space in the collection name "Carousel Ads".
    const QJsonArray slides = list("Carousel%20Ads");
    QVERIFY(slides.size() >= 3 && slides.size() <= 4);
}

void tst_LocalcloudSeed::documentsAreReadablePdfs()
{
    const QJsonArray topics = list("Aptitude/quantitative/topics");
    QVERIFY(!topics.isEmpty());
    const QJsonValue topic = topics.first();
    const QString path = QUrl(field(topic, u"fileUrl"_s)).toLocalFile();
    // The file must lie under "demo" in this store's directory.
    QVERIFY(path.startsWith(m_dir.path() + u"/demo/"_s));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QVERIFY(pdf.pageCount() >= 3);
    QVERIFY(pdf.getAllText(0).text().contains(field(topic, u"topic_name"_s)));
    // After whitespace is collapsed, page two must hold more than 200 characters of text.
    QVERIFY(pdf.getAllText(1).text().simplified().size() > 200);
}

void tst_LocalcloudSeed::picturesArePngs()
{
    for (const QJsonValue &slide : list("Carousel%20Ads")) {
        const QImage image(QUrl(field(slide, u"image"_s)).toLocalFile(), "PNG");
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > image.height());
    }
    const QImage banner(QUrl(field(list("notes").first(), u"bannerUrl"_s)).toLocalFile(), "PNG");
    QVERIFY(!banner.isNull());
}

void tst_LocalcloudSeed::slideTextStaysInsideTheSidebarPage()
{
    // The sidebar's carousel page is 172 × 150 and covers it with the picture: what lies outside the
    // middle part of that shape is cut off.
    const QSizeF page(172, 150);
    for (const QJsonValue &slide : list("Carousel%20Ads")) {
        const QImage image = QImage(QUrl(field(slide, u"image"_s)).toLocalFile(), "PNG")
                                 .convertToFormat(QImage::Format_ARGB32);
        // The larger of the two ratios fills the page and crops the rest. For a 1032×600 image,
        // max(172/1032, 150/600) = 0.25, shown = 688×600, so x from 172 to 860 is kept.
        const qreal scale = qMax(page.width() / image.width(), page.height() / image.height());
        const QSizeF shown = page / scale;
        const QRectF kept(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2),
                          shown);
        // The text is the picture's only pure white.
        int whitePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != 0xFFFFFFFFu)
                    continue;
                ++whitePixels;
                // Tests the pixel's centre, so a pixel on the edge of the kept area counts as
                // inside.
                QVERIFY2(kept.contains(QPointF(x + 0.5, y + 0.5)),
                         qPrintable(u"text cut at %1,%2"_s.arg(x).arg(y)));
            }
        }
        // A slide with no white at all fails, so the check cannot pass with nothing in it.
        QVERIFY(whitePixels > 0);
    }
}

void tst_LocalcloudSeed::secondSeedDoesNothing()
{
    QVERIFY(!m_service->seedDemoContent().catalogue);
    // A new Service on the same directory must also find the catalogue and seed nothing.
    Service reopened(m_dir.path());
    const auto again = reopened.seedDemoContent();
    QVERIFY(!again.catalogue);
    QVERIFY(!again.student);
}

void tst_LocalcloudSeed::storeWithAccountsGetsTheCatalogueAndOneDemoStudent()
{
    // A newcomer who added an account first still gets the demo catalogue and the demo student.
    QTemporaryDir dir;
    Service service(dir.path());
    CloudCaller cloud(service);
    const QString token = cloud.tokenFor(u"first@example.com"_s);
    QVERIFY(!token.isEmpty());
    const auto demo = service.seedDemoContent();
    QVERIFY(demo.catalogue);
    QVERIFY(demo.student);
    const CloudReply departments = cloud.call("GET", CloudCaller::documents() + "/notes", {}, token);
    QCOMPARE(departments.status, 200);
    // A fresh seed is expected to give exactly four departments.
    QCOMPARE(departments.object().value(u"documents").toArray().size(), 4);
    const CloudReply signIn = cloud.auth(
        "signInWithPassword", {{u"email"_s, demo.student->email}, {u"password"_s, demo.student->password}});
    QCOMPARE(signIn.status, 200);

    // The next start finds the catalogue: no second catalogue, no second demo student.
    Service next(dir.path());
    // Reopened on the same directory: the demo student made before must still sign in with the
    // same password.
    const auto again = next.seedDemoContent();
    QVERIFY(!again.catalogue);
    QVERIFY(!again.student);
    QCOMPARE(CloudCaller(next)
                 .auth("signInWithPassword",
                       {{u"email"_s, demo.student->email}, {u"password"_s, demo.student->password}})
                 .status,
             200);
}

void tst_LocalcloudSeed::demoStudentMadeEarlierIsKept()
{
    QTemporaryDir dir;
    Service service(dir.path());
    CloudCaller cloud(service);
    const QString token = cloud.tokenFor(u"demo@velnor.local"_s, u"chosen-before"_s);
    QVERIFY(!token.isEmpty());
    const auto demo = service.seedDemoContent();
    QVERIFY(demo.catalogue);
    // An account already at the demo address is kept as it is. No student is reported, and its
    // password is unchanged.
    QVERIFY(!demo.student);
    const CloudReply reply = cloud.auth(
        "signInWithPassword", {{u"email"_s, u"demo@velnor.local"_s}, {u"password"_s, u"chosen-before"_s}});
    QCOMPARE(reply.status, 200);
    // Its profile is its own to write: none was made for it.
    QCOMPARE(cloud.call("GET", CloudCaller::documents() + "/users/demo@velnor.local", {}, token).status, 404);
}

void tst_LocalcloudSeed::storeWithACatalogueIsLeftAlone_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("seeded");
    // Any document in the notes, Aptitude or "Carousel Ads" collections blocks seeding, even one
    // only in a subcollection below notes.
    QTest::newRow("a department") << u"notes/mine"_s << false;
    QTest::newRow("only a subject below a department") << u"notes/mine/subjects/s"_s << false;
    QTest::newRow("a course") << u"Aptitude/mine"_s << false;
    QTest::newRow("a slide") << u"Carousel Ads/mine"_s << false;
    // A profile alone and a lookalike collection name do not count as a catalogue, so both parts
    // are seeded.
    QTest::newRow("only a profile") << u"users/someone@example.com"_s << true;
    QTest::newRow("a collection named like the catalogue") << u"notes2/x"_s << true;
}

void tst_LocalcloudSeed::storeWithACatalogueIsLeftAlone()
{
    QFETCH(QString, path);
    QFETCH(bool, seeded);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"import.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{path, QJsonObject{{u"name"_s, u"kept"_s}}}}).toJson());
    file.close();
    QString error;
    // The import must write exactly one document.
    QCOMPARE(velnor::localcloud::Importer::importFile(dir.path(), file.fileName(), &error), 1);

    Service service(dir.path());
    const auto demo = service.seedDemoContent();
    QCOMPARE(demo.catalogue, seeded);
    QCOMPARE(demo.student.has_value(), seeded);
}

void tst_LocalcloudSeed::switchedOffStoreStaysEmpty_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::newRow("off") << QByteArray("off");
    QTest::newRow("0") << QByteArray("0");
    QTest::newRow("OFF with blanks") << QByteArray(" OFF ");
}

void tst_LocalcloudSeed::switchedOffStoreStaysEmpty()
{
    QFETCH(QByteArray, setting);
    QTemporaryDir dir;
    qputenv("VELNOR_DEMO_CONTENT", setting);
    Service service(dir.path());
    // The variable is unset right after construction, yet seeding stays off. So only its value at
    // construction counts here.
    qunsetenv("VELNOR_DEMO_CONTENT");
    const auto off = service.seedDemoContent();
    QVERIFY(!off.catalogue);
    QVERIFY(!off.student);
    // Asked for by name, as the tool's seed command does, it seeds after all.
    service.setDemoContent(true);
    QVERIFY(service.seedDemoContent().catalogue);
}

QTEST_MAIN(tst_LocalcloudSeed)
#include "tst_localcloud_seed.moc"
