#include "velnor/ui/lazy_cells.h"

namespace velnor::ui {

void LazyCells::discard(QWidget *cell)
{
    if (!cell)
        return;
    cell->hide();
    cell->deleteLater();
}

void LazyCells::showRange(int begin, int end, const std::function<QRect(int index)> &rectOf)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it.key() < begin || it.key() >= end) {
            discard(it.value());
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = begin; index < end; ++index) {
        auto it = m_cells.find(index);
        if (it == m_cells.end()) {
            QWidget *cell = m_builder ? m_builder(index) : nullptr;
            it = m_cells.insert(index, cell);
            if (cell) {
                cell->setParent(m_parent);
                cell->show();
            }
        }
        if (QWidget *cell = it.value())
            cell->setGeometry(rectOf(index));
    }
}

void LazyCells::drop()
{
    for (const QPointer<QWidget> &cell : std::as_const(m_cells))
        discard(cell);
    m_cells.clear();
}

} // namespace velnor::ui
