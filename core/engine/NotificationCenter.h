#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The process-wide notification centre: a notification is a name and a text
// object. Observers choose where they are called: on the posting thread, or on
// the main thread through the Qt event loop. Thread-safe. Without a
// QCoreApplication there is no main event loop, and every delivery happens at
// once on the posting thread.
class NotificationCenter
{
public:
    using Handler = std::function<void(const QString& name, const QString& object)>;
    using Token = quint64;

    enum class Delivery
    {
        PostingThread,
        MainThread,
    };

    static NotificationCenter& shared();

    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // An empty name observes every notification.
    Token addObserver(const QString& name, Handler handler, Delivery delivery = Delivery::PostingThread);
    // After this returns no new call of the observer starts; a call already
    // running on another thread may still finish.
    void removeObserver(Token token);

    // Calls the observers now; main-thread observers are called at once when
    // this runs on the main thread and through the event loop otherwise.
    void post(const QString& name, const QString& object);
    // Hands the whole delivery to the main thread's event loop, even when
    // called on the main thread.
    void postOnMainThread(const QString& name, const QString& object);

private:
    NotificationCenter() = default;

    struct Observer
    {
        QString name;
        std::shared_ptr<Handler> handler;
        Delivery delivery;
    };

    void deliver(const QString& name, const QString& object, bool onMainThread);
    void deliverLater(Token token, const QString& name, const QString& object);
    bool isRegistered(Token token) const;

    mutable std::mutex m_mutex;
    std::map<Token, Observer> m_observers;
    Token m_nextToken = 1;
};
