#pragma once

#include <QLabel>
#include <QStringList>

namespace velnor::app {

// A card's name: wraps within its width and shows only the lines that fit whole in its height, the
// last of them ending in an ellipsis when the name goes on.
class CardNameLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardNameLabel)
public:
    explicit CardNameLabel(const QString &name, QWidget *parent = nullptr);
    ~CardNameLabel() override;

    // The lines drawn at the present size, as drawn.
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velnor::app
