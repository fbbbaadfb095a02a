#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class QLabel;
class QTextLayout;

namespace velnor::app {

class TextLink;

// The centred line under the account screens' forms: a grey prompt followed by a bold link word
// ("Don't have an account? Register", "Already have an account? Login"). It stays one line where it fits;
// where it cannot, it wraps as one centred paragraph with the link word flowing inline.
class PromptLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromptLine)
public:
    struct Style
    {
        QString prompt;
        QString link;
        int pixelSize;
        QColor linkColor;
        Qt::CursorShape linkCursor;
    };

    explicit PromptLine(const Style &style, QWidget *parent = nullptr);
    ~PromptLine() override;

    // How many lines the paragraph takes at the present width.
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The whole paragraph laid out at width, its lines stacked from the top.
    std::unique_ptr<QTextLayout> layoutAt(int width) const;
    void placeLink();

    QLabel *m_prompt;
    TextLink *m_link;
};

} // namespace velnor::app
