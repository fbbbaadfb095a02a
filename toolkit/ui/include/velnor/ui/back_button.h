#pragma once

#include <QToolButton>

namespace velnor::ui {

// The standard back arrow, black, named "Back" for screen readers: a click pops the top page of the
// Navigator that holds the button.
class BackButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackButton)
public:
    static constexpr int Size = 40;
    static constexpr int IconSize = 24;

    explicit BackButton(QWidget *parent = nullptr);
    ~BackButton() override;
};

} // namespace velnor::ui
