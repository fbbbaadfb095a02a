/*
 * Checks that Return, keypad Enter and Space, sent to whichever widget holds the focus, each cause
 * what a click on that control causes, for several kinds of control on the home, dashboard,
 * support and subject screens. Each data row pairs a screen builder with a Reach, which drives the
 * shown screen until the control exists and returns it, and a Done predicate, which tells whether
 * the control's effect has happened. The test pushes a blank page and then the built screen on a
 * Navigator and waits for the push to finish. It then focuses the reached control, checks that
 * Done is still false, sends the key to the focus and waits for Done to turn true.
 */
#include "cloud_fixture.h"
#include "stub_opener.h"

#include "Card_Widgets/ModernSubjectCard.h"
#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/Support.h"
#include "MainScreens/card_view.h"
#include "MainScreens/homepage.h"
#include "RedirectedPages/NotesPage.h"
#include "RedirectedPages/SeeAllPage.h"
#include "RedirectedPages/result_area.h"
#include "RedirectedPages/subject.h"
#include "support_links.h"

#include "velnor/ui/back_button.h"
#include "velnor/ui/form_field.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/route.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::testing::CloudFixture;
using velnor::ui::Navigator;

namespace {

using ScreenBuilder = std::function<QWidget *(const AppServices &)>;
// Brings the shown screen to where the control stands and gives the control; null when it never shows.
using Reach = std::function<QWidget *(Navigator *)>;
// Whether the control's action has taken place.
using Done = std::function<bool(Navigator *)>;

// Null when the top page is not a HomeScreen, so only rows that build a HomeScreen use it.
HomeScreen *homeOf(Navigator *navigator)
{
    return qobject_cast<HomeScreen *>(navigator->topPage());
}

// Waits for the dashboard pane to finish loading, then looks first among its CardViews by
// accessible name (a department card answers to "Computer Science") and then by object name
// anywhere under the home screen ("seeAll", "menuSupport"). Null when loading never ends within
// qWaitFor's timeout.
QWidget *onDashboard(Navigator *navigator, const QString &name)
{
    HomeScreen *home = homeOf(navigator);
    const bool loaded = QTest::qWaitFor([home] {
        auto *dashboard = qobject_cast<DashboardScreen *>(home->currentPane());
        return dashboard && !dashboard->isLoading();
    });
    if (!loaded)
        return nullptr;
    for (CardView *card : home->currentPane()->findChildren<CardView *>()) {
        if (card->accessibleName() == name)
            return card;
    }
    return home->findChild<QWidget *>(name);
}

QWidget *onSupport(Navigator *navigator, const QString &name)
{
    HomeScreen *home = homeOf(navigator);
    // The click at (5, 5) switches panes, and currentPane is read right after it with no wait.
    QTest::mouseClick(home->findChild<QWidget *>(u"menuSupport"_s), Qt::LeftButton, {}, QPoint(5, 5));
    auto *page = qobject_cast<SupportPage *>(home->currentPane());
    return page ? page->findChild<QWidget *>(name) : nullptr;
}

// With card false it gives the page's back arrow, which needs no data; with card true it first
// waits for the subjects read to show its cards.
QWidget *onSubjects(Navigator *navigator, bool card)
{
    auto *page = qobject_cast<SubjectPage *>(navigator->topPage());
    if (!page)
        return nullptr;
    if (!card)
        return page->findChild<velnor::ui::BackButton *>();
    if (!QTest::qWaitFor([page] { return page->resultArea()->showing() == ResultArea::Showing::Content; }))
        return nullptr;
    return page->findChild<ModernSubjectCard *>();
}

// Done for rows whose action pushes a page: true once a Page stands on top.
template <typename Page>
bool showsOnTop(Navigator *navigator)
{
    return qobject_cast<Page *>(navigator->topPage()) != nullptr;
}

} // namespace

// Lets the three std::function types be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(ScreenBuilder)
Q_DECLARE_METATYPE(Reach)
Q_DECLARE_METATYPE(Done)

// One kind of control per row, each under Return, keypad Enter and Space: any of them, pressed on the
// focused control, does what a click does. The keys go where the keyboard sends them, to the focus.
class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keysActivateTheFocusedControl_data();
    void keysActivateTheFocusedControl();

private:
    CloudFixture m_cloud;
    StubOpener m_opener;
    // How many addresses the opener held just before the key press, so the Privacy Policy row
    // counts only an opening the key caused.
    qsizetype m_openedBefore = 0;
};

