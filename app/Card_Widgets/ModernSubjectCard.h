#pragma once

#include "Card_Widgets/tappable_card.h"
#include "services.h"

class QLabel;

namespace velnor::app {

class CardNameLabel;

// One subject in the subject page's grid: its name and the byline "by VELNOR Team". A tap opens the
// subject's notes. The first card created registers the notification handlers.
class ModernSubjectCard final : public TappableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModernSubjectCard)
public:
    static constexpr int MarginBelow = 16;
    static constexpr int Inset = 16;
    static constexpr int BylineGap = 8;
    // The lines the name's area holds at least, where the card has the room.
    static constexpr int NameLines = 2;

    ModernSubjectCard(const AppServices &services, QString subjectName, QString deptName,
                      QString subjectDocId, QWidget *parent = nullptr);
    ~ModernSubjectCard() override;

    const QString &subjectName() const { return m_subjectName; }
    const QString &deptName() const { return m_deptName; }
    const QString &subjectDocId() const { return m_subjectDocId; }

    CardNameLabel *nameLabel() const { return m_name; }
    QLabel *bylineLabel() const { return m_byline; }

protected:
    void onTap() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();

    AppServices m_services;
    QString m_subjectName;
    QString m_deptName;
    QString m_subjectDocId;
    CardNameLabel *m_name;
    QLabel *m_byline;
};

} // namespace velnor::app
