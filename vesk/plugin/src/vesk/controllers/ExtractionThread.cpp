#include "vesk/controllers/ExtractionThread.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/TarshPlusData.h"

#include <cmath>

namespace UI {

void ExtractionThreadData::TakeRates(const DSP::Vesk::VeskElement& element)
{
    sampleRate = element.GetSampleRate();
    analysisRate = AnalysisRate(sampleRate, element.IsVennicRTReducedRate());
    stretchFactor = std::exp2(double(element.GetVennicRTOctaves()));
}

float AnalysisRate(float sampleRate, bool reducedQuality)
{
    return sampleRate / float(DSP::Vesk::TarshPlusData::RateFactor(reducedQuality, sampleRate));
}

bool ExtractionThread::BuildSample(ExtractionThreadData& job, const std::atomic<bool>* cancel)
{
    if (!job.sample)
        return false;
    return job.sample->Build(0, job.clip, job.region, job.sampleRate, job.analysisRate, job.stretchFactor, cancel);
}

ExtractionThread::ExtractionThread(Builder builder)
    : Util::Thread(String("ExtractionThread"), Util::Thread::Normal, false), builder_(std::move(builder))
{
}

ExtractionThread::~ExtractionThread()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
        pending_.reset();
    }
    Cancel();
    // No time limit: a build checks the cancel flag often, and a run let go would
    // outlive the members it uses.
    Wait();
}

void ExtractionThread::StartLocked(std::shared_ptr<ExtractionThreadData> job)
{
    job_ = std::move(job);
    running_ = true;
    // A previous run has handed its job back already; at most its last return is left.
    Start();
}

void ExtractionThread::Request(std::shared_ptr<ExtractionThreadData> job)
{
    if (!job)
        return;
    std::lock_guard<std::mutex> guard(mutex_);
    if (stop_)
        return;
    if (!running_ && !result_) {
        // A job left waiting by a failed build is older than this one: it must not run after it.
        pending_.reset();
        StartLocked(std::move(job));
    } else {
        pending_ = std::move(job);
    }
}

std::shared_ptr<ExtractionThreadData> ExtractionThread::Poll()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (running_)
        return nullptr;
    std::shared_ptr<ExtractionThreadData> result = std::move(result_);
    result_.reset();
    if (pending_ && !stop_) {
        std::shared_ptr<ExtractionThreadData> next = std::move(pending_);
        pending_.reset();
        StartLocked(std::move(next));
    }
    return result;
}

bool ExtractionThread::IsOutstanding()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return running_ || pending_ || result_;
}

void ExtractionThread::Run()
{
    std::shared_ptr<ExtractionThreadData> job;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        job = job_;
        if (stop_ || !job) {
            job_.reset();
            running_ = false;
            return;
        }
    }
    const bool built = builder_(*job, &cancel_) && !cancel_.load();
    std::lock_guard<std::mutex> guard(mutex_);
    if (built && !stop_)
        result_ = std::move(job);
    job_.reset();
    running_ = false;
}

} // namespace UI
