/*
 * Tests the shared notification center: observers registered for one name, or with an empty name
 * for every name, run either on the posting thread before post returns or later on the main thread
 * through the event loop; removing an observer drops deliveries already queued for it;
 * postOnMainThread always queues; and with no QCoreApplication every delivery runs at once.
 * Observers removes each token it registered when a test ends, because the center is shared by all
 * tests.
 */
#include "engine/NotificationCenter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

struct Received
{
    std::mutex mutex;
    QStringList items;
    QList<QThread*> threads;

    NotificationCenter::Handler handler()
    {
        // Handlers may run on any thread, so the lists are guarded by the mutex.
        return [this](const QString& name, const QString& object) {
            std::lock_guard lock(mutex);
            items << name + QLatin1Char('=') + object;
            threads << QThread::currentThread();
        };
    }
};

// Removes the observers a test added, whatever happens.
struct Observers
{
    QList<NotificationCenter::Token> tokens;
    ~Observers()
    {
        for (auto token : tokens)
            NotificationCenter::shared().removeObserver(token);
    }
    void add(const QString& name, NotificationCenter::Handler handler, NotificationCenter::Delivery delivery)
    {
        tokens << NotificationCenter::shared().addObserver(name, std::move(handler), delivery);
    }
};

// Namespace scope lets the argument count and list outlive every QCoreApplication built from them,
// which keep references to both.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

} // namespace

TEST(NotificationCenterTest, DeliversByNameOnTheChosenThreadAndStopsAfterRemoval)
{
    QCoreApplication app(argc, argv);
    NotificationCenter& center = NotificationCenter::shared();
    Received onPoster;
    Received onMain;
    Received all;
    Observers observers;
    observers.add(QStringLiteral("LogInfoAdded"), onPoster.handler(), NotificationCenter::Delivery::PostingThread);
    observers.add(QStringLiteral("LogInfoAdded"), onMain.handler(), NotificationCenter::Delivery::MainThread);
    // An empty name subscribes to every notification, so this observer sees both posts.
    observers.add(QString(), all.handler(), NotificationCenter::Delivery::PostingThread);

    QThread* worker = nullptr;
    std::thread thread([&] {
        worker = QThread::currentThread();
        center.post(QStringLiteral("LogInfoAdded"), QStringLiteral("a.log"));
        // No other observer registered this name; only the catch-all one receives it.
        center.post(QStringLiteral("LogInfoChanged"), QStringLiteral("b.log"));
    });
    thread.join();

    // Posting-thread observers ran before post() returned, on the worker.
    EXPECT_EQ(onPoster.items, QStringList{QStringLiteral("LogInfoAdded=a.log")});
    EXPECT_EQ(onPoster.threads.value(0), worker);
    EXPECT_EQ(all.items, (QStringList{QStringLiteral("LogInfoAdded=a.log"), QStringLiteral("LogInfoChanged=b.log")}));
    // The main-thread observer waits for the event loop.
    EXPECT_TRUE(onMain.items.isEmpty());
    // Runs the queued main-thread delivery on the test's thread, which owns the application.
    QCoreApplication::processEvents();
    EXPECT_EQ(onMain.items, QStringList{QStringLiteral("LogInfoAdded=a.log")});
    EXPECT_EQ(onMain.threads.value(0), app.thread());

    // A delivery already queued for a removed observer is dropped.
    std::thread([&] { center.post(QStringLiteral("LogInfoAdded"), QStringLiteral("c.log")); }).join();
    // Removes the main-thread observer after its delivery was queued but before the event loop
    // ran.
    center.removeObserver(observers.tokens[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(onMain.items.size(), 1);
}

TEST(NotificationCenterTest, PostOnMainThreadIsAsynchronousEvenFromTheMainThread)
{
    QCoreApplication app(argc, argv);
    Received received;
    Observers observers;
    observers.add(QStringLiteral("LogInfoDeleted"), received.handler(), NotificationCenter::Delivery::PostingThread);

    // Queued even when called on the main thread, so nothing arrives before processEvents.
    NotificationCenter::shared().postOnMainThread(QStringLiteral("LogInfoDeleted"), QStringLiteral("x.log"));
    std::thread([] {
        NotificationCenter::shared().postOnMainThread(QStringLiteral("LogInfoDeleted"), QStringLiteral("y.log"));
    }).join();
    EXPECT_TRUE(received.items.isEmpty());

    QCoreApplication::processEvents();
    // Both arrive in posting order on the application's thread, although the observer asked for
    // the posting thread.
    EXPECT_EQ(received.items,
              (QStringList{QStringLiteral("LogInfoDeleted=x.log"), QStringLiteral("LogInfoDeleted=y.log")}));
    EXPECT_EQ(received.threads, (QList<QThread*>{app.thread(), app.thread()}));
}

TEST(NotificationCenterTest, WithoutAnApplicationEveryDeliveryHappensAtOnce)
{
    // Relies on the applications of earlier tests having been destroyed.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    Received received;
    Observers observers;
    // With no application, even main-thread observers and postOnMainThread run before the call
    // returns.
    observers.add(QStringLiteral("LogInfoChanged"), received.handler(), NotificationCenter::Delivery::MainThread);

    NotificationCenter::shared().postOnMainThread(QStringLiteral("LogInfoChanged"), QStringLiteral("a.log"));
    std::thread([] {
        NotificationCenter::shared().post(QStringLiteral("LogInfoChanged"), QStringLiteral("b.log"));
    }).join();
    EXPECT_EQ(received.items,
              (QStringList{QStringLiteral("LogInfoChanged=a.log"), QStringLiteral("LogInfoChanged=b.log")}));
}
