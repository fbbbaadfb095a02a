#include "velnor/ui/accessible_control.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <mutex>

namespace velnor::ui {

namespace {

constexpr char RoleProperty[] = "velnorAccessibleRole";

// The widget's own click: a press and a release at its centre.
void clickCentre(QWidget *widget)
{
    QPointer<QWidget> target = widget;
    const QPointF centre = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

class AccessibleControl final : public QAccessibleWidget
{
public:
    AccessibleControl(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        clickCentre(widget());
    }
};

// Return or Enter, with or without the keypad, and Space when `space`: the keys that press the
// focused control.
bool pressesControl(const QEvent *event, bool space)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
           (space && key->key() == Qt::Key_Space);
}

// Return, Enter and Space on a focused control click it, as a push button does.
class KeyboardClick final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!pressesControl(event, true))
            return false;
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            clickCentre(static_cast<QWidget *>(watched));
        return true;
    }
};

// Return and Enter on a focused button click it as Space does: a push button takes them only as a
// dialog's default, so without this Enter did nothing on most of them. A filter of the button's own,
// so that the application's filters (the key log) still see every key.
class EnterClicksButton final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!pressesControl(event, false))
            return false;
        auto *button = static_cast<QAbstractButton *>(watched);
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};

// Gives every button the filter above as it is made ready to show.
class ButtonWatcher final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && qobject_cast<QAbstractButton *>(watched))
            watched->installEventFilter(&m_enter);
        return false;
    }

private:
    EnterClicksButton m_enter;
};

QAccessibleInterface *controlFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new AccessibleControl(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void setAccessibleControl(QWidget *widget, QAccessible::Role role, const QString &name)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(controlFactory); });
    widget->setProperty(RoleProperty, int(role));
    widget->setAccessibleName(name);
}

void setKeyboardOperable(QWidget *widget)
{
    static KeyboardClick filter;
    widget->setFocusPolicy(Qt::TabFocus);
    widget->installEventFilter(&filter);
}

void letEnterClickButtons()
{
    static std::once_flag installed;
    std::call_once(installed, [] { qApp->installEventFilter(new ButtonWatcher(qApp)); });
}

} // namespace velnor::ui
