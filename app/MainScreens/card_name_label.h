#pragma once

#include <QLabel>
#include <QStringList>

namespace velnor::app {

// A card's text: wraps within its width and shows only the lines that fit whole in its height, the
// last of them ending in an ellipsis when the text goes on. text() is the whole text.
class CardNameLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardNameLabel)
public:
    explicit CardNameLabel(const QString &name, QWidget *parent = nullptr);
    ~CardNameLabel() override;

    // The lines drawn at the present size, as drawn.
    QStringList visibleLines() const;
    // Whether the drawn lines leave some of the text out.
    bool isCut() const;
    // The height of one line, and of `lines` lines, as drawn.
    qreal lineHeight() const;
    int linesHeight(int lines) const;
    // How many lines the whole text takes at `width`.
    int lineCount(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList shownLines(bool *cut) const;
};

} // namespace velnor::app
