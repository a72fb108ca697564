#pragma once
// Handing work from one thread to another: postToThreadOf runs a call on the
// thread of a QObject, through the object's event queue (a queued call:
// dropped should the object be gone first); startOnPool runs one on a worker
// of a thread pool. Either way the call sees what the handing thread wrote
// before it handed the call over. The workers of the search, the chapter
// preview and the speech engine give their results to the window this way,
// and the chapter preview starts its builds this way.
//
// Qt's queue and pool order the two threads, but with locks inside the Qt
// libraries, which a ThreadSanitizer build does not instrument: there, both
// sides also take one mutex of ours (the handing thread while it hands the
// call over, the call before it runs or is destroyed), so that ThreadSanitizer
// sees the order and what it reports is a real race. Other builds hand the
// call over as it is.

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <mutex>
#include <type_traits>
#endif

namespace platform {

#if defined(__SANITIZE_THREAD__)
namespace detail {

// Recursive: the handing thread, holding it, also destroys the moved-from
// copies of the call.
inline std::recursive_mutex& handOverOrder()
{
    static std::recursive_mutex order;
    return order;
}

// Returns once the handing thread has let go of the order.
inline void waitForHandOver() { const std::lock_guard<std::recursive_mutex> handedOver(handOverOrder()); }

// The call, taking the order before it runs and before it is destroyed (a
// queued call whose object is gone is destroyed without running).
template <typename Call>
class OrderedCall {
public:
    explicit OrderedCall(Call call) : call_(std::move(call)) {}
    OrderedCall(const OrderedCall&) = default;
    OrderedCall(OrderedCall&&) = default;
    ~OrderedCall() { waitForHandOver(); }

    void operator()()
    {
        waitForHandOver();
        call_();
    }

private:
    Call call_;
};

template <typename Call>
OrderedCall<std::decay_t<Call>> orderedCall(Call&& call)
{
    return OrderedCall<std::decay_t<Call>>(std::forward<Call>(call));
}

} // namespace detail
#endif

template <typename Call>
void postToThreadOf(QObject* receiver, Call&& call)
{
#if defined(__SANITIZE_THREAD__)
    const std::lock_guard<std::recursive_mutex> handingOver(detail::handOverOrder());
    QMetaObject::invokeMethod(receiver, detail::orderedCall(std::forward<Call>(call)), Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::forward<Call>(call), Qt::QueuedConnection);
#endif
}

template <typename Call>
void startOnPool(QThreadPool& pool, Call&& call)
{
#if defined(__SANITIZE_THREAD__)
    const std::lock_guard<std::recursive_mutex> handingOver(detail::handOverOrder());
    pool.start(detail::orderedCall(std::forward<Call>(call)));
#else
    pool.start(std::forward<Call>(call));
#endif
}

} // namespace platform
