#pragma once

#include "ui_engine.h"
#include "velnor/engine/response_link.h"

#include <QCborValue>
#include <QString>

#include <memory>

namespace velnor::engine {

// The answer to one method call. Copies share one answer: only the first success or error is sent,
// from any thread. When the last copy goes unanswered, the caller gets a "no-answer" error rather
// than waiting for ever. When the channel goes first (with the engine), its open calls get that error
// then and later answers are dropped.
class MethodResult final
{
public:
    MethodResult(std::shared_ptr<ResponseLink> link, UiResponseHandle response);

    void success(const QCborValue &value = QCborValue()) const;
    void error(const QString &code, const QString &message, const QCborValue &details = QCborValue()) const;
    void notImplemented(const QString &method) const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velnor::engine
