#pragma once

#include <QLabel>

namespace velnor::app {

// A word in a line of text that reacts to a click (press and release on it); the rest of the line
// is plain labels beside it.
class TextLink final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextLink)
public:
    explicit TextLink(const QString &text, QWidget *parent = nullptr);
    ~TextLink() override;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace velnor::app
