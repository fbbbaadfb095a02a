#include "cloud_fixture.h"

#include "AptitudeTopicPage.h"
#include "Authentication/LoginPage.h"
#include "Authentication/LoginScreen.h"
#include "Authentication/RegisterPage.h"
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/homepage.h"
#include "RedirectedPages/NotesPage.h"
#include "RedirectedPages/SeeAllPage.h"
#include "RedirectedPages/result_area.h"
#include "RedirectedPages/subject.h"
#include "department_card.h"

#include "velnor/ui/navigator.h"
#include "velnor/ui/route.h"

#include <QAccessible>
#include <QJsonObject>
#include <QMap>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;

namespace {

// Builds a screen from the shared services.
using ScreenBuilder = std::function<QWidget *(const AppServices &)>;
// Brings a shown screen to the state to walk (its loads done, a pane chosen); false when it never gets there.
using Settle = std::function<bool(QWidget *screen)>;

bool asBuilt(QWidget *)
{
    return true;
}

bool dashboardLoaded(QWidget *screen)
{
    return QTest::qWaitFor([screen] {
        auto *dashboard = qobject_cast<DashboardScreen *>(static_cast<HomeScreen *>(screen)->currentPane());
        return dashboard && !dashboard->isLoading();
    });
}

bool supportChosen(QWidget *screen)
{
    auto *home = static_cast<HomeScreen *>(screen);
    QWidget *entry = home->findChild<QWidget *>(u"menuSupport"_s);
    if (!entry)
        return false;
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 5));
    return home->selectedIndex() == 1;
}

// A catalogue page once its reads have shown their cards.
bool cardsShown(QWidget *screen)
{
    auto *page = static_cast<CatalogueSearchPage *>(screen);
    return QTest::qWaitFor([page] { return page->resultArea()->showing() == ResultArea::Showing::Content; });
}

SharedCardList departmentCards()
{
    auto cards = std::make_shared<CardList>();
    for (const QString &name : {u"Computer Science"_s, u"Mechanical"_s, u"Civil"_s})
        cards->append(std::make_shared<DepartmentCard>(QString(), name));
    return cards;
}

bool actsByRole(QAccessibleInterface *node)
{
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

bool showsTheHandPointer(QAccessibleInterface *node)
{
    const auto *widget = qobject_cast<const QWidget *>(node->object());
    return widget && widget->testAttribute(Qt::WA_SetCursor) &&
           widget->cursor().shape() == Qt::PointingHandCursor;
}

// A control is what a user can operate: an accessible role that acts, or a painted widget that
// shows the hand pointer.
bool isControl(QAccessibleInterface *node)
{
    return actsByRole(node) || showsTheHandPointer(node);
}

QString describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    return u"%1 \"%2\" (role %3)"_s
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : u"?"_s,
             object ? object->objectName() : QString())
        .arg(int(node->role()));
}

struct Walk
{
    QStringList unnamed;
    // Clicked with the mouse, but a screen reader hears no control and has no action to press.
    QStringList mute;
    // The controls by what a screen reader says of them (name, role, description): two under one
    // entry cannot be told apart.
    QMap<QString, QStringList> heard;
    int controls = 0;

    QStringList alike() const
    {
        QStringList found;
        for (auto it = heard.cbegin(); it != heard.cend(); ++it) {
            if (it->size() > 1)
                found << u"%1: %2"_s.arg(it.key(), it->join(u", "_s));
        }
        return found;
    }
};

// The controls below node, skipping what is not shown. What takes the focus without acting itself
// (a list handing it on to its cards) is a Tab stop a screen reader announces, so it needs a name too.
void walk(QAccessibleInterface *node, Walk &found)
{
    if (!node || node->state().invisible)
        return;
    const bool control = isControl(node);
    if (control || node->state().focusable) {
        ++found.controls;
        const QString name = node->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            found.unnamed << describe(node);
        found.heard
                [u"%1 / %2 / %3"_s.arg(name).arg(int(node->role())).arg(node->text(QAccessible::Description))]
            << describe(node);
    }
    if (control) {
        const QAccessibleActionInterface *actions = node->actionInterface();
        if (!actsByRole(node) || !actions || actions->actionNames().isEmpty())
            found.mute << describe(node);
    }
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), found);
}

} // namespace

