/*
 * Fills an empty store with demo content: a fixed catalogue of departments, subjects and notes
 * under notes/, aptitude courses and topics under Aptitude/, and three carousel slides, with the
 * pictures and PDFs drawn by DemoArtwork into a demo folder. All files are drawn and every
 * document is collected in memory first, without the database lock. Only then, under the lock and
 * inside one transaction, is the emptiness check repeated, a demo student account made and each
 * document written. Any failure returns an empty DemoSeed and the transaction rolls back. On
 * success the account is returned only when it was newly created.
 */
#include "demo_seeder.h"

#include "accounts.h"
#include "database.h"
#include "demo_artwork.h"
#include "document_store.h"

#include "velnor/values/rfc3339.h"

#include <QColor>
#include <QGuiApplication>
#include <QMutexLocker>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

struct Note
{
    QString title;
    QString type;
};
struct Subject
{
    QString id;
    QString name;
    QList<Note> notes;
};
struct Department
{
    QString id;
    QString name;
    QColor color;
    QList<Subject> subjects;
};
struct Topic
{
    QString name;
    // A topic with hasFile false gets no PDF and no fileUrl field.
    bool hasFile = true;
};
struct Course
{
    QString id;
    QString name;
    QColor color;
    QList<Topic> topics;
};

// Wraps text in a typed value object of the form {"stringValue": s}.
QJsonObject str(const QString &s)
{
    return {{u"stringValue"_s, s}};
}

QJsonObject stamp(int year, int month, int day, int hour, int minute)
{
    // For example, stamp(2024, 2, 2, 9, 30) first gives "2024-02-02T09:30:00Z", which is then
    // parsed and printed again through the RFC 3339 helpers so the stored text has their form.
    const QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:00Z", year, month, day, hour, minute);
    return {{u"timestampValue"_s,
             QString::fromLatin1(values::timestampToRfc3339(*values::timestampFromRfc3339(text)))}};
}

const QList<Department> &departments()
{
    static const QList<Department> list = {
        {u"computer-science"_s,
         u"Computer Science and Engineering"_s,
         QColor(0x1565C0),
         {{u"data-structures"_s,
           u"Data Structures"_s,
           {{u"Arrays and Linked Lists"_s, u"pdf"_s}, {u"Trees and Graphs"_s, u"ppt"_s}}},
          {u"operating-systems"_s,
           u"Operating Systems"_s,
           {{u"Processes and Scheduling"_s, u"pdf"_s}, {u"Memory Management"_s, u"pdf"_s}}}}},
        {u"electrical"_s,
         u"Electrical Engineering"_s,
         QColor(0xEF6C00),
         {{u"circuit-theory"_s,
           u"Circuit Theory"_s,
           {{u"Kirchhoff's Laws"_s, u"pdf"_s}, {u"Network Theorems"_s, u"ppt"_s}}},
          {u"power-systems"_s, u"Power Systems"_s, {{u"Transmission Lines"_s, u"pdf"_s}}}}},
        {u"mechanical"_s,
         u"Mechanical Engineering"_s,
         QColor(0x2E7D32),
         {{u"thermodynamics"_s,
           u"Thermodynamics"_s,
           {{u"Laws of Thermodynamics"_s, u"pdf"_s}, {u"Heat Engines"_s, u"ppt"_s}}},
          {u"fluid-mechanics"_s, u"Fluid Mechanics"_s, {{u"Bernoulli's Equation"_s, u"pdf"_s}}}}},
        {u"civil"_s,
         u"Civil Engineering"_s,
         QColor(0x6A1B9A),
         {{u"structural-analysis"_s,
           u"Structural Analysis"_s,
           {{u"Beams and Bending Moments"_s, u"pdf"_s}, {u"Trusses"_s, u"pdf"_s}}},
          {u"surveying"_s, u"Surveying"_s, {{u"Levelling"_s, u"ppt"_s}}}}},
    };
    return list;
}

const QList<Course> &courses()
{
    static const QList<Course> list = {
        {u"quantitative"_s,
         u"Quantitative Aptitude"_s,
         QColor(0x00838F),
         {{u"Percentages"_s}, {u"Ratio and Proportion"_s}, {u"Time and Work"_s}}},
        {u"reasoning"_s,
         u"Logical Reasoning"_s,
         QColor(0xAD1457),
         {{u"Blood Relations"_s}, {u"Seating Arrangement"_s, false}, {u"Syllogisms"_s}}},
        {u"verbal"_s,
         u"Verbal Ability"_s,
         QColor(0x4E342E),
         {{u"Synonyms and Antonyms"_s}, {u"Reading Comprehension"_s}}},
    };
    return list;
}

