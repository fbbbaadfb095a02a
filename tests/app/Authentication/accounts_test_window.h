#pragma once

#include "screen_looks.h"

#include "Reusable_Widget/WindowsTitleBar.h"
#include "velnor/ui/busy_overlay.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/route.h"
#include "velnor/ui/text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace velnor::testing {

// A top-level window holding a navigator, as the running program's root does, with a first page.
class AccountsTestWindow final
{
public:
    // `windowName` names the window for the window-frame layer, which then treats it as the main one.
    explicit AccountsTestWindow(ui::Route::Builder home, QSize size = QSize(900, 600),
                                const QString &windowName = {})
        : m_window(std::make_unique<QWidget>())
    {
        m_window->setObjectName(windowName);
        m_window->resize(size);
        m_navigator = new ui::Navigator(m_window.get());
        m_navigator->setGeometry(m_window->rect());
        m_navigator->push(ui::Route::page(std::move(home)));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
    }

    QWidget *window() const { return m_window.get(); }
    ui::Navigator *navigator() const { return m_navigator; }
    QWidget *top() const { return m_navigator->topPage(); }

    void resize(QSize size)
    {
        m_window->resize(size);
        m_navigator->setGeometry(m_window->rect());
        QCoreApplication::processEvents();
    }

    // Waits until no page transition runs.
    bool settle(int timeoutMs = 3000) const
    {
        return QTest::qWaitFor([this] { return !m_navigator->isTransitioning(); }, timeoutMs);
    }

private:
    std::unique_ptr<QWidget> m_window;
    ui::Navigator *m_navigator = nullptr;
};

// The widget of type T named `name` under `root`, or the first of type T when the name is empty.
template <typename T>
T *child(const QWidget *root, const QString &name = {})
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// Clicks the centre of a widget with the left button.
inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The label showing exactly this text, or null.
inline QLabel *labelWithText(const QWidget *root, const QString &text)
{
    const auto labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Empty when no field's eye toggle meets a label (a field's painted label, inside the field or on its
// border, or a text label of the screen); else which meet.
inline QString eyeOverLabelFault(const QWidget *screen)
{
    const auto boxIn = [screen](const QWidget *widget, const QRectF &box) {
        return box.translated(widget->mapTo(screen, QPoint(0, 0)));
    };
    QList<std::pair<QString, QRectF>> labels;
    for (const ui::TextField *field : screen->findChildren<ui::TextField *>()) {
        if (field->isVisibleTo(screen) && !field->label().isEmpty())
            labels.append({field->label(), boxIn(field, field->labelRect())});
    }
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        if (label->isVisibleTo(screen))
            labels.append({label->text(), boxIn(label, label->rect())});
    }
    QStringList faults;
    for (const QToolButton *eye : screen->findChildren<QToolButton *>(QStringLiteral("visibilityToggle"))) {
        if (!eye->isVisibleTo(screen))
            continue;
        const QRectF eyeBox = boxIn(eye, eye->rect());
        for (const auto &[text, box] : std::as_const(labels)) {
            if (eyeBox.intersects(box))
                faults << QStringLiteral("the eye of \"%1\" meets \"%2\"")
                              .arg(static_cast<const ui::TextField *>(eye->parentWidget())->label(), text);
        }
    }
    return faults.join(QStringLiteral("; "));
}

// Empty when a sign-in or registration form shows its busy overlay over the two panels only (black
// at 50 %, a white cradle of size 200) and paints its button `buttonName` blue on the white page;
// else what is wrong.
inline QString busyFormFault(QWidget *screen, const QString &buttonName)
{
    auto *overlay = child<ui::BusyOverlay>(screen, QStringLiteral("busyOverlay"));
    const QString fault = overlayFault(overlay, 0x80000000, 0xFFFFFFFF, 200);
    if (!fault.isEmpty())
        return fault;
    auto *button = child<QPushButton>(screen, buttonName);
    QWidget *covered = overlay->parentWidget();
    if (overlay->geometry() != covered->rect() || !covered->isAncestorOf(button) ||
        covered->findChild<app::WindowTitleBar *>())
        return QStringLiteral("the overlay does not cover exactly the panels");
    for (QWidget *up = button->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            scroll->ensureWidgetVisible(button);
    }
    const QImage image = screen->grab().toImage();
    const QRgb inButton = image.pixel(button->mapTo(screen, QPoint(8, button->height() / 2)));
    const QRgb beside = image.pixel(button->mapTo(screen, QPoint(-20, button->height() / 2)));
    if (inButton != 0xFF2196F3 || beside != 0xFFFFFFFF)
        return QStringLiteral("button #%1 on #%2").arg(inButton, 8, 16).arg(beside, 8, 16);
    return {};
}

} // namespace velnor::testing
