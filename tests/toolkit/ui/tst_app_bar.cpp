/*
 * Tests AppBar pages inside a Navigator. init creates a fresh 800 x 600 navigator showing a Home
 * page before each test, and cleanup destroys it afterwards. The tests check that the first page's
 * bar has no back arrow, that a pushed page's arrow pops back to Home once the push transition has
 * ended, and that titles are shown as plain text.
 */
#include "velnor/ui/app_bar.h"
#include "velnor/ui/back_button.h"
#include "velnor/ui/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using velnor::ui::AppBar;
using velnor::ui::Navigator;
using velnor::ui::Route;

namespace {

QWidget *pageWithBar(const QString &title)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new AppBar(title));
    column->addStretch(1);
    return page;
}

// Returns nullptr for a null page; otherwise it returns an AppBar found among the page's
// descendants.
AppBar *barOf(QWidget *page)
{
    return page ? page->findChild<AppBar *>() : nullptr;
}

} // namespace

class TestAppBar final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(800, 600);
        m_navigator->push(Route::page([] { return pageWithBar(u"Home"_s); }));
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    void cleanup() { m_navigator.reset(); }

    void theFirstPageHasNoBackArrow()
    {
        AppBar *bar = barOf(m_navigator->topPage());
        QCOMPARE(bar->title(), u"Home"_s);
        QVERIFY(!bar->backButton()->isVisible());
        QCOMPARE(bar->height(), AppBar::Height);
    }

    void aPushedPageReturnsByItsArrow()
    {
        m_navigator->push(Route::page([] { return pageWithBar(u"Computer Science"_s); }));
        QPointer<QWidget> pushed = m_navigator->topPage();
        AppBar *bar = barOf(pushed);
        QCOMPARE(bar->titleLabel()->text(), u"Computer Science"_s);
        QVERIFY(bar->backButton()->isVisible());
        QCOMPARE(bar->backButton()->accessibleName(), u"Back"_s);
        // The back arrow is clicked only after the push transition has finished.
        QTRY_VERIFY(!m_navigator->isTransitioning());

        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        // The pop shows in depth at once, but the popped page is deleted later, so QTRY_VERIFY
        // waits for the QPointer to clear.
        QCOMPARE(m_navigator->depth(), 1);
        QTRY_VERIFY(!pushed);
        QCOMPARE(barOf(m_navigator->topPage())->title(), u"Home"_s);
    }

    void aTitleIsShownAsPlainText()
    {
        // The markup and ampersand must appear literally instead of being rendered as rich text.
        AppBar bar(u"<b>R&D</b>"_s);
        QCOMPARE(bar.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(bar.titleLabel()->text(), u"<b>R&D</b>"_s);
    }

private:
    std::unique_ptr<Navigator> m_navigator;
};

QTEST_MAIN(TestAppBar)
#include "tst_app_bar.moc"