// Lower-cases the text and turns each run of non-letter, non-digit characters into one hyphen; for
// example, "Kirchhoff's Laws" becomes "kirchhoff-s-laws".
QString slug(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber())
            out += c;
        else if (!out.endsWith(u'-'))
            out += u'-';
    }
    return out;
}

} // namespace

DemoSeeder::DemoSeeder(Database &db, DocumentStore &store, Accounts &accounts, const QString &dataDir)
    : m_db(db), m_store(store), m_accounts(accounts), m_dataDir(dataDir)
{}

QString DemoSeeder::generatePassword()
{
    // The sets leave out I, O, l, 0 and 1; 10 letters, one digit and one symbol give a
    // 12-character password.
    static constexpr char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    static constexpr char digits[] = "23456789";
    static constexpr char symbols[] = "@$!%*?&";
    const auto pick = [](const char *set, size_t size) {
        // randombytes_uniform returns an unbiased value in [0, size); sizeof minus 1 drops the
        // terminating NUL from each set.
        return QLatin1Char(set[randombytes_uniform(quint32(size))]);
    };
    QString password;
    for (int i = 0; i < 10; ++i)
        password += pick(letters, sizeof letters - 1);
    // A digit and a symbol at random places, so the password also passes the registration rules.
    password.insert(qsizetype(randombytes_uniform(quint32(password.size() + 1))),
                    pick(digits, sizeof digits - 1));
    password.insert(qsizetype(randombytes_uniform(quint32(password.size() + 1))),
                    pick(symbols, sizeof symbols - 1));
    return password;
}

bool DemoSeeder::put(const QString &parent, const QString &id, const QJsonObject &fields)
{
    // Only Created counts as success: a document already at that path also fails the seed.
    const auto result = m_store.write(parent, id, fields, true, nullptr);
    if (result != DocumentStore::Write::Created)
        m_failed = true;
    // m_failed is sticky, so once any put fails, every later put also returns false.
    return !m_failed;
}

bool DemoSeeder::catalogueIsEmpty()
{
    for (const QString &collection : {u"notes"_s, u"Aptitude"_s, u"Carousel Ads"_s}) {
        bool ok = false;
        // A lookup that could not answer (ok false) counts as not empty, so seeding is skipped
        // rather than risked.
        if (m_store.holdsAnyUnder(collection, &ok) || !ok)
            return false;
    }
    return true;
}

