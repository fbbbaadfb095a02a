#pragma once

#include "Card_Widgets/tappable_card.h"
#include "services.h"

class QLabel;

namespace velnor::app {

// One topic: the document glyph, its title and when it was uploaded. A tap opens the reader with its
// address, or says that there is none.
class AptitudeTopicCard final : public TappableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AptitudeTopicCard)
public:
    static constexpr int Padding = 16;
    static constexpr int GapBelow = 16;
    static constexpr qreal IconSize = 25;

    AptitudeTopicCard(const AppServices &services, QString topicTitle, QString documentUrl,
                      QString uploadedOn, QWidget *parent = nullptr);
    ~AptitudeTopicCard() override;

    // How high the card of `topicTitle` stands in a list `width` wide whose font is `listFont`, the gap
    // below it included.
    static int heightFor(const QString &topicTitle, int width, const QFont &listFont);

    const QString &topicTitle() const { return m_topicTitle; }
    const QString &documentUrl() const { return m_documentUrl; }
    const QString &uploadedOn() const { return m_uploadedOn; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *dateLabel() const { return m_date; }

protected:
    void onTap() override;

private:
    AppServices m_services;
    QString m_topicTitle;
    QString m_documentUrl;
    QString m_uploadedOn;
    QLabel *m_title;
    QLabel *m_date;
};

} // namespace velnor::app
