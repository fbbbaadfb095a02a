/*
 * Tests the CardView that DepartmentCard and AptitudeCard build: a tap pushes the subjects or
 * topics page for the card's name, the banner picture is scaled and clipped, names are bold and
 * wrap by kind, and a view takes another card only of its own kind. init creates a fresh
 * ImageLoader and a Navigator with one host page before each test, place builds a view from a card
 * with those services and sets it on the host at (10, 10), and cleanup deletes both. Banner
 * pictures are solid red PNGs written to a temporary directory, so the extent a picture was drawn
 * over is the bounding box of red pixels in a grab.
 */
#include "AptitudeTopicPage.h"
#include "MainScreens/card_view.h"
#include "RedirectedPages/subject.h"
#include "aptitude_card.h"
#include "department_card.h"

#include "velnor/ui/image_loader.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/network_image.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::ui::Navigator;
using velnor::ui::NetworkImage;
using velnor::ui::Route;

namespace {

const QColor Red(255, 0, 0);

bool isRed(const QColor &c)
{
    // Thresholds rather than exact equality, so pixels softened where a scaled or clipped edge is
    // smoothed still count as red.
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// The bounding box of the red pixels of image.
QRect redArea(const QImage &image)
{
    // Starts empty; the union of an empty rect with a pixel's rect is that pixel's rect, so the
    // result stays empty when no pixel is red.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isRed(image.pixelColor(x, y)))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

class TestCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void tapOpensThePageOfItsKind_data();
    void tapOpensThePageOfItsKind();
    void bannerKeepsItsAspectAndIsNeverEnlarged_data();
    void bannerKeepsItsAspectAndIsNeverEnlarged();
    void bannerCutsOnlyTheTopCorners();
    void namesWrapByKind_data();
    void namesWrapByKind();
    void oneCardShowsInTwoPlacesAtOnce();
    void aViewShowsAnotherCardOnlyOfItsKind_data();
    void aViewShowsAnotherCardOnlyOfItsKind();
    void outlineAsPainted_data();
    void outlineAsPainted();

private:
    QString writePicture(const QSize &size);
    QString openedPageFault(bool subjects, const QString &name) const;
    CardView *place(const CatalogueCard &card, int width = CardView::RowBoxWidth + CardView::Gap);

    QTemporaryDir m_pictures;
    // Given to every placed view through AppServices and remade for each test.
    velnor::ui::ImageLoader *m_images = nullptr;
    Navigator *m_navigator = nullptr;
    QWidget *m_host = nullptr;
};

void TestCards::initTestCase()
{
    QVERIFY(m_pictures.isValid());
}

void TestCards::init()
{
    m_images = new velnor::ui::ImageLoader;
    m_navigator = new Navigator;
    m_navigator->resize(900, 600);
    // m_host is set inside the page factory, so it is valid once the navigator has built its first
    // page.
    m_navigator->push(Route::page([this] {
        m_host = new QWidget;
        return m_host;
    }));
    m_navigator->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_navigator));
    QTRY_VERIFY(!m_navigator->isTransitioning());
}

void TestCards::cleanup()
{
    // Deletes the navigator, and with it the host and every placed view, before the image loader
    // those views were given.
    delete m_navigator;
    delete m_images;
}

QString TestCards::writePicture(const QSize &size)
{
    // Named after its size, e.g. "20x10.png", and returned as a file URL; empty when saving fails.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Red);
    const QString path = m_pictures.filePath(u"%1x%2.png"_s.arg(size.width()).arg(size.height()));
    if (!picture.save(path))
        return {};
    return QUrl::fromLocalFile(path).toString();
}

// Empty when the top page is the subject page of the department `name` (or, when not `subjects`, the
// topics page of the course `name`); else what it is.
QString TestCards::openedPageFault(bool subjects, const QString &name) const
{
    // Matches on the page's stored name, so a card that opened the right kind of page for another
    // name still fails with that name.
    QWidget *top = m_navigator->topPage();
    if (subjects) {
        auto *page = qobject_cast<SubjectPage *>(top);
        if (!page)
            return u"no subject page on top"_s;
        return page->deptName() == name ? QString() : u"subjects of "_s + page->deptName();
    }
    auto *page = qobject_cast<AptitudeTopicPage *>(top);
    if (!page)
        return u"no topics page on top"_s;
    return page->courseName() == name ? QString() : u"topics of "_s + page->courseName();
}

CardView *TestCards::place(const CatalogueCard &card, int width)
{
    // Only the image loader is filled in, which is all the card views use here.
    AppServices services;
    services.images = m_images;
    // Null when the card builds something other than a CardView.
    auto *view = qobject_cast<CardView *>(card.build(services));
    if (!view)
        return nullptr;
    view->setParent(m_host);
    // The box takes the width minus CardView::Gap; oneCardShowsInTwoPlacesAtOnce checks this with
    // 300.
    view->setGeometry(10, 10, width, 200);
    view->show();
    return view;
}

