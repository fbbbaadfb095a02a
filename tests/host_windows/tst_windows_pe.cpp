// What velnor_windows.exe declares to Windows, read from the cross-built file with a PE parser.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// Each slot checks one group of facts that pe_facts.py extracts from the built executable. All of
// them read the single JSON object loaded in initTestCase, so none of them can run if that step
// fails.
class WindowsPeTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headers();
    void exportsByOrdinal();
    void loadTimeImports();
    void versionBlock();
    void versionStrings_data();
    void versionStrings();
    void icon();
    void manifest();
    void onlyTheseResources();

private:
    QJsonObject resource(int type) const;

    // Parsed output of the parser script; written once by initTestCase and only read afterwards.
    QJsonObject m_facts;
};

void WindowsPeTest::initTestCase()
{
    QProcess parser;
    // The script path and the executable path are compile-time macros joined to literals by
    // string-literal concatenation; the executable's path is the script's only argument.
    parser.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELNOR_SOURCE_DIR "/tests/host_windows/pe_facts.py"),
                  QStringLiteral(VELNOR_WINDOWS_BUILD_DIR "/bin/velnor_windows.exe")});
    // Waits at most 60 seconds, so a hanging parser fails the whole test case before any slot
    // runs.
    QVERIFY(parser.waitForFinished(60000));
    // The script's stderr becomes the failure message, so a parse error shows its own reason.
    QVERIFY2(parser.exitCode() == 0, parser.readAllStandardError().constData());
    // Output that is not JSON, or not a JSON object, gives an empty object, which the next check
    // rejects.
    m_facts = QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
    QVERIFY(!m_facts.isEmpty());
}

// Returns the first resource entry whose type matches. With no match it returns an empty object,
// so the callers' comparisons fail on zero or empty values instead of crashing.
QJsonObject WindowsPeTest::resource(int type) const
{
    const QJsonArray resources = m_facts.value(u"resources").toArray();
    for (const QJsonValue &entry : resources)
        if (entry.toObject().value(u"type").toInt() == type)
            return entry.toObject();
    return {};
}

void WindowsPeTest::headers()
{
    QCOMPARE(m_facts.value(u"machine").toInt(), 0x8664); // x86-64
    QCOMPARE(m_facts.value(u"subsystem").toInt(), 2);    // Windows GUI
}

void WindowsPeTest::exportsByOrdinal()
{
    // Keyed by ordinal, so one comparison checks that each name sits at its fixed ordinal and that
    // there are no extra exports; a duplicate ordinal would keep only the last name.
    QMap<int, QString> exports;
    const QJsonArray symbols = m_facts.value(u"exports").toArray();
    for (const QJsonValue &symbol : symbols)
        exports.insert(symbol.toObject().value(u"ordinal").toInt(),
                       symbol.toObject().value(u"name").toString());
    const QMap<int, QString> expected{
        {1, QStringLiteral("CloudCorePluginRegisterWithRegistrar")},
        {2, QStringLiteral("DocumentDbPluginRegisterWithRegistrar")},
        {3, QStringLiteral("AuthenticationPluginRegisterWithRegistrar")},
        {4, QStringLiteral("window_frame_api")},
    };
    QCOMPARE(exports, expected);
}

void WindowsPeTest::loadTimeImports()
{
    // Lowercased because DLL names in an import table can come in any case.
    QStringList imports;
    const QJsonArray dlls = m_facts.value(u"imports").toArray();
    for (const QJsonValue &dll : dlls)
        imports << dll.toString().toLower();
    // Each of these five libraries must be in the load-time import table.
    for (const char *library :
         {"velnor_engine.dll", "velnor_plugin_notification.dll", "velnor_plugin_sharing.dll",
          "velnor_plugin_pdf_reader.dll", "velnor_plugin_link_launcher.dll"})
        QVERIFY2(imports.contains(QLatin1String(library)), library);
    // The C and C++ runtimes are linked in: the program folder needs no compiler's DLLs.
    for (const QString &dll : std::as_const(imports))
        QVERIFY2(!dll.startsWith(u"libstdc++") && !dll.startsWith(u"libgcc") &&
                     !dll.startsWith(u"libwinpthread"),
                 qPrintable(dll));
}

