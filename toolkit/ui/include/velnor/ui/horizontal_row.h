#pragma once

#include <QList>
#include <QScrollArea>

class QHBoxLayout;

namespace velnor::ui {

// A row of equally tall items that scrolls sideways; the mouse wheel scrolls it horizontally.
class HorizontalRow final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HorizontalRow)
public:
    static constexpr int DefaultRowHeight = 200;

    explicit HorizontalRow(QWidget *parent = nullptr);
    ~HorizontalRow() override;

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    int spacing() const;
    void setSpacing(int spacing);

    // The row takes ownership and makes each item as tall as the row.
    void addItem(QWidget *item);
    void setItems(const QList<QWidget *> &items);
    // Deletes every item.
    void clear();
    int count() const { return int(m_items.size()); }
    QWidget *item(int index) const { return m_items.value(index); }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QWidget *m_strip;
    QHBoxLayout *m_layout;
    QList<QWidget *> m_items;
    int m_rowHeight = DefaultRowHeight;
};

} // namespace velnor::ui
