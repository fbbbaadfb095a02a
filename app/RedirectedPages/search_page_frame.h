#pragma once

#include <QWidget>

namespace velnor::ui {
class AppBar;
class SearchField;
} // namespace velnor::ui

namespace velnor::app {

class ResultArea;

// The frame the subject, notes and topics pages share: under the shared title bar (when the page has
// one), a white page with an app bar, an outlined search field and, 16 below it, the result area.
class SearchPageFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPageFrame)
public:
    enum class TitleBar { Shown, None };

    SearchPageFrame(const QString &title, const QString &hint, TitleBar titleBar, QWidget *parent = nullptr);
    ~SearchPageFrame() override;

    ui::AppBar *appBar() const { return m_appBar; }
    ui::SearchField *searchField() const { return m_searchField; }
    ResultArea *resultArea() const { return m_resultArea; }

private:
    ui::AppBar *m_appBar;
    ui::SearchField *m_searchField;
    ResultArea *m_resultArea;
};

} // namespace velnor::app
