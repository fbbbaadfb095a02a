/*
 * Checks SnackBar::show, which puts a one-line bar along the bottom of the top-level window
 * holding the widget it is given, replaces any bar already shown there and removes itself after
 * its duration. init gives each test a fresh 800x600 window with a Navigator holding one page.
 * cleanup deletes that window and everything parented to it, bars included.
 */
#include "velnor/ui/navigator.h"
#include "velnor/ui/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using velnor::ui::Navigator;
using velnor::ui::Route;
using velnor::ui::SnackBar;

namespace {

// Reads the label that displays the text, which differs from SnackBar::text() when the text is
// cut.
QString shownText(const SnackBar *bar)
{
    return bar->findChild<QLabel *>(u"snackBarText"_s)->text();
}

} // namespace

class TestSnackBar final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_navigator = new Navigator(m_window.get());
        // There is no layout here, so the Navigator is given the window's whole rect directly.
        m_navigator->setGeometry(m_window->rect());
        m_navigator->push(Route::page([] { return new QWidget; }));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void oneLineAlongTheBottomOfTheWindow()
    {
        // Shown from the page, the bar is still parented to the top-level window.
        SnackBar *bar = SnackBar::show(m_navigator->topPage(), u"No file available for this topic."_s);
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), m_window.get());
        QCOMPARE(bar->geometry(), QRect(0, 600 - SnackBar::Height, 800, SnackBar::Height));
        QCOMPARE(shownText(bar), u"No file available for this topic."_s);
        QCOMPARE(bar->duration(), std::chrono::milliseconds(4000));
        // current finds the bar from any widget inside the window, here the Navigator.
        QCOMPARE(SnackBar::current(m_navigator), bar);

        m_window->resize(500, 400);
        // The bar follows the window's new size, possibly not at once, hence QTRY.
        QTRY_COMPARE(bar->geometry(), QRect(0, 400 - SnackBar::Height, 500, SnackBar::Height));
    }

    void aTextTooLongForOneLineIsCut()
    {
        const QString text = u"word "_s.repeated(400);
        SnackBar *bar = SnackBar::show(m_window.get(), text);
        QVERIFY(shownText(bar) != text);
        QVERIFY(shownText(bar).endsWith(QChar(0x2026)));
        QCOMPARE(bar->text(), text);
        QCOMPARE(bar->height(), SnackBar::Height);
    }

    void aNewSnackBarReplacesTheShownOne()
    {
        QPointer<SnackBar> first = SnackBar::show(m_window.get(), u"first"_s);
        SnackBar *second = SnackBar::show(m_navigator->topPage(), u"second"_s);
        // The replaced bar goes by deferred deletion, so pending deletions are processed before
        // the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QCOMPARE(SnackBar::current(m_window.get()), second);
        QCOMPARE(m_window->findChildren<SnackBar *>().size(), 1);
    }

    void itOutlivesThePageThatShowedIt()
    {
        m_navigator->push(Route::page([] { return new QWidget; }));
        QPointer<QWidget> page = m_navigator->topPage();
        QPointer<SnackBar> bar = SnackBar::show(page, u"still here"_s);
        m_navigator->pop();
        // The popped page is deleted after its exit transition; the bar, parented to the window,
        // survives it.
        QTRY_VERIFY(!page);
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
    }

    void itGoesAwayAfterItsDuration()
    {
        QPointer<SnackBar> bar = SnackBar::show(m_window.get(), u"brief"_s, std::chrono::milliseconds(20));
        // After 20 ms the bar deletes itself, and current() no longer returns it.
        QTRY_VERIFY(!bar);
        QVERIFY(!SnackBar::current(m_window.get()));
    }

private:
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
};

QTEST_MAIN(TestSnackBar)
#include "tst_snack_bar.moc"