void TestCards::tapOpensThePageOfItsKind_data()
{
    QTest::addColumn<bool>("department");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("name");
    QTest::newRow("department") << true << QString() << u"Computer Science"_s;
    // The default names are passed in explicitly: the tap must open the page for that text like
    // any other name.
    QTest::newRow("department with the default name") << true << QString() << u"Unknown Department"_s;
    QTest::newRow("department whose banner cannot be had")
        << true << u"file:///nonexistent/banner.png"_s << u"Civil"_s;
    QTest::newRow("course") << false << QString() << u"Quantitative Aptitude"_s;
    QTest::newRow("course with the default name") << false << QString() << u"Unknown Course"_s;
    QTest::newRow("course whose banner cannot be had")
        << false << u"file:///nonexistent/banner.png"_s << u"Logic"_s;
}

void TestCards::tapOpensThePageOfItsKind()
{
    QFETCH(bool, department);
    QFETCH(QString, banner);
    QFETCH(QString, name);

    std::unique_ptr<CatalogueCard> card;
    if (department)
        card = std::make_unique<DepartmentCard>(banner, name);
    else
        card = std::make_unique<AptitudeCard>(banner, name);
    CardView *view = place(*card);
    QVERIFY(view);
    // A banner address that cannot be loaded ends in Failed; with no address the banner never
    // loads and stays Empty.
    if (!banner.isEmpty())
        QTRY_COMPARE(view->banner()->state(), NetworkImage::State::Failed);
    else
        QCOMPARE(view->banner()->state(), NetworkImage::State::Empty);
    QCOMPARE(view->nameLabel()->text(), name);

    // A tap on the banner area, where no picture stands.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
    // Depth 2 is the host page plus the page the tap pushed.
    QTRY_COMPARE(m_navigator->depth(), 2);
    QTRY_VERIFY(!m_navigator->isTransitioning());
    const QString fault = openedPageFault(department, name);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestCards::bannerKeepsItsAspectAndIsNeverEnlarged_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("drawn");
    // The department card's banner area is 136 x 100 inside its border line.
    QTest::newRow("small picture stays small") << QSize(20, 10) << QSize(20, 10);
    // min(136 / 200, 100 / 400) = 0.25 gives 50 x 100.
    QTest::newRow("tall picture shrinks to the height") << QSize(200, 400) << QSize(50, 100);
    // min(136 / 680, 100 / 100) = 0.2 gives 136 x 20.
    QTest::newRow("wide picture shrinks to the width") << QSize(680, 100) << QSize(136, 20);
}

void TestCards::bannerKeepsItsAspectAndIsNeverEnlarged()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, drawn);

    const DepartmentCard card(writePicture(picture), u"Mechanical"_s);
    CardView *view = place(card);
    QVERIFY(view);
    QTRY_COMPARE(view->banner()->state(), NetworkImage::State::Ready);
    const QRect banner = view->banner()->geometry();
    QCOMPARE(banner.size(), QSize(136, 100));

    const QImage image = view->grab().toImage();
    const QRect red = redArea(image);
    // One pixel of slack on each side allows for rounding of the scaled size.
    QVERIFY(qAbs(red.width() - drawn.width()) <= 1);
    QVERIFY(qAbs(red.height() - drawn.height()) <= 1);
    // Centred in the banner area.
    QVERIFY(qAbs(red.center().x() - banner.center().x()) <= 1);
    QVERIFY(qAbs(red.center().y() - banner.center().y()) <= 1);
}

void TestCards::outlineAsPainted_data()
{
    QTest::addColumn<bool>("department");
    QTest::addColumn<bool>("greyLine");
    QTest::newRow("department: a grey line") << true << true;
    QTest::newRow("course: no line") << false << false;
}

void TestCards::outlineAsPainted()
{
    QFETCH(bool, department);
    QFETCH(bool, greyLine);
    const DepartmentCard departmentCard(QString(), u"Civil"_s);
    const AptitudeCard courseCard(QString(), u"Verbal"_s);
    CardView *view = department ? place(departmentCard) : place(courseCard);
    QVERIFY(view);
    const QImage image = view->grab().toImage();
    // The box is white inside; a department card's 1.5 wide grey line runs round it, a course card
    // has none.
    QCOMPARE(image.pixel(70, 150), 0xFFFFFFFFu);
    const QRgb edge = greyLine ? 0xFF9E9E9E : 0xFFFFFFFF;
    // The left edge, the right edge and the bottom row of the 140 wide, 200 high box.
    for (const QPoint &p : {QPoint(0, 150), QPoint(139, 150), QPoint(70, 199)})
        QCOMPARE(image.pixel(p), edge);
}

void TestCards::bannerCutsOnlyTheTopCorners()
{
    // A course card has no border line: its banner spans the whole 140 wide box.
    const AptitudeCard card(writePicture(QSize(280, 200)), u"Verbal"_s);
    CardView *view = place(card);
    QVERIFY(view);
    QTRY_COMPARE(view->banner()->state(), NetworkImage::State::Ready);
    const QImage image = view->grab().toImage();
    QCOMPARE(redArea(image), QRect(0, 0, 140, 100));
    // The top corner pixels are cut away, while the bottom corners at row 98 stay red.
    QVERIFY(!isRed(image.pixelColor(1, 1)));
    QVERIFY(!isRed(image.pixelColor(138, 1)));
    QVERIFY(isRed(image.pixelColor(1, 98)));
    QVERIFY(isRed(image.pixelColor(138, 98)));
    // The gap right of the box stays empty.
    QVERIFY(!isRed(image.pixelColor(150, 50)));
}

