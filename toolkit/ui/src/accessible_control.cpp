#include "velnor/ui/accessible_control.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <mutex>

namespace velnor::ui {

namespace {

constexpr char RoleProperty[] = "velnorAccessibleRole";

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
        // The widget's own click: a press and a release at its centre.
        QPointer<QWidget> target = widget();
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

} // namespace velnor::ui
