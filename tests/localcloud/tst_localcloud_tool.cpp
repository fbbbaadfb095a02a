// The velnor-cloud command itself: its errors, a damaged store, and what it does to the data folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the tool's path from VELNOR_BIN_DIR. When the variable is unset the result is
// "/velnor-cloud", which initTestCase reports by printing the path it failed to find.
QString tool()
{
    return qEnvironmentVariable("VELNOR_BIN_DIR") + u"/velnor-cloud"_s;
}

// Outcome of one run of the tool. exitCode stays -1 when the process crashed or was killed, so a
// hang or a crash never passes as any expected code.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool, feeds input to its standard input and closes it, so a password prompt that
// reads a line then sees end of input. A run longer than 60 seconds is killed, which makes the
// exit status abnormal and the code -1. Both outputs are decoded with the local 8-bit codec.
Run run(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(tool(), args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Succeeds only if the file opened and every byte was written. Empty content counts as written
    // (0 == 0), which the error rows rely on when they need no input file.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QFileDevice::Permissions mode(int octal)
{
    // Owner bits also as "user" bits: QFileInfo reports both for the files of the running user.
    const int owner = (octal >> 6) & 7;
    // For 0644, owner 6 gives 0x6000 | 0x600, group 4 gives 0x40 and others 4 gives 0x4. Group
    // lands in bits 4-6 and others in bits 0-2.
    return QFileDevice::Permissions((owner << 12) | (owner << 8) | (((octal >> 3) & 7) << 4) | (octal & 7));
}

} // namespace

class tst_LocalcloudTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void errorsSpeakPlainly_data();
    void errorsSpeakPlainly();
    void damagedStoreIsNamedAndKept_data();
    void damagedStoreIsNamedAndKept();
    void dataFolderKeepsItsOtherFiles_data();
    void dataFolderKeepsItsOtherFiles();

private:
    // Shared data folder for the error cases. It holds the account made in initTestCase and the
    // input.json that each row rewrites.
    QTemporaryDir m_dir;
};

void tst_LocalcloudTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(tool()), qPrintable(tool()));
    // Creates the account that the "taken address" row collides with. The password comes on
    // standard input, ended by a newline.
    const Run made = run({u"add-user"_s, u"taken@example.com"_s, u"--data"_s, m_dir.path()}, "secret-1\n");
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
}

void tst_LocalcloudTool::errorsSpeakPlainly_data()
{
    // $FILE stands for a file holding `file`.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // how standard error starts
    QTest::addColumn<bool>("usage");      // the full usage follows

    // The only row whose message is followed by the full usage text, which is detected by its
    // "Commands:" heading.
    QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << QByteArray() << QByteArray() << 2
                                     << u"velnor-cloud: unknown command 'frobnicate'\n"_s << true;
    QTest::newRow("import without a file") << QStringList{u"import"_s} << QByteArray() << QByteArray() << 2
                                           << u"velnor-cloud: usage: velnor-cloud import FILE"_s << false;
    QTest::newRow("import of an array")
        << QStringList{u"import"_s, u"$FILE"_s} << QByteArray("[]") << QByteArray() << 1
        << u"velnor-cloud: $FILE must hold a JSON object of document paths and their fields"_s << false;
    // Only the start of the message is fixed here. The parser's own description follows the colon
    // and is not compared.
    QTest::newRow("import of broken JSON")
        << QStringList{u"import"_s, u"$FILE"_s} << QByteArray("{\"notes/a\":") << QByteArray() << 1
        << u"velnor-cloud: $FILE is not valid JSON: "_s << false;
    QTest::newRow("add-user with a bad address")
        << QStringList{u"add-user"_s, u"nobody.example.com"_s} << QByteArray() << QByteArray("secret-1\n")
        << 1 << u"velnor-cloud: 'nobody.example.com' is not a valid e-mail address\n"_s << false;
    QTest::newRow("add-user with a short password")
        << QStringList{u"add-user"_s, u"short@example.com"_s} << QByteArray() << QByteArray("abc\n") << 1
        << u"velnor-cloud: the password must be at least 6 characters long\n"_s << false;
    QTest::newRow("add-user of a taken address")
        << QStringList{u"add-user"_s, u"Taken@example.com"_s} << QByteArray() << QByteArray("secret-2\n") << 1
        << u"velnor-cloud: an account for Taken@example.com already exists\n"_s << false;
}

void tst_LocalcloudTool::errorsSpeakPlainly()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, usage);
    // Every row writes input.json, even with empty content. This way $FILE always names an
    // existing file, and the previous row's content is replaced.
    const QString path = m_dir.filePath(u"input.json"_s);
    QVERIFY(writeFile(path, file));
    args.replaceInStrings(u"$FILE"_s, path);
    message.replace(u"$FILE"_s, path);

    // --data goes after the command's own arguments, so each command must accept it in that
    // position.
    const Run result = run(args + QStringList{u"--data"_s, m_dir.path()}, input);
    QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
    QCOMPARE(result.err.contains(u"Commands:"_s), usage);
    QCOMPARE(result.exitCode, exitCode);
    // Errors must go only to standard error. Anything on standard output fails the row and is
    // printed.
    QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
}

void tst_LocalcloudTool::damagedStoreIsNamedAndKept_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("serve") << QStringList{u"serve"_s, u"--port"_s, u"0"_s} << QByteArray();
    QTest::newRow("add-user") << QStringList{u"add-user"_s, u"new@example.com"_s} << QByteArray("secret-1\n");
    QTest::newRow("import") << QStringList{u"import"_s, u"$FILE"_s} << QByteArray();
}

