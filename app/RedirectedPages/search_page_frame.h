#pragma once

#include "Reusable_Widget/latest_build.h"

#include <QWidget>

#include <exception>
#include <functional>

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

    // Runs `rebuild` with the lower-cased search text on every change of it, while `context` lives.
    void onSearch(QObject *context, std::function<void(const QString &query)> rebuild);
    // Starts a build: shows the spinner and hands out the build's ticket.
    LatestBuild::Ticket startBuild();
    // A failed build's outcome: "Error: " and the failure's text.
    void showFailure(const std::exception &error);

    ui::AppBar *appBar() const { return m_appBar; }
    ui::SearchField *searchField() const { return m_searchField; }
    ResultArea *resultArea() const { return m_resultArea; }

private:
    ui::AppBar *m_appBar;
    ui::SearchField *m_searchField;
    ResultArea *m_resultArea;
    LatestBuild m_builds;
};

} // namespace velnor::app
