#pragma once

#include "Card_Widgets/tappable_card.h"
#include "services.h"

#include "velnor/toolkit/document_snapshot.h"

namespace velnor::ui {
class IconLabel;
} // namespace velnor::ui

namespace velnor::app {

class CardNameLabel;

// One notes document: its kind's icon, its title and the day it was uploaded. A tap opens the reader
// with its address, whatever that address is.
class ModernNoteCard final : public TappableCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModernNoteCard)
public:
    static constexpr qreal IconSize = 25;
    static constexpr int IconGap = 16;
    static constexpr int TextGap = 8;
    // The title of a document without one.
    static inline const QString kUnknownTitle = QStringLiteral("Unknown");
    // Between the box's edges and what it holds, at most.
    static constexpr int Padding = 12;

    ModernNoteCard(const AppServices &services, QString noteTitle, toolkit::Value uploadedOn,
                   QString documentUrl, QString fileKind, QWidget *parent = nullptr);
    ~ModernNoteCard() override;

    // A card from a `content` document, with the defaults for what it lacks.
    static ModernNoteCard *fromDocument(const AppServices &services, const toolkit::DocumentSnapshot &doc);
    // The text after "Uploaded: ": a timestamp as its local day, anything else as its text.
    static QString dateText(const toolkit::Value &uploadedOn);

    const QString &noteTitle() const { return m_noteTitle; }
    const QString &documentUrl() const { return m_documentUrl; }
    const QString &fileKind() const { return m_fileKind; }
    ui::IconLabel *icon() const { return m_icon; }
    CardNameLabel *titleLabel() const { return m_title; }
    CardNameLabel *dateLabel() const { return m_date; }

protected:
    void onTap() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AppServices m_services;
    QString m_noteTitle;
    toolkit::Value m_uploadedOn;
    QString m_documentUrl;
    QString m_fileKind;
    ui::IconLabel *m_icon;
    CardNameLabel *m_title;
    CardNameLabel *m_date;
};

} // namespace velnor::app
