#pragma once

#include <QColor>
#include <QWidget>

namespace velnor::app {

// The centred line under the account screens' forms: a grey prompt (which wraps in a narrow panel)
// followed by a bold link word, "Register" unless the style names another.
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
        QString link = QStringLiteral("Register");
    };

    explicit RegisterLine(const Style &style, QWidget *parent = nullptr);
    ~RegisterLine() override;

Q_SIGNALS:
    void linkClicked();
};

} // namespace velnor::app
