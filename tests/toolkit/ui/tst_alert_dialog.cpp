/*
 * Widget tests for AlertDialog, each built on a fresh Fixture. The Fixture is a shown 800 x 600
 * window holding one focused QLineEdit, with counters that the onConfirm and onCancel callbacks
 * bump. The tests check that the dialog covers and follows the window, and that barrier clicks,
 * the buttons and Return/Enter close it as they should. They also check that it holds keyboard
 * focus and returns it, and how the panel width and the default texts are chosen. Closed dialogs
 * are deleted later, so tests call flushDeletes before checking that a QPointer has gone null.
 */
#include "velnor/ui/alert_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using velnor::ui::AlertDialog;

// Registers Kind with the meta-type system so it can be a QTest data column in defaults_data.
Q_DECLARE_METATYPE(AlertDialog::Kind)

namespace {

// A window with a focused text field under the dialog, and counters for the two actions.
struct Fixture
{
    // Declared before field because field's initializer uses window.get(), and members initialize
    // in declaration order; destroying the window also destroys its child widgets.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *field = new QLineEdit(window.get());
    int confirmed = 0;
    int cancelled = 0;

    Fixture()
    {
        window->resize(800, 600);
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(field);
        window->show();
        window->activateWindow();
        // The wait makes sure the window is on screen before focus is set and before tests grab
        // pixels from it.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        field->setFocus();
    }

    // The callbacks capture this, so the returned Options must not outlive the Fixture.
    AlertDialog::Options options(bool dismissible = true)
    {
        AlertDialog::Options o;
        o.text = u"Do you want to logout?"_s;
        o.width = 300;
        o.confirmText = u"Yes"_s;
        o.cancelText = u"No"_s;
        o.confirmColor = QColor(0xFFF44336);
        o.dismissible = dismissible;
        o.onConfirm = [this] { ++confirmed; };
        o.onCancel = [this] { ++cancelled; };
        return o;
    }

    // Opens on the field rather than the window; coversTheWholeWindow checks that the dialog still
    // ends up parented to the window.
    AlertDialog *open(AlertDialog::Options o) { return AlertDialog::open(field, std::move(o)); }
};

void flushDeletes()
{
    // Runs pending deleteLater requests at once, so QPointers to closed dialogs become null
    // without a trip through the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestAlertDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coversTheWholeWindow()
    {
        Fixture f;
        AlertDialog *dialog = f.open(f.options());
        QCOMPARE(dialog->parentWidget(), f.window.get());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->geometry(), f.window->rect());
        QCOMPARE(dialog->panelGeometry().center(), f.window->rect().center());

        // No events are processed between the resize and the checks, so the dialog must follow the
        // window's new size immediately.
        f.window->resize(1000, 700);
        QCOMPARE(dialog->geometry(), QRect(0, 0, 1000, 700));
        QCOMPARE(dialog->panelGeometry().center(), QRect(0, 0, 1000, 700).center());

        // The barrier is black at half opacity over the page.
        const QColor page = f.window->palette().color(QPalette::Window);
        // (5, 690) is near the bottom-left corner of the 1000 x 700 window, far from the centred
        // panel, so it samples only barrier over page; each channel must be about half the page
        // colour, within 2.
        const QColor barrier = f.window->grab().toImage().pixelColor(5, 690);
        QVERIFY2(qAbs(barrier.red() - page.red() / 2) <= 2, qPrintable(barrier.name()));
        QVERIFY2(qAbs(barrier.blue() - page.blue() / 2) <= 2, qPrintable(barrier.name()));
    }