DemoSeed DemoSeeder::seedIfEmpty()
{
    if (!catalogueIsEmpty())
        return {};
    // DemoArtwork paints text, which needs fonts, so without a QGuiApplication no demo content is
    // made at all.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qWarning("velnor-cloud: demo content needs a QGuiApplication for its pictures and documents");
        return {};
    }
    DemoArtwork art(m_dataDir + u"/demo"_s);
    QList<std::pair<QString, QJsonObject>> docs;
    // Counts across all departments, from 1 up to 13 for this catalogue, and drives the dates
    // below.
    int noteNumber = 0;
    for (const Department &dept : departments()) {
        const QString deptPath = u"notes/"_s + dept.id;
        docs.append(
            {deptPath,
             {{u"department"_s, str(dept.name)},
              {u"bannerUrl"_s, str(art.banner(u"banner-%1.png"_s.arg(dept.id), dept.name, dept.color))}}});
        for (const Subject &subject : dept.subjects) {
            const QString subjectPath = deptPath + u"/subjects/"_s + subject.id;
            docs.append({subjectPath, {{u"subject"_s, str(subject.name)}}});
            for (qsizetype i = 0; i < subject.notes.size(); ++i) {
                const Note &note = subject.notes[i];
                ++noteNumber;
                const QString file = u"notes-%1-%2.pdf"_s.arg(subject.id, slug(note.title));
                const QString url =
                    art.document(file, note.title, subject.name,
                                 {u"Overview"_s, u"Key ideas"_s, u"Worked example"_s, u"Summary"_s});
                // One date is plain text, as older uploads were stored.
                const QJsonObject date = noteNumber == 3
                                             ? str(u"12 March 2024"_s)
                                             : stamp(2024, 1 + noteNumber % 12, 1 + noteNumber, 9, 30);
                // Note ids restart at note-1 within each subject, while the file names come from
                // the subject id and the slug of the title.
                docs.append({subjectPath + u"/content/note-%1"_s.arg(i + 1),
                             {{u"content"_s, str(note.title)},
                              {u"uploadedDate"_s, date},
                              {u"fileURL"_s, str(url)},
                              {u"type"_s, str(note.type)}}});
            }
        }
    }
    for (const Course &course : courses()) {
        const QString coursePath = u"Aptitude/"_s + course.id;
        docs.append({coursePath,
                     {{u"course_name"_s, str(course.name)},
                      {u"bannerUrl"_s,
                       str(art.banner(u"banner-%1.png"_s.arg(course.id), course.name, course.color))}}});
        for (qsizetype i = 0; i < course.topics.size(); ++i) {
            const Topic &topic = course.topics[i];
            QJsonObject fields{{u"topic_name"_s, str(topic.name)},
                               {u"uploadedDate"_s, stamp(2024, 7, 9 + int(i), 8, 5)}};
            if (topic.hasFile) {
                const QString file = u"aptitude-%1-%2.pdf"_s.arg(course.id, slug(topic.name));
                fields.insert(u"fileUrl"_s,
                              str(art.document(file, topic.name, course.name,
                                               {u"Concepts"_s, u"Shortcuts"_s, u"Practice set"_s})));
            }
            docs.append({coursePath + u"/topics/topic-%1"_s.arg(i + 1), fields});
        }
    }
    const QList<std::tuple<QString, QString, QColor>> slides = {
        {u"Learn anywhere"_s, u"All your department notes in one place"_s, QColor(0x805306)},
        {u"Crack the aptitude round"_s, u"Topic-wise practice material"_s, QColor(0x1565C0)},
        {u"Exam season?"_s, u"Revise with concise PDF notes"_s, QColor(0x2E7D32)},
    };
    for (qsizetype i = 0; i < slides.size(); ++i) {
        const auto &[headline, line, color] = slides[i];
        docs.append({u"Carousel Ads/slide-%1"_s.arg(i + 1),
                     {{u"image"_s, str(art.slide(u"slide-%1.png"_s.arg(i + 1), headline, line, color))}}});
    }
    // The files are checked before any lock is taken, so the store is left untouched when any
    // picture or PDF failed.
    if (art.hasFailed()) {
        qWarning("velnor-cloud: the demo files could not be written");
        return {};
    }

    // The password is generated before the lock is taken, which keeps random generation outside
    // the critical section.
    DemoAccount account{QString::fromLatin1(demoEmail), generatePassword()};
    // The recursive lock is held until return, covering the transaction and every write made
    // through m_store and m_accounts.
    QMutexLocker lock(&m_db.lock());
    Transaction tx(m_db);
    // Checked again under the lock: another caller may have seeded meanwhile.
    if (!tx.isActive() || !catalogueIsEmpty())
        return {};
    QString error;
    const bool studentMade = m_accounts.create(account.email, account.password, &error).has_value();
    // EMAIL_EXISTS means a demo student is already there; the seed continues without it, and any
    // other error stops the seed.
    if (!studentMade && error != u"EMAIL_EXISTS"_s)
        return {};
    for (const auto &[path, fields] : std::as_const(docs)) {
        // Splits at the last slash: "notes/computer-science" gives parent "notes" and id
        // "computer-science", and deeper paths keep everything before their last segment as the
        // parent.
        const qsizetype slash = path.lastIndexOf(u'/');
        if (!put(path.left(slash), path.mid(slash + 1), fields))
            return {};
    }
    // A demo student made earlier keeps its password and profile; a profile already there stays too.
    const QJsonObject profile{{u"FullName"_s, str(u"Demo Student"_s)},
                              {u"Email"_s, str(account.email)},
                              {u"MobileNumber"_s, str(u"9876543210"_s)},
                              {u"college/University"_s, str(u"VELNOR Institute of Technology"_s)}};
    // Only Failed stops the seed, so a profile that is already there is accepted.
    if (studentMade &&
        m_store.write(u"users"_s, account.email, profile, true, nullptr) == DocumentStore::Write::Failed)
        return {};
    // If the commit fails, Transaction has already rolled back, so neither the account nor any
    // document remains.
    if (!tx.commit())
        return {};
    // The seed is reported done either way, but the password is returned only for a student made
    // in this call.
    return {true, studentMade ? std::optional(account) : std::nullopt};
}

} // namespace velnor::localcloud::detail
