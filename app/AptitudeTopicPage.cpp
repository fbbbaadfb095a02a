#include "AptitudeTopicPage.h"

#include "RedirectedPages/catalogue_fields.h"
#include "RedirectedPages/result_area.h"
#include "RedirectedPages/search_page_frame.h"
#include "routes.h"

#include "velnor/toolkit/document_db.h"
#include "velnor/ui/icon_label.h"
#include "velnor/ui/lazy_list.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/search_field.h"
#include "velnor/ui/snack_bar.h"
#include "velnor/ui/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

struct TopicEntry
{
    QString topicName;
    QString fileUrl;
    QString uploadedDate;
};

QString topicDateText(const toolkit::FieldMap &fields)
{
    const auto date = fields.constFind(u"uploadedDate"_s);
    if (date == fields.cend() || date->isNull())
        return u"Unknown Date"_s;
    if (date->isTimestamp())
        return localDayAndTimeText(date->toTimestamp());
    return date->text();
}

TopicEntry topicEntry(const toolkit::DocumentSnapshot &doc)
{
    return TopicEntry{catalogueText(doc.fields, u"topic_name"_s).value_or(u"Unknown Topic"_s),
                      catalogueText(doc.fields, u"fileUrl"_s).value_or(QString()), topicDateText(doc.fields)};
}

} // namespace

class AptitudeTopicPageState final : public QObject
{
public:
    AptitudeTopicPageState(AptitudeTopicPage *page, const AppServices &services)
        : m_page(page), m_services(services),
          m_frame(new SearchPageFrame(page->courseName() + u" Topics"_s, u"Search Topics..."_s,
                                      SearchPageFrame::TitleBar::None))
    {
        m_frame->onSearch(this, [this](const QString &query) {
            m_searchQuery = query;
            build();
        });
    }

    SearchPageFrame *frame() const { return m_frame; }
    const QString &searchQuery() const { return m_searchQuery; }

    // Starts this build's getAptitudeTopics; the outcome of an earlier one is dropped when it arrives.
    void build()
    {
        fetchAndShow(m_frame->startBuild()); // not awaited
    }

    // The course's topics, or nothing when no course has that name.
    QCoro::Task<std::optional<toolkit::QuerySnapshot>> getAptitudeTopics() const
    {
        if (!m_services.db)
            throw std::runtime_error("no document database client");
        const toolkit::CollectionReference courses = m_services.db->collection(u"Aptitude"_s);
        auto courseQuery = courses.where(u"course_name"_s, m_page->courseName()).get();
        const toolkit::QuerySnapshot found = co_await std::move(courseQuery);
        if (found.docs.isEmpty())
            co_return std::nullopt;
        auto topicsRead = courses.doc(found.docs.first().id).collection(u"topics"_s).get();
        co_return co_await std::move(topicsRead);
    }

private:
    QCoro::Task<> fetchAndShow(LatestBuild::Ticket build)
    {
        try {
            auto fetch = getAptitudeTopics();
            const std::optional<toolkit::QuerySnapshot> topics = co_await std::move(fetch);
            if (build.isLatest())
                showTopics(topics);
        } catch (const std::exception &error) {
            if (build.isLatest())
                m_frame->showFailure(error);
        }
    }

    void showTopics(const std::optional<toolkit::QuerySnapshot> &topics)
    {
        if (!topics || topics->docs.isEmpty()) {
            m_frame->resultArea()->showMessage(u"No topics found."_s);
            return;
        }
        auto kept = std::make_shared<QList<TopicEntry>>();
        for (const toolkit::DocumentSnapshot &doc : topics->docs) {
            TopicEntry entry = topicEntry(doc);
            if (entry.topicName.toLower().contains(m_searchQuery))
                kept->append(std::move(entry));
        }
        if (kept->isEmpty()) {
            m_frame->resultArea()->showMessage(u"No topics match your search."_s);
            return;
        }
        auto *list = new ui::LazyList;
        list->setObjectName(u"topicList"_s);
        list->setExtent([kept](int index, int width) {
            return AptitudeTopicCard::heightFor(kept->at(index).topicName, width);
        });
        list->setBuilder([services = m_services, kept](int index) -> QWidget * {
            const TopicEntry &entry = kept->at(index);
            return new AptitudeTopicCard(services, entry.topicName, entry.fileUrl, entry.uploadedDate);
        });
        list->setCount(int(kept->size()));
        m_frame->resultArea()->showContent(list);
    }

