#pragma once

#include <QWidget>

class QLabel;

namespace velnor::ui {

class BackButton;

// The bar at the top of a pushed page: white, 56 high, the page's title at its start. Its back arrow
// appears by itself when the page has somewhere to return to (the Navigator holding the bar has a
// page below it) and pops the page.
//
//     auto *bar = new AppBar(deptName);
//     column->addWidget(bar);
class AppBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppBar)
public:
    static constexpr int Height = 56;
    static constexpr qreal TitlePixelSize = 20;

    explicit AppBar(const QString &title, QWidget *parent = nullptr);
    ~AppBar() override;

    QString title() const;
    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    // Shown only while the page can be popped.
    BackButton *backButton() const { return m_back; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateBackButton();

    BackButton *m_back;
    QLabel *m_title;
};

} // namespace velnor::ui