Q_DECLARE_METATYPE(ScreenBuilder)
Q_DECLARE_METATYPE(Settle)

// Walks each screen's accessible tree, as a screen reader does, in a window of the smallest size.
// A new screen adds a row to the table.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyReachableControlHasAName_data();
    void everyReachableControlHasAName();

private:
    CloudFixture m_cloud;
};

void TestAccessibleNames::initTestCase()
{
    QJsonObject documents;
    documents.insert(u"notes/cse"_s, QJsonObject{{u"department"_s, u"Computer Science"_s}});
    documents.insert(u"notes/cse/subjects/ds"_s, QJsonObject{{u"subject"_s, u"Data Structures"_s}});
    documents.insert(u"notes/cse/subjects/ds/content/trees"_s,
                     QJsonObject{{u"content"_s, u"Trees"_s}, {u"fileURL"_s, u"file:///tmp/trees.pdf"_s}});
    documents.insert(u"Aptitude/quant"_s, QJsonObject{{u"course_name"_s, u"Quantitative"_s}});
    documents.insert(
        u"Aptitude/quant/topics/ratios"_s,
        QJsonObject{{u"topic_name"_s, u"Ratios"_s}, {u"fileUrl"_s, u"file:///tmp/ratios.pdf"_s}});
    QVERIFY(m_cloud.importDocuments(documents));
    QVERIFY(m_cloud.start(CloudFixture::Project::Fresh));
    QVERIFY(m_cloud.signInStudent(u"reader@example.com"_s));
}

void TestAccessibleNames::everyReachableControlHasAName_data()
{
    QTest::addColumn<ScreenBuilder>("build");
    QTest::addColumn<Settle>("settle");
    const auto screen = [](const char *name, ScreenBuilder build, Settle settle = asBuilt) {
        QTest::newRow(name) << build << settle;
    };
    screen("landing page", [](const AppServices &s) { return new LoginPage(s); });
    screen("sign-in screen", [](const AppServices &s) { return new LoginScreen(s); });
    screen("registration screen", [](const AppServices &s) { return new RegisterPage(s); });
    screen(
        "home screen with the dashboard", [](const AppServices &s) { return new HomeScreen(s); },
        dashboardLoaded);
    screen(
        "home screen with the support page", [](const AppServices &s) { return new HomeScreen(s); },
        supportChosen);
    screen("see-all page", [](const AppServices &s) { return new SeeAllPage(s, departmentCards()); });
    screen(
        "subject page", [](const AppServices &s) { return new SubjectPage(s, u"Computer Science"_s); },
        cardsShown);
    screen(
        "notes page",
        [](const AppServices &s) {
            return new NotesPage(s, u"Data Structures"_s, u"Computer Science"_s, u"ds"_s);
        },
        cardsShown);
    screen(
        "topics page", [](const AppServices &s) { return new AptitudeTopicPage(s, u"Quantitative"_s); },
        cardsShown);
}

void TestAccessibleNames::everyReachableControlHasAName()
{
    QFETCH(ScreenBuilder, build);
    QFETCH(Settle, settle);
    const AppServices services = m_cloud.services();
    QWidget window;
    window.resize(900, 600);
    auto *navigator = new velnor::ui::Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->push(velnor::ui::Route::page([services, build] { return build(services); }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitFor([navigator] { return !navigator->isTransitioning(); }));
    QVERIFY(settle(navigator->topPage()));

    Walk found;
    walk(QAccessible::queryAccessibleInterface(&window), found);
    QVERIFY2(found.unnamed.isEmpty(), qPrintable(found.unnamed.join(u"\n"_s)));
    QVERIFY2(found.mute.isEmpty(), qPrintable(found.mute.join(u"\n"_s)));
    QVERIFY2(found.alike().isEmpty(), qPrintable(found.alike().join(u"\n"_s)));
    // The walk reached the screen's controls: the fewest are the topics page's, first on the stack
    // (no back arrow) and without a title bar, with its search field and one card.
    QVERIFY(found.controls >= 2);
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
