#pragma once

#include <QObject>
#include <QRunnable>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velnor::values {

// Runs the heavy part of a read (parsing a reply, building its values, encoding or decoding them) away
// from the UI thread, so the UI keeps turning while a large read is converted. Work runs on one
// background thread, one piece at a time in the order given; each awaiting coroutine resumes on its
// own thread's event loop in that same order, so replies are never reordered. The work, and whatever
// it captured, is destroyed on the background thread.
//
//     const QuerySnapshot snapshot = co_await SerialWorker::run([bytes] { return decode(bytes); });
class SerialWorker final
{
public:
    template <typename Work>
    class Awaiter;

    // Awaiting it gives the work's value, or rethrows what the work threw.
    template <typename Work>
    static Awaiter<std::decay_t<Work>> run(Work &&work)
    {
        return Awaiter<std::decay_t<Work>>(std::forward<Work>(work));
    }

    // Drops a value on the background thread: freeing thousands of documents is work too.
    template <typename T>
    static void dispose(T value)
    {
        class Drop final : public QRunnable
        {
        public:
            explicit Drop(T value) : m_value(std::move(value)) {}
            void run() override { m_value = T(); }

        private:
            T m_value;
        };
        start(new Drop(std::move(value)));
    }

    // Queues a job on the background thread; it owns and deletes itself.
    static void start(QRunnable *job);
    // Made on the awaiting thread; resumes the coroutine there, through that thread's event loop.
    class Return final
    {
    public:
        Return();
        void post(std::coroutine_handle<> handle);

    private:
        QObject *m_home;
    };
};

template <typename Work>
class SerialWorker::Awaiter final
{
    using Result = std::invoke_result_t<Work &>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;

public:
    explicit Awaiter(Work work) : m_work(std::move(work)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) { SerialWorker::start(new Job(this, handle)); }

    Result await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_value);
    }

private:
    class Job final : public QRunnable
    {
    public:
        Job(Awaiter *awaiter, std::coroutine_handle<> handle) : m_awaiter(awaiter), m_handle(handle) {}
        void run() override
        {
            m_awaiter->perform();
            m_return.post(m_handle);
        }

    private:
        Awaiter *m_awaiter;
        std::coroutine_handle<> m_handle;
        Return m_return; // made on the awaiting thread
    };

    void perform()
    {
        try {
            if constexpr (std::is_void_v<Result>) {
                (*m_work)();
                m_value = true;
            } else {
                m_value.emplace((*m_work)());
            }
        } catch (...) {
            m_error = std::current_exception();
        }
        m_work.reset(); // what the work captured goes here, not on the awaiting thread
    }

    std::optional<Work> m_work;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
};

} // namespace velnor::values
