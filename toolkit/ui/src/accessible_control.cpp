#include "velnor/ui/accessible_control.h"

#include <QAccessibleWidget>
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

// Return, Enter and Space on a focused control click it, as a push button does.
class KeyboardClick final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (!key->isAutoRepeat())
                clickCentre(static_cast<QWidget *>(watched));
            return true;
        default:
            return false;
        }
    }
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

} // namespace velnor::ui