void TestCards::namesWrapByKind_data()
{
    QTest::addColumn<bool>("department");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<int>("horizontal");

    // Long enough to wrap in either kind of card at the default width.
    const QString longName = u"Electronics and Communication Engineering"_s;
    QTest::newRow("short department name at the left") << true << u"Civil"_s << false << int(Qt::AlignLeft);
    QTest::newRow("long department name centred") << true << longName << true << int(Qt::AlignHCenter);
    QTest::newRow("short course name at the left") << false << u"Logic"_s << false << int(Qt::AlignLeft);
    QTest::newRow("long course name at the left") << false << longName << true << int(Qt::AlignLeft);
}

void TestCards::namesWrapByKind()
{
    QFETCH(bool, department);
    QFETCH(QString, name);
    QFETCH(bool, wraps);
    QFETCH(int, horizontal);

    std::unique_ptr<CatalogueCard> card;
    if (department)
        card = std::make_unique<DepartmentCard>(QString(), name);
    else
        card = std::make_unique<AptitudeCard>(QString(), name);
    CardView *view = place(*card);
    QVERIFY(view);
    QLabel *label = view->nameLabel();
    QVERIFY(label->font().bold());
    // A department name is drawn at 14 pixels, a course name at 16.
    QCOMPARE(label->font().pixelSize(), department ? 14 : 16);
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), horizontal);
    // Within the card's width, on one or more lines.
    QVERIFY(label->geometry().right() < view->boxRect().right());
    // The height at a width no name fills is one line's height, so a greater height at the label's
    // own width means it wraps.
    const int oneLine = label->heightForWidth(10000);
    QCOMPARE(label->heightForWidth(label->width()) > oneLine, wraps);
}

void TestCards::oneCardShowsInTwoPlacesAtOnce()
{
    const AptitudeCard card(QString(), u"Data Interpretation"_s);
    CardView *first = place(card);
    // The same card builds two independent views, the second 300 wide, and both show its name.
    CardView *second = place(card, 300);
    QVERIFY(first && second && first != second);
    QCOMPARE(first->nameLabel()->text(), second->nameLabel()->text());
    QCOMPARE(second->boxRect().width(), 300.0 - CardView::Gap);
    // A tap on the second view at (40, 150), below its banner, still opens the topics page of the
    // card's course.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(40, 150));
    QTRY_VERIFY(qobject_cast<AptitudeTopicPage *>(m_navigator->topPage()));
}

void TestCards::aViewShowsAnotherCardOnlyOfItsKind_data()
{
    QTest::addColumn<bool>("departmentView");
    QTest::addColumn<bool>("departmentCard");
    QTest::newRow("department in a department's view") << true << true;
    QTest::newRow("course in a course's view") << false << false;
    QTest::newRow("course in a department's view") << true << false;
    QTest::newRow("department in a course's view") << false << true;
}

void TestCards::aViewShowsAnotherCardOnlyOfItsKind()
{
    QFETCH(bool, departmentView);
    QFETCH(bool, departmentCard);
    const DepartmentCard civil(QString(), u"Civil"_s);
    const DepartmentCard mechanical(QString(), u"Mechanical"_s);
    const AptitudeCard logic(QString(), u"Logic"_s);
    const AptitudeCard verbal(QString(), u"Verbal"_s);
    // The cast gives both arms of the conditional the common type CatalogueCard.
    const CatalogueCard &shown = departmentView ? static_cast<const CatalogueCard &>(civil) : logic;
    const CatalogueCard &next = departmentCard ? static_cast<const CatalogueCard &>(mechanical) : verbal;
    CardView *view = place(shown);
    QVERIFY(view);

    AppServices services;
    services.images = m_images;
    const bool sameKind = departmentView == departmentCard;
    // rebind reports whether the view took the card: true only when card and view are of the same
    // kind.
    QCOMPARE(next.rebind(view, services), sameKind);
    // A view that takes the card shows it and opens its page; one that refuses stays as it was.
    const bool opensSubjects = sameKind ? departmentCard : departmentView;
    // For a department card in a course's view, the view refuses, still shows "Logic" and opens
    // the topics of Logic.
    const QString name = sameKind ? (departmentCard ? u"Mechanical"_s : u"Verbal"_s)
                                  : (departmentView ? u"Civil"_s : u"Logic"_s);
    QCOMPARE(view->nameLabel()->text(), name);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
    QTRY_COMPARE(m_navigator->depth(), 2);
    QTRY_VERIFY(!m_navigator->isTransitioning());
    const QString fault = openedPageFault(opensSubjects, name);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestCards)
#include "tst_cards.moc"
