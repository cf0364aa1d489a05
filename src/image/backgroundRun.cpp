/*
 * Carries the status and progress calls of work on a worker thread to the thread owning context_,
 * as queued calls, while a local loop keeps that thread's events running. control_ is set only
 * during run.
 */
#include "image/backgroundRun.h"

#include <QEventLoop>
#include <thread>

namespace image {

namespace {

class CarriedStatus : public ports::StatusPort {
public:
    CarriedStatus(QObject& context, ports::StatusPort& target) : context_(context), target_(target) { }
    void statusCaption(const std::string& messStr) override
    {
        // The message is captured by copy, so the caller's string may be gone before the call
        // runs.
        QMetaObject::invokeMethod(
            &context_, [this, messStr] { target_.statusCaption(messStr); }, Qt::QueuedConnection);
    }

private:
    QObject& context_;
    ports::StatusPort& target_;
};

class CarriedProgress : public ports::ProgressPort {
public:
    CarriedProgress(QObject& context, ports::ProgressPort& target) : context_(context), target_(target) { }
    void setMaximum(int maximum) override
    {
        carry([this, maximum] { target_.setMaximum(maximum); });
    }
    void setValue(int value) override
    {
        carry([this, value] { target_.setValue(value); });
    }
    void setVisible(bool visible) override
    {
        carry([this, visible] { target_.setVisible(visible); });
    }

private:
    template <typename Call> void carry(Call call) { QMetaObject::invokeMethod(&context_, call, Qt::QueuedConnection); }

    QObject& context_;
    ports::ProgressPort& target_;
};

}  // namespace

void BackgroundRun::run(const Work& work, ports::StatusPort& status, ports::ProgressPort& progress)
{
    CarriedStatus carriedStatus(context_, status);
    CarriedProgress carriedProgress(context_, progress);
    ReadControl control(&carriedProgress);
    control_ = &control;
    QEventLoop loop;
    // The end is carried like every call before it, so the loop ends only
    // after those have run.
    std::thread worker([&] {
        work(carriedStatus, carriedProgress, control);
        // This order also means no carried call runs after the carriers, which live on run's
        // frame, are gone.
        QMetaObject::invokeMethod(&context_, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // Reset after join, so running() is false and cancel() does nothing once the work has ended.
    control_ = nullptr;
}

void BackgroundRun::cancel()
{
    if (control_)
        control_->cancel();
}

}  // namespace image
