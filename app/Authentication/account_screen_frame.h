#pragma once

#include <QWidget>

class QScrollArea;

namespace velnor::ui {
class TextField;
}

namespace velnor::app {

class WindowTitleBar;

// The page the account screens share: white, inside the window border, the title bar on top and
// below it a row of the picture panel (7 shares of the width) and the content panel (3 shares, side
// margins of 40) that holds the screen's own content.
class AccountScreenFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountScreenFrame)
public:
    static constexpr int SideMargin = 40;
    // Content that scrolls together with the side margins lays them out itself.
    enum class Margins { AroundContent, InsideContent };

    explicit AccountScreenFrame(QWidget *content, Margins margins = Margins::AroundContent,
                                QWidget *parent = nullptr);
    ~AccountScreenFrame() override;

    // A scroll area for a form column: the column fills the height while it fits (stretches in it
    // centre it) and scrolls vertically below that.
    static QScrollArea *scrollingColumn(QWidget *column);
    // The account screens' field look: label black at 54 %, white fill, corners of radius 8.
    static void styleField(ui::TextField *field);

    WindowTitleBar *titleBar() const { return m_titleBar; }
    // The row of the two panels, everything below the title bar: where a busy overlay goes.
    QWidget *panels() const { return m_panels; }
    QWidget *imagePanel() const { return m_imagePanel; }
    QWidget *contentPanel() const { return m_contentPanel; }

private:
    WindowTitleBar *m_titleBar = nullptr;
    QWidget *m_panels = nullptr;
    QWidget *m_imagePanel = nullptr;
    QWidget *m_contentPanel = nullptr;
};

} // namespace velnor::app