void WindowsPeTest::versionBlock()
{
    const QJsonObject fixed = m_facts.value(u"fixed").toObject();
    // Four numeric parts; the values are compared as JSON arrays, so both order and count must
    // match exactly.
    const QJsonArray version{1, 0, 0, 1};
    QCOMPARE(fixed.value(u"file_version").toArray(), version);
    QCOMPARE(fixed.value(u"product_version").toArray(), version);
    QCOMPARE(fixed.value(u"file_type").toInt(), 1); // application
    QCOMPARE(fixed.value(u"file_os").toInt(), 4);   // the Windows API
    QCOMPARE(fixed.value(u"flags").toInt(), 0);
    QCOMPARE(fixed.value(u"flags_mask").toInt(), 0x3F);
    // Exactly one translation entry, whose two codes must agree with the single string-table key
    // checked in versionStrings.
    QCOMPARE(m_facts.value(u"translations").toArray(), QJsonArray{QStringLiteral("0x0409 0x04e4")});
}

void WindowsPeTest::versionStrings_data()
{
    // Data-driven: versionStrings runs once per row, with key and value fetched by QFETCH.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("file description") << "FileDescription"
                                      << "velnor_windows";
    QTest::newRow("internal name") << "InternalName"
                                   << "velnor_windows";
    QTest::newRow("product name") << "ProductName"
                                  << "velnor_windows";
    QTest::newRow("file version") << "FileVersion"
                                  << "1.0.0+1";
    QTest::newRow("product version") << "ProductVersion"
                                     << "1.0.0+1";
    QTest::newRow("file name") << "OriginalFilename"
                               << "velnor_windows.exe";
}

void WindowsPeTest::versionStrings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QJsonObject strings = m_facts.value(u"strings").toObject();
    // Only one string table may exist, so there is no second language block.
    QCOMPARE(strings.keys(), QStringList{QStringLiteral("040904e4")});
    const QJsonObject table = strings.value(u"040904e4").toObject();
    QCOMPARE(table.value(key).toString(), value);
    // CompanyName and LegalCopyright only have to be non-empty; their text is not fixed. These two
    // checks repeat for every row.
    QVERIFY(!table.value(u"CompanyName").toString().isEmpty());
    QVERIFY(!table.value(u"LegalCopyright").toString().isEmpty());
}

void WindowsPeTest::icon()
{
    // The group entry lists the images it points to; there must be exactly one, at 48 by 48 with
    // 32 bits per pixel.
    const QJsonObject group = resource(14); // RT_GROUP_ICON
    QCOMPARE(group.value(u"id").toInt(), 101);
    QCOMPARE(group.value(u"language").toInt(), 0x0409);
    const QJsonArray images = group.value(u"images").toArray();
    QCOMPARE(images.size(), 1);
    const QJsonObject image = images.first().toObject();
    QCOMPARE(image.value(u"width").toInt(), 48);
    QCOMPARE(image.value(u"height").toInt(), 48);
    QCOMPARE(image.value(u"bit_count").toInt(), 32);

    // The RT_ICON image is read as a PNG. Bit depth 8 per channel times the four channels of
    // colour type 6 gives the 32 bits per pixel that the group entry states.
    const QJsonObject png = resource(3).value(u"png").toObject(); // RT_ICON, stored as PNG
    QCOMPARE(png.value(u"width").toInt(), 48);
    QCOMPARE(png.value(u"height").toInt(), 48);
    QCOMPARE(png.value(u"bit_depth").toInt(), 8);
    QCOMPARE(png.value(u"colour_type").toInt(), 6); // RGBA: 32 bits per pixel
}

void WindowsPeTest::manifest()
{
    const QJsonObject manifest = resource(24); // RT_MANIFEST
    QCOMPARE(manifest.value(u"id").toInt(), 1);
    // simplified() collapses each run of whitespace into one space, so line breaks and indentation
    // in the manifest do not matter. The attribute order inside each tag must still match exactly.
    const QString text = manifest.value(u"text").toString().simplified();
    QVERIFY(text.contains(u"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"));
    QVERIFY(text.contains(u">PerMonitorV2</dpiAwareness>"));
    QVERIFY(text.contains(u"<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"));
}

void WindowsPeTest::onlyTheseResources()
{
    QList<int> types;
    const QJsonArray resources = m_facts.value(u"resources").toArray();
    for (const QJsonValue &entry : resources)
        types << entry.toObject().value(u"type").toInt();
    // Sorted so the comparison ignores the order in which the parser lists resources; a repeated
    // type would show up twice and fail.
    std::sort(types.begin(), types.end());
    // Icon image, icon group, version block, manifest: no dialogs, menus or string tables.
    QCOMPARE(types, (QList<int>{3, 14, 16, 24}));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is all QProcess needs, and runs the slots.
QTEST_GUILESS_MAIN(WindowsPeTest)
#include "tst_windows_pe.moc"
