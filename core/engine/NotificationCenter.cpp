/*
 * Delivers named notifications to observers registered under numeric tokens; an observer with an
 * empty name receives every notification. deliver() copies the matching handlers under the mutex
 * and calls them outside it, so handlers may add or remove observers. Handlers meant for the main
 * thread are queued to the application object when the post comes from another thread.
 */
#include "engine/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace {

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, every thread counts as the main one.
    return !app || QThread::currentThread() == app->thread();
}

// Queues `call` on the main thread; false when there is no application object.
template <typename Call> bool runOnMainThreadLater(Call call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return true;
}

} // namespace

NotificationCenter& NotificationCenter::shared()
{
    // Never destroyed: queued deliveries may still refer to it at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Handler handler, Delivery delivery)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_nextToken++;
    // Held by a shared_ptr, so a copied handler stays alive after its observer is removed during a
    // delivery.
    m_observers.emplace(token, Observer{name, std::make_shared<Handler>(std::move(handler)), delivery});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

bool NotificationCenter::isRegistered(Token token) const
{
    std::lock_guard lock(m_mutex);
    return m_observers.count(token) != 0;
}

void NotificationCenter::post(const QString& name, const QString& object)
{
    deliver(name, object, onMainThread());
}

void NotificationCenter::postOnMainThread(const QString& name, const QString& object)
{
    // Queued even when already on the main thread, so while the application exists, delivery
    // always comes later.
    if (!runOnMainThreadLater([name, object] { shared().deliver(name, object, true); }))
        deliver(name, object, true);
}

void NotificationCenter::deliver(const QString& name, const QString& object, bool mainThread)
{
    struct Pending
    {
        Token token;
        std::shared_ptr<Handler> handler;
        bool now;
    };
    std::vector<Pending> pending;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [token, observer] : m_observers) {
            if (!observer.name.isEmpty() && observer.name != name)
                continue;
            // For example, when posted from a worker thread, a PostingThread observer runs now and
            // any other observer is queued.
            const bool now = observer.delivery == Delivery::PostingThread || mainThread;
            pending.push_back({token, observer.handler, now});
        }
    }
    for (const Pending& p : pending) {
        if (!p.now) {
            deliverLater(p.token, name, object);
            continue;
        }
        // An earlier observer may have removed this one.
        if (isRegistered(p.token))
            (*p.handler)(name, object);
    }
}

void NotificationCenter::deliverLater(Token token, const QString& name, const QString& object)
{
    // Looks the token up again when it runs, so an observer removed in the meantime gets nothing.
    auto call = [token, name, object] {
        NotificationCenter& center = shared();
        std::shared_ptr<Handler> handler;
        {
            std::lock_guard lock(center.m_mutex);
            const auto it = center.m_observers.find(token);
            if (it == center.m_observers.end())
                return;
            handler = it->second.handler;
        }
        (*handler)(name, object);
    };
    // Without an application object, the call runs at once on this thread.
    if (!runOnMainThreadLater(call))
        call();
}