    AptitudeTopicPage *m_page;
    AppServices m_services;
    SearchPageFrame *m_frame;
    QString m_searchQuery;
};

AptitudeTopicPage::AptitudeTopicPage(const AppServices &services, QString courseName, QWidget *parent)
    : SearchPage(parent), m_courseName(std::move(courseName))
{
    m_state = std::make_unique<AptitudeTopicPageState>(this, services);
    setFrame(m_state->frame());
    m_state->build();
}

AptitudeTopicPage::~AptitudeTopicPage() = default;

QString AptitudeTopicPage::searchQuery() const
{
    return m_state->searchQuery();
}

// AptitudeTopicCard

namespace {

constexpr int TextGap = 8;
constexpr int IconGap = 16;

TappableCard::Look topicLook()
{
    TappableCard::Look look;
    look.radius = 12;
    look.shadowColor = QColor(0x9E, 0x9E, 0x9E, qRound(0.3 * 255));
    look.shadowBlur = 8;
    look.shadowSpread = 2;
    look.shadowOffset = QPointF(0, 3);
    look.marginBelow = AptitudeTopicCard::GapBelow;
    return look;
}

QLabel *cardText(const QString &text, int pixelSize, QRgb colour, bool wrap)
{
    QLabel *label = ui::textLabel(text, pixelSize, QFont::Bold, QColor::fromRgba(colour));
    label->setWordWrap(wrap);
    return label;
}

// The room the texts' column has in a card `width` wide.
int textWidth(int width)
{
    return qMax(1, width - 2 * AptitudeTopicCard::Padding - int(AptitudeTopicCard::IconSize) - IconGap);
}

} // namespace

AptitudeTopicCard::AptitudeTopicCard(const AppServices &services, QString topicTitle, QString documentUrl,
                                     QString uploadedOn, QWidget *parent)
    : TappableCard(topicTitle, topicLook(), parent), m_services(services),
      m_topicTitle(std::move(topicTitle)), m_documentUrl(std::move(documentUrl)),
      m_uploadedOn(std::move(uploadedOn)), m_title(cardText(m_topicTitle, 16, 0xDD000000, true)),
      m_date(cardText(u"Uploaded:- "_s + m_uploadedOn, 13, 0xFF9E9E9E, false))
{
    m_title->setObjectName(u"topicTitle"_s);
    m_date->setObjectName(u"uploadedOn"_s);
    auto *icon = new ui::IconLabel(ui::IconGlyph::FilePdf, ui::IconGlyph::Style::Regular, IconSize,
                                   QColor::fromRgba(0xFF2196F3));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(TextGap);
    texts->addWidget(m_title);
    texts->addWidget(m_date);
    texts->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Padding, Padding, Padding, Padding + GapBelow);
    row->setSpacing(IconGap);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
}

AptitudeTopicCard::~AptitudeTopicCard() = default;

int AptitudeTopicCard::heightFor(const QString &topicTitle, int width)
{
    // Measured as the card's own labels will lay the texts out.
    static QLabel *const title = cardText(QString(), 16, 0xDD000000, true);
    static QLabel *const date = cardText(u"Uploaded:- "_s, 13, 0xFF9E9E9E, false);
    title->setText(topicTitle);
    const int texts = title->heightForWidth(textWidth(width)) + TextGap + date->sizeHint().height();
    return Padding + qMax(int(IconSize), texts) + Padding + GapBelow;
}

void AptitudeTopicCard::onTap()
{
    if (m_documentUrl.isEmpty()) {
        ui::SnackBar::show(this, u"No file available for this topic."_s);
        return;
    }
    if (auto *navigator = ui::Navigator::of(this))
        navigator->push(ui::Route::page(routes::fileViewerPage(m_services, m_documentUrl)));
}

} // namespace velnor::app
