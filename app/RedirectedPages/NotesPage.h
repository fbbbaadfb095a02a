#pragma once

#include "Card_Widgets/tappable_card.h"
#include "search_page.h"
#include "services.h"

#include "velnor/toolkit/document_snapshot.h"

#include <QWidget>

#include <memory>

namespace velnor::ui {
class AppBar;
class IconLabel;
class SearchField;
} // namespace velnor::ui

namespace velnor::app {

class CardNameLabel;
class NotesPageState;
class ResultArea;

// The notes documents of one subject of one department as a searchable grid of note cards. Every
// build (the first one and one per change of the search text) runs fetchNotes again.
class NotesPage final : public SearchPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotesPage)
public:
    static constexpr int Columns = 5;
    static constexpr int CellSpacing = 16;
    static constexpr qreal CellWidthOverHeight = 1.5;

    NotesPage(const AppServices &services, QString subjectName, QString deptName, QString subjectDocId,
              QWidget *parent = nullptr);
    ~NotesPage() override;

    const QString &subjectName() const { return m_subjectName; }
    const QString &deptName() const { return m_deptName; }
    const QString &subjectDocId() const { return m_subjectDocId; }
    // The search text, lower-cased.
    QString searchQuery() const;

private:
    QString m_subjectName;
    QString m_deptName;
    QString m_subjectDocId;
    std::unique_ptr<NotesPageState> m_state;
};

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
