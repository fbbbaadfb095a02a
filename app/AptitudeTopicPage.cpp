/*
 * Shows the topics of one aptitude course by plugging a hooks object into CatalogueSearchPage.
 * fetch reads the "topics" beneath the first "Aptitude" document whose course_name equals the
 * page's course name. show turns the documents the search page keeps into a lazily built list of
 * topic cards. Each card's name, file address and date are copied once into a shared list, which
 * the row-height callback and the card builder both read by index.
 */
#include "AptitudeTopicPage.h"

#include "Card_Widgets/aptitude_topic_card.h"
#include "RedirectedPages/catalogue_fields.h"

#include "velnor/toolkit/document_db.h"
#include "velnor/ui/lazy_list.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

// One row's values, taken out of its document when the list is made, so a card built later does
// not read the document again.
struct TopicEntry
{
    QString topicName;
    QString fileUrl;
    QString uploadedDate;
};

// A missing or null "uploadedDate" gives "Unknown Date", a timestamp is shown as the local day and
// time, and any other value is shown as its text.
QString topicDateText(const toolkit::FieldMap &fields)
{
    const auto date = fields.constFind(u"uploadedDate"_s);
    if (date == fields.cend() || date->isNull())
        return u"Unknown Date"_s;
    if (date->isTimestamp())
        return localDayAndTimeText(date->toTimestamp());
    return date->text();
}

} // namespace

class AptitudeTopicPageState final : public CatalogueSearchPage::Hooks
{
public:
    AptitudeTopicPageState(AptitudeTopicPage *page, const AppServices &services)
        : m_page(page), m_services(services)
    {}

    QCoro::Task<std::optional<toolkit::QuerySnapshot>> fetch() override { return getAptitudeTopics(); }

    // The course's topics, or nothing when no course has that name.
    QCoro::Task<std::optional<toolkit::QuerySnapshot>> getAptitudeTopics() const
    {
        // Throwing keeps a missing client apart from a course that does not exist, which the empty
        // result stands for.
        if (!m_services.db)
            throw std::runtime_error("no document database client");
        return readBelowFirstMatch(m_services.db->collection(u"Aptitude"_s), u"course_name"_s,
                                   m_page->courseName(), {u"topics"_s});
    }

    QWidget *show(std::shared_ptr<const CatalogueSearchPage::Documents> kept) override
    {
        // Shared because both list callbacks keep it, so it lives as long as the list does.
        auto entries = std::make_shared<QList<TopicEntry>>();
        entries->reserve(kept->size());
        for (const toolkit::DocumentSnapshot &doc : *kept) {
            // A document without "fileUrl" gets an empty address rather than a skipped row.
            entries->append(TopicEntry{m_page->nameOf(doc),
                                       catalogueText(doc.fields, u"fileUrl"_s).value_or(QString()),
                                       topicDateText(doc.fields)});
        }
        auto *list = new ui::LazyList;
        list->setObjectName(u"topicList"_s);
        // The list owns its extent, so it outlives neither.
        list->setExtent([entries, list](int index, int width) {
            // Measured from the topic name and the width alone, so the list can size rows it has
            // not built yet.
            return AptitudeTopicCard::heightFor(entries->at(index).topicName, width, list->font());
        });
        // The services are copied into the builder, so building a card does not go through this
        // state object.
        list->setBuilder([services = m_services, entries](int index) -> QWidget * {
            const TopicEntry &entry = entries->at(index);
            return new AptitudeTopicCard(services, entry.topicName, entry.fileUrl, entry.uploadedDate);
        });
        // The count is set last, once both callbacks it relies on are in place.
        list->setCount(int(entries->size()));
        return list;
    }

private:
    AptitudeTopicPage *m_page;
    AppServices m_services;
};

// The title is made from courseName before the parameter is moved into m_courseName. The base is
// constructed first, so this order is safe.
AptitudeTopicPage::AptitudeTopicPage(const AppServices &services, QString courseName, QWidget *parent)
    : CatalogueSearchPage(Setup{.title = courseName + u" Topics"_s,
                                .hint = u"Search Topics..."_s,
                                .titleBar = TitleBar::None,
                                .nameField = u"topic_name"_s,
                                .unnamed = u"Unknown Topic"_s,
                                .notFound = u"No topics found."_s,
                                .noDocuments = u"No topics found."_s,
                                .noMatch = u"No topics match your search."_s},
                          parent),
      m_courseName(std::move(courseName))
{
    // start comes after m_courseName is set, because the hooks read the course name through the
    // page.
    start(std::make_unique<AptitudeTopicPageState>(this, services));
}

AptitudeTopicPage::~AptitudeTopicPage() = default;

} // namespace velnor::app
