#pragma once

#include <QString>
#include <QWidget>

namespace velnor::app {

// A plain page titled with a catalogue name and a back arrow; stands in for the subject and topic
// pages until those are built.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderPage)
public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
    ~PlaceholderPage() override;

    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace velnor::app
