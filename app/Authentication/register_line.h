#pragma once

#include <QColor>
#include <QWidget>

namespace velnor::app {

// The centred line under the account screens' forms: a grey prompt (which wraps in a narrow panel)
// followed by the bold "Register" link.
class RegisterLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterLine)
public:
    struct Style
    {
        QString prompt;
        int pixelSize;
        QColor linkColor;
        Qt::CursorShape linkCursor;
    };

    explicit RegisterLine(const Style &style, QWidget *parent = nullptr);
    ~RegisterLine() override;

Q_SIGNALS:
    void registerClicked();
};

} // namespace velnor::app
