#include "velnor/ui/horizontal_row.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace velnor::ui {

HorizontalRow::HorizontalRow(QWidget *parent)
    : QScrollArea(parent), m_strip(new QWidget), m_layout(new QHBoxLayout(m_strip))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_strip->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(m_strip);
    setFixedHeight(m_rowHeight);
}

HorizontalRow::~HorizontalRow()
{
    // The items die with the strip after this body; their destroyed() must not reach m_items then.
    for (QWidget *item : std::as_const(m_items))
        disconnect(item, nullptr, this, nullptr);
}

void HorizontalRow::setRowHeight(int height)
{
    m_rowHeight = qMax(0, height);
    setFixedHeight(m_rowHeight);
    for (QWidget *item : std::as_const(m_items))
        item->setFixedHeight(m_rowHeight);
}

int HorizontalRow::spacing() const
{
    return m_layout->spacing();
}

void HorizontalRow::setSpacing(int spacing)
{
    m_layout->setSpacing(qMax(0, spacing));
}

void HorizontalRow::addItem(QWidget *item)
{
    if (!item)
        return;
    item->setFixedHeight(m_rowHeight);
    m_layout->addWidget(item);
    m_items.append(item);
    // The item may be gone before the row is (a screen rebuilding its cards).
    connect(item, &QObject::destroyed, this, [this, item] { m_items.removeOne(item); });
}

void HorizontalRow::setItems(const QList<QWidget *> &items)
{
    clear();
    for (QWidget *item : items)
        addItem(item);
}

void HorizontalRow::clear()
{
    const QList<QWidget *> items = std::exchange(m_items, {});
    for (QWidget *item : items) {
        disconnect(item, nullptr, this, nullptr);
        delete item;
    }
}

void HorizontalRow::wheelEvent(QWheelEvent *event)
{
    // Either wheel axis moves the row; a row that cannot move further passes the wheel on to the page.
    QPoint delta = event->pixelDelta();
    if (delta.isNull())
        delta = event->angleDelta() / 2; // one notch (120) moves 60 pixels
    const int step = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - step);
    if (bar->value() == before)
        event->ignore();
    else
        event->accept();
}

} // namespace velnor::ui