void TestKeyboard::initTestCase()
{
    QJsonObject documents;
    documents.insert(u"notes/cse"_s, QJsonObject{{u"department"_s, u"Computer Science"_s}});
    documents.insert(u"notes/cse/subjects/ds"_s, QJsonObject{{u"subject"_s, u"Data Structures"_s}});
    documents.insert(u"Aptitude/quant"_s, QJsonObject{{u"course_name"_s, u"Quantitative"_s}});
    QVERIFY(m_cloud.importDocuments(documents));
    QVERIFY(m_cloud.start(CloudFixture::Project::Fresh));
    QVERIFY(m_cloud.signInStudent(u"keys@example.com"_s));
}

void TestKeyboard::keysActivateTheFocusedControl_data()
{
    QTest::addColumn<ScreenBuilder>("build");
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<Done>("done");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    const ScreenBuilder home = [](const AppServices &s) { return new HomeScreen(s); };
    const ScreenBuilder subjects = [](const AppServices &s) {
        return new SubjectPage(s, u"Computer Science"_s);
    };
    // Adds three rows for one control, one per key, named like "back arrow, Space"; keypad Enter
    // is Key_Enter with KeypadModifier, as a keypad sends it.
    const auto control = [&](const char *kind, const ScreenBuilder &build, const Reach &reach,
                             const Done &done) {
        const struct
        {
            const char *name;
            int key;
            int modifiers;
        } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                    {"Space", Qt::Key_Space, Qt::NoModifier}};
        for (const auto &key : keys)
            QTest::addRow("%s, %s", kind, key.name) << build << reach << done << key.key << key.modifiers;
    };

    // Pressing Submit with the form left empty reports the missing name, which is the observable
    // sign that the button acted.
    control(
        "push button Submit Grievance", home, [](Navigator *n) { return onSupport(n, u"submitButton"_s); },
        [](Navigator *n) {
            auto *field = homeOf(n)->findChild<velnor::ui::FormField *>(u"nameField"_s);
            return field && field->errorText() == u"Please enter your name"_s;
        });
    control(
        "push button See All", home, [](Navigator *n) { return onDashboard(n, u"seeAll"_s); },
        showsOnTop<SeeAllPage>);
    // Read once here and captured by value, so Done compares against the same text the support
    // page uses.
    const QString legalPages = supportLinks().legalPages;
    control(
        "link tile Privacy Policy", home,
        [this](Navigator *n) {
            // Recorded inside Reach because Reach runs before the key press and Done runs after
            // it.
            m_openedBefore = m_opener.opened().size();
            return onSupport(n, u"tile Privacy Policy"_s);
        },
        [this, legalPages](Navigator *) {
            const QStringList opened = m_opener.opened();
            return opened.size() > m_openedBefore && opened.constLast() == legalPages;
        });
    control(
        "menu entry Support", home, [](Navigator *n) { return onDashboard(n, u"menuSupport"_s); },
        [](Navigator *n) { return homeOf(n)->selectedIndex() == 1; });
    control(
        "department card", home, [](Navigator *n) { return onDashboard(n, u"Computer Science"_s); },
        showsOnTop<SubjectPage>);
    control(
        "subject card", subjects, [](Navigator *n) { return onSubjects(n, true); }, showsOnTop<NotesPage>);
    // Depth 1 means only the blank page pushed first remains, which is why the test pushes that
    // page before the screen.
    control(
        "back arrow", subjects, [](Navigator *n) { return onSubjects(n, false); },
        [](Navigator *n) { return n->depth() == 1; });
}

void TestKeyboard::keysActivateTheFocusedControl()
{
    QFETCH(ScreenBuilder, build);
    QFETCH(Reach, reach);
    QFETCH(Done, done);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    const AppServices services = m_cloud.services();
    Navigator navigator;
    navigator.resize(900, 600);
    // Something to go back to.
    navigator.push(velnor::ui::Route::page([] { return new QWidget; }));
    navigator.push(velnor::ui::Route::page([services, build] { return build(services); }));
    navigator.show();
    // Key clicks with a null widget go to the focus widget of the active window, so the window
    // must be active first.
    QVERIFY(QTest::qWaitForWindowActive(&navigator));
    QTRY_VERIFY(!navigator.isTransitioning());

    QWidget *target = reach(&navigator);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    // The focus change may need the event loop to run, hence the retrying compare.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Ensures reaching the control did not already cause the effect, so a true Done afterwards can
    // only come from the key.
    QVERIFY(!done(&navigator));
    // Null: to the focus widget, as the keyboard does.
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(done(&navigator));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