void tst_LocalcloudTool::damagedStoreIsNamedAndKept()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    // A fresh folder per row, because the store is damaged on purpose and must not affect the
    // other tests.
    QTemporaryDir dir;
    QVERIFY(run({u"add-user"_s, u"student@example.com"_s, u"--data"_s, dir.path()}, "secret-1\n").exitCode ==
            0);
    // Every page after the first (the header and the list of tables) overwritten.
    const QString store = dir.filePath(u"cloud.sqlite3"_s);
    QByteArray bytes = readFile(store);
    QVERIFY(bytes.size() > 4096);
    // Keeps the first 4096 bytes and fills the rest with 0xA5 at the same length. For example, a
    // 10000-byte store keeps 4096 bytes and gets 5904 filler bytes.
    bytes.replace(4096, bytes.size() - 4096, QByteArray(bytes.size() - 4096, '\xA5'));
    QVERIFY(writeFile(store, bytes));
    const QString file = dir.filePath(u"input.json"_s);
    QVERIFY(writeFile(file, R"({"notes/a": {"department": "A"}})"));
    args.replaceInStrings(u"$FILE"_s, file);

    // For serve, a server that starts instead of refusing would run into the 60-second limit in
    // run and end as -1, not 1.
    const Run result = run(args + QStringList{u"--data"_s, dir.path()}, input);
    QCOMPARE(result.exitCode, 1);
    for (const QString &part : {u"The store %1 is damaged"_s.arg(store), u"a copy of it from a backup"_s,
                                u"velnor-cloud never deletes it"_s})
        QVERIFY2(result.err.contains(part), qPrintable(result.err));
    // The tool must leave the damaged file exactly as written: not repaired, truncated or
    // replaced.
    QCOMPARE(readFile(store), bytes);
}

void tst_LocalcloudTool::dataFolderKeepsItsOtherFiles_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    // throughLink makes --data name a link to the folder instead of the folder itself. exitCode is
    // what the command must end with.
    QTest::newRow("import into the folder") << false << u"import"_s << 0;
    QTest::newRow("import through a link to the folder") << true << u"import"_s << 0;
    // The demo pictures go into a folder of their own, which a link must not replace.
    QTest::newRow("seed beside a linked demo folder") << false << u"seed"_s << 1;
}

void tst_LocalcloudTool::dataFolderKeepsItsOtherFiles()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX modes only.");
#else
    QFETCH(bool, throughLink);
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    // Builds the folder with a subfolder and files of set modes, plus a file and a folder outside
    // it. It then adds a link to the outside file and a demo link to the outside folder.
    QTemporaryDir parent;
    const QString folder = parent.filePath(u"folder"_s);
    const QString outside = parent.filePath(u"outside.txt"_s);
    const QString elsewhere = parent.filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(folder + u"/sub"_s));
    QVERIFY(QDir().mkpath(elsewhere));
    // What the owner keeps there, a link out of it, and its own modes.
    const QList<std::pair<QString, int>> kept{{folder + u"/run.sh"_s, 0755},
                                              {folder + u"/notes.txt"_s, 0644},
                                              {folder + u"/sub/inner.txt"_s, 0664},
                                              {folder + u"/sub"_s, 0755},
                                              {outside, 0644},
                                              {elsewhere, 0755}};
    for (const auto &[path, octal] : kept) {
        // Folders in the list already exist from mkpath and are only given their mode. Files are
        // written first and then given theirs.
        QVERIFY(QFileInfo(path).isDir() || writeFile(path, "kept\n"));
        QVERIFY(QFile::setPermissions(path, mode(octal)));
    }
    QVERIFY(QFile::link(outside, folder + u"/outside-link"_s));
    QVERIFY(QFile::link(elsewhere, folder + u"/demo"_s));
    // Set after the links are made inside it, so the test starts from 0755 and can see the tool
    // narrow it.
    QVERIFY(QFile::setPermissions(folder, mode(0755)));
    const QString data = throughLink ? parent.filePath(u"data"_s) : folder;
    if (throughLink)
        QVERIFY(QFile::link(folder, data));
    const QString file = parent.filePath(u"input.json"_s);
    QVERIFY(writeFile(file, R"({"notes/a": {"department": "A"}})"));

    const QStringList args = command == u"import" ? QStringList{command, file} : QStringList{command};
    const Run result = run(args + QStringList{u"--data"_s, data});
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    // Nothing may be written through the demo link into the folder it points to.
    QVERIFY(QDir(elsewhere).isEmpty());
    // Neither the owner's files nor the targets of the links may have their modes changed. Only
    // the folder and the store, checked below, are narrowed.
    for (const auto &[path, octal] : kept)
        QVERIFY2(QFileInfo(path).permissions() == mode(octal), qPrintable(path));
    // The folder itself and the store are its owner's alone.
    QCOMPARE(QFileInfo(folder).permissions(), mode(0700));
    QCOMPARE(QFileInfo(folder + u"/cloud.sqlite3"_s).permissions(), mode(0600));
    // When run through a link, the link must still be a link afterwards, not replaced by a real
    // folder.
    QVERIFY(QFileInfo(data).isSymLink() == throughLink);
#endif
}

QTEST_GUILESS_MAIN(tst_LocalcloudTool)
#include "tst_localcloud_tool.moc"
