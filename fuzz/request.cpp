// The local service's request handling, in process, on one store made at start.
//
// An input reads like an HTTP request: "<METHOD> <path>[?<query>]", header lines "Name: value", an
// empty line, then the body. $student, $other and $tampered stand for a valid ID token of two
// accounts and a forged one, $refresh for the student's refresh token.
#include "fuzz_check.h"

#include <velnor/localcloud/importer.h>
#include <velnor/localcloud/service.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;
using velnor::localcloud::Request;
using velnor::localcloud::Service;

namespace {

// A small catalogue, so reads, lists and queries find documents.
constexpr char catalogue[] = R"({
  "notes/cse": {"department": "Computer Science", "order": 1},
  "notes/cse/subjects/ds": {"subject": "Data Structures", "tags": ["trees", "graphs"]},
  "notes/cse/subjects/ds/content/n1": {"content": "Trees",
      "uploadedDate": {"$timestamp": "2024-05-01T10:00:00Z"}},
  "notes/ece": {"department": "Electronics", "order": 2},
  "Aptitude/quant": {"title": "Quantitative", "questions": 20, "score": 0.5},
  "Carousel Ads/a1": {"image": "file:///ads/a1.png", "visible": true}
})";

class Fixture
{
public:
    Fixture()
    {
        fuzzCheck(m_dir.isValid(), "temporary folder");
        const QString dataDir = m_dir.path() + u"/store"_s;
        const QString importPath = m_dir.path() + u"/catalogue.json"_s;
        QFile file(importPath);
        fuzzCheck(file.open(QIODevice::WriteOnly) && file.write(catalogue) > 0, "catalogue written");
        file.close();
        QString error;
        fuzzCheck(velnor::localcloud::Importer::importFile(dataDir, importPath, &error) > 0,
                  "catalogue imported");
        m_service = std::make_unique<Service>(dataDir);
        fuzzCheck(m_service->isOpen(), "store open");
        const QJsonObject student = signUp(u"student@school.edu"_s);
        const QJsonObject other = signUp(u"other@school.edu"_s);
        const QByteArray studentToken = student.value(u"idToken").toString().toLatin1();
        m_tokens = {{"$student", studentToken},
                    {"$other", other.value(u"idToken").toString().toLatin1()},
                    {"$refresh", student.value(u"refreshToken").toString().toLatin1()},
                    {"$tampered", tampered(studentToken)}};
        for (const auto &[name, token] : m_tokens)
            fuzzCheck(!token.isEmpty(), "tokens issued");
    }

    Service &service() { return *m_service; }

    QByteArray expanded(QByteArray text) const
    {
        for (const auto &[name, token] : m_tokens)
            text.replace(name, token);
        return text;
    }

private:
    QJsonObject signUp(const QString &email)
    {
        Request request;
        request.method = "POST";
        request.path = "/identitytoolkit.googleapis.com/v1/accounts:signUp";
        request.query = "key=fuzz";
        request.body = QJsonDocument(QJsonObject{{u"email"_s, email},
                                                 {u"password"_s, u"fuzz-secret"_s},
                                                 {u"returnSecureToken"_s, true}})
                           .toJson(QJsonDocument::Compact);
        const auto response = m_service->handle(request);
        fuzzCheck(response.status == 200, "sign-up");
        return QJsonDocument::fromJson(response.body).object();
    }

    // The same claims with the signature's last character changed.
    static QByteArray tampered(QByteArray token)
    {
        if (!token.isEmpty())
            token.back() = token.back() == 'A' ? 'B' : 'A';
        return token;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Service> m_service;
    QList<std::pair<QByteArray, QByteArray>> m_tokens;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

Request parse(const QByteArray &input, const Fixture &f)
{
    Request request;
    qsizetype lineEnd = input.indexOf('\n');
    const QByteArray first = input.left(lineEnd < 0 ? input.size() : lineEnd);
    const qsizetype space = first.indexOf(' ');
    request.method = first.left(space < 0 ? first.size() : space);
    const QByteArray target = space < 0 ? QByteArray() : f.expanded(first.mid(space + 1));
    const qsizetype question = target.indexOf('?');
    request.path = target.left(question < 0 ? target.size() : question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    qsizetype pos = lineEnd < 0 ? input.size() : lineEnd + 1;
    while (pos < input.size()) {
        lineEnd = input.indexOf('\n', pos);
        const qsizetype end = lineEnd < 0 ? input.size() : lineEnd;
        const QByteArray line = input.mid(pos, end - pos);
        pos = end + 1;
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        request.headers.append({line.left(colon < 0 ? line.size() : colon),
                                colon < 0 ? QByteArray() : f.expanded(line.mid(colon + 1).trimmed())});
    }
    if (pos < input.size())
        request.body = f.expanded(input.mid(pos));
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fixture &f = fixture();
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const Request request = parse(input, f);
    // Password hashing is slow on purpose: fuzzing it would spend the run in the hash. Sign-up's and
    // sign-in's checks before the hash stay covered by the service's own tests.
    if (Service::hashesPassword(request))
        return 0;
    const auto response = f.service().handle(request);
    fuzzCheck(response.status >= 200 && response.status < 600, "an HTTP status");
    fuzzCheck(response.status != 500, "no internal error");
    fuzzCheck(!QJsonDocument::fromJson(response.body).isNull(), "a JSON reply");
    // Without a valid ID token no document is read or written.
    const bool signedIn = input.contains("$student") || input.contains("$other");
    fuzzCheck(signedIn || !request.path.startsWith("/v1/") || response.status >= 300,
              "documents need a signed-in caller");
    return 0;
}
