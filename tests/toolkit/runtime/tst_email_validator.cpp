/*
 * Table-driven Qt test for EmailValidator::validate. validate_data builds one row per address with
 * the verdict it expects, and validate fetches each row and compares. The accepted rows cover the
 * symbols allowed before the @, kept capitals, a domain with no dot, and a 63-character label. The
 * rejected rows cover whitespace anywhere, non-ASCII characters, a wrong count of @, and domain
 * labels that are empty, hyphen-edged, 64 characters long or hold an underscore.
 */
#include "velnor/toolkit/email_validator.h"

#include <QTest>

using namespace Qt::StringLiterals;
using velnor::toolkit::EmailValidator;

class TestEmailValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validate_data();
    void validate();
};

void TestEmailValidator::validate_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << u"student@example.com"_s << true;
    QTest::newRow("capitals kept") << u"New.Student@Example.COM"_s << true;
    QTest::newRow("every symbol allowed before @") << u"a.!#$%&'*+/=?^_`{|}~-z@example.com"_s << true;
    QTest::newRow("domain without a dot") << u"student@localhost"_s << true;
    QTest::newRow("label with inner hyphen") << u"a@my-college.edu"_s << true;
    // 63 x's puts the label exactly at the accepted length; the "label of 64" row is the same
    // address one character longer and must fail.
    QTest::newRow("label of 63") << u"a@"_s + QString(63, u'x') + u".com"_s << true;

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("no @") << u"student.example.com"_s << false;
    QTest::newRow("two @") << u"a@b@example.com"_s << false;
    QTest::newRow("nothing before @") << u"@example.com"_s << false;
    QTest::newRow("nothing after @") << u"student@"_s << false;
    QTest::newRow("leading space") << u" student@example.com"_s << false;
    QTest::newRow("trailing space") << u"student@example.com "_s << false;
    QTest::newRow("trailing line break") << u"student@example.com\n"_s << false;
    QTest::newRow("line break inside") << u"stu\ndent@example.com"_s << false;
    QTest::newRow("space inside") << u"stu dent@example.com"_s << false;
    // The escapes are a non-ASCII letter and a non-ASCII digit, so letters and digits count only
    // when they are ASCII.
    QTest::newRow("non-ASCII letter") << u"\u00e9l\u00e8ve@example.com"_s << false;
    QTest::newRow("non-ASCII digit") << u"student\u0663@example.com"_s << false;
    QTest::newRow("label starts with hyphen") << u"a@-example.com"_s << false;
    QTest::newRow("label ends with hyphen") << u"a@example-.com"_s << false;
    QTest::newRow("empty label") << u"a@example..com"_s << false;
    QTest::newRow("trailing dot") << u"a@example.com."_s << false;
    QTest::newRow("label of 64") << u"a@"_s + QString(64, u'x') + u".com"_s << false;
    QTest::newRow("underscore in domain") << u"a@my_college.edu"_s << false;
}

void TestEmailValidator::validate()
{
    QFETCH(QString, email);
    QFETCH(bool, valid);
    // validate is called as a static function; its result must equal the row's flag exactly.
    QCOMPARE(EmailValidator::validate(email), valid);
}

QTEST_GUILESS_MAIN(TestEmailValidator)
#include "tst_email_validator.moc"
