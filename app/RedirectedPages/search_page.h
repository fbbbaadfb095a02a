#pragma once

#include <QWidget>

namespace velnor::ui {
class AppBar;
class SearchField;
} // namespace velnor::ui

namespace velnor::app {

class ResultArea;
class SearchPageFrame;

// What the subject, notes and topics pages share around their own state: the frame that state builds,
// laid out edge to edge, and the ways in to it.
class SearchPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPage)
public:
    ~SearchPage() override;

    ui::AppBar *appBar() const;
    ui::SearchField *searchField() const;
    ResultArea *resultArea() const;

protected:
    explicit SearchPage(QWidget *parent = nullptr);
    void setFrame(SearchPageFrame *frame);

private:
    SearchPageFrame *m_frame = nullptr;
};

} // namespace velnor::app
