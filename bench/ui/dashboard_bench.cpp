// The dashboard with 10,000 departments and 10,000 courses on the embedded local service: time from
// opening it to its painted, settled frame beside the same reads through the same client with no
// widgets, interleaved; and its heap growth from a small to a large catalogue beside the growth of
// the cards' own data.
#include "dashboard_bench.h"

#include "bench_figures.h"

#include "MainScreens/DashboardAndProfileScreen.h"
#include "MainScreens/card_view.h"
#include "aptitude_card.h"
#include "await_sync.h"
#include "cloud_fixture.h"
#include "department_card.h"

#include "velnor/ui/network_image.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;
using namespace velnor::app;
using velnor::bench::figure;
using velnor::bench::heapFigures;
using velnor::bench::heapInUse;
using velnor::bench::median;
using velnor::testing::CloudFixture;

namespace {

constexpr int ManyCards = 10000; // of each kind
constexpr int FewCards = 100;
constexpr int Rounds = 7;
const QString Student = u"bench@example.org"_s;

QJsonObject catalogue(int count, const QString &banner)
{
    static const QStringList words{u"Computer"_s, u"Mechanical"_s, u"Civil"_s,      u"Electrical"_s,
                                   u"Chemical"_s, u"Aerospace"_s,  u"Biomedical"_s, u"Marine"_s};
    QJsonObject documents{{u"users/"_s + Student, QJsonObject{{u"FullName"_s, u"Bench Student"_s},
                                                              {u"MobileNumber"_s, u"9876543210"_s}}}};
    for (int i = 0; i < count; ++i) {
        const QString number = u"%1"_s.arg(i, 5, 10, QLatin1Char('0'));
        const QString word = words.at(i % words.size());
        documents.insert(
            u"notes/d"_s + number,
            QJsonObject{{u"department"_s, word + u" Engineering "_s + number}, {u"bannerUrl"_s, banner}});
        documents.insert(
            u"Aptitude/c"_s + number,
            QJsonObject{{u"course_name"_s, word + u" Aptitude "_s + number}, {u"bannerUrl"_s, banner}});
    }
    return documents;
}

// The dashboard's reads on their own: who is signed in, both collections and the profile.
struct Reads
{
    velnor::toolkit::QuerySnapshot departments;
    velnor::toolkit::QuerySnapshot courses;
    velnor::toolkit::DocumentSnapshot profile;
};

Reads bareReads(const AppServices &services)
{
    Reads reads;
    const std::optional<velnor::toolkit::AuthUser> user = awaitSync(services.auth->currentUser());
    reads.departments = awaitSync(services.db->collection(u"notes"_s).get());
    reads.courses = awaitSync(services.db->collection(u"Aptitude"_s).get());
    reads.profile = awaitSync(services.db->collection(u"users"_s).doc(user->email.value_or(QString())).get());
    return reads;
}

// The cards the dashboard keeps, made from the reads as it makes them.
template <typename Card>
std::shared_ptr<CardList> cardsOf(const velnor::toolkit::QuerySnapshot &snapshot, const QString &nameField)
{
    auto cards = std::make_shared<CardList>();
    cards->reserve(snapshot.docs.size());
    for (const auto &doc : snapshot.docs)
        cards->append(std::make_shared<Card>(doc.fields.value(u"bannerUrl"_s).toString(),
                                             doc.fields.value(nameField).toString()));
    return cards;
}

// Heap held by the two card lists alone, once the reads they came from are gone.
qint64 cardsHeap(const AppServices &services)
{
    std::shared_ptr<CardList> departments, courses;
    malloc_trim(0);
    const qint64 before = heapInUse();
    {
        const Reads reads = bareReads(services);
        departments = cardsOf<DepartmentCard>(reads.departments, u"department"_s);
        courses = cardsOf<AptitudeCard>(reads.courses, u"course_name"_s);
    }
    return heapInUse() - before;
}

// Opens a dashboard in a window of its own and waits for its painted, settled frame: the loads have
// ended, every banner in view has loaded, and one frame has been painted.
std::unique_ptr<DashboardScreen> openDashboard(const AppServices &services)
{
    auto dashboard = std::make_unique<DashboardScreen>(services);
    QSignalSpy loaded(dashboard.get(), &DashboardScreen::loaded);
    dashboard->resize(1280, 720);
    dashboard->show();
    if (!loaded.wait(60000))
        qFatal("the dashboard never loaded");
    const QList<CardView *> views = dashboard->findChildren<CardView *>();
    (void)QTest::qWaitFor(
        [&views] {
            return std::none_of(views.begin(), views.end(), [](const CardView *view) {
                return view->banner()->state() == velnor::ui::NetworkImage::State::Loading;
            });
        },
        10000);
    dashboard->repaint();
    return dashboard;
}

void closeDashboard(std::unique_ptr<DashboardScreen> dashboard)
{
    dashboard.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Heap the open dashboard holds.
qint64 dashboardHeap(const AppServices &services)
{
    closeDashboard(openDashboard(services)); // fonts, styles, caches and the store's pages warmed up
    malloc_trim(0);
    const qint64 before = heapInUse();
    std::unique_ptr<DashboardScreen> dashboard = openDashboard(services);
    const qint64 held = heapInUse() - before;
    closeDashboard(std::move(dashboard));
    return held;
}

struct Catalogue
{
    QTemporaryDir folder;
    std::unique_ptr<CloudFixture> cloud;
};

std::unique_ptr<Catalogue> setUp(int count)
{
    auto catalogueSetUp = std::make_unique<Catalogue>();
    QImage banner(140, 100, QImage::Format_RGB32);
    banner.fill(Qt::darkCyan);
    const QString bannerPath = catalogueSetUp->folder.filePath(u"banner.png"_s);
    banner.save(bannerPath);
    catalogueSetUp->cloud = std::make_unique<CloudFixture>();
    CloudFixture &cloud = *catalogueSetUp->cloud;
    if (!cloud.importDocuments(catalogue(count, QUrl::fromLocalFile(bannerPath).toString())) ||
        !cloud.start(CloudFixture::Project::Fresh) || !cloud.signInStudent(Student))
        return nullptr;
    return catalogueSetUp;
}

} // namespace

void benchDashboard(QTextStream &out)
{
    qint64 fewDashboard = 0, fewCards = 0;
    {
        const std::unique_ptr<Catalogue> few = setUp(FewCards);
        if (!few) {
            out << "bench-ui: the local service could not be set up\n";
            return;
        }
        fewDashboard = dashboardHeap(few->cloud->services());
        fewCards = cardsHeap(few->cloud->services());
    }
    const std::unique_ptr<Catalogue> many = setUp(ManyCards);
    if (!many) {
        out << "bench-ui: the local service could not be set up\n";
        return;
    }
    const AppServices services = many->cloud->services();
    const qint64 manyDashboard = dashboardHeap(services);
    const qint64 manyCards = cardsHeap(services);

    // Alternately: the reads alone, and the dashboard from opening to its settled frame.
    std::vector<double> reads, opens;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        (void)bareReads(services);
        reads.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        std::unique_ptr<DashboardScreen> dashboard = openDashboard(services);
        opens.push_back(timer.nsecsElapsed() / 1e6);
        closeDashboard(std::move(dashboard));
    }

    out << u"dashboard, %1 departments and %1 courses on the embedded local service, 1280x720, offscreen\n"_s
               .arg(ManyCards);
    out << u"  (floor: the signed-in user, both collections and the profile read through the same client)\n"_s;
    out << figure(u"bench-ui"_s, u"dashboard open to painted settled frame, median"_s, median(opens), u"ms"_s,
                  median(reads), u"<= 2"_s);
    // Cards of both kinds: the counts are of each kind.
    out << heapFigures(
        u"bench-ui"_s,
        {u"dashboard"_s, FewCards, ManyCards, fewDashboard, manyDashboard, fewCards, manyCards}, u"<= 1.2"_s);
    out.flush();
}