    void panelStaysWhiteUnderAPageStyleSheet()
    {
        Fixture f;
        // The stylesheet is set on the page; the check below requires the dialog panel to stay
        // white behind its message label regardless.
        f.window->setStyleSheet(u"background: #4A90E2;"_s);
        AlertDialog *dialog = f.open(f.options());
        QLabel *text = nullptr;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == u"Do you want to logout?"_s)
                text = label;
        QVERIFY(text);
        // A point inside the text label, left of its text.
        const QPoint inLabel = text->mapTo(f.window.get(), QPoint(2, text->height() / 2));
        QCOMPARE(f.window->grab().toImage().pixelColor(inLabel), QColor(Qt::white));
    }

    void barrierClick_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("onPanel");
        QTest::addColumn<bool>("closes");
        // Only a barrier click on a dismissible dialog closes it; a click on the panel's own
        // background never does.
        QTest::newRow("dismissible, barrier") << true << false << true;
        QTest::newRow("not dismissible, barrier") << false << false << false;
        QTest::newRow("dismissible, panel background") << true << true << false;
    }

    void barrierClick()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, onPanel);
        QFETCH(bool, closes);
        Fixture f;
        QPointer<AlertDialog> dialog = f.open(f.options(dismissible));
        QSignalSpy finished(dialog.data(), &AlertDialog::finished);
        const QRect panel = dialog->panelGeometry();
        // The panel point sits 4 px below the panel's top edge at its horizontal middle; (10, 10)
        // lies on the barrier outside the panel.
        const QPoint where = onPanel ? panel.topLeft() + QPoint(panel.width() / 2, 4) : QPoint(10, 10);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, where);
        flushDeletes();

        // Dismissal runs neither callback and is reported only through finished with
        // Result::Dismissed.
        QCOMPARE(f.confirmed, 0);
        QCOMPARE(f.cancelled, 0);
        QCOMPARE(dialog.isNull(), closes);
        QCOMPARE(finished.size(), closes ? 1 : 0);
        if (closes)
            QCOMPARE(finished.at(0).at(0).value<AlertDialog::Result>(), AlertDialog::Result::Dismissed);
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("pressConfirm");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void buttons()
    {
        QFETCH(bool, pressConfirm);
        Fixture f;
        QPointer<AlertDialog> dialog;
        bool closedBeforeAction = false;
        AlertDialog::Options o = f.options();
        // Called first in each callback, it records whether the dialog was already hidden, which
        // shows the dialog closes before the action runs.
        const auto check = [&] { closedBeforeAction = dialog && !dialog->isVisible(); };
        o.onConfirm = [&, check] {
            check();
            ++f.confirmed;
        };
        o.onCancel = [&, check] {
            check();
            ++f.cancelled;
        };
        dialog = f.open(std::move(o));
        QVERIFY(dialog->cancelButton());
        QCOMPARE(dialog->cancelButton()->text(), u"No"_s);
        QCOMPARE(dialog->confirmButton()->text(), u"Yes"_s);
        // "No" on the left, "Yes" on the right, half the row each.
        QVERIFY(dialog->cancelButton()->x() < dialog->confirmButton()->x());
        // Widths may differ by 1 px, allowing an odd row width split in two.
        QVERIFY(qAbs(dialog->cancelButton()->width() - dialog->confirmButton()->width()) <= 1);

        QTest::mouseClick(pressConfirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(closedBeforeAction);
        QCOMPARE(f.confirmed, pressConfirm ? 1 : 0);
        QCOMPARE(f.cancelled, pressConfirm ? 0 : 1);
        flushDeletes();
        QVERIFY(dialog.isNull());
        // The page below gets its focus back.
        QCOMPARE(QApplication::focusWidget(), f.field);
    }

    void enterRunsConfirm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        // Enter confirms even when the dialog is not dismissible.
        QTest::newRow("Return, not dismissible") << int(Qt::Key_Return) << false;
    }

    void enterRunsConfirm()
    {
        QFETCH(int, key);
        QFETCH(bool, dismissible);
        Fixture f;
        // If this spy stays at 0, the key never reached the field beneath the dialog.
        QSignalSpy returnPressed(f.field, &QLineEdit::returnPressed);
        QPointer<AlertDialog> dialog = f.open(f.options(dismissible));
        // Opening takes keyboard focus from the field and gives it to the dialog itself.
        QCOMPARE(QApplication::focusWidget(), dialog.data());

        // It is the release that confirms; the press alone does nothing.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(f.confirmed, 0);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(f.confirmed, 1);
        QCOMPARE(f.cancelled, 0);
        QCOMPARE(returnPressed.size(), 0);
        flushDeletes();
        QVERIFY(dialog.isNull());
    }

    void keyboardStaysInTheDialog()
    {
        Fixture f;
        AlertDialog *dialog = f.open(f.options());
        // Tab and typed characters stay with the dialog: focus does not move, the field stays
        // empty and no action runs.
        QTest::keyClick(dialog, Qt::Key_Tab);
        QTest::keyClicks(dialog, u"abc"_s);
        QCOMPARE(QApplication::focusWidget(), dialog);
        QVERIFY(f.field->text().isEmpty());
        QCOMPARE(f.confirmed + f.cancelled, 0);
    }

    void width_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // A given width is used as is, anything below MinimumWidth is raised to it, 0 means
        // DefaultWidth, and the panel is capped at the window width less 2 x 16, so 2000 in the
        // 800-wide window gives 768.
        QTest::newRow("given") << 300 << 300;
        QTest::newRow("below the minimum") << 45 << int(AlertDialog::MinimumWidth);
        QTest::newRow("unset") << 0 << int(AlertDialog::DefaultWidth);
        QTest::newRow("wider than the window") << 2000 << 800 - 2 * 16;
    }

    void width()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        Fixture f;
        AlertDialog::Options o = f.options();
        o.width = requested;
        AlertDialog *dialog = f.open(std::move(o));
        QCOMPARE(dialog->panelGeometry().width(), expected);
        // Everything in the panel fits inside it.
        QVERIFY(dialog->confirmButton()->geometry().bottom() < dialog->panelGeometry().height());
    }

    void defaults_data()
    {
        QTest::addColumn<AlertDialog::Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        // A Confirm dialog with an empty title shows "Are You Sure?"; a given title is shown
        // unchanged for either kind.
        QTest::newRow("confirm") << AlertDialog::Kind::Confirm << QString() << u"Are You Sure?"_s;
        QTest::newRow("success") << AlertDialog::Kind::Success << u"Success"_s << u"Success"_s;
        QTest::newRow("own title") << AlertDialog::Kind::Confirm << u"Leave?"_s << u"Leave?"_s;
    }

    void defaults()
    {
        QFETCH(AlertDialog::Kind, kind);
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        Fixture f;
        // Button texts are left unset, so the dialog falls back to "Okay" for confirm and shows no
        // cancel button.
        AlertDialog::Options o;
        o.kind = kind;
        o.title = title;
        o.text = u"Your account has been created successfully!"_s;
        o.width = 45;
        o.dismissible = false;
        o.onConfirm = [&f] { ++f.confirmed; };
        AlertDialog *dialog = f.open(std::move(o));

        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(shownTitle), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(u"Your account has been created successfully!"_s));
        QCOMPARE(dialog->confirmButton()->text(), u"Okay"_s);
        QCOMPARE(dialog->cancelButton(), nullptr);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(f.confirmed, 1);
    }

    void actionMayOpenAnotherDialog()
    {
        Fixture f;
        AlertDialog *second = nullptr;
        AlertDialog::Options o = f.options();
        // This replaces the counting onConfirm, so pressing Return on the first dialog only opens
        // a second one; confirmed reaches 1 only through the second dialog.
        o.onConfirm = [&] { second = AlertDialog::open(f.field, f.options()); };
        AlertDialog *first = f.open(std::move(o));
        QTest::keyClick(first, Qt::Key_Return);
        // Deletes the closed first dialog so the checks below see only the second one.
        flushDeletes();
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(QApplication::focusWidget(), second);
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(f.confirmed, 1);
    }
};

QTEST_MAIN(TestAlertDialog)
#include "tst_alert_dialog.moc"
